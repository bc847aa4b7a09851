// The player's input: keyboard, pads and window events turned into the
// control flags and commands that every screen asks for.
#include "input.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "display.h"
#include "etc.h"
#include "key_bindings.h"
#include "sdl2_pads.h"

namespace input {
bool use_pads = true;

namespace {
// The flags a source can hold, and the sources, one bit each.
enum flag_id { F_UP, F_LEFT, F_RIGHT, F_TRACTOR, F_FIRE, F_COUNT };
enum source_bit { S_KEY = 1, S_STICK = 2, S_HAT = 4, S_DPAD = 8, S_BUTTON = 16 };

// Which sources hold each flag now, and before the last event poll gave.
unsigned held[F_COUNT] = {0, 0, 0, 0, 0};
unsigned held_before[F_COUNT] = {0, 0, 0, 0, 0};
// Flags turned on since the frame began, and those let go again since: a
// tap between two frames is held for the next one and let go after it.
bool pressed_in_frame[F_COUNT] = {false, false, false, false, false};
bool release_after_frame[F_COUNT] = {false, false, false, false, false};

std::vector<SDL_Joystick*> pads;
// Whether the joystick subsystem is up, and how many pads SDL 2 saw when
// they were opened; -1 when SDL 2 cannot be asked.
bool pads_up = false;
int pads_seen = -1;
// When SDL 2's count was last looked at, and how often it is.
Uint32 pads_checked = 0;
const Uint32 pad_check_ms = 500;

// Milliseconds between two empty polls of a screen that waits.
const Uint32 idle_pause = 10;

// The stick's dead zone: 25 % of its travel is 8192.
int dead_zone_percent = 25;
int threshold = 8192;

bool& flag(controls& flags, flag_id f)
{
    switch (f) {
    case F_UP: return flags.up;
    case F_LEFT: return flags.left;
    case F_RIGHT: return flags.right;
    case F_TRACTOR: return flags.tractor;
    default: return flags.fire;
    }
}

// One change of one source: the flags that follow it.
struct change {
    flag_id id;
    unsigned source;
    bool down;
};

int key_flag(SDLKey sym)
{
    switch (key_bindings::action_of(sym)) {
    case key_bindings::A_THRUST: return F_UP;
    case key_bindings::A_LEFT: return F_LEFT;
    case key_bindings::A_RIGHT: return F_RIGHT;
    case key_bindings::A_BEAM: return F_TRACTOR;
    case key_bindings::A_FIRE: return F_FIRE;
    default: return -1;
    }
}

int button_flag(int button, unsigned& source)
{
    source = S_BUTTON;
    switch (key_bindings::pad_action_of(button)) {
    case key_bindings::P_FIRE: return F_FIRE;
    case key_bindings::P_BEAM: return F_TRACTOR;
    case key_bindings::P_THRUST: return F_UP;
    default: break;
    }
    switch (button) {
    case PB_DPAD_UP: source = S_DPAD; return F_UP;
    case PB_DPAD_LEFT: source = S_DPAD; return F_LEFT;
    case PB_DPAD_RIGHT: source = S_DPAD; return F_RIGHT;
    default: return -1;
    }
}

// The flag changes an event brings (at most three: a hat moves three).
std::vector<change> changes(const SDL_Event& e)
{
    std::vector<change> out;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int f = key_flag(e.key.keysym.sym);
        if (f >= 0)
            out.push_back({static_cast<flag_id>(f), S_KEY, e.type == SDL_KEYDOWN});
        break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        unsigned source = 0;
        int f = button_flag(e.jbutton.button, source);
        if (f >= 0)
            out.push_back({static_cast<flag_id>(f), source, e.type == SDL_JOYBUTTONDOWN});
        break;
    }
    case SDL_JOYAXISMOTION:
        // Left stick: x turns, pushed up thrusts; down does nothing.
        if (e.jaxis.axis == 0) {
            out.push_back({F_LEFT, S_STICK, e.jaxis.value < -threshold});
            out.push_back({F_RIGHT, S_STICK, e.jaxis.value > threshold});
        } else if (e.jaxis.axis == 1) {
            out.push_back({F_UP, S_STICK, e.jaxis.value < -threshold});
        }
        break;
    case SDL_JOYHATMOTION:
        out.push_back({F_UP, S_HAT, (e.jhat.value & SDL_HAT_UP) != 0});
        out.push_back({F_LEFT, S_HAT, (e.jhat.value & SDL_HAT_LEFT) != 0});
        out.push_back({F_RIGHT, S_HAT, (e.jhat.value & SDL_HAT_RIGHT) != 0});
        break;
    default: break;
    }
    return out;
}

