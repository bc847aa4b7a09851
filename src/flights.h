// The flights kept in save/flights/: the fastest completed flight of each
// level, one run file per level named after its title, read back for the
// ghost and for --replay. A flight of another version of its level is no
// best flight: it is set aside (".bad") when a new one is kept.
#ifndef VANTREL_FLIGHTS_H
#define VANTREL_FLIGHTS_H

#include <optional>
#include <string>
#include <vector>

#include "recorded_run.h"

namespace flights {

extern const std::string folder;  // "save/flights"

// The file of the level with that title: its letters and digits in lower
// case, every other run of characters one '-', and ".txt".
std::string path_of(const std::string& title);

// Keeps run (a completed flight) when it is the level's first, or faster
// than the one kept for the same version of the level (same print); true
// when it was kept. An untitled level keeps nothing.
bool keep(const recorded_run::run_file& run);

// The flight kept for the level with that title and print; none when there
// is none, it does not read, or it was flown on another version.
std::optional<recorded_run::run_file> best(const std::string& title, const std::string& print);

// Reads a flight file; false with the reason (a line of read_run's, or
// that it cannot be read) when it is not one.
bool read_file(const std::string& path, recorded_run::run_file& run, std::string& why);

// The titles of the level file's levels in order, as the first line of
// each level's description gives them, read from its text without building
// a level.
std::vector<std::string> level_titles();
// The title of level number `level` (from 1); "" when there is none.
std::string level_title(int level);

}  // namespace flights

#endif
