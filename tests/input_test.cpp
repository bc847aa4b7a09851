// The input module through the real SDL stack: a virtual game controller
// of SDL 2 (the library the SDL 1.2 layer runs on, opened here by name) is
// attached before the pads are opened, as a pad plugged in before the game
// starts, and moved by the tests; its events come through the 1.2 layer's
// queue like a real pad's. The tests start only SDL 2's joysticks, in which
// the virtual pad lives: the game controllers and the pad layout are the
// game's to ask for. Keyboard events are pushed onto the same queue.
#include <cstdlib>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "input.h"
#include "key_bindings.h"
#include "settings.h"
#include "test_support.h"

namespace {
// The few SDL 2 calls the tests need, looked up in the loaded library.
struct sdl2 {
    int (*init_subsystem)(Uint32);
    void (*quit_subsystem)(Uint32);
    int (*attach_virtual)(int type, int naxes, int nbuttons, int nhats);
    int (*detach_virtual)(int index);
    void* (*open)(int index);
    void (*close)(void*);
    int (*set_axis)(void*, int, Sint16);
    int (*set_button)(void*, int, Uint8);

    bool load()
    {
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
        if (!lib)
            return false;
        return find(lib, "SDL_InitSubSystem", init_subsystem) && find(lib, "SDL_QuitSubSystem", quit_subsystem) &&
               find(lib, "SDL_JoystickAttachVirtual", attach_virtual) &&
               find(lib, "SDL_JoystickDetachVirtual", detach_virtual) && find(lib, "SDL_JoystickOpen", open) &&
               find(lib, "SDL_JoystickClose", close) && find(lib, "SDL_JoystickSetVirtualAxis", set_axis) &&
               find(lib, "SDL_JoystickSetVirtualButton", set_button);
    }
    template <typename F>
    static bool find(void* lib, const char* name, F& fn)
    {
        fn = reinterpret_cast<F>(dlsym(lib, name));
        return fn != nullptr;
    }
};

// SDL 2's numbers.
const Uint32 sdl2_init_joystick = 0x200;
const int sdl2_type_gamecontroller = 1;
const int stick_x = 0, stick_y = 1;

typedef input::controls controls;

struct flags_of {
    bool up, left, right, tractor, fire;
    bool operator==(const flags_of& o) const
    {
        return up == o.up && left == o.left && right == o.right && tractor == o.tractor && fire == o.fire;
    }
};
flags_of of(const controls& f) { return {f.up, f.left, f.right, f.tractor, f.fire}; }
std::ostream& operator<<(std::ostream& out, const flags_of& f)
{
    return out << "{up " << f.up << ", left " << f.left << ", right " << f.right << ", tractor " << f.tractor
               << ", fire " << f.fire << "}";
}

class input_test : public run_dir_test {
protected:
    void SetUp() override
    {
        // The dummy video driver's window never has the focus; SDL 2 drops
        // pad input without focus unless told otherwise.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        run_dir_test::SetUp();
        settings::reset();
        input::forget_held();
        if (!m_sdl2.load())
            GTEST_SKIP() << "SDL 2 or its virtual joystick is not there: " << dlerror();
        ASSERT_EQ(m_sdl2.init_subsystem(sdl2_init_joystick), 0);
        m_index = m_sdl2.attach_virtual(sdl2_type_gamecontroller, 6, 15, 0);
        ASSERT_GE(m_index, 0);
        m_pad = m_sdl2.open(m_index);
        ASSERT_NE(m_pad, nullptr);
        ASSERT_NE(SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE), nullptr);
    }
    void TearDown() override
    {
        input::close_pads();
        if (m_pad) {
            m_sdl2.close(m_pad);
            m_sdl2.detach_virtual(m_index);
            m_sdl2.quit_subsystem(sdl2_init_joystick);
        }
        settings::reset();
        run_dir_test::TearDown();
    }

    // Reads every event that comes within a few polls into flags; gives
    // the commands seen.
    std::vector<input::command> read(controls& flags)
    {
        // A frame of play begins, as the play loop's reading of the keys does.
        input::next_frame(flags);
        std::vector<input::command> seen;
        int quiet = 0;
        for (int tries = 0; tries < 200 && quiet < 3; ++tries) {
            SDL_Event event;
            bool any = false;
            while (input::poll(event)) {
                any = true;
                input::command c = input::in_play(event, flags);
                if (c != input::C_NONE)
                    seen.push_back(c);
            }
            quiet = any ? 0 : quiet + 1;
            SDL_Delay(2);
        }
        return seen;
    }

    sdl2 m_sdl2 = {};
    int m_index = -1;
    void* m_pad = nullptr;
};

