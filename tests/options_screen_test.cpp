// The Options screen as the title and the pause open it: keys pressed on it
// change the settings at once and save them in save/settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aids.h"
#include "input.h"
#include "key_bindings.h"
#include "options_screen.h"
#include "png_fixture.h"
#include "screen_fixture.h"
#include "settings.h"
#include "settings_file.h"

namespace {
class options_screen_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        restore();
    }
    void TearDown() override
    {
        restore();
        screen_test::TearDown();
    }
    static void restore()
    {
        settings::reset();
        key_bindings::reset();
        input::set_dead_zone(25);
        input::forget_held();
    }
};

void press(const std::vector<SDLKey>& keys)
{
    for (SDLKey k : keys)
        push_key(k);
}

std::vector<SDLKey> down(int n) { return std::vector<SDLKey>(static_cast<size_t>(n), SDLK_DOWN); }

std::vector<SDLKey> operator+(std::vector<SDLKey> a, const std::vector<SDLKey>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The line of a setting in the file, "" when it has none.
std::string line_of(const std::string& file, const std::string& name)
{
    const size_t at = file.find(name + " = ");
    return at == std::string::npos ? "" : file.substr(at, file.find('\n', at) - at);
}
}

// Each line changes its setting, which is saved at once; the keys swap on a
// conflict; Escape while a key is awaited changes nothing.
TEST_F(options_screen_test, the_lines_change_and_save_their_settings)
{
    const int thrust = 4, pad_fire = 11, dead_zone = 14;
    struct {
        const char* name;
        std::vector<SDLKey> keys;  // before the Escape that leaves
        std::vector<std::string> saved;  // lines the file must hold; none: no file
        std::vector<std::pair<std::string, std::string>> shown;  // label, value
    } cases[] = {
        {"bind thrust to W", down(thrust) + std::vector<SDLKey>{SDLK_RETURN, SDLK_w}, {"key_thrust = w"},
         {{"Thrust", "W"}, {"Turn left", "Left"}}},
        {"a key bound elsewhere swaps", down(thrust) + std::vector<SDLKey>{SDLK_RETURN, SDLK_LEFT},
         {"key_thrust = left", "key_left = up"}, {{"Thrust", "Left"}, {"Turn left", "Up"}}},
        {"Escape cancels the wait", down(thrust) + std::vector<SDLKey>{SDLK_RETURN, SDLK_ESCAPE}, {},
         {{"Thrust", "Up"}}},
        {"volume down twice", {SDLK_LEFT, SDLK_LEFT}, {"volume = 80"}, {{"Volume", "80 %"}}},
        {"no louder than 100", {SDLK_RIGHT}, {}, {{"Volume", "100 %"}}},
        {"Return wraps round", {SDLK_RETURN}, {"volume = 0"}, {{"Volume", "0 %"}}},
        {"sound off", {SDLK_DOWN, SDLK_RETURN}, {"mute = on"}, {{"Sound", "off"}}},
        {"dead zone", down(dead_zone) + std::vector<SDLKey>{SDLK_LEFT}, {"pad_dead_zone = 20"},
         {{"Pad dead zone", "20 %"}}},
        {"pad buttons swap", down(pad_fire) + std::vector<SDLKey>{SDLK_RIGHT}, {"pad_fire = b", "pad_beam = a"},
         {{"Pad fire", "B"}, {"Pad beam", "A"}}},
        {"up from the top to Restore defaults", {SDLK_UP, SDLK_RETURN},
         {"volume = 100", "mute = off", "scale = 1", "key_thrust = up", "key_screenshot = f12", "pad_fire = a",
          "pad_dead_zone = 25"},
         {{"Restore defaults", ""}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        std::remove(path("save/settings").c_str());
        press(c.keys + std::vector<SDLKey>{SDLK_ESCAPE});
        testing::internal::CaptureStdout();
        options_screen::run(m_screen);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (c.saved.empty()) {
            EXPECT_FALSE(file_exists("save/settings"));
        } else {
            const std::string file = read_file("save/settings");
            for (const std::string& l : c.saved)
                EXPECT_EQ(line_of(file, l.substr(0, l.find(" = "))), l) << file;
        }
        const auto lines = options_screen::lines();
        for (auto& s : c.shown) {
            bool found = false;
            for (auto& l : lines)
                found = found || l == s;
            EXPECT_TRUE(found) << s.first << ": " << s.second;
        }
    }
}

// The aids' line works the aids and keeps the choice.
TEST_F(options_screen_test, the_aids_line_works_the_aids)
{
    ASSERT_TRUE(aids::enabled());
    press(down(15) + std::vector<SDLKey>{SDLK_RETURN, SDLK_ESCAPE});
    options_screen::run(m_screen);
    EXPECT_FALSE(aids::enabled());
    EXPECT_EQ(line_of(read_file("save/settings"), "aids"), "aids = off");
    aids::set_enabled(true);
}

// O on the title shows the screen; Escape there shows the title again,
// whose Escape quits; a key bound meanwhile is written over the picture's
// legend of the controls, which no longer matches.
TEST_F(options_screen_test, o_on_the_title_opens_the_options)
{
    std::vector<uint32_t> red(640 * 480, 0xFF0000FF);
    ASSERT_TRUE(write_rgba_png(path("images/title.png"), 640, 480, red));
    const rgba picture = {255, 0, 0, 255}, edge = {43, 55, 102, 255}, inside = {6, 8, 18, 255};
    push_key(SDLK_ESCAPE);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(do_title_screen(m_screen));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pixel_rgba(m_screen, 248, 200), picture) << "the picture's own legend";

    press(std::vector<SDLKey>{SDLK_o} + down(4) + std::vector<SDLKey>{SDLK_RETURN, SDLK_w, SDLK_ESCAPE, SDLK_ESCAPE});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(do_title_screen(m_screen));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(key_bindings::key(key_bindings::A_THRUST), SDLK_w);
    EXPECT_EQ(line_of(read_file("save/settings"), "key_thrust"), "key_thrust = w");
    EXPECT_EQ(pixel_rgba(m_screen, 248, 200), edge);
    EXPECT_EQ(pixel_rgba(m_screen, 252, 262), inside);
}