bool is_fullscreen_key(const SDL_Event& e)
{
    if (e.type != SDL_KEYDOWN)
        return false;
    SDLKey sym = e.key.keysym.sym;
    return sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT));
}

// Moves a change's flag: the beam follows each press and release, as Z
// does; a held flag stays on while any source holds it. A stick or hat
// that reports the direction it held already moves nothing.
void translate(const SDL_Event& event, controls& flags, bool only_releases)
{
    for (const change& c : changes(event)) {
        unsigned before = held_before[c.id];
        bool repeated = ((before & c.source) != 0) == c.down;
        if (repeated && (c.source == S_STICK || c.source == S_HAT))
            continue;
        bool now = c.id == F_TRACTOR ? c.down : c.down || (before & ~c.source) != 0;
        if (only_releases && now)
            continue;
        if (now) {
            pressed_in_frame[c.id] = true;
            release_after_frame[c.id] = false;
        } else if (pressed_in_frame[c.id] && !only_releases && flag(flags, c.id)) {
            // Pressed and let go before the frame saw it: held for that frame.
            release_after_frame[c.id] = true;
            continue;
        }
        flag(flags, c.id) = now;
    }
}

void note_held(const SDL_Event& event)
{
    std::copy(held, held + F_COUNT, held_before);
    for (const change& c : changes(event)) {
        if (c.down)
            held[c.id] |= c.source;
        else
            held[c.id] &= ~c.source;
    }
}
}

void set_dead_zone(int percent)
{
    dead_zone_percent = minmax(0, percent, 50);
    threshold = dead_zone_percent * 32768 / 100;
}

int dead_zone() { return dead_zone_percent; }

namespace {
void open_each()
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_Joystick* j = SDL_JoystickOpen(i))
            pads.push_back(j);
    }
    SDL_JoystickEventState(SDL_ENABLE);
    pads_seen = sdl2_pads::count();
    pads_checked = SDL_GetTicks();
}

void close_each()
{
    for (SDL_Joystick* j : pads)
        SDL_JoystickClose(j);
    pads.clear();
}

// The 1.2 layer lists the pads only when its joystick subsystem starts:
// when SDL 2 sees another number of pads, that subsystem starts again
// (SDL 2's own stays up under the game controllers' hold, so the pads
// already there stay). What the pads held is let go.
void notice_plugged_pads()
{
    if (!pads_up || pads_seen < 0 || SDL_GetTicks() - pads_checked < pad_check_ms)
        return;
    pads_checked = SDL_GetTicks();
    if (sdl2_pads::count() == pads_seen)
        return;
    close_each();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    pads_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (pads_up)
        open_each();
    for (unsigned& h : held)
        h &= S_KEY;
}
}

void open_pads()
{
    if (!use_pads)
        return;
    // The standard pad layout (the 1.2 layer reads this when its joysticks
    // start), unless the player chose otherwise; in that layout SDL 2 sends
    // a pad's events only while its game-controller subsystem runs.
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
    sdl2_pads::start();
    pads_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (pads_up)
        open_each();
}

void close_pads()
{
    close_each();
    if (pads_up)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    pads_up = false;
    pads_seen = -1;
    sdl2_pads::stop();
    forget_held();
}

bool poll(SDL_Event& event)
{
    notice_plugged_pads();
    while (SDL_PollEvent(&event)) {
        if (is_fullscreen_key(event)) {
            display::toggle_fullscreen();
            continue;
        }
        note_held(event);
        return true;
    }
    return false;
}

void wait(SDL_Event& event)
{
    for (;;) {
        leave_if_stopped();
        if (poll(event))
            return;
        SDL_Delay(idle_pause);
    }
}

