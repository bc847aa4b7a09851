// The flight of the level being played, recorded as the play loop goes:
// the controls where they change and the shop's trades, frame by frame, in
// the run file that replays it (flight_recorder over recorded_run::run_file).
#ifndef VANTREL_FLIGHT_RECORDER_H
#define VANTREL_FLIGHT_RECORDER_H

#include <string>

#include "recorded_run.h"

struct game;

class flight_recorder {
public:
    // Right before level number `level` is built: every level starts from
    // the same random state, so that its flight replays it exactly.
    static void seed_level(int level);

    // The level was built and is about to be played from the game's state.
    // Its explosions are broken up afresh, as when its flight is replayed
    // on a game of its own.
    void begin(int level, const std::string& description, game& g);
    // Steps the frame as the play loop does (step_frame), noting first the
    // trade made at the shop since the last frame and the controls when
    // they changed.
    void step(game& g);
    // The frames stepped since begin.
    int frames() const { return m_frame; }
    // The level is complete after the last frame: its flight, ended.
    const recorded_run::run_file& complete(const game& g);
    const recorded_run::run_file& run() const { return m_run; }

private:
    recorded_run::run_file m_run;
    recorded_run::ship_state m_last;
    std::string m_last_flags;
    int m_frame = 0;
};

#endif
