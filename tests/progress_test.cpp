// Continue and records through the real play loop, its frames run at once
// under a fake clock and keys fed from another thread: the furthest level
// kept in save/progress, --level and the title's C starting from it, each
// level's fastest time and best score kept in save/records, shown on its
// description, a new best time told; damaged files kept aside.
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena.h"
#include "arena_fixture.h"
#include "dirs.h"
#include "etc.h"
#include "game.h"
#include "levels.h"
#include "loadimag.h"
#include "movers.h"
#include "progress.h"
#include "records.h"
#include "settings.h"
#include "screen_fixture.h"
#include "test_support.h"
#include "text.h"
#include "vantrel_private.h"

namespace fs = std::filesystem;

namespace {

// Level n of the fixture: a room 4 + n tiles wide, so the level in play is
// told by its width, titled "Room n". Only the first sets the gravity.
std::string room(int n)
{
    std::string text = "L:START\nD:Room " + std::to_string(n) + "\nD:Fly out of the top.\n";
    const int w = 4 + n;
    for (int y = 0; y < 4; ++y) {
        std::string row(static_cast<size_t>(w), '.');
        if (y == 1)
            row[1] = 'S';
        text += "A:" + row + "\n";
    }
    return text + (n == 1 ? "P: GRAVITY = 0\n" : "") + "L:END\n";
}

std::string rooms(int count)
{
    std::string text;
    for (int n = 1; n <= count; ++n)
        text += room(n);
    return text;
}

// How a level of a game is flown: left after `frames` frames with `score`.
struct flight {
    int frames;
    int score;
};

class progress_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        write_shape(path("images/title.png"), 320, 200, [](int, int) { return false; });
        m_pacing.emplace(m_script);
    }
    void TearDown() override
    {
        m_pacing.reset();
        screen_test::TearDown();
    }

    // One game from start_level whose levels are flown as given; Escape
    // after them. Gives what it printed; the widths
    // of the levels played are in m_played.
    std::string play(const std::vector<flight>& flights, int start_level = 1)
    {
        m_script.frames = 0;
        m_played.clear();
        size_t level = 0;
        int level_frames = 0;
        m_script.after_frame = [&](int) {
            arena& a = *game::the_game->m_arena;
            if (level_frames++ == 0) {
                m_played.push_back(a.width());
                m_gravity = a.gravity();
            }
            if (level >= flights.size()) {
                push_key_down(SDLK_ESCAPE);
                return;
            }
            // Out of the top now: the level is complete in the next frame.
            if (level_frames + 1 == flights[level].frames) {
                game::the_game->m_player_status.score = flights[level].score;
                if (ship* s = dynamic_cast<ship*>(a.get_player_target()))
                    s->m_y = -200;
            }
            if (level_frames == flights[level].frames) {
                ++level;
                level_frames = 0;
            }
        };
        // Return passes the descriptions, the name entry and the fireworks.
        key_feeder keys(0, {SDLK_RETURN});
        testing::internal::CaptureStdout();
        try {
            play_game(m_screen, start_level);
        } catch (...) {
            std::cerr << testing::internal::GetCapturedStdout();
            throw;
        }
        return testing::internal::GetCapturedStdout();
    }

    // The title and the key pressed on it; gives the text of its fourth
    // line, and the level the key chose in m_start.
    std::string title(SDLKey key)
    {
        // Not an Escape the last game left behind.
        SDL_Event left;
        while (SDL_PollEvent(&left)) {
        }
        push_key_down(key);
        m_start = 0;
        do_title_screen(m_screen, &m_start);
        surface_ptr pic(load_image("title.png"));
        return text_at(m_screen, (640 - pic->w) / 2 + 300, (480 - pic->h) / 2 + 330);
    }

    frame_script m_script;
    int m_start = 0;
    std::vector<int> m_played;
    // The gravity of the last level started.
    float m_gravity = -1;

private:
    std::optional<scripted_pacing> m_pacing;
};

int width_of(int level) { return 4 + level; }
}

