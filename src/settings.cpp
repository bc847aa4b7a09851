// The options table and its reader: a value after a space or after "=" alike, every
// number read by the one whole-number reader, each value handed to the
// module that owns it.
#include "settings.h"

#include <iostream>
#include <set>
#include <string>

#include "aids.h"
#include "assists.h"
#include "display.h"
#include "etc.h"
#include "ghost.h"
#include "input.h"
#include "progress.h"
#include "shared_flights.h"
#include "volume.h"

namespace settings {
namespace {
// The options given on the command line, which win over save/settings.
std::set<std::string> taken;

const option options[] = {
    {"--scale", OK_NUMBER, " N: show the picture in a window N times as large, N from 1 up to what fits the screen",
     1, 100, 1, [](int n) { display::scale = n; }, nullptr},  // capped at what fits once the screen is known
    {"--volume", OK_NUMBER, " N: sound effects at N percent, 0 to 100 (default 100)", 0, 100, 100,
     [](int n) { volume::percent = n; }, nullptr},
    {"--mute", OK_SWITCH, ": start with the sound off (M in play switches it)", 0, 0, 0,
     [](int on) { volume::muted = on != 0; }, nullptr},
    {"--no-joystick", OK_SWITCH, ": leave joysticks and game controllers alone", 0, 0, 0,
     [](int on) { input::use_pads = on == 0; }, nullptr},
    {"--no-aids", OK_SWITCH, ": no aids on the play screen (the beam's reach, a button's gates flashing)", 0, 0, 0,
     [](int on) { aids::set_enabled(on == 0); }, nullptr},
    {"--no-ghost", OK_SWITCH, ": start without the ghost of the best flight (G shows it)", 0, 0, 0,
     [](int on) { ghost::shown = on == 0; }, nullptr},
    {"--replay", OK_TEXT, " FILE: show the flight in FILE at once, then the title (the best flights are kept in save/flights/)",
     0, 0, 0, nullptr, shared_flights::take_replay},
    {"--ghost", OK_TEXT, " FILE: race the flight in FILE as the ghost of its level", 0, 0, 0, nullptr,
     shared_flights::take_ghost},
    {"--assist", OK_TEXT, " NAME: play with an assist (invulnerable, unbreakable-ball or nine-lives; no best time, medal, flight or hi-score then)",
     0, 0, 0, nullptr, assists::take},
    {"--level", OK_TEXT, " N: start at level N, when a game here has reached it", 0, 0, 0, nullptr,
     [](const char* text) { progress::set_level_option(text); }},
};

// The value of option o at argv[i], given as the next argument or after
// "="; i moves past it. False when argv[i] is not o.
bool value_of(const option& o, int argc, char** argv, int& i, std::string& value, bool& given)
{
    const std::string arg = argv[i], name = o.name;
    given = false;
    if (arg == name) {
        if (o.kind != OK_SWITCH && i + 1 < argc) {
            value = argv[++i];
            given = true;
        }
        return true;
    }
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        given = true;
        return true;
    }
    return false;
}

void accept(const option& o, int value)
{
    o.take(value);
    taken.insert(o.name);
}

void take(const option& o, bool given, const std::string& value)
{
    switch (o.kind) {
    case OK_SWITCH:
        if (given)
            std::cout << o.name << "=" << value << ": " << o.name << " takes no value; ignored" << std::endl;
        else
            accept(o, 1);
        return;
    case OK_NUMBER: {
        int n = 0;
        if (!given)
            std::cout << o.name << " needs a number" << std::endl;
        else if (!whole_int(value, n) || n < o.low || n > o.high)
            std::cout << o.name << " " << value << ": a whole number from " << o.low << " to " << o.high
                      << " please; ignored" << std::endl;
        else
            accept(o, n);
        return;
    }
    case OK_TEXT: o.take_text(given ? value.c_str() : ""); taken.insert(o.name); return;
    }
}
}

void read(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The shell reads these two; they win over save/settings all the same.
        if (arg == "--window" || arg == "--fullscreen")
            taken.insert(arg);
        for (const option& o : options) {
            std::string value;
            bool given = false;
            if (value_of(o, argc, argv, i, value, given)) {
                take(o, given, value);
                break;
            }
        }
    }
}

bool given(const std::string& option) { return taken.count(option) != 0; }

void reset()
{
    taken.clear();
    for (const option& o : options) {
        if (o.kind == OK_TEXT)
            o.take_text(nullptr);
        else
            o.take(o.kind == OK_SWITCH ? 0 : o.initial);
    }
}

std::string help_lines()
{
    std::string lines;
    for (const option& o : options)
        lines += std::string(o.name) + o.help + "\n";
    return lines;
}
}