const flags_of none = {false, false, false, false, false};
}

// Each pad control against the key it stands for: the same flags after
// the press and after the release; a stick inside the dead zone does
// nothing, and pulling it down does nothing either.
TEST_F(input_test, the_pad_moves_the_flags_as_the_keys_do)
{
    input::open_pads();
    struct {
        const char* name;
        std::function<void(sdl2&, void*, bool)> pad;  // pressed or released
        SDLKey key;                                   // SDLK_UNKNOWN: no key does it
        flags_of pressed;
    } cases[] = {
        {"stick left", [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_x, on ? -20000 : 0); }, SDLK_LEFT,
         {false, true, false, false, false}},
        {"stick right", [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_x, on ? 32767 : 0); }, SDLK_RIGHT,
         {false, false, true, false, false}},
        {"stick up", [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_y, on ? -32768 : 0); }, SDLK_UP,
         {true, false, false, false, false}},
        {"d-pad up", [](sdl2& s, void* p, bool on) { s.set_button(p, input::PB_DPAD_UP, on); }, SDLK_UP,
         {true, false, false, false, false}},
        {"d-pad left", [](sdl2& s, void* p, bool on) { s.set_button(p, input::PB_DPAD_LEFT, on); }, SDLK_LEFT,
         {false, true, false, false, false}},
        {"d-pad right", [](sdl2& s, void* p, bool on) { s.set_button(p, input::PB_DPAD_RIGHT, on); },
         SDLK_RIGHT, {false, false, true, false, false}},
        {"X thrusts", [](sdl2& s, void* p, bool on) { s.set_button(p, input::PB_X, on); }, SDLK_UP,
         {true, false, false, false, false}},
        {"A fires", [](sdl2& s, void* p, bool on) { s.set_button(p, input::PB_A, on); }, SDLK_SPACE,
         {false, false, false, false, true}},
        {"B works the beam", [](sdl2& s, void* p, bool on) { s.set_button(p, input::PB_B, on); }, SDLK_z,
         {false, false, false, true, false}},
        {"stick a little left", [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_x, on ? -8000 : 0); },
         SDLK_UNKNOWN, none},
        {"stick a little right", [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_x, on ? 8000 : 0); },
         SDLK_UNKNOWN, none},
        {"stick a little up", [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_y, on ? -8000 : 0); },
         SDLK_UNKNOWN, none},
        {"stick down", [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_y, on ? 32767 : 0); }, SDLK_UNKNOWN,
         none},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        controls by_pad = {false, false, false, false, false};
        c.pad(m_sdl2, m_pad, true);
        EXPECT_TRUE(read(by_pad).empty());
        EXPECT_EQ(of(by_pad), c.pressed);
        c.pad(m_sdl2, m_pad, false);
        read(by_pad);
        EXPECT_EQ(of(by_pad), none);
        if (c.key == SDLK_UNKNOWN)
            continue;
        controls by_key = {false, false, false, false, false};
        push_key_down(c.key);
        read(by_key);
        EXPECT_EQ(of(by_key), c.pressed);
        SDL_Event up = {};
        up.type = SDL_KEYUP;
        up.key.keysym.sym = c.key;
        SDL_PushEvent(&up);
        read(by_key);
        EXPECT_EQ(of(by_key), none);
    }
}

// Keyboard and pad together: a flag is held while either holds it; the
// beam goes on at each press and off at each release, as Z does, and the
// stick's jitter while B is held does not press it again.
TEST_F(input_test, keyboard_and_pad_work_together)
{
    input::open_pads();
    controls f = {false, false, false, false, false};
    push_key_down(SDLK_UP);
    m_sdl2.set_axis(m_pad, stick_y, -30000);
    read(f);
    EXPECT_TRUE(f.up);
    m_sdl2.set_axis(m_pad, stick_y, 0);
    read(f);
    EXPECT_TRUE(f.up) << "the key still holds it";
    SDL_Event up = {};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_UP;
    SDL_PushEvent(&up);
    read(f);
    EXPECT_FALSE(f.up);

    m_sdl2.set_button(m_pad, input::PB_B, 1);
    read(f);
    EXPECT_TRUE(f.tractor);
    f.tractor = false;  // the ship takes each press once
    m_sdl2.set_axis(m_pad, stick_x, -20000);
    m_sdl2.set_axis(m_pad, stick_x, -21000);
    read(f);
    EXPECT_FALSE(f.tractor);
    EXPECT_TRUE(f.left);
    m_sdl2.set_button(m_pad, input::PB_B, 0);
    m_sdl2.set_axis(m_pad, stick_x, 0);
    read(f);
    EXPECT_EQ(of(f), none);
}

