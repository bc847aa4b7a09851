// Assists: --assist read into the assists chosen, the rules they change
// (an invulnerable ship, a ball that stops instead of shattering, nine
// lives) on the game given them and no other, and an assisted game through
// the play loop: "ASSIST" shown, nothing kept but progress.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena.h"
#include "arena_fixture.h"
#include "assists.h"
#include "settings.h"
#include "demo.h"
#include "dirs.h"
#include "flights.h"
#include "game.h"
#include "movers.h"
#include "screen_fixture.h"
#include "test_support.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {
// The assists chosen are put back after each test.
struct chosen_assists {
    // Keeps assists::chosen as it was when made and puts it back when destroyed; as a fixture
    // member it covers the whole test.
    unsigned saved = assists::chosen;
    ~chosen_assists() { assists::chosen = saved; }
};

// The flag for assist a in the chosen mask: 1 shifted left by a.
unsigned bit(assists::assist a) { return 1u << a; }
}

TEST(assists_option, each_assist_asked_for_by_name_is_chosen)
{
    struct option_case {
        std::vector<const char*> args;
        unsigned chosen;
        std::string said;
    };
    // Each case gives the arguments, the mask expected and the exact output. Repeated --assist
    // options add up, other options leave the mask alone, and an unknown or missing name prints a
    // message and chooses nothing.
    const std::vector<option_case> cases = {
        {{"vantrel"}, 0, ""},
        {{"vantrel", "--assist", "invulnerable"}, bit(assists::A_INVULNERABLE), ""},
        {{"vantrel", "--assist", "unbreakable-ball"}, bit(assists::A_UNBREAKABLE_BALL), ""},
        {{"vantrel", "--assist", "nine-lives", "--window"}, bit(assists::A_NINE_LIVES), ""},
        {{"vantrel", "--assist", "nine-lives", "--assist", "invulnerable"},
         bit(assists::A_NINE_LIVES) | bit(assists::A_INVULNERABLE), ""},
        {{"vantrel", "--assist", "wings"}, 0,
         "--assist needs one of invulnerable, unbreakable-ball, nine-lives, not wings.\n"},
        {{"vantrel", "--assist"}, 0, "--assist needs one of invulnerable, unbreakable-ball, nine-lives.\n"},
    };
    for (const option_case& c : cases) {
        // The trace label is the assist name after --assist, or "none" when there is no third
        // argument.
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : "none");
        chosen_assists keep;
        // Cleared before each read so the expected mask counts this case alone.
        assists::chosen = 0;
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        testing::internal::CaptureStdout();
        settings::read(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
        EXPECT_EQ(assists::chosen, c.chosen);
    }
}

namespace {
class assist_rules : public arena_test {
protected:
    // A room with a ball on its source at (4, 4), 128 pixels from the top-left.
    void room()
    {
        // The 'B' in row 4, column 4 is the source; 4 * 32 = 128 is the x the shattered case
        // expects.
        start({"##########", "#........#", "#.S......#", "#........#", "#...B....#", "##########"});
    }
    ball* the_ball()
    {
        std::vector<ball*> balls = all_of<ball>();
        return balls.empty() ? nullptr : balls[0];
    }
    chosen_assists m_keep;
};
}

