// Kept flights and their ghost through the real play loop: a completed
// level keeps its fastest flight, which replays the level exactly; the
// ghost of it is drawn but draws no random number of the game; the flight
// files given on the command line are checked against the level file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena.h"
#include "demo.h"
#include "dirs.h"
#include "flights.h"
#include "game.h"
#include "ghost.h"
#include "recorded_run.h"
#include "screen_fixture.h"
#include "shared_flights.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {
const char* const title = "Ghost Hall";

// A tall room open at the top, without gravity: Up carries the ship out.
// The graldor's hunters and the ship's shots draw random numbers.
std::string hall(const std::string& extra = "")
{
    std::string text = "L:START\nD:" + std::string(title) + "\nD:Fly out of the top.\n";
    for (int row = 0; row < 10; ++row)
        text += row == 8 ? "A:#...S...#\n" : "A:#.......#\n";
    return text + "A:#########\nE: GRALDOR 1.5 1.5\nP: GRAVITY = 0\n" + extra + "L:END\n";
}

class flights_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        write_file(dirs::level_file, hall());
        m_pacing.emplace(m_script);
        m_script.end_keys = {SDLK_RETURN, SDLK_F1};
        ghost::shown = true;
    }
    void TearDown() override
    {
        m_pacing.reset();
        ghost::shown = true;
        screen_test::TearDown();
    }

    // One game of the hall: Up and Space held from frame `from` on; the
    // view's pixels are summed at the end of frame `look_at`. Gives the
    // game's random state at the end of each frame.
    std::vector<std::string> play(int from, int look_at = 0)
    {
        key_feeder description_keys(0);
        std::vector<std::string> states;
        m_script.frames = 0;
        m_script.after_frame = [&](int n) {
            states.push_back(random_state());
            if (n == from) {
                push_key_down(SDLK_UP);
                push_key_down(SDLK_SPACE);
            }
            if (n == look_at)
                m_view_sum = view_sum();
            if (n > 2000)
                push_key_down(SDLK_ESCAPE);
        };
        play_game(m_screen);
        push_key_up(SDLK_UP);
        push_key_up(SDLK_SPACE);
        return states;
    }
    static void push_key_up(SDLKey sym)
    {
        SDL_Event e = {};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    // The bytes of rand()'s state, read without drawing from it: switching
    // to another state leaves the game's whole in its array.
    static std::string random_state()
    {
        static char probe[128];
        char* game_state = initstate(1, probe, sizeof probe);
        std::string bytes(game_state, sizeof probe);
        setstate(game_state);
        return bytes;
    }
    unsigned long long view_sum() const
    {
        unsigned long long sum = 0;
        for (int y = 0; y < m_screen->h - 32; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_screen->pixels) +
                                                                y * m_screen->pitch);
            for (int x = 0; x < m_screen->w; ++x)
                sum = sum * 31 + row[x];
        }
        return sum;
    }
    std::optional<recorded_run::run_file> kept() const
    {
        recorded_run::run_file run;
        std::string why;
        if (!flights::read_file(flights::path_of(title), run, why))
            return std::nullopt;
        return run;
    }

    frame_script m_script;
    std::optional<scripted_pacing> m_pacing;
    unsigned long long m_view_sum = 0;
};
}

TEST_F(flights_test, a_completed_level_keeps_its_fastest_flight_which_replays_it)
{
    play(20);
    std::optional<recorded_run::run_file> first = kept();
    ASSERT_TRUE(first) << "no flight kept in " << flights::folder;
    EXPECT_EQ(flights::path_of(title), "save/flights/ghost-hall.txt");
    EXPECT_EQ(first->title, title);
    EXPECT_EQ(first->level, 1);

    play(5);  // faster: kept
    std::optional<recorded_run::run_file> second = kept();
    ASSERT_TRUE(second);
    EXPECT_LT(second->complete, first->complete);
    // Up and fire, pressed after the fifth frame, are read in the sixth.
    EXPECT_EQ(second->flags, (std::map<int, std::string>{{0, "....."}, {5, "u...f"}}));

    play(40);  // slower: not kept
    std::optional<recorded_run::run_file> third = kept();
    ASSERT_TRUE(third);
    EXPECT_EQ(recorded_run::write_run(*third), recorded_run::write_run(*second));

    // The kept flight flies the level to its end, shots, hunters and all.
    std::vector<recorded_run::run_file> runs(1, *third);
    game* before = game::the_game;
    {
        demo::player p(runs, 0);
        ASSERT_TRUE(p.ready());
        int frames = 0;
        while (p.frame())
            ++frames;
        EXPECT_TRUE(p.stage().level_complete());
        EXPECT_EQ(frames, third->complete);
        EXPECT_EQ(p.played().m_player_status.score, third->end_score);
    }
    EXPECT_EQ(game::the_game, before);
}

