// The player's input from the keyboard, joysticks and game controllers and
// the window, as every screen reads it: the five control flags of play, the
// commands (pause, mute, Escape, screenshot, any key) and a menu's moves.
#ifndef VANTREL_INPUT_H
#define VANTREL_INPUT_H

#include <SDL.h>

namespace input {
// The five control flags of play, which the game holds and the ship obeys.
struct controls {
    bool up;
    bool left;
    bool right;
    bool tractor;
    bool fire;
};

enum command { C_NONE, C_PRESS, C_ESCAPE, C_PAUSE, C_PRINT, C_MUTE, C_FOCUS_LOST };

// A stick must be pushed beyond its dead zone, in percent of its travel
// (25 at first, 0 to 50), to count: an idle or worn stick reads as released.
void set_dead_zone(int percent);
int dead_zone();

// The standard pad layout's buttons that play uses (SDL's game controller
// numbering, which the compatibility layer passes on).
enum pad_button {
    PB_A = 0, PB_B = 1, PB_X = 2, PB_START = 6,
    PB_DPAD_UP = 11, PB_DPAD_DOWN = 12, PB_DPAD_LEFT = 13, PB_DPAD_RIGHT = 14
};

// A move in a menu: arrow keys, the d-pad or hat; Return or A chooses,
// Escape or B goes back.
enum menu_move { MM_NONE, MM_UP, MM_DOWN, MM_LEFT, MM_RIGHT, MM_CHOOSE, MM_BACK };

// Whether joysticks and game controllers are read (--no-joystick: not).
extern bool use_pads;

// Opens every joystick present (unless --no-joystick) in the standard pad
// layout, with what SDL 2 needs to send its events; a pad plugged in later
// is opened as poll notices it. close_pads closes them again.
void open_pads();
void close_pads();

// The next event, false when none waits. Alt+Enter and F11 switch full
// screen here and are not passed on; every event passes through here, so
// the held keys and pad controls stay known whichever screen reads them.
bool poll(SDL_Event& event);
// Waits for the next event as poll gives them; a stop asked for meanwhile
// leaves (leave_if_stopped).
void wait(SDL_Event& event);

// A frame of play begins: the flags of keys pressed and let go again
// between the last two frames, which that frame saw as held, are let go.
// So no tap is lost: a key or button pressed and released between two
// frames holds its flag for one frame.
void next_frame(controls& flags);

// What an event that poll gave means in play: the flags it moves (a flag is held while
// any of its keys, stick directions or buttons is held; the beam flag goes
// on at each press and off at each release, as Z does) and its command. The
// keys and the fire, beam and thrust buttons are the bound ones
// (key_bindings); Pause, Print Screen and M keep their work unless bound
// to a control.
command in_play(const SDL_Event& event, controls& flags);
// Only the releases of in_play, for a screen where flight keys can be let
// go but not pressed (the shop).
void releases(const SDL_Event& event, controls& flags);

// What an event that poll gave means in a menu.
menu_move in_menu(const SDL_Event& event);

// A key or a pad button pressed, as the screens that wait for any key see it.
bool is_press(const SDL_Event& event);
// Waits for a key or a pad button; gives the key, or SDLK_UNKNOWN for a button.
SDLKey wait_press();
// Waits at most ms milliseconds on SDL's clock (not the frames' pacing) for
// a press, given as wait_press gives it; false when the time ran out. A stop
// asked for meanwhile leaves.
bool wait_press_for(Uint32 ms, SDLKey& key);
// Drops the events waiting; true at the first press among them (the events
// after it stay). A stop asked for leaves.
bool pressed_now();

// Forgets what is held (for tests, and when the pads go).
void forget_held();
}

#endif
