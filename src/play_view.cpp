// What play shows: the view of the map with its composed background, the
// status bar, and the frame the play loop and the demos draw of both.
#include "play_view.h"

#include <algorithm>
#include <vector>

#include "aids.h"
#include "arena.h"
#include "debug.h"
#include "etc.h"
#include "movers.h"
#include "text.h"

namespace {
// The log names the game, as the play loop's drawing always has.
const char* const this_file = "vantrel";
}

// Where the map shows on the screen: centred when smaller than the view,
// filling it (and scrolling) when larger.
SDL_Rect fit_view(int screen_w, int view_h, int aw, int ah)
{
    SDL_Rect window;
    window.x = static_cast<Sint16>(screen_w - aw > 1 ? (screen_w - aw) / 2 : 0);
    window.y = static_cast<Sint16>(view_h - ah > 1 ? (view_h - ah) / 2 : 0);
    window.w = static_cast<Uint16>(std::min(aw, screen_w));
    window.h = static_cast<Uint16>(std::min(ah, view_h));
    return window;
}

shown_background::~shown_background() { SDL_FreeSurface(m_pic); }

SDL_Surface* shown_background::get(SDL_Surface* screen, arena& the_arena)
{
    SDL_Surface* bg = the_arena.bitmap();
    std::vector<SDL_Rect> redrawn;
    bool all = the_arena.take_redrawn(redrawn);
    if (!bg)
        return nullptr;
    if (!m_pic || m_pic->w != bg->w || m_pic->h != bg->h) {
        SDL_FreeSurface(m_pic);
        const SDL_PixelFormat* f = screen->format;
        m_pic = SDL_CreateRGBSurface(SDL_SWSURFACE, bg->w, bg->h, 32, f->Rmask, f->Gmask, f->Bmask, 0);
        all = true;
    }
    if (!m_pic)
        return nullptr;
    if (all) {
        redrawn.clear();
        redrawn.push_back({0, 0, static_cast<Uint16>(bg->w), static_cast<Uint16>(bg->h)});
    }
    // The same blend the view would make, done once per change.
    const Uint32 view_colour = SDL_MapRGBA(m_pic->format, 0, 0, 32, 255);
    for (SDL_Rect r : redrawn) {
        SDL_Rect fill = r, from = r, to = r;
        SDL_FillRect(m_pic, &fill, view_colour);
        SDL_BlitSurface(bg, &from, m_pic, &to);
    }
    return m_pic;
}

SDL_Rect view_origin(const SDL_Surface* screen, arena& the_arena, int view_h)
{
    const int aw = the_arena.width() * TILE_SIZE, ah = the_arena.height() * TILE_SIZE;
    SDL_Rect src = {0, 0, 0, 0};
    src.x = static_cast<Sint16>(std::max(0, std::min(the_arena.get_player_x() - screen->w / 2, aw - screen->w)));
    src.y = static_cast<Sint16>(std::max(0, std::min(the_arena.get_player_y() - view_h / 2, ah - view_h)));
    return src;
}

void draw_arena(SDL_Surface* screen, arena& the_arena, shown_background& shown, const SDL_Rect& window,
                int view_h)
{
    SDL_Rect src = view_origin(screen, the_arena, view_h);
    src.w = window.w;
    src.h = window.h;
    SDL_Rect to = window;
    // The view's dark blue under the map, already composed in.
    if (SDL_Surface* bg = shown.get(screen, the_arena)) {
        SDL_BlitSurface(bg, &src, screen, &to);
    } else {
        SDL_Rect view = window;
        SDL_FillRect(screen, &view, SDL_MapRGBA(screen->format, 0, 0, 32, 255));
    }

    for (int i = 0; i < the_arena.num_movers(); ++i) {
        mover* m = the_arena.get_mover(i);
        if (!m) {
            dbg_log(this_file, __LINE__, "corrupt arena");
            continue;
        }
        SDL_Surface* p = m->pic();
        if (!p) {
            dbg_log(this_file, __LINE__, "Mover has no picture!");
            continue;
        }
        int sx = static_cast<int>(m->m_x) + window.x - src.x;
        int sy = static_cast<int>(m->m_y) + window.y - src.y;
        int left = std::max(0, window.x - sx);
        int top = std::max(0, window.y - sy);
        int right = std::max(0, sx + p->w - (window.x + window.w));
        int bottom = std::max(0, sy + p->h - (window.y + window.h));
        if (p->w <= left + right || p->h <= top + bottom)
            continue;
        SDL_Rect part = {static_cast<Sint16>(left), static_cast<Sint16>(top),
                         static_cast<Uint16>(p->w - left - right), static_cast<Uint16>(p->h - top - bottom)};
        SDL_Rect at = {static_cast<Sint16>(sx + left), static_cast<Sint16>(sy + top), 0, 0};
        SDL_BlitSurface(p, &part, screen, &at);
    }
    aids::draw(screen, the_arena, window, src.x, src.y);
}

