// The player's keys and pad buttons: which key works each control of play
// (thrust, turns, fire, beam, pause, screenshot) and which pad button fires,
// works the beam and thrusts, with SDL's key names for the settings file.
#ifndef VANTREL_KEY_BINDINGS_H
#define VANTREL_KEY_BINDINGS_H

#include <string>

#include <SDL.h>

namespace key_bindings {
enum action { A_THRUST, A_LEFT, A_RIGHT, A_FIRE, A_BEAM, A_PAUSE, A_SCREENSHOT, A_COUNT };
enum pad_action { P_FIRE, P_BEAM, P_THRUST, P_COUNT };

// The key of each action, SDLK_UNKNOWN when none; the action of a key, or
// A_COUNT when the key works none.
SDLKey key(action a);
SDLKey default_key(action a);
action action_of(SDLKey key);
// Binds key to a; a key bound elsewhere swaps places with a's key. Escape
// (which ends the game and leaves every screen), F11 (full screen) and keys
// SDL has no name for cannot be bound: false, nothing changes.
bool bind(action a, SDLKey key);
bool bindable(SDLKey key);
// The key's name as SDL gives it ("up", "print screen", "w"), and the key of
// such a name in any case; SDLK_UNKNOWN for a name SDL does not know.
std::string name(SDLKey key);
SDLKey named(const std::string& name);
// The key's name as the screens show it: "Up", "Print Screen", "W".
std::string label(SDLKey key);

// The pad buttons that can be chosen, in the standard layout's numbering.
extern const int pad_choices[];
extern const int pad_choice_count;
// The button of each pad action; the action of a button, or P_COUNT.
int pad_button(pad_action a);
pad_action pad_action_of(int button);
// Binds a chosen button to a; a button bound elsewhere swaps places. A
// button that cannot be chosen changes nothing: false.
bool bind_pad(pad_action a, int button);
// The button's name ("a", "left shoulder"), and the button of a name, or -1;
// the name as the screens show it ("A", "Left Shoulder").
std::string pad_name(int button);
std::string pad_label(int button);
int pad_named(const std::string& name);

// Whether every key and button is bound as at a first start.
bool keys_as_default();
// Puts every key and button back as at a first start.
void reset();
}

#endif