TEST_F(flights_test, a_flight_kept_in_a_game_past_its_first_level_replays_on_a_game_of_its_own)
{
    // The ship flies into a mine in each hall: the second's explosion is
    // one the first has broken up already.
    const std::string mine = "E: MINER 4.5 5.5\n";
    write_file(dirs::level_file, replaced(hall(mine), title, "Warm-up Hall") + hall(mine));
    key_feeder description_keys(0);
    m_script.frames = 0;
    // The random state after each frame of the last level played.
    std::vector<std::string> played;
    bool next_level = false;
    m_script.after_frame = [&](int n) {
        if (next_level)
            played.clear();
        played.push_back(random_state());
        next_level = game::the_game->m_arena->level_complete();
        // Up and fire held again after each description, which lets them go.
        if (n > 5 && !game::the_game->m_key_flags.up) {
            push_key_down(SDLK_UP);
            push_key_down(SDLK_SPACE);
        }
        if (n > 2000)
            push_key_down(SDLK_ESCAPE);
    };
    play_game(m_screen);
    std::optional<recorded_run::run_file> run = kept();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->level, 2);
    std::vector<recorded_run::run_file> runs(1, *run);
    demo::player p(runs, 0);
    ASSERT_TRUE(p.ready());
    std::vector<std::string> replayed;
    while (p.frame())
        replayed.push_back(random_state());
    EXPECT_TRUE(p.stage().level_complete());
    EXPECT_EQ(static_cast<int>(replayed.size()), run->complete);
    EXPECT_TRUE(replayed == played) << "the replay drew other random numbers";
    EXPECT_EQ(p.played().m_player_status.score, run->end_score);
    EXPECT_EQ(p.played().m_player_status.money, run->end_money);
}

TEST_F(flights_test, the_ghost_is_drawn_and_the_game_draws_the_same_random_numbers_with_and_without_it)
{
    play(5);
    ASSERT_TRUE(kept());
    const std::string best = read_file(flights::path_of(title));

    // Without a kept flight there is no ghost at all.
    fs::remove(path(flights::path_of(title)));
    const std::vector<std::string> without = play(30, 20);
    const unsigned long long plain_view = m_view_sum;

    write_file(flights::path_of(title), best);
    const std::vector<std::string> with = play(30, 20);
    EXPECT_NE(m_view_sum, plain_view) << "no ghost drawn";
    EXPECT_EQ(with, without) << "the ghost drew random numbers of the game";

    // Hidden (--no-ghost), the view is the plain one; G shows it again.
    ghost::shown = false;
    EXPECT_EQ(play(30, 20), without);
    EXPECT_EQ(m_view_sum, plain_view);
    SDL_Event g = {};
    g.type = SDL_KEYDOWN;
    g.key.keysym.sym = SDLK_g;
    EXPECT_TRUE(ghost::take_key(g));
    EXPECT_TRUE(ghost::shown);
    g.key.keysym.sym = SDLK_h;
    EXPECT_FALSE(ghost::take_key(g));
}

TEST_F(flights_test, a_flight_of_another_version_is_set_aside_and_never_shown)
{
    play(5);
    std::optional<recorded_run::run_file> run = kept();
    ASSERT_TRUE(run);
    EXPECT_TRUE(flights::best(title, run->print));
    EXPECT_FALSE(flights::best(title, "0000000000000000"));
    EXPECT_FALSE(flights::best("Another Hall", run->print));

    // The hall changed: the old flight is no best of it, and the next
    // completed flight replaces it, the old one kept aside.
    write_file(dirs::level_file, hall("E: GRALDOR 6.5 1.5\n"));
    play(40);
    std::optional<recorded_run::run_file> now = kept();
    ASSERT_TRUE(now);
    EXPECT_NE(now->print, run->print);
    EXPECT_GT(now->complete, run->complete);
    EXPECT_TRUE(file_exists(flights::path_of(title) + ".bad"));
}

TEST_F(flights_test, a_flight_file_is_checked_against_the_level_file)
{
    play(5);
    const std::string good = read_file(flights::path_of(title));
    std::optional<recorded_run::run_file> run = kept();
    ASSERT_TRUE(run);
    const std::string cheat_line = std::to_string(run->flags.rbegin()->first) + " cheat moved the ship\ncomplete ";
    struct bad_case {
        const char* name;
        std::string text;
        const char* why;
    };
    const std::vector<bad_case> cases = {
        {"good", good, ""},
        {"damaged", "title Ghost Hall\nlevel one\n", "not a flight: line 2: not a line of a run: \"level one\""},
        {"empty", "",
         "not a flight: line 0: a title, level, seed, level_print, the start, complete and end are each needed: \"\""},
        {"foreign", replaced(good, "title Ghost Hall", "title Far Away"), "level 1 \"Far Away\" is not in levels/levels.txt"},
        {"beyond the file", replaced(good, "level 1\n", "level 7\n"), "level 7 \"Ghost Hall\" is not in levels/levels.txt"},
        {"another version", replaced(good, "level_print " + run->print, "level_print 0123456789abcdef"),
         "a flight of another version of level 1 \"Ghost Hall\""},
        {"cheat", replaced(good, "complete ", cheat_line), "flown with what no player can do"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("shared.txt", c.text);
        recorded_run::run_file read;
        std::string why;
        EXPECT_EQ(shared_flights::check_flight("shared.txt", read, why), std::string(c.why).empty());
        EXPECT_EQ(why, c.why);
    }
    recorded_run::run_file read;
    std::string why;
    EXPECT_FALSE(shared_flights::check_flight("no-such-file.txt", read, why));
    EXPECT_EQ(why, "no such file");
}

TEST_F(flights_test, the_titles_of_the_level_file_are_read_as_the_loader_reads_its_tags)
{
    write_file(dirs::level_file,
               "D: not in a block\n"
               "L:START\nD: First  \nD: Second line\nA:#S#\nL:END\n"
               "  L : START\n  D :   Spaced   \nL:END\n"
               "L:START\nA:#S#\nL:END\n"
               "L:START\nD:\nD: After an empty line\nL:END\n");
    EXPECT_EQ(flights::level_titles(), (std::vector<std::string>{"First", "Spaced", "", ""}));
    EXPECT_EQ(flights::level_title(2), "Spaced");
    EXPECT_EQ(flights::level_title(0), "");
    EXPECT_EQ(flights::level_title(5), "");
}
