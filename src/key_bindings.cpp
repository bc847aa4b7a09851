// The player's keys and pad buttons: the bound key of each control, the
// swap on a conflict, and the names SDL gives keys.
#include "key_bindings.h"

#include <algorithm>
#include <cctype>

#include "input.h"

namespace key_bindings {
namespace {
// Today's keys: the arrows, Space, Z and P; F12 takes screenshots beside
// Print Screen, which a desktop may keep for itself.
const SDLKey default_keys[A_COUNT] = {SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_z, SDLK_p, SDLK_F12};
const int default_buttons[P_COUNT] = {input::PB_A, input::PB_B, input::PB_X};

SDLKey keys[A_COUNT] = {SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_z, SDLK_p, SDLK_F12};
int buttons[P_COUNT] = {input::PB_A, input::PB_B, input::PB_X};

const char* const button_names[] = {"a",     "b",          "x",           "y",           "back",
                                    "guide", "start",      "left stick",  "right stick", "left shoulder",
                                    "right shoulder"};
const int button_name_count = static_cast<int>(sizeof button_names / sizeof button_names[0]);

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Puts value in slot at of table; a slot that held it already takes the
// value at had: the two swap places.
template <typename T>
bool put(T* table, int count, int at, T value)
{
    T* other = std::find(table, table + count, value);
    if (other != table + count)
        *other = table[at];
    table[at] = value;
    return true;
}

// Each word's first letter in capitals.
std::string capitalised(std::string s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 0 || s[i - 1] == ' ')
            s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    }
    return s;
}
}

// Start pauses and the d-pad steers, so they are not offered.
const int pad_choices[] = {input::PB_A, input::PB_B, input::PB_X, 3, 4, 7, 8, 9, 10};
const int pad_choice_count = static_cast<int>(sizeof pad_choices / sizeof pad_choices[0]);

SDLKey key(action a) { return a >= 0 && a < A_COUNT ? keys[a] : SDLK_UNKNOWN; }
SDLKey default_key(action a) { return a >= 0 && a < A_COUNT ? default_keys[a] : SDLK_UNKNOWN; }

action action_of(SDLKey k)
{
    if (k == SDLK_UNKNOWN)
        return A_COUNT;
    return static_cast<action>(std::find(keys, keys + A_COUNT, k) - keys);
}

bool bindable(SDLKey k)
{
    return k > SDLK_FIRST && k < SDLK_LAST && k != SDLK_ESCAPE && k != SDLK_F11 && named(name(k)) == k;
}

bool bind(action a, SDLKey k) { return a >= 0 && a < A_COUNT && bindable(k) && put(keys, A_COUNT, a, k); }

std::string name(SDLKey k)
{
    const char* n = SDL_GetKeyName(k);
    return n ? n : "";
}

SDLKey named(const std::string& wanted)
{
    const std::string n = lower(wanted);
    if (n.empty() || n == "unknown key")
        return SDLK_UNKNOWN;
    for (int k = SDLK_FIRST + 1; k < SDLK_LAST; ++k) {
        if (name(static_cast<SDLKey>(k)) == n)
            return static_cast<SDLKey>(k);
    }
    return SDLK_UNKNOWN;
}

std::string label(SDLKey k) { return k == SDLK_UNKNOWN ? "none" : capitalised(name(k)); }

int pad_button(pad_action a) { return a >= 0 && a < P_COUNT ? buttons[a] : -1; }

pad_action pad_action_of(int button)
{
    return static_cast<pad_action>(std::find(buttons, buttons + P_COUNT, button) - buttons);
}

bool bind_pad(pad_action a, int button)
{
    const bool offered = std::find(pad_choices, pad_choices + pad_choice_count, button) != pad_choices + pad_choice_count;
    return a >= 0 && a < P_COUNT && offered && put(buttons, P_COUNT, a, button);
}

std::string pad_name(int button)
{
    return button >= 0 && button < button_name_count ? button_names[button] : "";
}

std::string pad_label(int button) { return capitalised(pad_name(button)); }

int pad_named(const std::string& wanted)
{
    const std::string n = lower(wanted);
    for (int i = 0; i < pad_choice_count; ++i) {
        if (n == button_names[pad_choices[i]])
            return pad_choices[i];
    }
    return -1;
}

bool keys_as_default()
{
    return std::equal(keys, keys + A_COUNT, default_keys) && std::equal(buttons, buttons + P_COUNT, default_buttons);
}

void reset()
{
    std::copy(default_keys, default_keys + A_COUNT, keys);
    std::copy(default_buttons, default_buttons + P_COUNT, buttons);
}
}
