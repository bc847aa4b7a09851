// The options beside the window and resolution ones: --scale, --volume,
// --mute, --no-joystick and --no-aids (kept by the aids module); their
// --help lines, and the SDL environment they ask for before SDL starts.
#ifndef VANTREL_SETTINGS_H
#define VANTREL_SETTINGS_H

namespace settings {
// The window's size in multiples of the picture's (1: as large as -r).
extern int scale;
// Every sound effect's loudness in percent, 0 to 100, and the mute switch.
extern int volume;
extern bool mute;
// Whether joysticks and game controllers are read.
extern bool joystick;

// Reads the options above from the command line; a bad value is reported
// on standard output and leaves the option as it was.
void read(int argc, char** argv);
// Puts back the values of a start with none of them.
void reset();
// One line per option above, for --help.
extern const char* const help_lines;
// Asks SDL's compatibility layer for the standard pad layout unless the
// user has set that variable; call before SDL starts.
void prepare_environment();
}

#endif
