// The pause of play: the last frame stays on screen, dimmed, under a box
// that lists the controls as bound; nothing of the game runs until play
// resumes. O there opens the Options screen.
#ifndef VANTREL_PAUSE_H
#define VANTREL_PAUSE_H

#include <SDL.h>

#include "input.h"

namespace pause_screen {
// Shows the pause over the screen as it is and waits, one poll per pause
// of the frame clock (pacing::delay), until P, Pause or the pad's Start
// (true: play on, the screen as it was) or Escape (false: the game ends).
// The screenshot keys call print with the paused screen; M switches the
// sound; O opens the Options screen and shows the box again after it, with
// every flight control let go; the window shown again or resized shows the
// pause again; a stop asked for leaves as on every screen. Flight controls let go
// meanwhile are let go in flags; none is pressed.
bool run(SDL_Surface* screen, input::controls& flags, void (*print)(SDL_Surface*));
}

#endif
