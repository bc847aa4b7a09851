// The Options screen, opened from the title and the pause box: volume and
// sound, window or full screen and the window's scale, the keys of play, the
// pad's buttons and dead zone, the aids, and "Restore defaults".
#ifndef VANTREL_OPTIONS_SCREEN_H
#define VANTREL_OPTIONS_SCREEN_H

#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

namespace options_screen {
// The title's line that tells the key: "O: options".
extern const char* const title_line;
const SDLKey title_key = SDLK_o;

// Shows the screen until Escape or the pad's B. Arrow keys, the d-pad or
// hat move; Return or A changes the chosen line (Left and Right step a
// value back and on); a key line waits for the next key, which swaps places
// with a line that has it already (Escape cancels). Each change takes effect
// at once and is saved in save/settings. A stop asked for leaves.
void run(SDL_Surface* screen);

// The screen's lines as drawn: a label and its value ("" for Restore
// defaults).
std::vector<std::pair<std::string, std::string>> lines();
}

#endif