void next_frame(controls& flags)
{
    for (int f = 0; f < F_COUNT; ++f) {
        if (release_after_frame[f])
            flag(flags, static_cast<flag_id>(f)) = false;
        release_after_frame[f] = pressed_in_frame[f] = false;
    }
}

command in_play(const SDL_Event& event, controls& flags)
{
    translate(event, flags, false);
    switch (event.type) {
    case SDL_KEYDOWN: {
        const SDLKey sym = event.key.keysym.sym;
        switch (key_bindings::action_of(sym)) {
        case key_bindings::A_PAUSE: return C_PAUSE;
        case key_bindings::A_SCREENSHOT: return C_PRINT;
        case key_bindings::A_COUNT: break;
        default: return C_NONE;  // a control of flight
        }
        switch (sym) {
        case SDLK_ESCAPE: return C_ESCAPE;
        case SDLK_PRINT: return C_PRINT;
        case SDLK_PAUSE: return C_PAUSE;
        case SDLK_m: return C_MUTE;
        default: return C_NONE;
        }
    }
    case SDL_JOYBUTTONDOWN: return event.jbutton.button == PB_START ? C_PAUSE : C_NONE;
    case SDL_ACTIVEEVENT:
        if (!event.active.gain && (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)))
            return C_FOCUS_LOST;
        return C_NONE;
    default: return C_NONE;
    }
}

void releases(const SDL_Event& event, controls& flags)
{
    translate(event, flags, true);
}

menu_move in_menu(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_UP: return MM_UP;
        case SDLK_DOWN: return MM_DOWN;
        case SDLK_LEFT: return MM_LEFT;
        case SDLK_RIGHT: return MM_RIGHT;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return MM_CHOOSE;
        case SDLK_ESCAPE: return MM_BACK;
        default: return MM_NONE;
        }
    case SDL_JOYBUTTONDOWN:
        switch (event.jbutton.button) {
        case PB_A: return MM_CHOOSE;
        case PB_B: return MM_BACK;
        case PB_DPAD_UP: return MM_UP;
        case PB_DPAD_DOWN: return MM_DOWN;
        case PB_DPAD_LEFT: return MM_LEFT;
        case PB_DPAD_RIGHT: return MM_RIGHT;
        default: return MM_NONE;
        }
    case SDL_JOYHATMOTION:
        switch (event.jhat.value) {
        case SDL_HAT_UP: return MM_UP;
        case SDL_HAT_DOWN: return MM_DOWN;
        case SDL_HAT_LEFT: return MM_LEFT;
        case SDL_HAT_RIGHT: return MM_RIGHT;
        default: return MM_NONE;
        }
    default: return MM_NONE;
    }
}

bool is_press(const SDL_Event& event) { return event.type == SDL_KEYDOWN || event.type == SDL_JOYBUTTONDOWN; }

namespace {
// The key of a press; a pad button has none.
SDLKey key_of(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN ? event.key.keysym.sym : SDLK_UNKNOWN;
}
}

SDLKey wait_press()
{
    SDL_Event event;
    for (;;) {
        wait(event);
        if (is_press(event))
            return key_of(event);
    }
}

bool wait_press_for(Uint32 ms, SDLKey& key)
{
    const Uint32 start = SDL_GetTicks();
    SDL_Event event;
    for (;;) {
        leave_if_stopped();
        while (poll(event)) {
            if (is_press(event)) {
                key = key_of(event);
                return true;
            }
        }
        const Uint32 gone = SDL_GetTicks() - start;
        if (gone >= ms)
            return false;
        SDL_Delay(std::min(idle_pause, ms - gone));
    }
}

bool pressed_now()
{
    leave_if_stopped();
    SDL_Event event;
    while (poll(event)) {
        if (is_press(event))
            return true;
    }
    return false;
}

void forget_held()
{
    std::fill(held, held + F_COUNT, 0u);
    std::fill(held_before, held_before + F_COUNT, 0u);
    std::fill(pressed_in_frame, pressed_in_frame + F_COUNT, false);
    std::fill(release_after_frame, release_after_frame + F_COUNT, false);
}
}
