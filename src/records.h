// Each level's records, kept in save/records: the fastest completion and
// the best score on leaving it, by the title line of the level's
// description; the time as text and the description screen's line.
#ifndef VANTREL_RECORDS_H
#define VANTREL_RECORDS_H

#include <optional>
#include <string>

#include "etc.h"

namespace records {

extern const std::string file;  // "save/records"

// The longest time a level can be on record: an hour of frames. A file
// with a longer time is refused (kept aside when a record is saved).
constexpr int max_level_frames = 60 * 60 * 1000 / static_cast<int>(FRAME_MS);

struct record {
    int frames;  // the fastest completion
    int score;   // the best score on leaving it
};

// The records of the level of this title; none when the file has none
// (or cannot be read).
std::optional<record> of(const std::string& title);
// Keeps a completion of the level of this title in frames with this score
// where it beats the records (a time over max_level_frames is not kept);
// true when the time beats one kept before. Standard output tells a file
// that could not be saved or was kept aside.
bool keep(const std::string& title, int frames, int score);

// "1:23.40": frames as minutes, seconds and hundredths.
std::string time_text(int frames);
// The description screen's line of a level's records, "Best time 1:23.40,
// best score 3200"; "" when it has none.
std::string line_for(const std::string& description);
}

#endif
