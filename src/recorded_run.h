// Recorded flights of a level (the shipped demos, levels/demos/levelNN.txt):
// the text file a run is kept in (run_file, write_run, read_run, read_folder),
// the ship's state and fitting it starts from, the frame step, and the one
// replay driver (replay, play_to_end) that demos and tests run.
#ifndef VANTREL_RECORDED_RUN_H
#define VANTREL_RECORDED_RUN_H

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "etc.h"
#include "game.h"
#include "weapons.h"

class arena;
class level_loader;

namespace recorded_run {

// What a recording may hold at most; a recording beyond it is refused.
// The longest sensible level: an hour of frames (records share the bound).
const int max_run_frames = 60 * 60 * 25;
// The largest recording file read.
const unsigned long max_run_bytes = 4ul << 20;
// Score and money, far enough below the largest int that a level's gains
// cannot overflow them.
const int max_amount = 1000000000;
const int max_lives = 1000;
const int max_level = 9999;
// Frames a replay may run past its recorded end before it is given up.
const int slack = 25;

// The random state every level starts from: the flight seeds with it right
// before the level is built, and so does the replay.
inline unsigned level_seed(int level) { return static_cast<unsigned>(1000 + level); }

// A level's title: the first line of its description, without the blanks
// around it. Recordings, records and demos are found by it.
std::string title_of(const std::string& description);

// One frame as the play loop runs it, with the controls already set: there
// is no shop screen here, so shop contact is cleared before the frame.
void step(game& g);

// A print of the level as it starts: its size, tiles, gravity and where
// its movers stand. A level changed since its run was recorded shows here.
std::string level_print(arena& a);

// The five control flags as a word: u l r t f for up, left, right, tractor
// and fire, '.' for a flag that is off.
std::string flags_of(const game& g);
void set_flags(game& g, const std::string& flags);
bool valid_flags(const std::string& flags);

// What the shop sells: a weapon on each mount, the engine, the systems.
struct fitting {
    std::vector<int> weapons;
    int engine = ET_PIFFLER;
    std::vector<int> systems;

    static fitting of(const game& g);
    // Whether every id names something of the catalogue and the mounts
    // and slots are the game's.
    bool valid(const game& g) const;
    // Fits the ship; only the weapon types change, the mounts stay.
    void fit(game& g) const;
    // The full price of everything fitted, what the shop pays back for it.
    int value() const;
    bool operator==(const fitting& o) const
    {
        return weapons == o.weapons && engine == o.engine && systems == o.systems;
    }
    bool operator!=(const fitting& o) const { return !(*this == o); }
};

// Everything of the player that carries from one level into the next.
struct ship_state {
    player_status status = {};  // in_shop is neither kept nor compared
    std::vector<int> reloads;   // frames until each mount may fire again
    fitting fit;

    static ship_state of(const game& g);
    void put(game& g) const;
    bool operator==(const ship_state& o) const
    {
        return status == o.status && reloads == o.reloads && fit == o.fit;
    }
};

// A trade at the shop between two frames: the fitting and the money after.
struct trade {
    fitting fit;
    int money = 0;
};

// One level's run as its file holds it.
struct run_file {
    std::string title;
    int level = 0;
    unsigned seed = 0;
    std::string print;  // level_print as the level started
    ship_state start;
    // From their frame on (counted from 0 in the level), until the next.
    std::map<int, std::string> flags;
    // Before the frame of that number.
    std::map<int, trade> trades;
    // What the flight did that no player can: (frame, what).
    std::vector<std::pair<int, std::string> > cheats;
    // The frames played when the level was complete; -1: never.
    int complete = -1;
    int end_lives = 0;
    int end_score = 0;
    int end_money = 0;
};

// Makes a trade as the shop does: the fitting, the money after it, and the
// battery's size when the systems changed.
void apply_trade(game& g, const trade& t);
// Frame f of run (counted from 0): the trade before it, its controls, the step.
void play_frame(game& g, const run_file& run, int f);

// The text of a run and its parts.
void write_status(std::ostream& out, const player_status& s);
void write_list(std::ostream& out, const char* name, const std::vector<int>& v);
void write_fitting(std::ostream& out, const fitting& f);
std::string write_run(const run_file& r);

// Reads a run from text; false with a message naming the line when it is
// not one or holds what no game can (a number beyond the bounds above, an id
// outside the catalogue), or when a stop is asked for meanwhile. mounts and
// slots: how many the game's ship has.
bool read_run(const std::string& text, run_file& r, std::string& error, size_t mounts = mount_count,
              size_t slots = system_slots);

// Every recording of a folder: its *.txt files in name order, each read by
// read_run; a file that cannot be read (too large, not a run) is left out,
// with "path: why" added to errors. Nothing when the folder is missing.
std::vector<run_file> read_folder(const std::string& folder, std::vector<std::string>& errors);

// One run replayed frame by frame in a game whose arena holds its level; the
// game and the run must outlive it.
//   recorded_run::replay r(g, loader, run, level);  // or on a level built
//   if (r.ready()) while (r.frame()) draw();          // one frame at a time
//   std::vector<std::string> d = play_to_end(r);      // or all of them
class replay {
public:
    // Builds the next level of loader into g's arena as the run was flown
    // (the ship fitted as recorded, the random numbers seeded with the
    // run's seed), checks that it is the recorded level (its title and
    // print), then readies the run as below.
    replay(game& g, level_loader& loader, const run_file& run, int level);
    // Readies the run on level number level, standing in g's arena (built
    // from the run's seed): checks the level's print, the run's cheats and
    // fittings, then starts the ship from the recorded state; a ship that
    // stood otherwise is a difference.
    replay(game& g, const run_file& run, int level);

    // Whether the run can be replayed here; else refusals() says why.
    bool ready() const { return m_refusals.empty(); }
    const std::vector<std::string>& refusals() const { return m_refusals; }
    // Plays the next frame; false once the level is over: complete, the
    // last ship lost, or slack frames past the recorded end.
    bool frame();
    // Frames played so far.
    int frames() const { return m_frame; }
    // Whether every trade so far was one the shop makes (at the shop, with
    // the money in hand, every part at its full price).
    bool fair() const { return m_fair; }
    // What went differently from the recording so far.
    const std::vector<std::string>& differences() const { return m_differences; }
    const run_file& run() const { return m_run; }
    const game& played() const { return m_game; }

private:
    void check(int level);
    void check_trade(int f, const trade& t);
    void differ(const std::string& what) { m_differences.push_back(what); }

    game& m_game;
    const run_file& m_run;
    std::vector<std::string> m_refusals;
    std::vector<std::string> m_differences;
    int m_frame = 0;
    bool m_fair = true;
};

// Plays a replay to its end: what went differently from the recording (the
// end frame, the end status, a ship lost), or why it was refused; empty
// when it went as flown.
std::vector<std::string> play_to_end(replay& r);

}  // namespace recorded_run

#endif