// The status bar: the bottom 32 rows of the screen, redrawn whole from the
// player status. Only its texts reach the display at once. The shop draws it
// too.
void update_player_status(SDL_Surface* screen)
{
    const player_status& s = game::the_game->m_player_status;
    const int w = screen->w, h = screen->h;
    const int top = h - 32;
    const int bars_left = w / 2 - 70;
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    auto fill = [&](int x, int y, int rw, int rh, Uint32 colour) {
        SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(rw),
                      static_cast<Uint16>(rh)};
        SDL_FillRect(screen, &r, colour);
    };
    // Green when full, red when empty, olive between.
    auto bar = [&](int y, float fraction) {
        int red = static_cast<int>((1.0 - fraction) * 255.0);
        int green = static_cast<int>(255.0f * fraction);
        fill(bars_left, y, 202, 12, white);
        fill(bars_left + 1, y + 1, 200, 10, black);
        fill(bars_left + 1, y + 1, static_cast<int>(200.0f * fraction), 10,
             SDL_MapRGB(screen->format, static_cast<Uint8>(red), static_cast<Uint8>(green), 0));
    };

    fill(0, top, w, 32, black);
    fill(0, top, w, 1, white);
    text::draw("Lives: " + int2str(s.lives), screen, 20, h - 27, white);
    text::draw("Score: " + int2str(s.score), screen, 20, h - 12, white);

    text::draw("Shield:", screen, w / 2 - 130, h - 29, white);
    bar(top + 3, static_cast<float>(minmax(0, s.shield, MAX_SHIELD) / 10.0));
    if (s.invulnerability > 0) {
        float part = std::min(s.invulnerability, MAX_INVULNERABILITY) / MAX_INVULNERABILITY;
        fill(bars_left, top + 3, static_cast<int>(part * 202.0f), 12, white);
    }

    text::draw("Energy:", screen, w / 2 - 130, h - 14, white);
    float energy = std::min(s.energy, s.max_energy);
    if (!(energy > 0))
        energy = 0;
    // No capacity at all shows an empty bar rather than dividing by zero.
    bar(top + 18, s.max_energy > 0 ? energy / s.max_energy : 0.0f);
    text::draw("/" + int2str(static_cast<int>(s.max_energy + 0.5)), screen, w / 2 + 137, h - 14, white);
    text::draw("Money: " + int2str(s.money), screen, w - 110, h - 27, white);
}

play_view::play_view(SDL_Surface* screen) : m_screen(screen), m_view_h(screen->h - 32) {}

void play_view::fit(arena& a)
{
    m_window = fit_view(m_screen->w, m_view_h, a.width() * TILE_SIZE, a.height() * TILE_SIZE);
    m_shown.get(m_screen, a);
}

void play_view::draw_frame(arena& a, const char* caption, const std::function<void()>& over)
{
    draw_arena(m_screen, a, m_shown, m_window, m_view_h);
    if (over)
        over();
    const player_status& status = game::the_game->m_player_status;
    if (!(status == m_bar_shows)) {
        update_player_status(m_screen);
        m_bar_shows = status;
    }
    if (caption)
        text::draw_on_black(caption, m_screen, m_screen->w / 2, 10);
    SDL_UpdateRect(m_screen, 0, 0, 0, 0);
}
