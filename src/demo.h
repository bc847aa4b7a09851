// The demos: a level flown on the screen from its shipped recording
// (levels/demos), on a game and arena of its own (demo::player), from the
// description screen's D and from the title left idle.
#ifndef VANTREL_DEMO_H
#define VANTREL_DEMO_H

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "recorded_run.h"

class arena;
class level_loader;
struct game;

namespace demo {

// The folder of the recordings, in the run folder.
extern const char* const folder;
// How long the title waits for a key before its demos start, in ms.
extern Uint32 title_idle_ms;

// Every recording of the folder that reads, in the order of its files.
std::vector<recorded_run::run_file> recordings();

// One recording played on a game and arena of its own: while it lives,
// game::the_game is its game, and the game before is put back after, so
// nothing of the player's changes. Its level is read from the level file.
class player {
public:
    // Readies runs[which]. The levels before it are played first, unseen,
    // from their own recordings where they fit (else only built): a level
    // keeps what the ones before left in the game and arena (the
    // explosions already broken up, which spare random draws; the spawn,
    // gravity and air that a level does not set), as in the recorded game.
    player(const std::vector<recorded_run::run_file>& runs, size_t which);
    ~player();
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    // Whether the level file's level of that number is the one recorded:
    // its title and, built from the recorded seed, its print. Nothing else
    // may be called when it is not.
    bool ready() const { return m_ready; }
    // Plays the next frame; false once the level is over: complete, the
    // last ship lost, or well past the recorded end.
    bool frame();
    game& played() { return *m_game; }
    arena& stage() { return *m_arena; }

private:
    // Builds the next level of loader from seed; true when it is run's.
    bool build(level_loader& loader, const recorded_run::run_file& run);
    // Plays the ready level to its end, unseen.
    void play_through();

    game* m_saved;
    std::unique_ptr<game> m_game;
    std::unique_ptr<arena> m_arena;
    const recorded_run::run_file* m_run = nullptr;
    bool m_ready = false;
    int m_frame = 0;
};

// Plays on the screen the demo of the level whose description is given,
// with "DEMO" over it, until its end or a key; false when the level has no
// demo (nothing is shown then).
bool play_for(SDL_Surface* screen, const std::string& description);

// The title's wait for a key (or a pad button, SDLK_UNKNOWN): true with the
// key pressed. Left idle for
// title_idle_ms, it plays the demos in turn until a key, which is dropped,
// and gives false: the title is to be shown again.
bool wait_title_key(SDL_Surface* screen, SDLKey& key);

}  // namespace demo

#endif
