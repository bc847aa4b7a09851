// Every shipped level can be finished from the ship a player can afford
// there: the runs the scripted pilot flew (levels/demos/levelNN.txt, one per
// level, which the game also ships as its demos) are replayed frame by frame
// in one game, from each level's own random seed, by the control flags and
// shop trades alone.
//
// When a level changes, record the runs again from the build's run folder:
//   cd build/run && VANTREL_RECORD_RUNS=../../levels/demos ../tests/vantrel_tests --gtest_filter=flown_levels.*
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "debug.h"
#include "levels.h"
#include "recorded_run.h"
#include "run_recorder.h"
#include "weapons.h"

namespace fs = std::filesystem;
using recorded_run::run_file;

namespace {
// The recordings live in the source tree, beside the levels.
fs::path runs_folder() { return fs::path(VANTREL_SOURCE_DIR) / "levels" / "demos"; }

std::string rerecord()
{
    return std::string("the recording no longer matches the levels: record the runs again with\n  ") +
           recorded_run::record_command;
}

// The replay of recorded runs in the fixture's game and arena, through the
// game's own driver.
class replay_test : public arena_test {
protected:
    // Plays run in the level standing in the arena, from its start state,
    // until the level is complete, the player is dead, or a few frames past
    // the recorded end. Gives what went differently; empty when nothing.
    std::vector<std::string> replay(const run_file& run, int level)
    {
        recorded_run::replay r(*m_game, run, level);
        return recorded_run::play_to_end(r);
    }
};

// The shipped levels in the game's own pictures, as the flight flies them.
class replayed_levels : public replay_test {
protected:
    void SetUp() override
    {
        replay_test::SetUp();
        srand(1);
        use_game_data(true);
    }

    // Every recording of the folder by title.
    std::map<std::string, run_file> read_runs()
    {
        std::map<std::string, run_file> runs;
        std::vector<std::string> errors;
        for (const run_file& r : recorded_run::read_folder(runs_folder().string(), errors))
            EXPECT_TRUE(runs.emplace(r.title, r).second) << "a second recording of \"" << r.title << "\"";
        for (const std::string& e : errors)
            ADD_FAILURE() << e << "\n" << rerecord();
        return runs;
    }
};
}

// ------------------------------------------------- the replay's own checks

namespace {
// A small field with a shop under the spawn: the ship falls onto it, trades
// its peashooter for a rapishooter, and thrusts out of the top.
class replay_checks : public replay_test {
protected:
    void SetUp() override
    {
        replay_test::SetUp();
        fresh();
    }
    // The field as the level starts, in a fresh game.
    void fresh()
    {
        new_game();
        srand(recorded_run::level_seed(1));
        std::vector<std::string> rows = open_field(6, 8);
        rows[5] = ".ss...";
        start(rows);
        status().money = 1000;
        release_keys();
    }
    void fly_frame()
    {
        m_rec.before_frame(*m_game);
        recorded_run::step(*m_game);
        m_rec.after_frame(*m_game);
    }
    void fly_to_shop()
    {
        for (int i = 0; i < 200 && !status().in_shop; ++i)
            fly_frame();
        ASSERT_TRUE(status().in_shop) << "the ship reaches the shop";
    }
    void fly_out()
    {
        m_game->m_key_flags.up = true;
        for (int i = 0; i < 500 && !m_arena->level_complete(); ++i)
            fly_frame();
        ASSERT_TRUE(m_arena->level_complete()) << "out of the top";
    }
    static int rapishooter_price()
    {
        return weapon_types()[WT_RAPISHOOTER].cost - weapon_types()[WT_PEASHOOTER].cost;
    }
    // The whole flight, recorded, then the field afresh for its replay.
    run_file fly()
    {
        m_rec.begin_level(1, "Shop Field", recorded_run::level_seed(1), *m_game);
        fly_to_shop();
        m_game->m_weapon_mounts[0].type = WT_RAPISHOOTER;
        status().money -= rapishooter_price();
        fly_out();
        m_rec.finish(*m_game);
        run_file run = m_rec.run();
        fresh();
        return run;
    }

    recorded_run::run_recorder m_rec;
};

bool mentions(const std::vector<std::string>& problems, const std::string& what)
{
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(what) != std::string::npos; });
}

std::string joined(const std::vector<std::string>& problems)
{
    std::string out;
    for (const std::string& p : problems)
        out += p + "\n";
    return out;
}
}

