// save/settings: the settings' table (names, defaults, the game's values),
// the reading of the file's lines, and their rewriting through save_file.
#include "settings_file.h"

#include <iostream>
#include <map>
#include <optional>

#include <SDL.h>

#include "aids.h"
#include "dirs.h"
#include "display.h"
#include "etc.h"
#include "input.h"
#include "key_bindings.h"
#include "save_file.h"
#include "settings.h"
#include "volume.h"

namespace settings_file {
// Read only through save_file::read and changed only through save_file::update, so another game's
// save is never half-seen or lost.
const std::string path = dirs::save_dir + "/settings";
const char* const help_line =
    "Settings changed on the Options screen (O on the title or in the pause) are kept in save/settings;\n"
    "--volume, --mute, --scale, --window and --fullscreen win over them for the run and are not saved\n";

namespace {
// Starts the file when rewritten gets no old bytes, and is the whole new file when read_file finds
// non-text bytes that update set aside.
const char* const heading = "# Vantrel's settings: one name = value a line (man 6 vantrel tells them)\n";

// The flag that the video mode is set with, while load runs; and the full
// screen the settings last asked for, for a save before the screen is up.
bool* start_full_screen = nullptr;
// give_full_screen falls back on this while no video surface exists, so a save before the screen
// is up still writes the asked-for value.
bool wanted_full_screen = true;

// A whole number from low to high and nothing else.
std::optional<int> number(const std::string& text, int low, int high)
{
    int n = 0;
    // Out-of-range counts as unreadable: for volume, "150" gives nullopt and percent keeps its old
    // value.
    if (!whole_int(text, n) || n < low || n > high)
        return std::nullopt;
    return n;
}

std::optional<bool> on_off(const std::string& text)
{
    // Exact, case-sensitive words only: "On" or " yes" is refused.
    if (text == "on" || text == "yes" || text == "true" || text == "1")
        return true;
    if (text == "off" || text == "no" || text == "false" || text == "0")
        return false;
    return std::nullopt;
}

std::string on_off_text(bool on) { return on ? "on" : "off"; }

// Sets target to a value read from text, and applies the loudness.
template <typename T>
bool take_loudness(const std::optional<T>& value, T& target)
{
    // Shared by volume and mute; volume::apply runs only after a good value has been stored.
    if (!value)
        return false;
    target = *value;
    volume::apply();
    return true;
}

bool take_volume(const std::string& v) { return take_loudness(number(v, 0, 100), volume::percent); }
bool take_mute(const std::string& v) { return take_loudness(on_off(v), volume::muted); }

bool take_full_screen(const std::string& v)
{
    auto on = on_off(v);
    if (!on)
        return false;
    // Three places take the value: the remembered wish, the caller's start flag while load runs,
    // and the live screen.
    wanted_full_screen = *on;
    if (start_full_screen)
        *start_full_screen = *on;
    // Toggled only when a screen exists and differs, so a repeated "on" never flips it back.
    if (SDL_GetVideoSurface() && display::is_full_screen() != *on)
        display::toggle_fullscreen();
    return true;
}

std::string give_full_screen()
{
    // Reports the screen's real state once it exists, not the last value read.
    if (SDL_GetVideoSurface())
        return on_off_text(display::is_full_screen());
    return on_off_text(wanted_full_screen);
}

bool take_scale(const std::string& v)
{
    // Capped at what fits once the desktop is known.
    auto n = number(v, 1, 100);
    if (!n)
        return false;
    // With a screen up the display is rescaled at once; before that only the number is stored, to
    // be capped later.
    if (SDL_GetVideoSurface())
        display::set_scale(*n);
    else
        display::scale = *n;
    return true;
}

template <key_bindings::action a>
bool take_key(const std::string& v)
{
    // The line is accepted only when key_bindings::bind says so.
    return key_bindings::bind(a, key_bindings::named(v));
}

template <key_bindings::action a>
std::string give_key()
{
    return key_bindings::name(key_bindings::key(a));
}

template <key_bindings::pad_action a>
bool take_button(const std::string& v)
{
    return key_bindings::bind_pad(a, key_bindings::pad_named(v));
}

template <key_bindings::pad_action a>
std::string give_button()
{
    return key_bindings::pad_name(key_bindings::pad_button(a));
}

bool take_dead_zone(const std::string& v)
{
    // Out-of-range values leave the dead zone untouched and report false.
    auto n = number(v, 0, 50);
    if (n)
        input::set_dead_zone(*n);
    return n.has_value();
}

bool take_aids(const std::string& v)
{
    auto on = on_off(v);
    if (on)
        aids::set_enabled(*on);
    return on.has_value();
}

std::string give_aids() { return on_off_text(aids::enabled()); }

// One row per setting: its name in the file, its default as text, a taker that returns false on a
// refused value, and a giver that returns the current value as text; find and names walk it in
// this order.
const setting table[] = {
    {"volume", "100", take_volume, [] { return std::to_string(volume::percent); }},
    {"mute", "off", take_mute, [] { return on_off_text(volume::muted); }},
    {"full_screen", "on", take_full_screen, give_full_screen},
    {"scale", "1", take_scale, [] { return std::to_string(display::scale); }},
    {"key_thrust", "up", take_key<key_bindings::A_THRUST>, give_key<key_bindings::A_THRUST>},
    {"key_left", "left", take_key<key_bindings::A_LEFT>, give_key<key_bindings::A_LEFT>},
    {"key_right", "right", take_key<key_bindings::A_RIGHT>, give_key<key_bindings::A_RIGHT>},
    {"key_fire", "space", take_key<key_bindings::A_FIRE>, give_key<key_bindings::A_FIRE>},
    {"key_beam", "z", take_key<key_bindings::A_BEAM>, give_key<key_bindings::A_BEAM>},
    {"key_pause", "p", take_key<key_bindings::A_PAUSE>, give_key<key_bindings::A_PAUSE>},
    {"key_screenshot", "f12", take_key<key_bindings::A_SCREENSHOT>, give_key<key_bindings::A_SCREENSHOT>},
    {"pad_fire", "a", take_button<key_bindings::P_FIRE>, give_button<key_bindings::P_FIRE>},
    {"pad_beam", "b", take_button<key_bindings::P_BEAM>, give_button<key_bindings::P_BEAM>},
    {"pad_thrust", "x", take_button<key_bindings::P_THRUST>, give_button<key_bindings::P_THRUST>},
    {"pad_dead_zone", "25", take_dead_zone, [] { return std::to_string(input::dead_zone()); }},
    {"aids", "on", take_aids, give_aids},
};

// The command-line options that win over a setting for the run.
const std::map<std::string, std::vector<std::string>> winning_options = {
    {"volume", {"--volume"}},
    {"mute", {"--mute"}},
    {"full_screen", {"--window", "--fullscreen"}},
    {"scale", {"--scale"}},
    {"aids", {"--no-aids"}},
};

bool given_on_command_line(const std::string& name)
{
    // A setting with no entry here, such as the keys, never yields to the command line.
    auto found = winning_options.find(name);
    if (found == winning_options.end())
        return false;
    for (const std::string& option : found->second) {
        if (settings::given(option))
            return true;
    }
    return false;
}

std::string trimmed(const std::string& s)
{
    // Only spaces and tabs are trimmed; an all-blank string gives "".
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // For "  ab ", first is 2 and last is 3, so substr(2, 2) gives "ab".
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// One line of the file as read: its text without the line end, and the
// name and value of a setting line ("" for a blank or # line).
struct line {
    std::string text;
    std::string end;  // "\n", "\r\n" or "" for a last line without one
    std::string name, value;
    bool setting_form = false;  // "name = value"
};

std::vector<line> lines_of(const std::string& bytes)
{
    std::vector<line> out;
    // Empty bytes give no lines, and bytes ending in "\n" give no empty extra line, since the loop
    // stops at the end.
    size_t at = 0;
    while (at < bytes.size()) {
        size_t nl = bytes.find('\n', at);
        line l;
        l.text = bytes.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        l.end = nl == std::string::npos ? "" : "\n";
        // A "\r" before the "\n" moves into end, so rewritten puts CRLF files back with CRLF.
        if (!l.text.empty() && l.text.back() == '\r') {
            l.text.pop_back();
            l.end = "\r" + l.end;
        }
        const std::string t = trimmed(l.text);
        const size_t eq = t.find('=');
        // Blank and # lines (even after leading spaces) keep an empty name; a line with no "="
        // keeps its trimmed text as name, which apply reports.
        if (!t.empty() && t[0] != '#') {
            // With no "=", t.substr(0, npos) is the whole trimmed line.
            l.setting_form = eq != std::string::npos;
            l.name = trimmed(t.substr(0, eq));
            l.value = l.setting_form ? trimmed(t.substr(eq + 1)) : "";
        }
        out.push_back(l);
        at = nl == std::string::npos ? bytes.size() : nl + 1;
    }
    return out;
}

void tell(int number, const std::string& what)
{
    // Line numbers count from 1, blank and comment lines included.
    std::cout << path << " line " << number << ": " << what << "; ignored" << std::endl;
}

// Each line's setting, as load takes them.
void apply(const std::string& bytes)
{
    // The line each name was first set on; a refused value is not recorded, so a later good line
    // for the same name can still take.
    std::map<std::string, int> set_on;
    int number = 0;
    for (const line& l : lines_of(bytes)) {
        ++number;
        // A line like "= 5" is setting-form with an empty name, so it falls through and is
        // reported as an unknown setting.
        if (l.name.empty() && !l.setting_form)
            continue;
        if (!l.setting_form) {
            tell(number, "\"" + l.text + "\" is not name = value");
            continue;
        }
        const setting* s = find(l.name);
        if (!s) {
            tell(number, "no setting is named \"" + l.name + "\"");
            continue;
        }
        auto before = set_on.find(l.name);
        if (before != set_on.end()) {
            tell(number, l.name + " was set on line " + std::to_string(before->second));
            continue;
        }
        // The command line wins: the line counts as set, but its value is neither taken nor
        // checked.
        if (given_on_command_line(l.name)) {
            set_on[l.name] = number;
            continue;
        }
        if (!s->take(l.value)) {
            tell(number, "\"" + l.value + "\" is no value for " + l.name);
            continue;
        }
        set_on[l.name] = number;
    }
}

// Reads the file and takes its settings, as load does.
void read_file()
{
    std::string bytes;
    switch (save_file::read(path, bytes)) {
    case save_file::MISSING: return;
    case save_file::UNREADABLE:
        std::cout << path << " cannot be read; the defaults are used." << std::endl;
        return;
    case save_file::FOUND: break;
    }
    // Good text is applied at once without taking the lock.
    if (is_text(bytes)) {
        apply(bytes);
        return;
    }
    // Under the lock, read again: another game may have mended it meanwhile.
    std::optional<std::string> mended;
    // update refuses the non-text bytes, keeps them in .bad and passes nullptr, so the file
    // becomes the heading alone; bytes that are text by now are applied as they are and left
    // unwritten.
    save_file::outcome o = save_file::update(path, is_text, [&](const std::string* now) -> std::optional<std::string> {
        if (now)
            mended = *now;
        else
            return std::string(heading);
        return std::nullopt;
    });
    if (o.kept_aside)
        std::cout << path << " is not text: kept as " << path << ".bad ; the defaults are used." << std::endl;
    else if (!mended)
        std::cout << path << " is not text and could not be kept aside (" << o.why << "); the defaults are used."
                  << std::endl;
    if (mended)
        apply(*mended);
}
}

const setting* find(const std::string& name)
{
    // Linear search in table order; nullptr for any unknown name, "" included.
    for (const setting& s : table) {
        if (name == s.name)
            return &s;
    }
    return nullptr;
}

std::vector<std::string> names()
{
    std::vector<std::string> out;
    for (const setting& s : table)
        out.push_back(s.name);
    return out;
}

// True only for well-formed UTF-8 with no NUL byte; the empty string is text.
bool is_text(const std::string& bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The sequence's length, and the range its second byte must be in
        // (which shuts out overlong forms, surrogates and code points past
        // U+10FFFF).
        int length;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 would only start overlong two-byte forms, so they fall to the refusing else;
        // "é" is C3 A9, length 2, A9 within 80 to BF.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 needs A0 or more to shut out overlong three-byte forms; ED stops at 9F to shut
            // out surrogates.
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // F0 needs 90 or more against overlong four-byte forms; F4 stops at 8F so nothing
            // passes U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut short by the end of the bytes is refused.
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

void load(bool& full_screen)
{
    // The caller's flag is reachable only while read_file runs; reset afterwards so a later
    // take_full_screen cannot write through a reference that may be gone.
    start_full_screen = &full_screen;
    wanted_full_screen = full_screen;
    read_file();
    start_full_screen = nullptr;
}
std::string rewritten(const std::string& old, const std::vector<std::pair<std::string, std::string>>& values)
{
    std::vector<line> lines = lines_of(old);
    // Every line is kept byte for byte except the first setting line of each saved name; later
    // duplicates stay as they are. With old "volume = 50\nvolume=20\n" and volume 80, the result
    // is "volume = 80\nvolume=20\n".
    std::string out = old.empty() ? heading : "";
    std::map<std::string, bool> done;
    for (const line& l : lines) {
        std::string text = l.text;
        for (const auto& v : values) {
            if (l.setting_form && l.name == v.first && !done[v.first]) {
                text = v.first + " = " + v.second;
                done[v.first] = true;
            }
        }
        out += text + l.end;
    }
    // A last line without a line end gets one before any new settings are added.
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    // Names that had no line of their own are added at the end, in the order given.
    for (const auto& v : values) {
        if (!done[v.first])
            out += v.first + " = " + v.second + "\n";
    }
    return out;
}

bool save(const std::vector<std::string>& which)
{
    std::vector<std::pair<std::string, std::string>> values;
    // Names not in the table are skipped; values are taken before update, so no giver runs under
    // the lock.
    for (const std::string& name : which) {
        if (const setting* s = find(name))
            values.emplace_back(name, s->give());
    }
    save_file::outcome o = save_file::update(path, is_text, [&](const std::string* bytes) -> std::optional<std::string> {
        return rewritten(bytes ? *bytes : "", values);
    });
    if (o.kept_aside)
        std::cout << path << " was not text: kept as " << path << ".bad ." << std::endl;
    // A kept-aside file can still be saved: then both lines are printed, and true is returned.
    if (!o.saved)
        std::cout << "Could not save " << path << ": " << o.why << std::endl;
    return o.saved;
}
}
