// Flight files given on the command line, a kept one or anyone's: --replay
// FILE shows it at once, --ghost FILE races it as the ghost. A file that is
// no flight of a level of the level file, as it is now, ends the program.
#ifndef VANTREL_SHARED_FLIGHTS_H
#define VANTREL_SHARED_FLIGHTS_H

#include <functional>
#include <iosfwd>
#include <string>

#include <SDL.h>

#include "recorded_run.h"

class arena;

namespace shared_flights {

// The files of "--replay FILE" and "--ghost FILE" (nullptr: none); they
// are read by check.
void take_replay(const char* path);
void take_ghost(const char* path);

// Whether path holds a flight of the level file's level of its number as
// that level is now; why not, in words, when it does not. Needs the video
// up (the level is built to compare it).
bool check_flight(const std::string& path, recorded_run::run_file& run, std::string& why);

// Reads and checks the files given: one line on err for each that fails
// ("vantrel: FILE: what is wrong"); false then.
bool check(std::ostream& err);

// The --ghost flight when it is of the level with that title.
const recorded_run::run_file* ghost_flight(const std::string& title);

// Plays the --replay flight once, if one was given: draw_frame draws the
// view of each frame's arena and game; a key ends it early. Gives whether
// one was played.
bool replay(SDL_Surface* screen, const std::function<void(arena&)>& draw_frame);

}  // namespace shared_flights

#endif