// No tap is lost: a key or pad button pressed and released between two
// frames (both events in SDL's queue when the frame reads it) holds its flag
// for that frame, and lets it go as the next frame begins; the shop's
// reading of releases alone lets go at once.
TEST_F(input_test, a_tap_between_two_frames_holds_its_flag_for_one_frame)
{
    input::open_pads();
    auto key_event = [](SDLKey sym, bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    };
    struct {
        const char* name;
        std::function<void(sdl2&, void*)> tap;  // the events of one frame
        flags_of in_frame;                       // what that frame sees
    } cases[] = {
        {"Space tapped", [&](sdl2&, void*) { key_event(SDLK_SPACE, true); key_event(SDLK_SPACE, false); },
         {false, false, false, false, true}},
        {"Up tapped", [&](sdl2&, void*) { key_event(SDLK_UP, true); key_event(SDLK_UP, false); },
         {true, false, false, false, false}},
        {"Z tapped", [&](sdl2&, void*) { key_event(SDLK_z, true); key_event(SDLK_z, false); },
         {false, false, false, true, false}},
        {"A tapped on the pad",
         [](sdl2& s, void* p) {
             s.set_button(p, input::PB_A, 1);
             SDL_PumpEvents();  // the press into the queue before the release
             s.set_button(p, input::PB_A, 0);
         },
         {false, false, false, false, true}},
        {"Left and Right tapped together",
         [&](sdl2&, void*) {
             key_event(SDLK_LEFT, true);
             key_event(SDLK_RIGHT, true);
             key_event(SDLK_LEFT, false);
             key_event(SDLK_RIGHT, false);
         },
         {false, true, true, false, false}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        controls f = {false, false, false, false, false};
        c.tap(m_sdl2, m_pad);
        read(f);
        EXPECT_EQ(of(f), c.in_frame);
        read(f);
        EXPECT_EQ(of(f), none) << "let go as the next frame begins";
    }

    // Pressed again after the tap within the frame: held on.
    controls f = {false, false, false, false, false};
    key_event(SDLK_SPACE, true);
    key_event(SDLK_SPACE, false);
    key_event(SDLK_SPACE, true);
    read(f);
    read(f);
    EXPECT_TRUE(f.fire) << "still held";
    key_event(SDLK_SPACE, false);
    read(f);
    EXPECT_FALSE(f.fire) << "a release in a later frame lets go at once";

    // Held across frames, then let go: off in the frame that reads it.
    key_event(SDLK_UP, true);
    read(f);
    key_event(SDLK_UP, false);
    read(f);
    EXPECT_FALSE(f.up);

    // The shop reads releases only: a tap's release there lets go at once.
    input::next_frame(f);
    key_event(SDLK_SPACE, true);
    read(f);  // pressed in play
    input::next_frame(f);
    f.fire = true;
    key_event(SDLK_SPACE, false);
    SDL_Event e;
    while (input::poll(e))
        input::releases(e, f);
    EXPECT_FALSE(f.fire);
}

// Start pauses in play; on the screens that wait for any key a pad button
// counts as one; --no-joystick leaves the pad alone.
TEST_F(input_test, start_pauses_buttons_count_as_keys_and_no_joystick_ignores_the_pad)
{
    input::open_pads();
    controls f = {false, false, false, false, false};
    m_sdl2.set_button(m_pad, input::PB_START, 1);
    EXPECT_EQ(read(f), (std::vector<input::command>{input::C_PAUSE}));
    m_sdl2.set_button(m_pad, input::PB_START, 0);
    read(f);

    m_sdl2.set_button(m_pad, input::PB_A, 1);
    EXPECT_EQ(input::wait_press(), SDLK_UNKNOWN);
    m_sdl2.set_button(m_pad, input::PB_A, 0);
    read(f);
    push_key_down(SDLK_ESCAPE);
    EXPECT_EQ(input::wait_press(), SDLK_ESCAPE);
    input::close_pads();

    input::use_pads = false;
    input::open_pads();
    m_sdl2.set_button(m_pad, input::PB_A, 1);
    m_sdl2.set_axis(m_pad, stick_x, -30000);
    controls untouched = {false, false, false, false, false};
    read(untouched);
    EXPECT_EQ(of(untouched), none);
}

// A pad plugged in after the pads were opened is opened as poll notices it,
// and the pad that was there before still works.
TEST_F(input_test, a_pad_plugged_in_later_is_picked_up)
{
    input::open_pads();
    const int later = m_sdl2.attach_virtual(sdl2_type_gamecontroller, 6, 15, 0);
    ASSERT_GE(later, 0);
    void* pad = m_sdl2.open(later);
    ASSERT_NE(pad, nullptr);
    // Polled until the game has the pad open; it looks twice a second.
    controls f = {false, false, false, false, false};
    for (int tries = 0; tries < 300 && SDL_NumJoysticks() < 2; ++tries)
        read(f);
    EXPECT_EQ(SDL_NumJoysticks(), 2);
    auto pauses = [&](void* which) {
        m_sdl2.set_button(which, input::PB_START, 1);
        std::vector<input::command> seen = read(f);
        m_sdl2.set_button(which, input::PB_START, 0);
        read(f);
        return seen == std::vector<input::command>{input::C_PAUSE};
    };
    EXPECT_TRUE(pauses(pad)) << "the pad plugged in later";
    EXPECT_TRUE(pauses(m_pad)) << "the pad there before";
    m_sdl2.close(pad);
    m_sdl2.detach_virtual(later);
}

// The standard pad layout is asked of the 1.2 layer unless the user chose,
// and not with --no-joystick.
TEST_F(input_test, the_pad_layout_is_asked_for_unless_the_user_chose)
{
    const char* var = "SDL12COMPAT_USE_GAME_CONTROLLERS";
    struct {
        const char* user;  // null: not set
        bool joystick;
        const char* expected;
    } cases[] = {
        {nullptr, true, "1"},
        {"0", true, "0"},
        {nullptr, false, nullptr},
    };
    for (auto& c : cases) {
        if (c.user)
            setenv(var, c.user, 1);
        else
            unsetenv(var);
        input::use_pads = c.joystick;
        input::open_pads();
        const char* now = std::getenv(var);
        if (c.expected) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, c.expected);
        } else {
            EXPECT_EQ(now, nullptr);
        }
        input::close_pads();
    }
    unsetenv(var);
}

