// Fuzz target: a recorded flight, as levels/demos holds them. The input is
// read as a run; one that reads must write back to text that reads as the
// same run, and is then replayed for a few hundred frames on a small level
// of its own (its print, level and seed made to fit), trades and all.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "arena.h"
#include "debug.h"
#include "etc.h"
#include "fuzz_support.h"
#include "game.h"
#include "levels.h"
#include "recorded_run.h"
#include "weapons.h"

namespace {
// Enough for trades and a level's end; a run may ask for an hour.
const int max_frames = 300;

// A field with a shop under the spawn and a way out.
const char* const level_text =
    "L:START\n"
    "D:Fuzz Field\n"
    "A:##########\n"
    "A:#........#\n"
    "A:#...S....#\n"
    "A:#........X\n"
    "A:#...ss...#\n"
    "A:##########\n"
    "L:END\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::enter_run_dir();
    const std::string text(reinterpret_cast<const char*>(data), size);
    recorded_run::run_file run;
    std::string error;
    if (!recorded_run::read_run(text, run, error))
        return 0;
    recorded_run::run_file again;
    if (!recorded_run::read_run(recorded_run::write_run(run), again, error) ||
        recorded_run::write_run(again) != recorded_run::write_run(run)) {
        dbg_log("fuzz_recordings", __LINE__, "a run that does not read back as itself: " + error);
        std::abort();
    }

    // A fresh game for every input; the pictures are loaded once.
    fuzz::write_input("levels/levels.txt", reinterpret_cast<const uint8_t*>(level_text),
                      std::char_traits<char>::length(level_text));
    static game* const g = new game;
    game::the_game = g;
    g->m_weapon_mounts.assign(mounts, mounts + mount_count);
    g->m_systems.assign(system_slots, ST_EMPTY);
    g->m_player_status = player_status{0, 0, MAX_SHIELD, 3, false, 0, 0, 0};
    static arena* const a = new arena;
    g->m_arena = a;
    try {
        level_loader levels("levels/levels.txt");
        std::string description;
        srand(recorded_run::level_seed(1));
        if (!levels.next_level(*a, description))
            return 0;
        run.level = 1;
        run.seed = recorded_run::level_seed(1);
        run.print = recorded_run::level_print(*a);
        run.cheats.clear();
        recorded_run::replay r(*g, run, 1);
        for (int f = 0; f < max_frames && r.frame(); ++f) {
        }
    } catch (const whinage&) {
    }
    return 0;
}
