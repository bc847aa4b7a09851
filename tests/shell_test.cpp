// The game shell: the command line, the title screen, level descriptions
// and screenshots.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>
#include <csignal>

#include "assists.h"
#include "etc.h"
#include "game.h"
#include "ghost.h"
#include "png_fixture.h"
#include "practice.h"
#include "progress.h"
#include "settings.h"
#include "settings_file.h"
#include "test_support.h"
#include "text.h"
#include "vantrel_private.h"

namespace {
// The old help text, exactly as printed, with a blank line before and after it and the trailing
// spaces on the -r line.
const char* const help_text =
    "\n"
    "It's a game, you know how to play games, don't you?\n"
    "\n"
    "Optional arguments:\n"
    "--fullscreen: run in fullscreen mode\n"
    "--window: run in window\n"
    "-r(number)x(number) Run in specified resolution.  \n"
    "    e.g. -r800x600.  Default is -r640x480.\n"
    "--show-dirs: show directories where vantrel looks for stuff\n"
    "--help: show this text which you are reading right now\n"
    "\n";

// What --help prints: its text as it always was, then a line for each
// option added beside it.
const std::string help_output =
    std::string(help_text) + settings::help_lines() + settings_file::help_line + practice::help_line;

// The --show-dirs output: the relative paths the game reads from, followed by a blank line.
const char* const dirs_text =
    "Image directory: images\n"
    "Sound directory: sounds\n"
    "Level file: levels/levels.txt\n"
    "Hi Score file: save/scores\n"
    "\n";

// ends is what process_args returns; output must match standard output exactly; the last three
// fields are the flags after parsing.
struct args_case {
    std::vector<std::string> args;  // argv[0] included
    bool ends;
    std::string output;
    bool fullscreen;
    int width;
    int height;
};

// From these rows: --fullscreen wins over --window in either order. A resolution must be at least
// 300x200 and at most 8192 on each side; otherwise it is reported and the last good one stays. A
// non-number or an overflowing number is skipped silently. Trailing text after the height is
// ignored. Unknown words are ignored silently. argv[0] is scanned like any other word. A command
// line that ends the program leaves the flags at their start values, even when --window or -r came
// first.
const args_case args_cases[] = {
    {{"vantrel"}, false, "", true, 640, 480},
    {{"vantrel", "--help"}, true, help_output, true, 640, 480},
    {{"vantrel", "--window", "-r800x600", "--help"}, true, help_output, true, 640, 480},
    {{"vantrel", "--show-dirs", "--help"}, true, help_output, true, 640, 480},
    {{"vantrel", "--show-dirs", "--window"}, true, dirs_text, true, 640, 480},
    {{"--help"}, true, help_output, true, 640, 480},
    {{"vantrel", "--window"}, false, "", false, 640, 480},
    {{"vantrel", "--window", "--fullscreen"}, false, "", true, 640, 480},
    {{"vantrel", "--fullscreen", "--window"}, false, "", true, 640, 480},
    {{"vantrel", "--windowed"}, false, "", true, 640, 480},
    {{"vantrel", "-r1024x768"}, false, "Resolution: 1024x768\n", true, 1024, 768},
    {{"vantrel", "-r300x200"}, false, "Resolution: 300x200\n", true, 300, 200},
    {{"vantrel", "-r299x200"}, false,
     "Resolution: 299x200\n299x200??  You've got to be kidding.\n", true, 640, 480},
    {{"vantrel", "-r300x199"}, false,
     "Resolution: 300x199\n300x199??  You've got to be kidding.\n", true, 640, 480},
    {{"vantrel", "-r800x"}, false, "", true, 640, 480},
    {{"vantrel", "-rx600"}, false, "", true, 640, 480},
    {{"vantrel", "-r800x600junk"}, false, "Resolution: 800x600\n", true, 800, 600},
    {{"vantrel", "-r-5x-5"}, false, "Resolution: -5x-5\n-5x-5??  You've got to be kidding.\n",
     true, 640, 480},
    {{"vantrel", "-r 800x 600"}, false, "Resolution: 800x600\n", true, 800, 600},
    {{"vantrel", "-r99999999999x600"}, false, "", true, 640, 480},
    {{"vantrel", "-r+800x+600"}, false, "Resolution: 800x600\n", true, 800, 600},
    {{"vantrel", "-r8192x8192"}, false, "Resolution: 8192x8192\n", true, 8192, 8192},
    {{"vantrel", "-r16384x16384"}, false,
     "Resolution: 16384x16384\n16384x16384 is too large: at most 8192x8192; ignored\n", true, 640, 480},
    {{"vantrel", "-r800x8193"}, false, "Resolution: 800x8193\n800x8193 is too large: at most 8192x8192; ignored\n",
     true, 640, 480},
    {{"vantrel", "-rabcx600"}, false, "", true, 640, 480},
    {{"vantrel", "-r800x600", "-r1024x768"}, false,
     "Resolution: 800x600\nResolution: 1024x768\n", true, 1024, 768},
    {{"vantrel", "-r1024x768", "-r10x10"}, false,
     "Resolution: 1024x768\nResolution: 10x10\n10x10??  You've got to be kidding.\n", true,
     1024, 768},
    // The first '-' need not lead the argument, but the first 'r' must follow it.
    {{"vantrel", "a-r800x600"}, false, "Resolution: 800x600\n", true, 800, 600},
    {{"vantrel", "r-r800x600"}, false, "", true, 640, 480},
    {{"vantrel", "--r800x600"}, false, "", true, 640, 480},
    {{"vantrel", "-x800r600"}, false, "", true, 640, 480},
    {{"-r800x600"}, false, "Resolution: 800x600\n", true, 800, 600},
    {{"vantrel", "levels.txt"}, false, "", true, 640, 480},
};

// Copies each word into its own NUL-terminated buffer and adds a null pointer at the end, as a
// real argv has. Pointers are taken only after every buffer is complete, since a push_back on a
// buffer may move its bytes. argc leaves out the null pointer.
bool run_process_args(const std::vector<std::string>& args)
{
    std::vector<std::vector<char>> storage;
    std::vector<char*> argv;
    for (const std::string& a : args) {
        storage.emplace_back(a.begin(), a.end());
        storage.back().push_back('\0');
    }
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return process_args(static_cast<int>(args.size()), argv.data());
}
}

