// The options beside the window and resolution ones: how the command line
// sets them, what --help adds, and the environment asked of SDL.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aids.h"
#include "settings.h"
#include "test_support.h"
#include "vantrel_private.h"

namespace {
struct args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit args(std::vector<std::string> w) : words(std::move(w))
    {
        words.insert(words.begin(), "vantrel");
        for (std::string& s : words)
            argv.push_back(&s[0]);
    }
    int argc() const { return static_cast<int>(argv.size()); }
};

class settings_test : public ::testing::Test {
protected:
    void SetUp() override { settings::reset(); }
    void TearDown() override { settings::reset(); }
    default_flags m_flags;
};
}

TEST_F(settings_test, options_set_their_values_and_bad_values_are_refused)
{
    struct {
        std::vector<std::string> words;
        int scale, volume;
        bool mute, joystick, refused;
    } cases[] = {
        {{}, 1, 100, false, true, false},
        {{"--window"}, 1, 100, false, true, false},
        {{"--scale", "2"}, 2, 100, false, true, false},
        {{"--scale=3"}, 3, 100, false, true, false},
        {{"--scale", "0"}, 1, 100, false, true, true},
        {{"--scale", "2.5"}, 1, 100, false, true, true},
        {{"--scale", "two"}, 1, 100, false, true, true},
        {{"--scale"}, 1, 100, false, true, true},
        {{"--volume", "0"}, 1, 0, false, true, false},
        {{"--volume=55"}, 1, 55, false, true, false},
        {{"--volume", "100"}, 1, 100, false, true, false},
        {{"--volume", "101"}, 1, 100, false, true, true},
        {{"--volume", "-1"}, 1, 100, false, true, true},
        {{"--mute"}, 1, 100, true, true, false},
        {{"--no-joystick"}, 1, 100, false, false, false},
        {{"--window", "--scale", "2", "-r800x600", "--volume", "30", "--mute", "--no-joystick"}, 2, 30, true,
         false, false},
    };
    for (auto& c : cases) {
        args a(c.words);
        SCOPED_TRACE(testing::Message() << a.words.size() - 1 << " words from " << (a.words.size() > 1 ? a.words[1] : ""));
        settings::reset();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(process_args(a.argc(), a.argv.data()));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(settings::scale, c.scale);
        EXPECT_EQ(settings::volume, c.volume);
        EXPECT_EQ(settings::mute, c.mute);
        EXPECT_EQ(settings::joystick, c.joystick);
        bool refused = out.find("please; ignored") != std::string::npos ||
                       out.find("needs a number") != std::string::npos;
        EXPECT_EQ(refused, c.refused) << out;
        EXPECT_TRUE(aids::enabled()) << "the aids are on unless told";
    }
    // --no-aids turns the play screen's aids off, beside the other options.
    args no_aids({"--mute", "--no-aids", "--volume", "20"});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(process_args(no_aids.argc(), no_aids.argv.data()));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(aids::enabled());
    EXPECT_TRUE(settings::mute);
    EXPECT_EQ(settings::volume, 20);
    settings::reset();
    EXPECT_TRUE(aids::enabled());
    // The window options keep their meaning beside the new ones.
    args both({"--window", "--scale", "2", "-r800x600"});
    testing::internal::CaptureStdout();
    process_args(both.argc(), both.argv.data());
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(flags::fullscreen);
    EXPECT_EQ(flags::width, 800);
    EXPECT_EQ(flags::height, 600);
}

// --help: the text as before, then one line per new option.
TEST_F(settings_test, help_prints_its_text_and_then_a_line_per_new_option)
{
    args a({"--help"});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(process_args(a.argc(), a.argv.data()));
    std::string out = testing::internal::GetCapturedStdout();
    const std::string before = "--help: show this text which you are reading right now\n\n";
    std::string::size_type end = out.find(before);
    ASSERT_NE(end, std::string::npos) << out;
    EXPECT_EQ(out.compare(0, 40, "\nIt's a game, you know how to play games"), 0);
    // The lines of other new options may follow these.
    std::string added = out.substr(end + before.size(), std::string(settings::help_lines).size());
    EXPECT_EQ(added, settings::help_lines);
    for (const char* option : {"--scale N:", "--volume N:", "--mute:", "--no-joystick:", "--no-aids:"})
        EXPECT_NE(("\n" + added).find(std::string("\n") + option), std::string::npos) << option;
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 5);
}

// The pad layout is asked for unless the user chose, and not with --no-joystick.
TEST_F(settings_test, the_pad_layout_is_asked_for_unless_the_user_chose)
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
        settings::joystick = c.joystick;
        settings::prepare_environment();
        const char* now = std::getenv(var);
        if (c.expected) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, c.expected);
        } else {
            EXPECT_EQ(now, nullptr);
        }
    }
    unsetenv(var);
}
