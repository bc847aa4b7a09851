// Flight files from the command line: read and checked against the level
// file at start-up (a bad one ends the program with one line on standard
// error), the --replay flight shown at once, the --ghost flight kept for the
// ghost of its level.
#include "shared_flights.h"

#include <iostream>
#include <optional>
#include <ostream>
#include <vector>

#include "arena.h"
#include "demo.h"
#include "dirs.h"
#include "etc.h"
#include "flights.h"
#include "input.h"
#include "set_aside.h"
#include "text.h"

namespace shared_flights {

namespace {
// A path given, and the flight read from it by check.
struct given {
    // The option's own spelling, used by check to name it when no path came with it.
    const char* option;
    std::string path;
    // Set only by a take with a non-null path; check passes over a given that was never asked for,
    // so neither option costs anything unless it was on the command line.
    bool asked = false;
    // Filled only by a check that succeeds; replay empties it again before playing so the flight
    // is shown once.
    std::optional<recorded_run::run_file> run;
};
given replay_file = {"--replay", "", false, std::nullopt};
given ghost_file = {"--ghost", "", false, std::nullopt};
}

namespace {
// A later call replaces the path and drops any flight read before, so check must come after every
// take.
void take(given& g, const char* path)
{
    g.asked = path != nullptr;
    g.path = path ? path : "";
    g.run.reset();
}
}

void take_replay(const char* path) { take(replay_file, path); }
void take_ghost(const char* path) { take(ghost_file, path); }

bool check_flight(const std::string& path, recorded_run::run_file& run, std::string& why)
{
    if (!flights::read_file(path, run, why))
        return false;
    // A flight with any cheat recorded is refused before the level is built.
    if (!run.cheats.empty()) {
        why = "flown with what no player can do";
        return false;
    }
    own_random_state random;
    silence quiet;
    // The player takes a list of flights; this one holds a copy of the single flight and plays
    // index 0, and ready tells whether it fits the level as it is now.
    const std::vector<recorded_run::run_file> runs(1, run);
    demo::player flight(runs, 0);
    if (flight.ready())
        return true;
    const std::string level = "level " + std::to_string(run.level) + " \"" + run.title + "\"";
    // When the level file's title for that number matches the flight's, the level is there but the
    // flight does not fit it, e.g. "a flight of another version of level 3 "Caves""; otherwise the
    // level named is not in the file.
    why = flights::level_title(run.level) == run.title ? "a flight of another version of " + level
                                                      : level + " is not in " + dirs::level_file;
    return false;
}

bool check(std::ostream& err)
{
    bool all = true;
    // Both options are checked even after one fails, so each bad file gets its own line.
    for (given* g : {&replay_file, &ghost_file}) {
        if (!g->asked)
            continue;
        recorded_run::run_file run;
        std::string why;
        if (g->path.empty()) {
            err << "vantrel: " << g->option << " needs a flight file" << std::endl;
            all = false;
        } else if (!check_flight(g->path, run, why)) {
            err << "vantrel: " << g->path << ": " << why << std::endl;
            all = false;
        } else {
            g->run = run;
        }
    }
    return all;
}

const recorded_run::run_file* ghost_flight(const std::string& title)
{
    // Matched by title rather than level number, so a ghost of a level moved to another number
    // still races.
    return ghost_file.run && ghost_file.run->title == title ? &*ghost_file.run : nullptr;
}

bool replay(SDL_Surface* screen, const std::function<void(arena&)>& draw_frame)
{
    if (!replay_file.run)
        return false;
    const std::vector<recorded_run::run_file> runs(1, *replay_file.run);
    // Emptied before play, so a second call returns false.
    replay_file.run.reset();  // once
    own_random_state random;
    demo::player flight(runs, 0);
    if (!flight.ready())
        return false;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    // The fade afterwards covers only the screen above its bottom 32 rows.
    const int view_h = screen->h - 32;
    int frames = 0;
    for (;; ++frames) {
        const Uint32 started = pacing::ticks();
        // A key ends the replay before the next frame is played; frames then counts only frames
        // played and drawn.
        if (input::pressed_now() || !flight.frame())
            break;
        draw_frame(flight.stage());
        text::draw_on_black("REPLAY", screen, screen->w / 2, 10);
        SDL_UpdateRect(screen, 0, 0, 0, 0);
        pacing::rest_of_frame(started);
    }
    const bool complete = flight.stage().level_complete();
    std::cout << "Replay of " << replay_file.path << ": "
              << (complete ? "the level complete after " : "stopped after ") << frames << " frames" << std::endl;
    fade_out(screen, {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(view_h)});
    return true;
}

}  // namespace shared_flights
