// The ghost: a see-through ship flying a kept flight beside the player.
// The flight is flown once, before the level starts, on a game and arena of
// its own under a random state of its own; play then only draws the ship
// where it was, so the ghost touches nothing and draws no random number.
#ifndef VANTREL_GHOST_H
#define VANTREL_GHOST_H

#include <memory>
#include <vector>

#include <SDL.h>

#include "recorded_run.h"

class arena;

class ghost {
public:
    // Whether ghosts are shown: on unless --no-ghost; G switches it in play.
    static bool shown;
    // G pressed in play switches the ghost; true when the event was that.
    static bool take_key(const SDL_Event& event);

    // Flies run from the level file, unseen and silent; nothing when the
    // level there is not the one flown (title and print).
    static std::unique_ptr<ghost> fly(const recorded_run::run_file& run);
    // The ghost of the level just started (started: its flight as the
    // recorder begins it): the --ghost flight when it is of that level,
    // else the best flight kept for it; nothing without one.
    static std::unique_ptr<ghost> for_level(const recorded_run::run_file& started);
    ~ghost();
    ghost(const ghost&) = delete;
    ghost& operator=(const ghost&) = delete;

    // Where the ship was after that many frames: its picture's top-left
    // corner in the map, and which of the pictures; pic -1: no ship then.
    struct place {
        int x, y;
        int pic;
    };
    const std::vector<place>& path() const { return m_path; }

    // Draws the ship as it was after `frames` frames over the view of the
    // played arena (window on the screen, view_h rows high), when shown.
    void draw(SDL_Surface* screen, arena& played, const SDL_Rect& window, int view_h, int frames) const;

private:
    ghost() = default;
    // A see-through copy of the flying ship's picture, once per picture.
    int pic_of(SDL_Surface* original);

    std::vector<place> m_path;
    std::vector<SDL_Surface*> m_pics;
    std::vector<SDL_Surface*> m_originals;  // only compared, never read
};

#endif
