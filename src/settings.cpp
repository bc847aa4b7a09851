// The options beside the window and resolution ones, read from the command
// line, and the SDL environment they ask for.
#include "settings.h"

#include "aids.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace settings {
int scale = 1;
int volume = 100;
bool mute = false;
bool joystick = true;

const char* const help_lines =
    "--scale N: show the picture in a window N times as large, N from 1 up to what fits the screen\n"
    "--volume N: sound effects at N percent, 0 to 100 (default 100)\n"
    "--mute: start with the sound off (M in play switches it)\n"
    "--no-joystick: leave joysticks and game controllers alone\n"
    "--no-aids: no aids on the play screen (the beam's reach, a button's gates flashing)\n";

namespace {
// A whole decimal number and nothing else.
bool whole_number(const std::string& text, int& value)
{
    std::istringstream in(text);
    in >> value;
    return !in.fail() && in.peek() == std::istringstream::traits_type::eof();
}

// The value of the option `name` at argv[i], given as the next argument or
// after "="; i moves past it.
bool value_of(const std::string& name, int argc, char** argv, int& i, std::string& value)
{
    std::string arg = argv[i];
    if (arg == name) {
        if (i + 1 >= argc) {
            std::cout << name << " needs a number" << std::endl;
            return false;
        }
        value = argv[++i];
        return true;
    }
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

void read_number(const std::string& name, const std::string& text, int low, int high, int& target)
{
    int n = 0;
    if (!whole_number(text, n) || n < low || n > high) {
        std::cout << name << " " << text << ": a whole number from " << low << " to " << high
                  << " please; ignored" << std::endl;
        return;
    }
    target = n;
}
}

void read(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "--mute")
            mute = true;
        else if (arg == "--no-joystick")
            joystick = false;
        else if (arg == "--no-aids")
            aids::set_enabled(false);
        else if (value_of("--scale", argc, argv, i, value))
            // Capped at what fits once the screen is known.
            read_number("--scale", value, 1, 100, scale);
        else if (value_of("--volume", argc, argv, i, value))
            read_number("--volume", value, 0, 100, volume);
    }
}

void reset()
{
    scale = 1;
    volume = 100;
    mute = false;
    joystick = true;
    aids::set_enabled(true);
}

void prepare_environment()
{
    if (joystick)
        setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
}
}
