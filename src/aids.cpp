// The play screen's aids: what the beam's reach and a button's shot did,
// kept for a few frames from the events the ship and the arena report, and
// drawn over the view.
#include "aids.h"

#include <cmath>
#include <deque>

#include <SDL.h>

#include "arena.h"
#include "etc.h"
#include "movers.h"

namespace aids {

namespace {
bool on = true;

// The ring of the beam's reach: frames left to show.
int ring_left = 0;

// A button's flash: its tile and its gates', the way they move, frames left.
struct flash {
    std::vector<std::pair<int, int> > tiles;
    bool opening;
    int left;
};
std::deque<flash> flashes;
// Kept when nothing draws (the demos' unseen levels, the tests).
const size_t max_flashes = 16;

Uint32 colour_of(SDL_Surface* screen, Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(screen->format, r, g, b); }

// A thin frame round a tile, 2 pixels wide, inside it.
void frame_tile(SDL_Surface* screen, int sx, int sy, Uint32 colour)
{
    const int t = TILE_SIZE, w = 2;
    SDL_Rect sides[] = {{static_cast<Sint16>(sx), static_cast<Sint16>(sy), t, w},
                        {static_cast<Sint16>(sx), static_cast<Sint16>(sy + t - w), t, w},
                        {static_cast<Sint16>(sx), static_cast<Sint16>(sy), w, t},
                        {static_cast<Sint16>(sx + t - w), static_cast<Sint16>(sy), w, t}};
    for (SDL_Rect& r : sides)
        SDL_FillRect(screen, &r, colour);
}

// A ring of dots at the beam's reach round (cx, cy), screen pixels.
void ring(SDL_Surface* screen, int cx, int cy, Uint32 colour)
{
    const int dots = 240;
    for (int i = 0; i < dots; ++i) {
        const double a = 2 * pi * i / dots;
        SDL_Rect dot = {static_cast<Sint16>(cx + std::lround(tractor_reach * std::cos(a))),
                        static_cast<Sint16>(cy + std::lround(tractor_reach * std::sin(a))), 2, 2};
        SDL_FillRect(screen, &dot, colour);
    }
}
}

void set_enabled(bool enable)
{
    on = enable;
    clear();
}

bool enabled() { return on; }

void beam_missed()
{
    if (on)
        ring_left = show_frames;
}

void button_shot(int x, int y, bool opening, const std::vector<std::pair<int, int> >& gates)
{
    if (!on)
        return;
    flash f = {{{x, y}}, opening, show_frames};
    f.tiles.insert(f.tiles.end(), gates.begin(), gates.end());
    flashes.push_back(f);
    if (flashes.size() > max_flashes)
        flashes.pop_front();
}

void clear()
{
    ring_left = 0;
    flashes.clear();
}

void draw(SDL_Surface* screen, arena& a, const SDL_Rect& window, int view_x, int view_y)
{
    if (!on || (ring_left == 0 && flashes.empty()))
        return;
    SDL_Rect clip = window;
    SDL_SetClipRect(screen, &clip);
    if (ring_left > 0) {
        if (mover* s = a.get_player_target())
            ring(screen, static_cast<int>(s->x_centre()) + window.x - view_x,
                 static_cast<int>(s->y_centre()) + window.y - view_y, colour_of(screen, 150, 220, 255));
        --ring_left;
    }
    for (flash& f : flashes) {
        // On for three frames, off for one: a blink.
        if (f.left % 4 != 0) {
            const Uint32 c = f.opening ? colour_of(screen, 90, 255, 120) : colour_of(screen, 255, 90, 80);
            for (const auto& t : f.tiles)
                frame_tile(screen, t.first * TILE_SIZE + window.x - view_x, t.second * TILE_SIZE + window.y - view_y,
                           c);
        }
        --f.left;
    }
    while (!flashes.empty() && flashes.front().left <= 0)
        flashes.pop_front();
    SDL_SetClipRect(screen, nullptr);
}

}  // namespace aids
