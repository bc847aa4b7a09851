// The keys and pad buttons of play: binding with the swap on a conflict,
// the keys that cannot be bound, SDL's names both ways, and what the bound
// keys do in play through the input module.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input.h"
#include "key_bindings.h"
#include "test_support.h"

namespace {
using namespace key_bindings;

class key_bindings_test : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        key_bindings::reset();
        input::forget_held();
    }
    void TearDown() override
    {
        key_bindings::reset();
        input::forget_held();
        run_dir_test::TearDown();
    }
};

std::vector<SDLKey> all_keys()
{
    std::vector<SDLKey> out;
    for (int a = 0; a < A_COUNT; ++a)
        out.push_back(key(static_cast<action>(a)));
    return out;
}
}

// A key bound elsewhere swaps places; Escape, F11 and keys without a name
// cannot be bound and change nothing.
TEST_F(key_bindings_test, binding_swaps_on_a_conflict_and_refuses_escape)
{
    const std::vector<SDLKey> first = {SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_z, SDLK_p, SDLK_F12};
    ASSERT_EQ(all_keys(), first);
    struct {
        const char* name;
        action a;
        SDLKey key;
        bool bound;
        std::vector<SDLKey> after;
    } cases[] = {
        {"a free key", A_THRUST, SDLK_w, true, {SDLK_w, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_z, SDLK_p, SDLK_F12}},
        {"another's key swaps", A_THRUST, SDLK_LEFT, true,
         {SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_SPACE, SDLK_z, SDLK_p, SDLK_F12}},
        {"its own key", A_FIRE, SDLK_SPACE, true, first},
        {"the screenshot and the pause swap", A_SCREENSHOT, SDLK_p, true,
         {SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_z, SDLK_F12, SDLK_p}},
        {"Print Screen is a key like others", A_BEAM, SDLK_PRINT, true,
         {SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_PRINT, SDLK_p, SDLK_F12}},
        {"Escape", A_THRUST, SDLK_ESCAPE, false, first},
        {"F11", A_FIRE, SDLK_F11, false, first},
        {"no key", A_FIRE, SDLK_UNKNOWN, false, first},
        {"out of range", A_FIRE, SDLK_LAST, false, first},
        {"no action", A_COUNT, SDLK_w, false, first},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        key_bindings::reset();
        EXPECT_EQ(bind(c.a, c.key), c.bound);
        EXPECT_EQ(all_keys(), c.after);
        EXPECT_EQ(keys_as_default(), c.after == first);
    }
}

// The pad's three buttons swap as the keys do; Start (the pause) and the
// d-pad (steering) are not offered.
TEST_F(key_bindings_test, pad_buttons_swap_and_start_is_not_offered)
{
    EXPECT_TRUE(bind_pad(P_FIRE, input::PB_B));
    EXPECT_EQ(pad_button(P_FIRE), input::PB_B);
    EXPECT_EQ(pad_button(P_BEAM), input::PB_A);
    EXPECT_TRUE(bind_pad(P_THRUST, 10));
    EXPECT_EQ(pad_button(P_THRUST), 10);
    for (int refused : {int(input::PB_START), int(input::PB_DPAD_UP), -1, 99}) {
        EXPECT_FALSE(bind_pad(P_FIRE, refused)) << refused;
        EXPECT_EQ(pad_button(P_FIRE), input::PB_B);
    }
    EXPECT_FALSE(keys_as_default());
    key_bindings::reset();
    EXPECT_TRUE(keys_as_default());
}

// Every key that can be bound reads back from its name; names are SDL's in
// any case, and the screens show them with capitals.
TEST_F(key_bindings_test, names_go_both_ways)
{
    int bindable_keys = 0;
    for (int k = SDLK_FIRST; k <= SDLK_LAST; ++k) {
        const SDLKey key = static_cast<SDLKey>(k);
        if (!bindable(key))
            continue;
        ++bindable_keys;
        EXPECT_EQ(named(name(key)), key) << name(key);
    }
    EXPECT_GT(bindable_keys, 100);
    struct {
        const char* text;
        SDLKey key;
        const char* label;
    } cases[] = {
        {"up", SDLK_UP, "Up"},           {"print screen", SDLK_PRINT, "Print Screen"},
        {"F12", SDLK_F12, "F12"},        {"Space", SDLK_SPACE, "Space"},
        {"w", SDLK_w, "W"},              {"right shift", SDLK_RSHIFT, "Right Shift"},
        {"no such key", SDLK_UNKNOWN, "none"}, {"", SDLK_UNKNOWN, "none"},
        {"unknown key", SDLK_UNKNOWN, "none"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(named(c.text), c.key) << c.text;
        EXPECT_EQ(label(c.key), c.label) << c.text;
    }
    for (int i = 0; i < pad_choice_count; ++i)
        EXPECT_EQ(pad_named(pad_name(pad_choices[i])), pad_choices[i]);
    EXPECT_EQ(pad_named("Left Shoulder"), 9);
    EXPECT_EQ(pad_label(9), "Left Shoulder");
    EXPECT_EQ(pad_named("start"), -1);
}

// In play the bound keys move the flags and give the commands; the keys
// they replaced do nothing; Pause, Print Screen and M keep their work
// unless bound to a control; Escape always ends.
TEST_F(key_bindings_test, the_bound_keys_work_in_play)
{
    ASSERT_NE(SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE), nullptr);
    struct {
        const char* name;
        std::vector<std::pair<action, SDLKey>> binds;
        SDLKey pressed;
        bool up, fire;
        input::command command;
    } cases[] = {
        {"Up thrusts at first", {}, SDLK_UP, true, false, input::C_NONE},
        {"W thrusts once bound", {{A_THRUST, SDLK_w}}, SDLK_w, true, false, input::C_NONE},
        {"Up does not then", {{A_THRUST, SDLK_w}}, SDLK_UP, false, false, input::C_NONE},
        {"F12 takes a screenshot", {}, SDLK_F12, false, false, input::C_PRINT},
        {"Print Screen too", {}, SDLK_PRINT, false, false, input::C_PRINT},
        {"P pauses", {}, SDLK_p, false, false, input::C_PAUSE},
        {"Pause too", {}, SDLK_PAUSE, false, false, input::C_PAUSE},
        {"a bound pause key", {{A_PAUSE, SDLK_TAB}}, SDLK_TAB, false, false, input::C_PAUSE},
        {"P once the pause has another", {{A_PAUSE, SDLK_TAB}}, SDLK_p, false, false, input::C_NONE},
        {"M mutes", {}, SDLK_m, false, false, input::C_MUTE},
        {"M bound to fire fires", {{A_FIRE, SDLK_m}}, SDLK_m, false, true, input::C_NONE},
        {"Print Screen bound to thrust", {{A_THRUST, SDLK_PRINT}}, SDLK_PRINT, true, false, input::C_NONE},
        {"Escape ends", {{A_THRUST, SDLK_w}}, SDLK_ESCAPE, false, false, input::C_ESCAPE},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        key_bindings::reset();
        input::forget_held();
        for (auto& b : c.binds)
            ASSERT_TRUE(bind(b.first, b.second));
        push_key_down(c.pressed);
        input::controls flags = {false, false, false, false, false};
        input::command got = input::C_NONE;
        SDL_Event event;
        while (input::poll(event)) {
            input::command one = input::in_play(event, flags);
            if (one != input::C_NONE)
                got = one;
        }
        EXPECT_EQ(flags.up, c.up);
        EXPECT_EQ(flags.fire, c.fire);
        EXPECT_EQ(got, c.command);
    }
}
