// What play shows on the screen: the view of the map (fit_view, the shown
// background, draw_arena), the status bar under it, and one frame of both
// (play_view::draw_frame), as the play loop and the demos draw it.
#ifndef VANTREL_PLAY_VIEW_H
#define VANTREL_PLAY_VIEW_H

#include <functional>

#include <SDL.h>

#include "game.h"

class arena;

// Where the map shows on the screen: centred when smaller than the view,
// filling it (and scrolling) when larger.
SDL_Rect fit_view(int screen_w, int view_h, int aw, int ah);

// The background as the view shows it: the arena's picture composed once
// over the view's dark blue and again where the arena redraws it, so that a
// frame copies it instead of blending the whole view anew.
class shown_background {
public:
    shown_background() = default;
    ~shown_background();
    shown_background(const shown_background&) = delete;
    shown_background& operator=(const shown_background&) = delete;
    SDL_Surface* get(SDL_Surface* screen, arena& the_arena);

private:
    SDL_Surface* m_pic = nullptr;
};

// The map's point at the view's top left: the ship in the middle until a
// map edge comes into view (x and y only).
SDL_Rect view_origin(const SDL_Surface* screen, arena& the_arena, int view_h);

// The background under the view, scrolled to keep the ship in the middle
// until a map edge comes into view; then the movers, cut at the view.
void draw_arena(SDL_Surface* screen, arena& the_arena, shown_background& shown, const SDL_Rect& window,
                int view_h);

// The status bar: the bottom 32 rows of the screen, redrawn whole from the
// player status of game::the_game. The shop draws it too.
void update_player_status(SDL_Surface* screen);

// The view of one game on a screen: the map's place, its shown background
// and the status the bar shows.
class play_view {
public:
    explicit play_view(SDL_Surface* screen);

    // Fits the view to the level just built in a, and composes its
    // background, so that the level's first frame copies it like any other.
    void fit(arena& a);
    // One frame: the arena in the view, what over draws above it (the
    // ghost, the assists' mark), the status bar when its status changed
    // (always in the first frame), the caption (if any) centred at the top,
    // then the whole screen to the display.
    void draw_frame(arena& a, const char* caption = nullptr, const std::function<void()>& over = nullptr);

    int view_h() const { return m_view_h; }
    const SDL_Rect& window() const { return m_window; }

private:
    SDL_Surface* m_screen;
    int m_view_h;
    SDL_Rect m_window = {0, 0, 0, 0};
    shown_background m_shown;
    // No score is ever -1: the first frame always draws the bar.
    player_status m_bar_shows = {-1, 0, 0, 0, false, 0.0f, 0.0f, 0.0f};
};

#endif
