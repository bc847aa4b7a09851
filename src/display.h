// The window on the player's screen: the whole-number scale of --scale,
// capped at what fits the desktop, and the switch between window and full
// screen that Alt+Enter and F11 work on every screen.
#ifndef VANTREL_DISPLAY_H
#define VANTREL_DISPLAY_H

namespace display {
// The largest whole scale at which a width x height picture fits a desktop
// of desk_w x desk_h; at least 1, and `wanted` when that fits.
int fitting_scale(int wanted, int width, int height, int desk_w, int desk_h);

// After SDL starts and before the video mode is set: caps the scale at
// what fits the desktop (saying so when it had to) and asks SDL's
// compatibility layer for a window that many times as large with sharp
// pixels, unless the user has set those variables.
void prepare(int width, int height);

// Switches the screen between window and full screen (the picture keeps
// its shape, bordered where the screen is wider or taller).
void toggle_fullscreen();
// Whether the screen is full screen now.
bool is_full_screen();

// The largest scale that fits the desktop found by prepare (1 before it).
int largest_scale(int width, int height);
// Shows the window at a new scale (capped at what fits) at once; the game's
// picture keeps its size and is drawn again by the caller. The settings'
// scale follows.
void set_scale(int scale);
}

#endif