TEST(command_line, options_table)
{
    for (const args_case& c : args_cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        default_flags start;
        testing::internal::CaptureStdout();
        bool ends = run_process_args(c.args);
        // The whole captured output must match, so an extra or missing line fails the row.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(flags::fullscreen, c.fullscreen);
        EXPECT_EQ(flags::width, c.width);
        EXPECT_EQ(flags::height, c.height);
    }
}

TEST(command_line, help_ends_the_program_before_sdl_starts)
{
    std::vector<std::string> args = {"vantrel", "--help"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    // The real entry point with --help must return 0 and must never start SDL's video.
    EXPECT_EQ(SDL_main(2, argv.data()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), help_output);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

namespace {
// The run folder holds only the test font, and the screen is a 640 x 480, 32-bit software surface.
// Each test writes its own title picture.
class screen_test : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        write_test_font(path("images/font.png"));
        m_screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
        ASSERT_NE(m_screen, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        text::exit();
        run_dir_test::TearDown();
    }
    // A title picture of a flat, recognisable colour.
    void write_title(int w, int h)
    {
        // Every pixel gets the same value, which is_title recognises by a blue channel above 200.
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xFFFF0000);
        ASSERT_TRUE(write_rgba_png(path("images/title.png"), w, h, pixels));
    }
    bool is_title(int x, int y) { return pixel_rgba(m_screen, x, y).b > 200; }
    SDL_Surface* m_screen = nullptr;
};
}

