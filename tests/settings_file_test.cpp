// save/settings as the game reads it at start (where the command line did
// not set a value), rewrites it when a setting changes, and sets aside a
// file that is not text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input.h"
#include "key_bindings.h"
#include "display.h"
#include "settings.h"
#include "volume.h"
#include "settings_file.h"
#include "test_support.h"

namespace {
class settings_file_test : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        restore();
    }
    void TearDown() override
    {
        restore();
        run_dir_test::TearDown();
    }
    static void restore()
    {
        settings::reset();
        key_bindings::reset();
        input::set_dead_zone(25);
    }
    // Loads the file as the start does; gives what standard output said.
    std::string load()
    {
        testing::internal::CaptureStdout();
        settings_file::load(m_full_screen);
        return testing::internal::GetCapturedStdout();
    }
    bool m_full_screen = true;
};

// What the game's values are after a load.
struct values {
    int volume;
    bool mute, full_screen;
    int scale;
    SDLKey thrust, left;
    int pad_fire, dead_zone;
};
const values defaults = {100, false, true, 1, SDLK_UP, SDLK_LEFT, input::PB_A, 25};

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
}

// Each file's lines set what they name; unknown names, bad values, lines
// that are no setting and a name given again are ignored with a line each.
TEST_F(settings_file_test, lines_set_their_settings_and_the_rest_is_ignored_with_a_line_each)
{
    values changed = defaults;
    changed.volume = 30;
    changed.thrust = SDLK_w;
    struct {
        const char* name;
        std::string bytes;
        values expected;
        int ignored;
    } cases[] = {
        {"every kind", "volume = 30\nmute = on\nfull_screen = off\nscale = 2\nkey_thrust = w\npad_fire = y\n"
                       "pad_dead_zone = 10\n",
         {30, true, false, 2, SDLK_w, SDLK_LEFT, 3, 10}, 0},
        {"spaces, capitals, no last line end", "  volume=30  \n\tkey_thrust =   W", changed, 0},
        {"CRLF", "volume = 30\r\nkey_thrust = w\r\n", changed, 0},
        {"comments and blank lines", "# mine\n\n   \n#volume = 5\nvolume = 30\nkey_thrust = w\n", changed, 0},
        {"other yes and no", "mute = yes\nfull_screen = 0\n", {100, true, false, 1, SDLK_UP, SDLK_LEFT, 0, 25}, 0},
        {"unknown names", "colour = red\nVolume = 30\nkey_thrust = w\nvolume = 30\n", changed, 2},
        {"bad values",
         "volume = 101\nvolume = -1\nvolume = loud\nvolume =\nmute = maybe\nscale = 0\nkey_thrust = escape\n"
         "key_thrust = f11\nkey_fire = no such key\npad_fire = start\npad_dead_zone = 55\nfull_screen = 2\n",
         defaults, 12},
        {"not name = value", "just words\nvolume 30\n", defaults, 2},
        {"the first good line wins", "volume = 30\nvolume = 40\nkey_thrust = w\n", changed, 1},
        {"a bad line does not take the name", "volume = loud\nvolume = 30\nkey_thrust = w\n", changed, 1},
        {"a key bound elsewhere swaps", "key_thrust = left\n",
         {100, false, true, 1, SDLK_LEFT, SDLK_UP, 0, 25}, 0},
        {"empty", "", defaults, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        m_full_screen = true;
        write_file("save/settings", c.bytes);
        const std::string out = load();
        EXPECT_EQ(volume::percent, c.expected.volume);
        EXPECT_EQ(volume::muted, c.expected.mute);
        EXPECT_EQ(m_full_screen, c.expected.full_screen);
        EXPECT_EQ(display::scale, c.expected.scale);
        EXPECT_EQ(key_bindings::key(key_bindings::A_THRUST), c.expected.thrust);
        EXPECT_EQ(key_bindings::key(key_bindings::A_LEFT), c.expected.left);
        EXPECT_EQ(key_bindings::pad_button(key_bindings::P_FIRE), c.expected.pad_fire);
        EXPECT_EQ(input::dead_zone(), c.expected.dead_zone);
        EXPECT_EQ(count(out, "; ignored\n"), c.ignored) << out;
        EXPECT_EQ(count(out, "\n"), c.ignored) << out;
        EXPECT_EQ(read_file("save/settings"), c.bytes) << "reading changes nothing";
    }
}

// The lines name the file, the line and what was wrong.
TEST_F(settings_file_test, an_ignored_line_says_where_and_why)
{
    write_file("save/settings", "mute = loud\ncolour = red\nvolume = 30\nvolume = 40\nwords\n");
    EXPECT_EQ(load(), "save/settings line 1: \"loud\" is no value for mute; ignored\n"
                      "save/settings line 2: no setting is named \"colour\"; ignored\n"
                      "save/settings line 4: volume was set on line 3; ignored\n"
                      "save/settings line 5: \"words\" is not name = value; ignored\n");
}

// Without the file every value is as it always was, and nothing is written.
TEST_F(settings_file_test, without_the_file_the_defaults_stand)
{
    EXPECT_EQ(load(), "");
    EXPECT_EQ(volume::percent, 100);
    EXPECT_TRUE(m_full_screen);
    EXPECT_TRUE(key_bindings::keys_as_default());
    EXPECT_FALSE(file_exists("save/settings"));
}

// An option given on the command line wins over the file for the run; the
// file's line stays as it was when another setting is saved.
TEST_F(settings_file_test, the_command_line_wins_and_is_not_saved)
{
    write_file("save/settings", "volume = 30\nmute = off\nfull_screen = on\nscale = 3\nkey_thrust = w\n");
    std::vector<std::string> words = {"vantrel", "--volume", "50", "--mute", "--window", "--scale=2"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    testing::internal::CaptureStdout();
    settings::read(static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    m_full_screen = false;  // as the shell's --window left it
    EXPECT_EQ(load(), "");
    EXPECT_EQ(volume::percent, 50);
    EXPECT_TRUE(volume::muted);
    EXPECT_FALSE(m_full_screen);
    EXPECT_EQ(display::scale, 2);
    EXPECT_EQ(key_bindings::key(key_bindings::A_THRUST), SDLK_w) << "no option sets the keys";
    ASSERT_TRUE(settings_file::save({"key_thrust"}));
    EXPECT_EQ(read_file("save/settings"), "volume = 30\nmute = off\nfull_screen = on\nscale = 3\nkey_thrust = w\n");
}

// A rewrite puts the new value on the first line of its name and keeps
// every other line (unknown names, bad values, comments, line ends) as it was.
TEST_F(settings_file_test, a_rewrite_changes_only_the_lines_of_the_settings_saved)
{
    const std::string heading = settings_file::rewritten("", {});
    EXPECT_EQ(heading.substr(0, 2), "# ");
    struct {
        const char* name;
        std::string old;
        std::vector<std::pair<std::string, std::string>> values;
        std::string expected;
    } cases[] = {
        {"a new file", "", {{"volume", "30"}}, heading + "volume = 30\n"},
        {"unknown names and comments kept", "# mine\ncolour = red\nvolume = 10\n", {{"volume", "30"}},
         "# mine\ncolour = red\nvolume = 30\n"},
        {"the first of two lines", "volume = 10\nvolume = 20\n", {{"volume", "30"}},
         "volume = 30\nvolume = 20\n"},
        {"a bad value kept, another replaced", "volume = loud\r\nkey_thrust = up\r\n", {{"key_thrust", "w"}},
         "volume = loud\r\nkey_thrust = w\r\n"},
        {"added at the end", "volume = 10", {{"mute", "on"}, {"key_left", "a"}},
         "volume = 10\nmute = on\nkey_left = a\n"},
        {"spaces as they come", "  volume=10  \n", {{"volume", "0"}}, "volume = 0\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings_file::rewritten(c.old, c.values), c.expected);
    }
}

// A save writes the game's values of the settings named; what it wrote
// reads back the same.
TEST_F(settings_file_test, a_save_reads_back_as_saved)
{
    write_file("save/settings", "colour = red\nvolume = loud\n");
    volume::percent = 70;
    key_bindings::bind(key_bindings::A_FIRE, SDLK_RCTRL);
    key_bindings::bind_pad(key_bindings::P_BEAM, 9);
    ASSERT_TRUE(settings_file::save(settings_file::names()));
    const std::string saved = read_file("save/settings");
    EXPECT_NE(saved.find("colour = red\nvolume = 70\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("key_fire = right ctrl\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("pad_beam = left shoulder\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("key_screenshot = f12\n"), std::string::npos) << saved;
    restore();
    const std::string out = load();
    EXPECT_EQ(out, "save/settings line 1: no setting is named \"colour\"; ignored\n");
    EXPECT_EQ(volume::percent, 70);
    EXPECT_EQ(key_bindings::key(key_bindings::A_FIRE), SDLK_RCTRL);
    EXPECT_EQ(key_bindings::pad_button(key_bindings::P_BEAM), 9);
    EXPECT_EQ(read_file("save/settings"), saved);
}

// A file with NUL bytes or bytes that are not UTF-8 is set aside whole as
// save/settings.bad at start, with a line; the defaults stand. UTF-8 text
// of every length is text.
TEST_F(settings_file_test, a_file_that_is_not_text_is_set_aside_at_start)
{
    struct {
        const char* name;
        std::string bytes;
        bool text;
    } cases[] = {
        {"a NUL byte", std::string("volume = 30\n\0\n", 14), false},
        {"a stray byte", "volume = 30\n\xff\xfe\n", false},
        {"a lone continuation byte", "volume = 30 \x80\n", false},
        {"an overlong slash", "volume = 30 \xc0\xaf\n", false},
        {"an overlong three bytes", "volume = 30 \xe0\x80\xaf\n", false},
        {"a surrogate", "volume = 30 \xed\xa0\x80\n", false},
        {"past U+10FFFF", "volume = 30 \xf4\x90\x80\x80\n", false},
        {"cut short", "volume = 30 \xe2\x82", false},
        {"two, three and four bytes", "# caf\xc3\xa9 \xe2\x98\x83 \xf0\x9d\x84\x9e\nvolume = 30\n", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        std::remove(path("save/settings.bad").c_str());
        write_file("save/settings", c.bytes);
        EXPECT_EQ(settings_file::is_text(c.bytes), c.text);
        const std::string out = load();
        if (c.text) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(volume::percent, 30);
            EXPECT_FALSE(file_exists("save/settings.bad"));
            continue;
        }
        EXPECT_EQ(out, "save/settings is not text: kept as save/settings.bad ; the defaults are used.\n");
        EXPECT_EQ(volume::percent, 100);
        EXPECT_EQ(read_file("save/settings.bad"), c.bytes);
        EXPECT_EQ(read_file("save/settings"), settings_file::rewritten("", {}));
    }
}