TEST(progress_time, frames_read_as_minutes_seconds_and_hundredths)
{
    const struct {
        int frames;
        const char* text;
    } cases[] = {
        {0, "0:00.00"},  {1, "0:00.04"},   {25, "0:01.00"},     {2085, "1:23.40"},
        {1500, "1:00.00"}, {1499, "0:59.96"}, {90000, "60:00.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records::time_text(c.frames), c.text) << c.frames;
}

TEST_F(progress_test, a_completed_level_is_recorded_and_a_slower_completion_keeps_the_record)
{
    write_file(dirs::level_file, rooms(2));
    play({{5, 300}, {3, 500}});
    EXPECT_EQ(m_played, (std::vector<int>{width_of(1), width_of(2)}));
    EXPECT_EQ(read_file(records::file), "5 300 Room 1\n3 500 Room 2\n");
    EXPECT_EQ(read_file(progress::file), "2\n");

    // Slower in both, a better score in the second: only that score is new.
    play({{8, 100}, {4, 700}});
    EXPECT_EQ(read_file(records::file), "5 300 Room 1\n3 700 Room 2\n");
    // Faster in the first, with a lower score: only the time is new.
    play({{2, 50}, {9, 0}});
    EXPECT_EQ(read_file(records::file), "2 300 Room 1\n3 700 Room 2\n");
    ASSERT_TRUE(records::of("Room 1"));
    EXPECT_EQ(records::of("Room 1")->frames, 2);
    EXPECT_EQ(records::of("Room 1")->score, 300);
    EXPECT_FALSE(records::of("Room 3"));
    EXPECT_FALSE(file_exists(records::file + ".bad"));
}

TEST_F(progress_test, a_level_lost_or_left_unfinished_sets_no_record_but_counts_as_reached)
{
    write_file(dirs::level_file, rooms(3));
    play({{4, 10}});  // Escape in the second level
    EXPECT_EQ(m_played, (std::vector<int>{width_of(1), width_of(2)}));
    EXPECT_EQ(read_file(records::file), "4 10 Room 1\n");
    EXPECT_EQ(read_file(progress::file), "2\n");
    // A game that ends in the first level leaves the furthest as it was.
    play({});
    EXPECT_EQ(read_file(progress::file), "2\n");
}

TEST_F(progress_test, a_first_level_alone_writes_no_progress)
{
    write_file(dirs::level_file, rooms(2));
    play({});
    EXPECT_FALSE(file_exists(progress::file)) << "level 1 is where every game starts anyway";
    EXPECT_FALSE(file_exists(records::file));
    EXPECT_EQ(progress::furthest(), 1);
}

TEST_F(progress_test, a_damaged_file_is_kept_aside_and_the_defaults_are_used)
{
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
        std::string after;  // the file after a game that completes Room 1 in 6 frames
    } cases[] = {
        {"records: not numbers", records::file, "fast 300 Room 1\n", "6 40 Room 1\n"},
        {"records: a cut last line", records::file, "2 300 Room 1\n5 5 Room 2", "6 40 Room 1\n"},
        {"records: a level twice", records::file, "2 300 Room 1\n3 7 Room 1\n", "6 40 Room 1\n"},
        {"records: no title", records::file, "2 300 \n", "6 40 Room 1\n"},
        {"records: no frames", records::file, "0 300 Room 1\n", "6 40 Room 1\n"},
        {"records: a time over an hour", records::file, "90001 300 Room 1\n", "6 40 Room 1\n"},
        {"records: a time that overflows as hundredths", records::file, "999999999 300 Room 1\n", "6 40 Room 1\n"},
        {"records: binary", records::file, std::string("\0\1\2", 3), "6 40 Room 1\n"},
        {"progress: a word", progress::file, "nine\n", "2\n"},
        {"progress: no line feed", progress::file, "9", "2\n"},
        {"progress: level 0", progress::file, "0\n", "2\n"},
        {"progress: two numbers", progress::file, "9\n9\n", "2\n"},
    };
    write_file(dirs::level_file, rooms(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : {records::file, progress::file}) {
            fs::remove(path(f));
            fs::remove(path(f + ".bad"));
        }
        write_file(c.file, c.bytes);
        // Read as nothing reached and no records.
        EXPECT_EQ(progress::furthest(), 1);
        EXPECT_FALSE(records::of("Room 1"));
        const std::string out = play({{6, 40}});
        EXPECT_EQ(read_file(c.file + ".bad"), c.bytes);
        EXPECT_EQ(read_file(c.file), c.after);
        EXPECT_NE(out.find("Kept the old " + c.file + " as " + c.file + ".bad ."), std::string::npos) << out;
    }
}

TEST_F(progress_test, a_new_best_time_is_told_by_the_fade_that_ends_the_level)
{
    write_file(dirs::level_file, rooms(1));
    const SDL_Rect view = {0, 0, 640, 448};
    // Centred on the view's middle, its top there.
    const std::string told = "New best time 0:00.32";
    const int x = 320 - static_cast<int>(told.size()) * 8 / 2, y = 224;
    const struct {
        const char* name;
        std::string description;
        int frames;
        std::string shown;
    } cases[] = {
        {"faster", "Room 1\n", 8, told},
        {"as fast", "Room 1\n", 10, ""},
        {"slower", "Room 1\n", 11, ""},
        {"a first time", "Room 2\n", 8, ""},
        {"untitled", "\nNo title above.\n", 8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(records::file, "10 300 Room 1\n");
        SDL_FillRect(m_screen, nullptr, SDL_MapRGB(m_screen->format, 255, 255, 255));
        game g;
        game::the_game = &g;
        arena a;
        g.m_arena = &a;
        level_loader levels(dirs::level_file);
        progress::game_run run(levels, a, 1);
        run.started(c.description);
        for (int i = 0; i < c.frames; ++i)
            run.frame();
        run.complete(m_screen, view, 0);
        EXPECT_EQ(text_at(m_screen, x, y), c.shown);
        EXPECT_LT(pixel_rgba(m_screen, 5, 5).r, 64) << "the view faded";
    }
}

TEST_F(progress_test, the_description_shows_the_levels_records_under_its_text)
{
    write_file(records::file, "2085 3200 Room 1\n7 -5 Room 9\n");
    const struct {
        const char* name;
        std::string description;
        int row;  // the line under the text, after one left empty
        std::string shown;
    } cases[] = {
        {"records", "Room 1\nFly out of the top.\n", 3, "Best time 1:23.40, best score 3200"},
        {"the title with blanks about it", "  Room 1 \n", 2, "Best time 1:23.40, best score 3200"},
        {"a score below zero", "Room 9\nA\nB\n", 4, "Best time 0:00.28, best score -5"},
        {"no records", "Room 2\nFly out of the top.\n", 3, ""},
        {"another title", "Room 1 again\n", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_FillRect(m_screen, nullptr, 0);
        key_feeder key(100, {SDLK_RETURN});
        show_description(m_screen, c.description);
        EXPECT_EQ(text_at(m_screen, 20, 20 + 15 * c.row), c.shown);
        EXPECT_EQ(text_at(m_screen, 20, 420), "Press any key");
    }
}

TEST_F(progress_test, the_level_option_starts_at_a_level_reached_or_says_which_can_be)
{
    write_file(dirs::level_file, rooms(4));
    const struct {
        const char* name;
        std::optional<std::string> progress;
        std::vector<std::string> args;
        int starts_at;
        std::string out;
    } cases[] = {
        {"a level reached", "3\n", {"--level", "2"}, 2, ""},
        {"the furthest", "3\n", {"--window", "--level", "3"}, 3, ""},
        {"the first", "3\n", {"--level", "1"}, 1, ""},
        {"beyond the furthest", "3\n", {"--level", "4"}, 3,
         "Level 4 cannot be chosen: the levels reached are 1 to 3. Starting at level 3.\n"},
        {"nothing reached", std::nullopt, {"--level", "2"}, 1,
         "Level 2 cannot be chosen: the level reached is 1. Starting at level 1.\n"},
        {"a damaged progress file", "x\n", {"--level", "2"}, 1,
         "Level 2 cannot be chosen: the level reached is 1. Starting at level 1.\n"},
        {"level 0", "3\n", {"--level", "0"}, 3,
         "Level 0 cannot be chosen: the levels reached are 1 to 3. Starting at level 3.\n"},
        {"not a number", "3\n", {"--level", "two"}, 3,
         "Level two cannot be chosen: the levels reached are 1 to 3. Starting at level 3.\n"},
        {"a number and more", "3\n", {"--level", "2x"}, 3,
         "Level 2x cannot be chosen: the levels reached are 1 to 3. Starting at level 3.\n"},
        {"no number", "3\n", {"--level"}, 3,
         "--level needs a level number: the levels reached are 1 to 3. Starting at level 3.\n"},
        {"after an equals sign", "3\n", {"--level=2"}, 2, ""},
        {"reached beyond the file", "12\n", {"--level", "12"}, 4,
         "Level 12 cannot be chosen: the levels reached are 1 to 4. Starting at level 4.\n"},
        {"reached beyond the file, the last level", "12\n", {"--level", "4"}, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path(progress::file));
        if (c.progress)
            write_file(progress::file, *c.progress);
        std::vector<std::string> args = {"vantrel"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        default_flags flags;
        settings::reset();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(process_args(static_cast<int>(args.size()), argv.data()));
        EXPECT_TRUE(progress::level_asked());
        const int start = progress::level_option_start(4);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_EQ(start, c.starts_at);
        play({}, start);
        EXPECT_EQ(m_played, std::vector<int>{width_of(c.starts_at)});
        // The levels before it are built as a game passes them: the
        // first's gravity holds in the others, which set none.
        EXPECT_EQ(m_gravity, 0.0f);
        // The next game starts at the first level again.
        play({});
        EXPECT_EQ(m_played, std::vector<int>{width_of(1)});
    }
}

TEST_F(progress_test, the_title_offers_to_continue_at_the_furthest_level)
{
    write_file(dirs::level_file, rooms(4));
    const struct {
        const char* name;
        std::optional<std::string> progress;
        SDLKey key;
        std::string line;
        int starts_at;
    } cases[] = {
        {"C continues", "3\n", SDLK_c, "C continues at level 3", 3},
        {"another key starts at the first", "3\n", SDLK_a, "C continues at level 3", 1},
        {"Return too", "3\n", SDLK_RETURN, "C continues at level 3", 1},
        {"nothing reached: the title as ever", std::nullopt, SDLK_c, "", 1},
        {"only the first reached", "1\n", SDLK_c, "", 1},
        {"a damaged file", "three\n", SDLK_c, "", 1},
        {"reached beyond the file: its last level", "12\n", SDLK_c, "C continues at level 4", 4},
        {"with a carriage return", "3\r\n", SDLK_c, "C continues at level 3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path(progress::file));
        fs::remove(path(progress::file + ".bad"));
        if (c.progress)
            write_file(progress::file, *c.progress);
        EXPECT_EQ(title(c.key), c.line);
        EXPECT_EQ(m_start, c.starts_at);
        play({}, m_start);
        EXPECT_EQ(m_played, std::vector<int>{width_of(c.starts_at)});
    }
}

TEST_F(progress_test, the_level_option_starts_a_game_before_the_title)
{
    write_file(dirs::level_file, rooms(3));
    write_file(progress::file, "3\n");
    std::vector<int> widths;
    auto description = std::make_unique<key_feeder>(0, std::vector<SDLKey>{SDLK_RETURN});
    m_script.after_frame = [&](int n) {
        widths.push_back(game::the_game->m_arena->width());
        if (n == 1) {
            description.reset();
            push_key_down(SDLK_ESCAPE);
        }
    };
    // After the game: Return for the fireworks, Escape for the title.
    m_script.end_keys = {SDLK_RETURN, SDLK_ESCAPE};
    default_flags flags;
    char name[] = "vantrel", option[] = "--level", number[] = "2";
    char* argv[] = {name, option, number, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(SDL_main(3, argv), 0);
    testing::internal::GetCapturedStdout();
    // One game, at level 2 (Escape is read in its second frame), then
    // Escape on the title.
    EXPECT_EQ(widths, std::vector<int>(2, width_of(2)));
}

// A records file written with CRLF line ends reads as the level file does:
// its records are shown and kept, not added again beside it.
TEST_F(progress_test, records_with_carriage_returns_read_as_the_levels_do)
{
    write_file(dirs::level_file, rooms(1));
    write_file(records::file, "5 300 Room 1\r\n");
    ASSERT_TRUE(records::of("Room 1"));
    EXPECT_EQ(records::of("Room 1")->frames, 5);
    EXPECT_EQ(records::line_for("Room 1\n"), "Best time 0:00.20, best score 300");
    play({{3, 100}});
    EXPECT_EQ(read_file(records::file), "3 300 Room 1\n");
    EXPECT_FALSE(file_exists(records::file + ".bad"));
}

// The last level of the file completed: its records are kept once (with no
// save/ folder, the failure is told once).
TEST_F(progress_test, the_last_levels_records_are_kept_once)
{
    write_file(dirs::level_file, rooms(1));
    fs::remove_all(path("save"));
    const std::string out = play({{5, 300}});
    const std::string failed = "Could not save " + records::file;
    size_t told = 0;
    for (size_t at = out.find(failed); at != std::string::npos; at = out.find(failed, at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << out;
}