TEST_F(assist_rules, only_the_game_given_an_assist_has_its_rule)
{
    struct rule_case {
        const char* name;
        unsigned chosen;
        bool hurt, shattered;
        int lives;
    };
    const std::vector<rule_case> cases = {
        {"none", 0, true, true, 3},
        {"invulnerable", bit(assists::A_INVULNERABLE), false, true, 3},
        {"unbreakable ball", bit(assists::A_UNBREAKABLE_BALL), true, false, 3},
        {"nine lives", bit(assists::A_NINE_LIVES), true, true, 9},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh game with its assists started before the room is built, so lives
        // are checked straight after start.
        new_game();
        assists::chosen = c.chosen;
        assists::start(*m_game);
        EXPECT_EQ(status().lives, c.lives);
        room();
        ship* s = the_ship();
        ASSERT_NE(s, nullptr);
        const int shield = status().shield;
        s->take_hit(3);
        EXPECT_EQ(status().shield < shield, c.hurt);

        // The ball dropped onto the floor away from its source.
        ball* b = the_ball();
        ASSERT_NE(b, nullptr);
        b->unstick();
        // Placed at (200,124) and moving right and down toward the floor. A shattered ball goes
        // back to its source, while an unbreakable one stays between x 190 and 215 with no
        // sideways speed.
        b->teleport(200, 124);
        b->m_dx = 30;
        b->m_dy = 200;
        frames(3);
        if (c.shattered) {
            EXPECT_TRUE(b->is_stuck());
            EXPECT_EQ(b->m_x, 128) << "back on its source";
        } else {
            EXPECT_FALSE(b->is_stuck());
            EXPECT_GT(b->m_x, 190) << "stopped where it hit";
            EXPECT_LT(b->m_x, 215);
            EXPECT_EQ(b->m_dx, 0);
        }
    }
    // A game of its own (a demo's, a ghost's) has none of them.
    assists::chosen = bit(assists::A_INVULNERABLE);
    // This game never goes through assists::start, so any() is false even though an assist is
    // chosen.
    game other;
    EXPECT_FALSE(assists::any(other));
}

namespace {
class assisted_game : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        std::string level = "L:START\nD:Assisted Hall\nD:Fly out.\n";
        for (int row = 0; row < 6; ++row)
            level += row == 4 ? "A:#...S...#\n" : "A:#.......#\n";
        // Two levels, each 9 cells wide with the spawn in row 4; the first has no gravity.
        write_file(dirs::level_file, level + "A:#########\nP: GRAVITY = 0\nL:END\n" + level + "L:END\n");
        // The table is full, with -5 as its lowest score, so a score of 0 would qualify; an
        // unchanged file shows the assisted game entered nothing.
        write_file(dirs::hiscore_file, "Ann 1000\nBob 900\nCy 800\nDi 700\nEd 600\nFlo 500\nGus 400\nHal 300\nIda 200\nJo -5\n");
        m_pacing.emplace(m_script);
        m_script.end_keys = {SDLK_RETURN, SDLK_F1};
    }
    void TearDown() override
    {
        // The pacing holds the script, so it goes first.
        m_pacing.reset();
        screen_test::TearDown();
    }
    frame_script m_script;
    std::optional<scripted_pacing> m_pacing;
    chosen_assists m_keep;
};
}

TEST_F(assisted_game, an_assisted_game_shows_assist_and_keeps_nothing_but_progress)
{
    assists::chosen = bit(assists::A_NINE_LIVES);
    const std::string scores = read_file(dirs::hiscore_file);
    std::string mark;
    int lives = 0;
    {
        key_feeder keys(0);
        // Frame 1 reads the six characters centred at x 320, y 10 and the lives count, then
        // presses Up to fly out. Every frame after 400 presses Escape to end the game.
        m_script.after_frame = [&](int n) {
            if (n == 1) {
                mark = text_at(m_screen, 320 - text::width("ASSIST") / 2, 10, 6);
                lives = game::the_game->m_player_status.lives;
                push_key_down(SDLK_UP);
            }
            if (n > 400)
                push_key_down(SDLK_ESCAPE);
        };
        play_game(m_screen);
    }
    EXPECT_EQ(mark, "ASSIST");
    EXPECT_EQ(lives, 9);
    EXPECT_GT(m_script.frames, 10);
    // "2" shows that the second level was reached; there are no records and no flights.
    EXPECT_EQ(read_file("save/progress"), "2\n") << "the second level was reached";
    EXPECT_FALSE(file_exists("save/records"));
    EXPECT_FALSE(fs::exists(path(flights::folder)) && !fs::is_empty(path(flights::folder)));
    EXPECT_EQ(read_file(dirs::hiscore_file), scores) << "a score of 0 entered the table";
}
