// The options beside the window and resolution ones: how the command line
// sets them (in the modules that own them) and what --help adds.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aids.h"
#include "display.h"
#include "input.h"
#include "progress.h"
#include "settings.h"
#include "volume.h"
#include "test_support.h"
#include "vantrel_private.h"

namespace {
// Builds an argv for process_args from the option words alone. The pointers in argv point into the
// strings held in words, so words must not grow, shrink or be reassigned once the constructor has
// run. No null pointer ends argv; argc() counts only the pointers.
struct args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit args(std::vector<std::string> w) : words(std::move(w))
    {
        // The program name goes first so that a case lists only its options, and the parser sees
        // them from argv[1] on.
        words.insert(words.begin(), "vantrel");
        for (std::string& s : words)
            argv.push_back(&s[0]);
    }
    // Counts the program name too: {"--scale", "2"} gives 3.
    int argc() const { return static_cast<int>(argv.size()); }
};

class settings_test : public ::testing::Test {
protected:
    // settings::reset runs before and after each test, because the options write to values in
    // other modules that outlive a test.
    void SetUp() override { settings::reset(); }
    void TearDown() override { settings::reset(); }
    default_flags m_flags;
};
}

// Each row gives the values expected after parsing, and whether exactly one word was refused. A
// refused word leaves its value where it was. For example, "--scale=2 --scale x" keeps the 2 from
// the first option and refuses only the x.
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
        {{"--volume", " 3"}, 1, 100, false, true, true},
        {{"--volume", "3 "}, 1, 100, false, true, true},
        {{"--volume", "+3"}, 1, 100, false, true, true},
        {{"--volume", ""}, 1, 100, false, true, true},
        {{"--volume=abc"}, 1, 100, false, true, true},
        {{"--volume", "99999999999"}, 1, 100, false, true, true},
        {{"--scale=2", "--scale", "x"}, 2, 100, false, true, true},
        {{"--mute=yes"}, 1, 100, false, true, true},
        {{"--no-joystick=1"}, 1, 100, false, true, true},
        {{"--mute"}, 1, 100, true, true, false},
        {{"--no-joystick"}, 1, 100, false, false, false},
        {{"--window", "--scale", "2", "-r800x600", "--volume", "30", "--mute", "--no-joystick"}, 2, 30, true,
         false, false},
    };
    for (auto& c : cases) {
        args a(c.words);
        // The trace names the case by its word count and first option, for example "2 words from
        // --scale", because a vector of words does not print.
        SCOPED_TRACE(testing::Message() << a.words.size() - 1 << " words from " << (a.words.size() > 1 ? a.words[1] : ""));
        // Each case starts from the defaults, so a value set in one row cannot make the next row
        // pass.
        settings::reset();
        testing::internal::CaptureStdout();
        // None of these words ends the program, so process_args returns false for every row.
        EXPECT_FALSE(process_args(a.argc(), a.argv.data()));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(display::scale, c.scale);
        EXPECT_EQ(volume::percent, c.volume);
        EXPECT_EQ(volume::muted, c.mute);
        EXPECT_EQ(input::use_pads, c.joystick);
        // A refusal is one line.
        const bool refused = out.find("please; ignored") != std::string::npos ||
                             out.find("needs a number") != std::string::npos ||
                             out.find("takes no value; ignored") != std::string::npos;
        // A refusal is recognised by any of its three phrasings: a bad value, a missing number, or
        // a value given to a flag that takes none.
        EXPECT_EQ(refused, c.refused) << out;
        if (refused) {
            // When a word is refused, the output is exactly one line, so the refusal prints
            // nothing else.
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        }
        // No row gives --no-aids, so the aids must stay on through every case.
        EXPECT_TRUE(aids::enabled()) << "the aids are on unless told";
    }
    // --no-aids turns the play screen's aids off, beside the other options.
    args no_aids({"--mute", "--no-aids", "--volume", "20"});
    testing::internal::CaptureStdout();
    // --no-aids sits among other options here, to show it neither stops nor disturbs the parsing
    // of the options around it.
    EXPECT_FALSE(process_args(no_aids.argc(), no_aids.argv.data()));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(aids::enabled());
    EXPECT_TRUE(volume::muted);
    EXPECT_EQ(volume::percent, 20);
    // settings::reset also turns the aids back on, so one test's --no-aids cannot reach the next
    // test.
    settings::reset();
    EXPECT_TRUE(aids::enabled());
    // The window options keep their meaning beside the new ones.
    args both({"--window", "--scale", "2", "-r800x600"});
    testing::internal::CaptureStdout();
    // The return value is not checked here; only the window flags and the resolution matter.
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
    // --help returns true, which tells the caller to end the program.
    EXPECT_TRUE(process_args(a.argc(), a.argv.data()));
    std::string out = testing::internal::GetCapturedStdout();
    // This is the last line of the old help text; the new option lines begin right after its blank
    // line.
    const std::string before = "--help: show this text which you are reading right now\n\n";
    std::string::size_type end = out.find(before);
    ASSERT_NE(end, std::string::npos) << out;
    // 40 is the length of the compared text: the leading line end plus the 39 characters after it.
    EXPECT_EQ(out.compare(0, 40, "\nIt's a game, you know how to play games"), 0);
    // The lines of other new options may follow these.
    std::string added = out.substr(end + before.size());
    // The added lines must start with the whole settings table; lines from other modules may come
    // after it.
    const std::string table = settings::help_lines();
    EXPECT_EQ(added.compare(0, table.size(), table), 0) << added;
    // Prefixing a line end to the table lets the first option match at the start of a line, just
    // like the others.
    for (const char* option : {"--scale N:", "--volume N:", "--mute:", "--no-joystick:", "--no-aids:", "--no-ghost:",
                               "--replay FILE:", "--ghost FILE:", "--assist NAME:", "--level N:"})
        EXPECT_NE(("\n" + table).find(std::string("\n") + option), std::string::npos) << option;
    // Ten line ends means the table holds exactly the ten options checked above, each on a single
    // line.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 10);
}

// Every option of the table takes "--name N" and "--name=N" alike; --level
// (read before only as "--level N") too.
TEST_F(settings_test, every_option_takes_its_value_after_a_space_or_an_equals_sign)
{
    const struct {
        std::vector<std::string> words;
        // Each case checks its own value through a predicate, since the options write to different
        // modules.
        std::function<bool()> set;
    } cases[] = {
        {{"--scale", "3"}, [] { return display::scale == 3; }},
        {{"--scale=3"}, [] { return display::scale == 3; }},
        {{"--volume", "7"}, [] { return volume::percent == 7; }},
        {{"--volume=7"}, [] { return volume::percent == 7; }},
        {{"--level", "3"}, [] { return progress::level_asked(); }},
        {{"--level=3"}, [] { return progress::level_asked(); }},
        {{"--window"}, [] { return !progress::level_asked() && display::scale == 1; }},
    };
    for (auto& c : cases) {
        args a(c.words);
        // The trace shows the option word itself, without the program name.
        SCOPED_TRACE(a.words[1]);
        settings::reset();
        testing::internal::CaptureStdout();
        process_args(a.argc(), a.argv.data());
        // Empty output shows that neither form was refused and neither printed anything.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(c.set());
    }
}