// Alt+Enter and F11 switch full screen and are not passed on; Return alone
// and other keys are.
TEST_F(input_test, full_screen_keys_are_taken_and_other_keys_pass)
{
    struct {
        SDLKey sym;
        SDLMod mod;
        bool passed;
    } cases[] = {
        {SDLK_F11, KMOD_NONE, false},
        {SDLK_RETURN, KMOD_LALT, false},
        {SDLK_RETURN, KMOD_RALT, false},
        {SDLK_RETURN, KMOD_NONE, true},
        {SDLK_F10, KMOD_NONE, true},
        {SDLK_p, KMOD_LALT, true},
    };
    for (auto& c : cases) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = c.sym;
        e.key.keysym.mod = c.mod;
        SDL_PushEvent(&e);
        SDL_Event got;
        bool passed = false;
        while (input::poll(got))
            passed = passed || (got.type == SDL_KEYDOWN && got.key.keysym.sym == c.sym);
        EXPECT_EQ(passed, c.passed) << SDL_GetKeyName(c.sym) << " with modifiers " << c.mod;
    }
}

// The pad's buttons and dead zone as the settings choose them: a rebound
// button works its control and the one it replaced does not; the stick
// counts past the dead zone chosen.
TEST_F(input_test, the_pads_bindings_and_dead_zone_are_the_chosen_ones)
{
    input::open_pads();
    const int button_y = 3;
    struct {
        const char* name;
        int dead_zone;
        std::function<void(sdl2&, void*, bool)> pad;
        flags_of pressed;
    } cases[] = {
        {"Y fires", 25, [](sdl2& s, void* p, bool on) { s.set_button(p, button_y, on); },
         {false, false, false, false, true}},
        {"A no longer fires", 25, [](sdl2& s, void* p, bool on) { s.set_button(p, input::PB_A, on); }, none},
        {"a little left past a small dead zone", 10,
         [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_x, on ? -8000 : 0); }, {false, true, false, false, false}},
        {"a little left inside a large one", 50,
         [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_x, on ? -16000 : 0); }, none},
        {"no dead zone at all", 0, [](sdl2& s, void* p, bool on) { s.set_axis(p, stick_y, on ? -400 : 0); },
         {true, false, false, false, false}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        key_bindings::reset();
        ASSERT_TRUE(key_bindings::bind_pad(key_bindings::P_FIRE, button_y));
        input::set_dead_zone(c.dead_zone);
        controls f = {false, false, false, false, false};
        c.pad(m_sdl2, m_pad, true);
        read(f);
        EXPECT_EQ(of(f), c.pressed);
        c.pad(m_sdl2, m_pad, false);
        read(f);
        EXPECT_EQ(of(f), none);
    }
    key_bindings::reset();
    input::set_dead_zone(25);
}
