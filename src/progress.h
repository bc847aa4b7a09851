// What a player has reached, kept in save/: the furthest level started
// (save/progress), from which --level and the title's C start a game, and
// each level's records (save/records); game_run notes both as a game goes.
#ifndef VANTREL_PROGRESS_H
#define VANTREL_PROGRESS_H

#include <optional>
#include <string>

#include <SDL.h>

class arena;
class level_loader;

namespace progress {

extern const std::string progress_file;  // "save/progress"
extern const std::string records_file;   // "save/records"

// The furthest level a game has started here; 1 when none has (or the file
// cannot be read).
int furthest();

// Reads "--level N": the next game starts at level N when it has been
// reached, else at the furthest, which standard output tells along with
// the levels that can be chosen. The line --help gives it.
void take_args(int argc, char** argv);
extern const char* const help_line;
// Whether the command line asked for a game at once; asked once.
bool game_asked();

// The title: under its text, "C continues at level N" when a level past the
// first has been reached; the key pressed on it chooses where the next
// game starts (C there, every other key the first level).
void draw_continue_line(SDL_Surface* screen, int x, int y);
void title_key(SDLKey key);
// The next game starts at that level (practice chooses one reached).
void choose_start(int level);

// A level's records, by the title line of its description.
struct record {
    int frames;  // the fastest completion
    int score;   // the best score on leaving it
};
std::optional<record> record_of(const std::string& title);
// "1:23.40": frames as minutes, seconds and hundredths.
std::string time_text(int frames);
// The description screen's line of the level's records, drawn at (x, y);
// nothing without records.
void draw_records(SDL_Surface* screen, const std::string& description, int x, int y);

// One game as it goes: it starts at the level chosen (the levels before it
// built and passed over), counts the levels started and the frames of each,
// and keeps the progress and records. The choice is used up.
class game_run {
public:
    game_run(level_loader& levels, arena& the_arena);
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
