// A new game and its arena for the benchmarks, as the play loop makes them:
// the start status and fitting, from a given random state; and a level's
// name without its place in the campaign.
#ifndef VANTREL_BENCH_GAME_H
#define VANTREL_BENCH_GAME_H

#include <cstdlib>
#include <string>

#include "arena.h"
#include "etc.h"
#include "game.h"
#include "weapons.h"

namespace bench {

// A new game's status and fitting: three ships, one gun, the basic engine.
inline void start_values(game& g)
{
    g.m_player_status = player_status{0, 0, MAX_SHIELD, 3, false, 0, 0, 0};
    g.m_weapon_mounts.assign(mounts, mounts + mount_count);
    g.m_engine = ET_PIFFLER;
    g.m_systems.assign(system_slots, ST_EMPTY);
    g.m_player_status.max_energy = g.m_player_status.energy = calc_ship_battery();
}

struct new_game {
    game g;
    arena a;
    explicit new_game(unsigned seed = 1)
    {
        srand(seed);
        game::the_game = &g;
        g.m_arena = &a;
        start_values(g);
    }
};

// "First Flight" of "Level 1 of 12: First Flight": the first line of a
// description without its blanks and its place in the campaign.
inline std::string level_name(const std::string& description)
{
    std::string title = description.substr(0, description.find('\n'));
    const std::string::size_type colon = title.find(": ");
    if (colon != std::string::npos)
        title.erase(0, colon + 2);
    title.erase(0, title.find_first_not_of(' '));
    return title;
}

}  // namespace bench

#endif
