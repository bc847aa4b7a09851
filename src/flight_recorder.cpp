// Records the flight of the level being played in the run file format that
// the demos use: the start, the control flags where they change, the trades
// made at the shop, and the end.
#include "flight_recorder.h"

#include <cstdlib>

#include "arena.h"
#include "game.h"

void flight_recorder::seed_level(int level) { srand(recorded_run::level_seed(level)); }

void flight_recorder::begin(int level, const std::string& description, game& g)
{
    g.m_exp_pool.clear();  // the level was built: no explosion of the last one is left
    m_run = recorded_run::run_file();
    m_run.title = recorded_run::title_of(description);
    m_run.level = level;
    m_run.seed = recorded_run::level_seed(level);
    m_run.print = recorded_run::level_print(*g.m_arena);
    m_run.start = recorded_run::ship_state::of(g);
    m_last = m_run.start;
    m_last_flags.clear();
    m_frame = 0;
}

void flight_recorder::step(game& g)
{
    const recorded_run::ship_state now = recorded_run::ship_state::of(g);
    if (now.fit != m_last.fit || now.status.money != m_last.status.money)
        m_run.trades[m_frame] = recorded_run::trade{now.fit, now.status.money};
    const std::string flags = recorded_run::flags_of(g);
    if (flags != m_last_flags)
        m_run.flags[m_frame] = flags;
    m_last_flags = flags;
    step_frame(g);
    m_last = recorded_run::ship_state::of(g);
    ++m_frame;
}

const recorded_run::run_file& flight_recorder::complete(const game& g)
{
    m_run.complete = m_frame;
    m_run.end_lives = g.m_player_status.lives;
    m_run.end_score = g.m_player_status.score;
    m_run.end_money = g.m_player_status.money;
    return m_run;
}