// Centring works out to x = (640 - w) / 2 and y = (480 - h) / 2 with whole-number division: 100 x
// 50 lands at (270, 215), and 639 x 478 at (0, 1). A picture larger than the screen is placed at
// (0, 0).
TEST_F(screen_test, title_is_centred_or_placed_at_the_corner)
{
    struct {
        int w, h, x, y;
    } cases[] = {
        {100, 50, 270, 215},
        {639, 478, 0, 1},
        {638, 480, 1, 0},
        {800, 600, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.w);
        write_title(c.w, c.h);
        // Any key but Escape ends the title screen with false; the key is queued before the call
        // so the screen does not wait.
        push_key(SDLK_a, 'a');
        EXPECT_FALSE(do_title_screen(m_screen));
        EXPECT_TRUE(is_title(c.x, c.y));
        // The pixel just left of, or just above, the expected corner must not be picture, so an
        // off-by-one placement fails.
        if (c.x > 0) {
            EXPECT_FALSE(is_title(c.x - 1, c.y));
        }
        if (c.y > 0) {
            EXPECT_FALSE(is_title(c.x, c.y - 1));
        }
        // The right edge is clipped to the screen: an 800-wide picture must reach x = 639.
        int right = std::min(c.x + c.w, 640) - 1;
        EXPECT_TRUE(is_title(right, c.y));
    }
}

TEST_F(screen_test, title_lines_stand_relative_to_the_picture)
{
    write_title(100, 50);
    push_key(SDLK_a, 'a');
    // This call only checks that drawing lines which fall off the screen completes; its result is
    // not checked.
    do_title_screen(m_screen);
    // picture at (270, 215): lines at (570, 515) and (570, 530), off a 480
    // screen; a picture filling the screen puts them at (300, 300).
    write_title(640, 480);
    push_key(SDLK_a, 'a');
    do_title_screen(m_screen);
    EXPECT_EQ(glyph_at(m_screen, 300, 300), 'P' - 32);
    EXPECT_EQ(glyph_at(m_screen, 308, 300), 'r' - 32);
    EXPECT_EQ(glyph_at(m_screen, 300, 315), 'O' - 32);
}

TEST_F(screen_test, title_ends_on_a_key_down_and_escape_means_quit)
{
    write_title(640, 480);
    struct {
        SDLKey key;
        bool quits;
    } cases[] = {{SDLK_SPACE, false}, {SDLK_RETURN, false}, {SDLK_ESCAPE, true}, {SDLK_z, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);  // closing the window does nothing here
        SDL_Event up = {};
        up.type = SDL_KEYUP;
        // The Escape key-up comes before the key under test and must not quit: only a key-down
        // ends the screen.
        up.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&up);
        push_key(c.key);
        // Only an Escape key-down returns true.
        EXPECT_EQ(do_title_screen(m_screen), c.quits);
    }
}

TEST_F(screen_test, missing_title_still_shows_the_screen)
{
    push_key(SDLK_ESCAPE);
    testing::internal::CaptureStdout();
    // With no picture the screen still waits for a key; Escape returns true, and the only output
    // is the loader's one line.
    EXPECT_TRUE(do_title_screen(m_screen));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loadimag, line 111: Could not open images/title.png\n");
}

namespace {
void press_space() { push_key(SDLK_SPACE, ' '); }
}

