// The player's settings kept between games in save/settings: one
// "name = value" a line, read at start (where the command line did not set
// them) and written through save_file when the Options screen changes them.
#ifndef VANTREL_SETTINGS_FILE_H
#define VANTREL_SETTINGS_FILE_H

#include <string>
#include <utility>
#include <vector>

namespace settings_file {
extern const std::string path;  // "save/settings"
// What --help says of the file.
extern const char* const help_line;

// One setting of the file: its name and the text of its default; take sets
// the game's value from a value's text at once (false: not a value it
// takes), give is the game's value as the file writes it.
struct setting {
    const char* name;
    const char* default_value;
    bool (*take)(const std::string& value);
    std::string (*give)();
};
// The setting of that name, or nullptr.
const setting* find(const std::string& name);
// Every setting's name, in the file's order.
std::vector<std::string> names();

// Text: no NUL byte, and UTF-8 throughout.
bool is_text(const std::string& bytes);

// At start, before the video mode is set: reads the file. One that is not
// text is set aside as save/settings.bad and the defaults are used; a good
// line sets its setting unless the command line gave that option. Unknown
// names, bad values and a name given again are ignored, each with a line on
// standard output. full_screen is the flag the video mode is set with.
void load(bool& full_screen);

// Writes the game's values of the named settings into the file under its
// lock: the first line of each name gets the value, a name without a line
// gets one at the end, and every other line stays as it was. False, told
// on standard output, when it could not be saved.
bool save(const std::vector<std::string>& which);

// What save writes over old: the first "name = ..." line of each given name
// gets its value, the others are added at the end; a file with no bytes yet
// starts with a line that says what it is.
std::string rewritten(const std::string& old, const std::vector<std::pair<std::string, std::string>>& values);
}

#endif
