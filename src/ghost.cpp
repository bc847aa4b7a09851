// The ghost of a kept flight: flown ahead on a demo player of its own with
// the game's random state and sounds put aside, then drawn each frame as a
// see-through ship over the play view.
#include "ghost.h"

#include <algorithm>
#include <optional>
#include <string>

#include "arena.h"
#include "demo.h"
#include "etc.h"
#include "flights.h"
#include "movers.h"
#include "play_view.h"
#include "set_aside.h"
#include "shared_flights.h"

bool ghost::shown = true;
namespace {
// How see-through the ghost is: its alpha out of 255 for an opaque pixel.
const int ghost_alpha = 110;
}

bool ghost::take_key(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_g)
        return false;
    shown = !shown;
    return true;
}

// The one run is put in a list and flown from its index 0; the random state and silence live until
// fly returns, so they hold for the whole flight and for the early nullptr.
std::unique_ptr<ghost> ghost::fly(const recorded_run::run_file& run)
{
    std::unique_ptr<ghost> gh(new ghost);
    own_random_state random;
    silence quiet;
    const std::vector<recorded_run::run_file> runs(1, run);
    demo::player flight(runs, 0);
    if (!flight.ready())
        return nullptr;
    const mover* last_ship = nullptr;
    // Each stepped frame adds one place, so m_path[k] is where the ship was after k+1 frames; draw
    // reads it at frames-1.
    while (flight.frame()) {
        const mover* s = flight.stage().get_player_target();
        if (s != last_ship)
            gh->m_originals.assign(gh->m_originals.size(), nullptr);  // a new ship's pictures
        last_ship = s;
        // A frame without a player ship gets pic -1, which draw skips.
        gh->m_path.push_back(s ? place{static_cast<int>(s->m_x), static_cast<int>(s->m_y), gh->pic_of(s->pic())}
                               : place{0, 0, -1});
    }
    return gh;
}

std::unique_ptr<ghost> ghost::for_level(const recorded_run::run_file& started)
{
    // The chosen shared flight comes before the best flight kept in save/flights/.
    if (const recorded_run::run_file* chosen = shared_flights::ghost_flight(started.title))
        return fly(*chosen);
    if (std::optional<recorded_run::run_file> best = flights::best(started.title, started.print))
        return fly(*best);
    return nullptr;
}

int ghost::pic_of(SDL_Surface* original)
{
    if (!original)
        return -1;
    auto seen = std::find(m_originals.begin(), m_originals.end(), original);
    if (seen != m_originals.end())
        return static_cast<int>(seen - m_originals.begin());
    SDL_Surface* copy = create_surface(original->w, original->h, alpha_channel);
    if (!copy)
        return -1;
    // getpixel reads the pixels directly, so a surface that needs it is locked around the loop.
    if (SDL_MUSTLOCK(original))
        SDL_LockSurface(original);
    for (int y = 0; y < original->h; ++y) {
        for (int x = 0; x < original->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(getpixel(original, x, y), original->format, &r, &g, &b, &a);
            // Alpha is scaled, not replaced: a=255 gives 110, a=128 gives 128*110/255 = 55, and a
            // clear pixel stays clear.
            putpixel(copy, x, y, SDL_MapRGBA(copy->format, r, g, b, static_cast<Uint8>(a * ghost_alpha / 255)));
        }
    }
    if (SDL_MUSTLOCK(original))
        SDL_UnlockSurface(original);
    // m_pics and m_originals grow together, so one index names both.
    m_pics.push_back(copy);
    m_originals.push_back(original);
    return static_cast<int>(m_pics.size()) - 1;
}

ghost::~ghost()
{
    for (SDL_Surface* p : m_pics)
        SDL_FreeSurface(p);
}

void ghost::draw(SDL_Surface* screen, arena& played, const SDL_Rect& window, int view_h, int frames) const
{
    // Only frames 1 to the path's length have a place to draw.
    if (!shown || frames < 1 || frames > static_cast<int>(m_path.size()))
        return;
    const place& at = m_path[static_cast<size_t>(frames - 1)];
    if (at.pic < 0)
        return;
    // Scrolled as the play view scrolls.
    const SDL_Rect origin = view_origin(screen, played, view_h);
    const int left = origin.x, top = origin.y;
    // The clip keeps the ghost inside the play window and is cleared afterwards.
    SDL_Rect clip = window;
    SDL_SetClipRect(screen, &clip);
    // Map to screen: a ship at x 500 with the view origin at 320 and the window at x 16 is drawn
    // at 196.
    SDL_Rect to = {static_cast<Sint16>(at.x + window.x - left), static_cast<Sint16>(at.y + window.y - top), 0, 0};
    SDL_BlitSurface(m_pics[static_cast<size_t>(at.pic)], nullptr, screen, &to);
    SDL_SetClipRect(screen, nullptr);
}
