// The play screen's aids, which change no rule of play: Z that takes nothing
// shows the beam's reach as a thin ring round the ship, and a button hit by
// a shot flashes with its gates, green as they open and red as they shut.
#ifndef VANTREL_AIDS_H
#define VANTREL_AIDS_H

#include <utility>
#include <vector>

struct SDL_Surface;
struct SDL_Rect;
class arena;

namespace aids {

// Both aids on (the default) or off (--no-aids: the screen as without them).
void set_enabled(bool on);
bool enabled();

// How long an aid shows, in frames of play (about half a second).
const int show_frames = 12;

// Z was pressed with nothing in the beam's reach.
void beam_missed();
// A shot hit the button on tile (x, y), which moves the gates on the tiles
// given: opening when they now open, else they shut.
void button_shot(int x, int y, bool opening, const std::vector<std::pair<int, int> >& gates);
// Forgets every aid showing (a new level, a new game).
void clear();

// Draws the aids showing over the view and counts the frame: the view
// stands at window on the screen and shows the arena from (view_x, view_y).
void draw(SDL_Surface* screen, arena& a, const SDL_Rect& window, int view_x, int view_y);

}  // namespace aids

#endif