TEST_F(replay_checks, a_recorded_flight_replays_as_flown_through_its_file)
{
    const run_file flown = fly();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(flown.trades.size(), 1u);
    EXPECT_EQ(flown.trades.begin()->second.money, 1000 - rapishooter_price());
    EXPECT_TRUE(flown.cheats.empty());
    // Through the text and back, nothing is lost.
    run_file read;
    std::string error;
    const std::string text = recorded_run::write_run(flown);
    ASSERT_TRUE(recorded_run::read_run(text, read, error)) << error << "\n" << text;
    EXPECT_EQ(recorded_run::write_run(read), text);
    EXPECT_EQ(text.substr(0, text.find('\n')), "title Shop Field");
    std::vector<std::string> problems = replay(read, 1);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    EXPECT_EQ(m_game->m_weapon_mounts[0].type, WT_RAPISHOOTER);
    EXPECT_EQ(status().money, 1000 - rapishooter_price());
}

TEST_F(replay_checks, a_run_that_no_longer_fits_is_told_apart)
{
    const run_file flown = fly();
    ASSERT_FALSE(HasFatalFailure());
    const int shop_frame = flown.trades.begin()->first;
    auto retrade = [](run_file& r, int frame, recorded_run::trade t) {
        r.trades.clear();
        r.trades[frame] = t;
    };
    const struct {
        const char* name;
        std::function<void(run_file&)> edit;
        const char* expected;
    } cases[] = {
        {"paid short", [](run_file& r) { r.trades.begin()->second.money += 1; }, "but the flight had"},
        {"traded before the shop",
         [&](run_file& r) { retrade(r, shop_frame - 3, r.trades.begin()->second); }, "away from the shop"},
        {"traded beyond the money in hand",
         [&](run_file& r) {
             recorded_run::trade t = r.trades.begin()->second;
             t.fit.weapons.assign(t.fit.weapons.size(), WT_PLASMOID);
             t.money = 1000 + r.start.fit.value() - t.fit.value();
             retrade(r, shop_frame, t);
         },
         "costs more than the money in hand"},
        {"a part the game has not", [](run_file& r) { r.trades.begin()->second.fit.engine = 7; }, "does not have"},
        {"complete later", [](run_file& r) { r.complete += 3; }, "recorded after"},
        {"complete sooner", [](run_file& r) { r.complete -= 3; }, "recorded after"},
        {"without controls", [](run_file& r) { r.flags = {{0, "....."}}; }, "recorded after"},
        {"another end", [](run_file& r) { r.end_score += 10; }, "ends with"},
        {"another start", [](run_file& r) { r.start.status.score += 5; }, "another state than recorded"},
        {"another start fitting", [](run_file& r) { r.start.fit.systems[3] = ST_LEAD; }, "another state"},
        {"another level", [](run_file& r) { r.level = 2; }, "this is level 1"},
        {"another seed", [](run_file& r) { r.seed += 1; }, "with seed"},
        {"another map", [](run_file& r) { r.print = "0123456789abcdef"; }, "the level has changed"},
        {"flown with a cheat", [](run_file& r) { r.cheats.emplace_back(4, "invulnerable"); }, "cannot be replayed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        run_file edited = flown;
        c.edit(edited);
        std::vector<std::string> problems = replay(edited, 1);
        EXPECT_TRUE(mentions(problems, c.expected)) << joined(problems);
    }
}

TEST_F(replay_checks, the_recorder_notes_what_no_player_can_do)
{
    const struct {
        const char* name;
        std::function<void(game&)> between_frames;
        const char* expected;
    } cases[] = {
        {"the shield mended", [](game& g) { g.m_player_status.shield -= 1; }, "the status changed between frames"},
        {"a life given", [](game& g) { g.m_player_status.lives += 1; }, "the status changed between frames"},
        {"energy given", [](game& g) { g.m_player_status.energy -= 1; }, "the status changed between frames"},
        {"a gun reloaded", [](game& g) { g.m_weapon_mounts[0].reload = 3; },
         "the weapon mounts changed between frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        m_rec.begin_level(1, "Shop Field", recorded_run::level_seed(1), *m_game);
        for (int i = 0; i < 3; ++i)
            fly_frame();
        c.between_frames(*m_game);
        fly_frame();
        const auto& cheats = m_rec.run().cheats;
        ASSERT_EQ(cheats.size(), 1u);
        EXPECT_EQ(cheats[0].first, 3);
        EXPECT_EQ(cheats[0].second, c.expected);
    }
    // Money from nowhere is a trade, which the replay prices.
    fresh();
    m_rec.begin_level(1, "Shop Field", recorded_run::level_seed(1), *m_game);
    fly_frame();
    status().money += 50;
    fly_frame();
    EXPECT_TRUE(m_rec.run().cheats.empty());
    ASSERT_EQ(m_rec.run().trades.count(1), 1u);
    EXPECT_EQ(m_rec.run().trades.at(1).money, 1050);
    // And no frame may follow the level's end: the play loop stops there.
    fresh();
    m_rec.begin_level(1, "Shop Field", recorded_run::level_seed(1), *m_game);
    fly_to_shop();
    fly_out();
    const int complete = m_rec.frame();
    EXPECT_EQ(m_rec.run().complete, complete);
    fly_frame();
    ASSERT_EQ(m_rec.run().cheats.size(), 1u);
    EXPECT_EQ(m_rec.run().cheats[0],
              std::make_pair(complete, std::string("frames played after the level was complete")));
}

TEST_F(replay_checks, the_print_of_a_level_tells_a_changed_level_apart)
{
    const std::string as_built = recorded_run::level_print(*m_arena);
    fresh();
    EXPECT_EQ(recorded_run::level_print(*m_arena), as_built) << "the same level, the same print";
    const struct {
        const char* name;
        std::function<void(arena&)> change;
    } cases[] = {
        {"a tile", [](arena& a) { a.set(4, 6, A_BLOCK); }},
        {"a tile swapped", [](arena& a) { a.set(2, 5, A_BLOCK); }},
        {"the gravity", [](arena& a) { a.set_gravity(a.gravity() / 2); }},
        {"a mover moved", [](arena& a) { a.get_mover(0)->m_x += 1; }},
        {"a mover gone", [](arena& a) { delete a.remove_mover(a.get_mover(0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.change(*m_arena);
        EXPECT_NE(recorded_run::level_print(*m_arena), as_built);
    }
}

TEST_F(replay_checks, a_file_that_is_not_a_run_is_refused_with_its_line)
{
    const std::string good = recorded_run::write_run(fly());
    ASSERT_FALSE(HasFatalFailure());
    auto replaced = [&](const std::string& from, const std::string& to) { return ::replaced(good, from, to); };
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"a frame out of order", replaced("\ncomplete ", "\n1 u....\ncomplete "), "a frame out of order"},
        {"flags misspelt", replaced("\n0 .....", "\n0 ..u.."), "not a line of a run"},
        {"a word of its own", replaced("\nseed ", "\ngravity 3\nseed "), "not a line of a run"},
        {"a short fitting", replaced(" engine 0 systems 0 ", " engine 0 systems "), "not a line of a run"},
        {"more after a list", replaced("\nstart reloads 0", "\nstart reloads 0 0"), "not a line of a run"},
        {"no end", good.substr(0, good.find("\nend ") + 1), "are each needed"},
        {"a frame after the end", good + "0 u....\n", "after the level's end"},
        {"an empty title", replaced("title Shop Field", "title "), "an empty title"},
        {"no seed", replaced("\nseed 1001", ""), "are each needed"},
        {"no print of the level", replaced("\nlevel_print ", "\n# "), "are each needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_file r;
        std::string error;
        EXPECT_FALSE(recorded_run::read_run(c.text, r, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(replay_checks, a_trade_the_shop_would_not_make_leaves_the_replay_unfair)
{
    const run_file flown = fly();
    ASSERT_FALSE(HasFatalFailure());
    for (const bool paid_short : {false, true}) {
        SCOPED_TRACE(paid_short ? "paid short" : "as flown");
        fresh();
        run_file r = flown;
        if (paid_short)
            r.trades.begin()->second.money += 1;
        recorded_run::replay replay(*m_game, r, 1);
        ASSERT_TRUE(replay.ready());
        while (replay.frame() && replay.frames() <= r.trades.begin()->first) {
        }
        EXPECT_EQ(replay.fair(), !paid_short);
    }
}

TEST_F(replay_checks, a_run_beyond_what_a_game_can_hold_is_refused)
{
    const std::string good = recorded_run::write_run(fly());
    ASSERT_FALSE(HasFatalFailure());
    run_file r;
    std::string error;
    ASSERT_TRUE(recorded_run::read_run(good, r, error)) << error;
    auto replaced = [&](const std::string& from, const std::string& to) { return ::replaced(good, from, to); };
    const std::string too_long = std::to_string(recorded_run::max_run_frames + 1);
    const std::string complete = "\ncomplete " + std::to_string(r.complete) + "\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"an engine outside the catalogue", replaced(" engine 0 ", " engine 99 ")},
        {"a weapon outside the catalogue", replaced("start weapons 1 ", "start weapons 11 ")},
        {"a negative system", replaced(" systems 0 ", " systems -1 ")},
        {"a level that never ends", replaced(complete, "\ncomplete " + too_long + "\n")},
        {"a frame beyond the longest run", replaced(complete, "\n" + too_long + " u....\ncomplete " + too_long + "\n")},
        {"a score near the largest int", replaced("start score 0 ", "start score 2147483000 ")},
        {"money near the largest int", replaced(" money 1000 ", " money 2147483000 ")},
        {"a trade's money below zero", replaced(" shop money ", " shop money -")},
        {"an end score beyond the bound", replaced(" score " + std::to_string(r.end_score) + " money",
                                                     " score 1000000001 money")},
        {"lives beyond the bound", replaced(" lives 3 energy", " lives 5000 energy")},
        {"a shield beyond the full one", replaced(" shield 10 ", " shield 11 ")},
        {"energy that is no number", replaced(" energy 10 ", " energy nan ")},
        {"a reload of an hour", replaced("start reloads 0", "start reloads 90000")},
        {"a level beyond the bound", replaced("\nlevel 1\n", "\nlevel 10000\n")},
        {"a seed below zero", replaced("\nseed 1001\n", "\nseed -1\n")},
        {"a title of a page", replaced("title Shop Field", "title " + std::string(300, 'T'))},
        {"a file longer than any run", good + std::string(recorded_run::max_run_bytes, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(recorded_run::read_run(c.text, r, error));
        EXPECT_FALSE(error.empty());
    }
    // At the bounds themselves a run still reads.
    EXPECT_TRUE(recorded_run::read_run(replaced("start score 0 ", "start score " +
                                                std::to_string(recorded_run::max_amount) + " "),
                                       r, error))
        << error;
}

TEST_F(replay_checks, a_folder_of_runs_is_read_in_name_order_and_the_bad_ones_are_told)
{
    const std::string good = recorded_run::write_run(fly());
    ASSERT_FALSE(HasFatalFailure());
    fs::create_directories(path("runs/sub.txt"));
    write_file("runs/b.txt", ::replaced(good, "title Shop Field", "title Second"));
    write_file("runs/a.txt", good);
    write_file("runs/notes.md", "not a run");
    write_file("runs/c.txt", ::replaced(good, " engine 0 ", " engine 99 "));
    write_file("runs/d.txt", good + std::string(recorded_run::max_run_bytes, '#'));
    std::vector<std::string> errors;
    const std::vector<run_file> runs = recorded_run::read_folder(path("runs"), errors);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].title, "Shop Field");
    EXPECT_EQ(runs[1].title, "Second");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("c.txt: line "), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("d.txt: longer than any run"), std::string::npos) << errors[1];
    errors.clear();
    EXPECT_TRUE(recorded_run::read_folder(path("no such folder"), errors).empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(replayed_levels, every_shipped_level_is_finished_by_its_recorded_run)
{
    ASSERT_TRUE(fs::is_directory(runs_folder())) << runs_folder();
    std::map<std::string, run_file> runs = read_runs();
    level_loader loader("levels/levels.txt");
    std::string description;
    int level = 0;
    for (;;) {
        srand(recorded_run::level_seed(level + 1));
        if (!next_level(loader, description))
            break;
        ++level;
        const std::string title = level_title(description);
        SCOPED_TRACE(level_name(level, description));
        auto run = runs.find(title);
        if (run == runs.end()) {
            // Without it the levels after it start from an unknown state.
            ADD_FAILURE() << "no recorded run of this level: record the runs with\n  " << recorded_run::record_command;
            return;
        }
        for (const std::string& p : replay(run->second, level)) {
            // A rule broken in the flight needs its script mended, not a new recording.
            const bool rule = p.find("the trade") == 0 || p.find("cannot be replayed") != std::string::npos;
            ADD_FAILURE() << p << "\n" << (rule ? "the flight's script breaks a rule of the game" : rerecord());
        }
        runs.erase(run);
        // A completed level restores the shield, as the play loop does.
        status().shield = MAX_SHIELD;
    }
    EXPECT_GT(level, 0) << "levels in the file";
    for (const auto& r : runs)
        ADD_FAILURE() << "a recording of \"" << r.first << "\", which no shipped level has: delete it or "
                      << "record the runs again with\n  " << recorded_run::record_command;
}