// Only lines that end with a line end are drawn: in "A\nB" the B is never shown. Each line end
// takes 50 ms. Lines sit 15 pixels apart from y = 20, so "A\n\nB\n" draws A at 20, leaves 35 blank
// and draws B at 50.
TEST_F(screen_test, description_draws_each_finished_line_and_waits)
{
    struct {
        std::string text;
        std::vector<std::pair<int, int>> lines;  // (y, first cell) of each drawn line
        int gaps;
    } cases[] = {
        {"A\nB", {{20, 'A' - 32}}, 1},
        {"A\n\nB\n", {{20, 'A' - 32}, {50, 'B' - 32}}, 3},
        {"", {}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        SDL_FillRect(m_screen, nullptr, 0);
        // This key is drained before the lines are drawn, so it neither skips the lines nor ends
        // the wait.
        push_key(SDLK_x);  // drained before the lines are drawn
        // Space comes 300 ms after the last line should be drawn, so it ends the wait and does not
        // cut the lines short.
        after_ms(50 * c.gaps + 300, press_space);
        Uint32 start = SDL_GetTicks();
        show_description(m_screen, c.text);
        // The call lasts at least 50 ms per line end.
        EXPECT_GE(SDL_GetTicks() - start, static_cast<Uint32>(50 * c.gaps));
        for (auto& line : c.lines)
            EXPECT_EQ(glyph_at(m_screen, 20, line.first), line.second) << line.first;
        EXPECT_EQ(glyph_at(m_screen, 20, 35), -1);
        if (c.lines.size() < 2) {
            EXPECT_EQ(glyph_at(m_screen, 20, 50), -1);
        }
        // Every case ends with text starting with 'P' at y = 420.
        EXPECT_EQ(glyph_at(m_screen, 20, 420), 'P' - 32);
    }
}

namespace {
void press_x_then_space()
{
    // Both key-downs are queued together: X shows the remaining lines at once, and Space ends the
    // wait after them.
    push_key_down(SDLK_x, 'x');
    push_key_down(SDLK_SPACE, ' ');
}
}

TEST_F(screen_test, a_key_while_the_lines_appear_shows_the_rest_at_once_then_the_wait_stays)
{
    // 2000 lines would take 100 s one by one.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::string(1, static_cast<char>('A' + i % 26)) + "\n";
    after_ms(200, press_x_then_space);
    show_description(m_screen, text);
    // X showed every line that fits at once, the last of them too ...
    EXPECT_EQ(glyph_at(m_screen, 20, 20 + 15 * 25), 'Z' - 32);
    EXPECT_EQ(glyph_at(m_screen, 20, 420), 'P' - 32);
    // ... and Space ended the wait after the text: nothing is left to read.
    SDL_Event left;
    // An empty queue shows that both keys were consumed.
    EXPECT_EQ(SDL_PollEvent(&left), 0);
}

TEST_F(screen_test, description_clears_the_control_flags)
{
    game g;
    game::the_game = &g;
    // All five control flags are set, so each one must be cleared by the description screen.
    g.m_key_flags = {true, true, true, true, true};
    after_ms(100, press_space);
    show_description(m_screen, "Go\n");
    EXPECT_FALSE(g.m_key_flags.up || g.m_key_flags.left || g.m_key_flags.right ||
                 g.m_key_flags.tractor || g.m_key_flags.fire);
    // The pointer is cleared because g goes out of scope at the end of the test.
    game::the_game = nullptr;
}

TEST_F(screen_test, screenshots_are_numbered_from_zero_for_the_run)
{
    SDL_FillRect(m_screen, nullptr, SDL_MapRGB(m_screen->format, 10, 20, 30));
    do_printscreen(m_screen);
    do_printscreen(m_screen);
    // A name that cannot be written still uses up its number, silently.
    std::filesystem::create_directory(path("VantrelScreenShot2.bmp"));
    testing::internal::CaptureStdout();
    do_printscreen(m_screen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    do_printscreen(m_screen);
    for (const char* name : {"VantrelScreenShot0.bmp", "VantrelScreenShot1.bmp", "VantrelScreenShot3.bmp"}) {
        SCOPED_TRACE(name);
        // Files 0, 1 and 3 must exist at full screen size. A green value of 20 at (5, 5) shows the
        // fill colour (10, 20, 30) was saved.
        surface_ptr shot(SDL_LoadBMP(path(name).c_str()));
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->w, 640);
        EXPECT_EQ(shot->h, 480);
        EXPECT_EQ(pixel_rgba(shot.get(), 5, 5).g, 20);
    }
}

// The real program with its standard output closed before it starts (as
// `vantrel --help | true` may): a write fails quietly instead of SIGPIPE
// ending the program, from the very first line.
TEST(command_line, a_closed_standard_output_ends_no_program)
{
    for (const char* option : {"--help", "--show-dirs"}) {
        SCOPED_TRACE(option);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // With the read end closed, any write to the pipe fails with EPIPE or raises SIGPIPE.
        close(out[0]);
        // Flushing before fork keeps the child from writing the test's buffered output a second
        // time.
        fflush(stdout);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // An ignored SIGPIPE survives exec, so the child restores the default. Only the
            // program's own handling can then keep a failed write from ending it.
            signal(SIGPIPE, SIG_DFL);
            // The pipe's write end becomes the program's standard output.
            dup2(out[1], 1);
            execl(VANTREL_GAME, "vantrel", option, static_cast<char*>(nullptr));
            // This runs only if execl failed. _exit skips the test's exit handlers and stdio
            // flushing in the child.
            _exit(127);
        }
        // The parent closes its copy of the write end.
        close(out[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The program must exit normally with status 0 rather than being ended by a signal.
        EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}
