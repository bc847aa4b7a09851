// Practice: T on the title lists the levels reached with their best times
// and medals; the level chosen is played alone (practice::session), the
// ship as it started the level's best flight; R restarts it, Escape
// returns to the list. It keeps best times, medals and flights, never a
// hi-score.
#ifndef VANTREL_PRACTICE_H
#define VANTREL_PRACTICE_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "recorded_run.h"

struct game;

namespace practice {

// The --help line of practice's keys.
extern const char* const help_line;

// One level played alone, as the play loop is told of it.
struct session {
    int level = 1;
    std::string title;
    // The ship as the level's best flight started it; none: as a first
    // game starts.
    std::optional<recorded_run::ship_state> start;
    // R was pressed: the level is to start again.
    bool restart = false;
    // This play is such a start again: no description is waited on.
    bool restarted = false;
};

// A row of the list: the level's number, its title and what it has won.
struct row {
    int level;
    std::string title;
    std::string best;  // "best 1:02.40, gold", "no best time"
};
// The levels reached (the furthest from save/progress) that the level file holds.
std::vector<row> rows();

// Puts the ship as the session's start, before its level is built (the
// ship's build takes its fitting).
void fit(const session& s, game& g);

// In practice play: R asks for the restart; true when the event was that.
bool take_key(session& s, const SDL_Event& event);

// The list after T on the title, until Escape there: the level chosen
// with Return is played with play, again while it asks for a restart.
void run(SDL_Surface* screen, const std::function<void(session&)>& play);

}  // namespace practice

#endif
