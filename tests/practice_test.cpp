// Practice through the title's T: the list of the levels reached, a level
// played alone with the ship of its best flight, R restarting it, Escape
// back to the list; best times and flights kept, the hi-score table not.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena.h"
#include "dirs.h"
#include "flights.h"
#include "game.h"
#include "practice.h"
#include "recorded_run.h"
#include "screen_fixture.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {
// A room open at the top, without gravity: Up carries the ship out.
std::string hall(const std::string& title)
{
    std::string text = "L:START\nD:" + title + "\nD:Fly out of the top.\n";
    for (int row = 0; row < 6; ++row)
        text += row == 4 ? "A:#...S...#\n" : "A:#.......#\n";
    return text + "A:#########\nP: GRAVITY = 0\nL:END\n";
}

class practice_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        fs::copy_file(std::string(VANTREL_GAME_IMAGES) + "/title.png", path("images/title.png"),
                      fs::copy_options::overwrite_existing);
        write_file(dirs::level_file, hall("First Hall") + hall("Second Hall") + hall("Third Hall"));
        write_file("save/progress", "2\n");
        write_file("levels/medals.txt", "0:05.00 0:10.00 0:20.00 0:04.00 Second Hall\n");
        m_pacing.emplace(m_script);
    }
    void TearDown() override
    {
        m_pacing.reset();
        screen_test::TearDown();
    }

    frame_script m_script;
    std::optional<scripted_pacing> m_pacing;
};
}

TEST_F(practice_test, the_list_holds_the_levels_reached_with_their_best_time_and_medal)
{
    write_file("save/records", "150 40 Second Hall\n");  // 0:06.00
    const std::vector<practice::row> rows = practice::rows();
    ASSERT_EQ(rows.size(), 2u) << "only the levels reached";
    EXPECT_EQ(rows[0].level, 1);
    EXPECT_EQ(rows[0].title, "First Hall");
    EXPECT_EQ(rows[0].best, "no best time");
    EXPECT_EQ(rows[1].title, "Second Hall");
    EXPECT_EQ(rows[1].best, "best 0:06.00, silver");
    write_file("save/progress", "7\n");
    EXPECT_EQ(practice::rows().size(), 3u) << "no more than the level file holds";
}

TEST_F(practice_test, t_plays_a_level_alone_r_restarts_it_and_escape_returns_to_the_list)
{
    // A kept flight of the second hall with a ship of its own.
    write_file(dirs::level_file, hall("Second Hall") + hall("First Hall"));
    {
        key_feeder keys;
        m_script.after_frame = [&](int n) {
            if (n == 1)
                push_key_down(SDLK_UP);
            if (n > 500)
                push_key_down(SDLK_ESCAPE);
        };
        play_game(m_screen);
    }
    recorded_run::run_file kept;
    std::string why;
    ASSERT_TRUE(flights::read_file(flights::path_of("Second Hall"), kept, why)) << why;
    kept.start.fit.weapons[1] = 2;
    kept.start.status.money = 77;
    kept.complete += 1000;  // slow, so that practice replaces it
    write_file(flights::path_of("Second Hall"), recorded_run::write_run(kept));
    write_file(dirs::level_file, hall("First Hall") + hall("Second Hall") + hall("Third Hall"));
    fs::remove(path("save/records"));
    const std::string scores = read_file(dirs::hiscore_file);

    // T, then Down to the second hall; Return there and on its description
    // comes from the feeder.
    SDL_Event left;
    while (SDL_PollEvent(&left)) {
    }  // the keys the first game left unread
    std::unique_ptr<key_feeder> keys(new key_feeder(100));
    push_key_down(SDLK_t);
    push_key_down(SDLK_DOWN);
    m_script.frames = 0;
    std::vector<int> ys;
    std::vector<int> money;
    bool completed = false;
    m_script.after_frame = [&](int n) {
        arena& a = *game::the_game->m_arena;
        ys.push_back(a.get_player_y());
        money.push_back(game::the_game->m_player_status.money);
        if (n == 2)
            push_key_down(SDLK_UP);
        if (n == 4)
            push_key_down(SDLK_r);
        if (n == 8)
            push_key_down(SDLK_UP);
        if (completed) {
            // A third session from the list: Escape ends it, then the list
            // and the title.
            completed = false;
            keys.reset(new key_feeder(0, {SDLK_ESCAPE}));
        }
        completed = a.level_complete();
        if (n > 800)
            push_key_down(SDLK_ESCAPE);
    };
    EXPECT_TRUE(do_title_screen(m_screen)) << "Escape on the title after the list";
    keys.reset();
    ASSERT_GT(ys.size(), 8u);
    EXPECT_EQ(money[0], 77) << "the ship of the best flight";
    EXPECT_LT(ys[4], ys[0]) << "Up flew the ship";
    EXPECT_EQ(ys[5], ys[0]) << "R started the level again";
    EXPECT_TRUE(flights::best("Second Hall", kept.print));
    recorded_run::run_file now;
    ASSERT_TRUE(flights::read_file(flights::path_of("Second Hall"), now, why)) << why;
    EXPECT_LT(now.complete, kept.complete) << "the practice flight is kept";
    EXPECT_EQ(now.start.fit.weapons[1], 2);
    EXPECT_NE(read_file("save/records").find(" Second Hall\n"), std::string::npos) << "no best time kept";
    EXPECT_EQ(read_file(dirs::hiscore_file), scores) << "practice touched the hi-score table";
}
