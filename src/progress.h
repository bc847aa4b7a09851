// How far a player has come, kept in save/progress: the furthest level a
// game has started here, the level a game starts at (--level, the title's
// C) and the title's continue line; game_run notes a game's levels and
// records as it goes.
#ifndef VANTREL_PROGRESS_H
#define VANTREL_PROGRESS_H

#include <optional>
#include <string>

#include <SDL.h>

class arena;
class level_loader;

namespace progress {

extern const std::string file;  // "save/progress"

// The furthest level a game has started here; 1 when none has (or the file
// cannot be read).
int furthest();

// What --level gave: the text after it ("" when none), or nothing when the
// option was not given (nullptr).
void set_level_option(const char* text);
// Whether --level was given: the game then starts at once.
bool level_asked();
// The level --level starts at, in a level file of `levels` levels: the one
// asked when it has been reached and the file has it, else the last level
// that can be, which standard output tells along with the levels that can
// be chosen.
int level_option_start(int levels);

// The title's line under its text, "C continues at level N", for the
// furthest level the file has when it is past the first; "" otherwise.
std::string continue_line(int levels);
// The level a game starts at after this key on the title: C continues at
// the furthest level the file has (standard output says so when the
// furthest is beyond the file), every other key the first.
int title_start(SDLKey key, int levels);

// One game as it goes: it starts at the level given (the levels before it
// built and passed over), counts the levels started and the frames of each,
// and keeps the progress and records.
class game_run {
public:
    game_run(level_loader& levels, arena& the_arena, int start_level);
    // A level was loaded: it counts as started.
    void started(const std::string& description);
    // One frame of play.
    void frame() { ++m_frames; }
    // The level is complete with this score: its records are kept, and the
    // fade of the view that ends it says so when its time is a new best.
    void complete(SDL_Surface* screen, const SDL_Rect& view, int score);
    int level() const { return m_level; }

private:
    int m_level = 0;
    int m_frames = 0;
    std::string m_title;
};

}  // namespace progress

#endif
