// The player's input: keyboard, pads and window events turned into the
// control flags and commands that every screen asks for.
#include "input.h"

#include <algorithm>
#include <vector>

#include "display.h"
#include "etc.h"
#include "settings.h"

namespace input {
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

// Milliseconds between two empty polls of a screen that waits.
const Uint32 idle_pause = 10;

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
    switch (sym) {
    case SDLK_UP: return F_UP;
    case SDLK_LEFT: return F_LEFT;
    case SDLK_RIGHT: return F_RIGHT;
    case SDLK_z: return F_TRACTOR;
    case SDLK_SPACE: return F_FIRE;
    default: return -1;
    }
}

int button_flag(int button, unsigned& source)
{
    source = S_BUTTON;
    switch (button) {
    case PB_A: return F_FIRE;
    case PB_B: return F_TRACTOR;
    case PB_X: return F_UP;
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
            out.push_back({F_LEFT, S_STICK, e.jaxis.value < -dead_zone});
            out.push_back({F_RIGHT, S_STICK, e.jaxis.value > dead_zone});
        } else if (e.jaxis.axis == 1) {
            out.push_back({F_UP, S_STICK, e.jaxis.value < -dead_zone});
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

void open_pads()
{
    if (!settings::joystick)
        return;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0)
        return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_Joystick* j = SDL_JoystickOpen(i))
            pads.push_back(j);
    }
    SDL_JoystickEventState(SDL_ENABLE);
}

void close_pads()
{
    for (SDL_Joystick* j : pads)
        SDL_JoystickClose(j);
    if (!pads.empty() || settings::joystick)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    pads.clear();
    forget_held();
}

bool poll(SDL_Event& event)
{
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
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_ESCAPE: return C_ESCAPE;
        case SDLK_PRINT: return C_PRINT;
        case SDLK_p:
        case SDLK_PAUSE: return C_PAUSE;
        case SDLK_m: return C_MUTE;
        default: return C_NONE;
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
