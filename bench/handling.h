// How a level handles, measured in its own arena with the game's frame
// step: the share of full thrust that holds the ship with its ball hanging
// from it, and how soon the air halves the sideways drift of a short tilted
// burst. Shared by the pilot benchmark and the tests of the first level.
#ifndef VANTREL_BENCH_HANDLING_H
#define VANTREL_BENCH_HANDLING_H

#include <cmath>

#include "arena.h"
#include "etc.h"
#include "game.h"
#include "movers.h"
#include "weapons.h"

namespace handling {

// The weight of the ship and of the level's first ball under the level's
// gravity, against the thrust of the ship's engine; 0 without a ship or ball.
inline float hover_share(game& g, arena& a)
{
    mover* s = a.get_player_target();
    for (int i = 0; s && i < a.num_movers(); ++i) {
        mover* b = a.get_mover(i);
        if (b && b->is(MK_BALL))
            return (s->m_mass + b->m_mass) * a.gravity() / engine_types()[g.m_engine].thrust;
    }
    return 0;
}

// What the burst left and how fast the air takes it away.
struct drift {
    float speed;      // sideways, in pixels a second, as the burst ends
    float half_life;  // seconds in which the air halves it
};

// Flies the ship of a level just built: the nose turned right for 4
// frames (0.4 radians), full thrust for 10 frames (0.4 s), then no keys for
// 25 frames (1 s) of coasting; the half-life follows from the sideways
// speed at the start and at the end of the coast. Changes the level.
inline drift measure_drift(game& g, arena& a)
{
    auto frames = [&](int n, bool up, bool right) {
        for (int i = 0; i < n; ++i) {
            g.m_key_flags = {up, false, right, false, false};
            step_frame(g);
        }
        g.m_key_flags = {false, false, false, false, false};
    };
    auto sideways = [&] {
        mover* s = a.get_player_target();
        return s ? s->m_dx : 0.0f;
    };
    frames(4, false, true);
    frames(10, true, false);
    const float start = sideways();
    const int coast = 25;
    frames(coast, false, false);
    const float end = sideways();
    const float seconds = coast * FRAME_STEP;
    const bool slowed = start > 0 && end > 0 && end < start;
    const float half = slowed ? seconds * std::log(2.0f) / std::log(start / end) : INFINITY;
    return {start, half};
}

}  // namespace handling

#endif
