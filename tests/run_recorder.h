// The recorder of the scripted flight of the shipped levels: follows it
// frame by frame and writes each level's run (recorded_run.h has the file's
// format) into the folder VANTREL_RECORD_RUNS names.
#ifndef VANTREL_RUN_RECORDER_H
#define VANTREL_RUN_RECORDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "arena.h"
#include "game.h"
#include "recorded_run.h"
#include "weapons.h"

namespace recorded_run {

// How the recordings are made again, for the messages of a stale one.
const char* const record_command =
    "cd build/run && VANTREL_RECORD_RUNS=../../levels/demos ../tests/vantrel_tests "
    "--gtest_filter=flown_levels.*";

// ---------------------------------------------------------------- recording

// Follows the flight frame by frame and keeps what a replay needs: the
// controls where they change, trades and any other change the script makes
// between frames, and the end. Writes a level's file when it is complete.
class run_recorder {
public:
    // The folder from VANTREL_RECORD_RUNS; nothing is written without it.
    run_recorder()
    {
        // Made absolute now: the test's fixture works in a run folder of its own.
        if (const char* dir = std::getenv("VANTREL_RECORD_RUNS"))
            m_dir = std::filesystem::absolute(dir).string();
    }

    void begin_level(int level, const std::string& title, unsigned seed, const game& g)
    {
        m_run = run_file();
        m_run.title = title;
        m_run.level = level;
        m_run.seed = seed;
        m_run.print = level_print(*g.m_arena);
        m_run.start = ship_state::of(g);
        m_last = m_run.start;
        m_last_mounts = g.m_weapon_mounts;
        m_last_flags.clear();
        m_frame = 0;
    }

    // Right before frame is stepped: what changed since the last frame.
    void before_frame(const game& g)
    {
        if (m_run.complete >= 0) {
            // The play loop stops there; a replay cannot follow.
            cheat_at(m_run.complete, "frames played after the level was complete");
            return;
        }
        ship_state now = ship_state::of(g);
        if (now.fit != m_last.fit || now.status.money != m_last.status.money)
            m_run.trades[m_frame] = trade{now.fit, now.status.money};
        // The shop sets the battery's size from the systems it sells.
        player_status expected = m_last.status;
        expected.money = now.status.money;
        if (now.fit.systems != m_last.fit.systems)
            expected.max_energy = calc_ship_battery();
        if (!(now.status == expected))
            cheat("the status changed between frames");
        if (!same_mounts(g.m_weapon_mounts))
            cheat("the weapon mounts changed between frames");
        const std::string f = flags_of(g);
        if (f != m_last_flags)
            m_run.flags[m_frame] = f;
        m_last_flags = f;
    }
    // What no player can do, at the frame being stepped.
    void cheat(const std::string& what) { cheat_at(m_frame, what); }
    // Right after the frame.
    void after_frame(const game& g)
    {
        ++m_frame;
        if (m_run.complete < 0 && g.m_arena->level_complete())
            m_run.complete = m_frame;
        m_last = ship_state::of(g);
        m_last_mounts = g.m_weapon_mounts;
    }

    // At the level's end: writes its file, when recording and the level
    // was complete. Gives false when it could not be written.
    bool end_level(const game& g)
    {
        finish(g);
        if (m_dir.empty() || m_run.complete < 0)
            return true;
        std::ostringstream name;
        name << m_dir << "/level" << std::setw(2) << std::setfill('0') << m_run.level << ".txt";
        std::ofstream out(name.str());
        out << write_run(m_run);
        return static_cast<bool>(out);
    }

    // Notes the end without writing.
    void finish(const game& g)
    {
        m_run.end_lives = g.m_player_status.lives;
        m_run.end_score = g.m_player_status.score;
        m_run.end_money = g.m_player_status.money;
    }

    const run_file& run() const { return m_run; }
    int frame() const { return m_frame; }

private:
    void cheat_at(int frame, const std::string& what)
    {
        // Once for a stretch of the same thing.
        if (m_run.cheats.empty() || m_run.cheats.back().second != what)
            m_run.cheats.emplace_back(frame, what);
    }
    bool same_mounts(const std::vector<weapon_mount>& mounts) const
    {
        if (mounts.size() != m_last_mounts.size())
            return false;
        for (size_t i = 0; i < mounts.size(); ++i) {
            const weapon_mount &a = mounts[i], &b = m_last_mounts[i];
            if (a.loc_x != b.loc_x || a.loc_y != b.loc_y || a.angle != b.angle || a.reload != b.reload)
                return false;
        }
        return true;
    }

    std::string m_dir;
    run_file m_run;
    ship_state m_last;
    std::vector<weapon_mount> m_last_mounts;
    std::string m_last_flags;
    int m_frame = 0;
};

}  // namespace recorded_run

#endif
