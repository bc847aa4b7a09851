// The one reader of the options beside the window and resolution ones
// (--scale, --volume, --mute, --no-joystick, --no-aids, --no-ghost, --replay,
// --ghost, --assist, --level): a table of options,
// each handing its value to the module that owns it, and their --help lines.
#ifndef VANTREL_SETTINGS_H
#define VANTREL_SETTINGS_H

#include <string>

namespace settings {
enum option_kind {
    OK_SWITCH,  // "--name" alone
    OK_NUMBER,  // "--name N" or "--name=N", N a whole number from low to high
    OK_TEXT     // "--name TEXT" or "--name=TEXT"
};

// One option: adding one is adding a line to the table in settings.cpp.
struct option {
    const char* name;  // "--volume"
    option_kind kind;
    const char* help;  // its --help line after the name: " N: sound effects at ..."
    int low, high;     // a number's range
    int initial;       // a number's value without the option
    // A switch given (1; 0 puts back its state without it) or a good number.
    void (*take)(int value);
    // A text given ("" when none follows); nullptr puts back "not given".
    void (*take_text)(const char* text);
};

// Reads the table's options from the command line: a bad value (or a value
// a switch does not take) prints one line on standard output and leaves
// the option as it was; other words are left to the shell.
void read(int argc, char** argv);
// Whether the last read took this option ("--volume", "--mute", "--scale",
// "--no-joystick", and the shell's "--window" and "--fullscreen"): its
// value wins over save/settings for the run and is not saved.
bool given(const std::string& option);
// Puts every option back to its value without it.
void reset();
// One line per option, for --help.
std::string help_lines();
}

#endif
