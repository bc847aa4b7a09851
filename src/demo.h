// The demos: a level flown on the screen from its shipped recording
// (levels/demos), on a game and arena of its own (demo::player), from the
// description screen's D and from the title left idle.
#ifndef VANTREL_DEMO_H
#define VANTREL_DEMO_H

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "etc.h"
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

// How a demo's start, which may play levels unseen, minds the keys: not at
// all, taking the first press (which stops it: key_pressed), or stopping
// at a press that waits and leaving it for the screen.
enum class watch { NONE, TAKE, LEAVE };

// One recording played on a game and arena of its own: while it lives,
// game::the_game is its game and its random numbers are its own; the game
// and the random state before are put back after, so nothing of the
// player's changes. Its level is read from the level file.
class player {
public:
    // Nothing ready yet. runs must outlive the player.
    explicit player(const std::vector<recorded_run::run_file>& runs);
    // Readies runs[which] (see ready_run), reading no key.
    player(const std::vector<recorded_run::run_file>& runs, size_t which);
    ~player();
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    // Readies runs[which]. The levels before it are played first, unseen,
    // from their own recordings where they fit (else only built): a level
    // keeps what the ones before left in the game and arena (the
    // explosions already broken up, which spare random draws; the spawn,
    // gravity and air that a level does not set), as in the recorded game.
    // A player that has played an earlier level goes on from there. What
    // each played level leaves to the next is kept for the rest of the run
    // (for these recordings and this level file), so that a later demo
    // starts from there without playing the levels before again. A stop
    // asked for leaves; keys are read as keys says.
    void ready_run(size_t which, watch keys = watch::NONE);
    // Whether the level file's level of that number is the one recorded:
    // its title and, built from the recorded seed, its print. Nothing else
    // may be called when it is not.
    bool ready() const { return m_ready; }
    bool key_pressed() const { return m_key; }
    // Plays the next frame; false once the level is over: complete, the
    // last ship lost, well past the recorded end, or after a trade the
    // shop would not make.
    bool frame();
    game& played() { return *m_game; }
    arena& stage() { return *m_arena; }

private:
    // A fresh game, arena and level file, before the first level.
    void start_over();
    // Plays the current level to its end, unseen; false on a key.
    bool play_through(watch keys);
    // Goes on from the nearest level before target.level whose start is
    // kept, when that is ahead of where the player stands.
    void skip_ahead(const recorded_run::run_file& target);
    // Keeps what the levels played so far leave to the next.
    void keep_start();

    const std::vector<recorded_run::run_file>& m_runs;
    // What the kept starts were made from: the recordings and level file.
    unsigned long long m_source;
    own_random_state m_random;
    game* m_saved;
    std::unique_ptr<game> m_game;
    std::unique_ptr<arena> m_arena;
    std::unique_ptr<level_loader> m_loader;
    std::unique_ptr<recorded_run::replay> m_replay;
    // A level without a recording is only built, from this.
    recorded_run::run_file m_unrecorded;
    // The last level built; 0 before the first.
    int m_level = 0;
    bool m_ready = false;
    bool m_key = false;
    bool m_told_unfair = false;
};

// Plays on the screen the demo of the level whose description is given,
// with "DEMO" over it, until its end or a key; false when the level has no
// demo (nothing is shown then).
bool play_for(SDL_Surface* screen, const std::string& description);

// Forgets the levels' starts kept so far: the next demo plays the levels
// before it unseen again.
void forget_starts();

// Plays unseen the levels whose starts are not kept yet, until all are or a
// press waits (left for the screen): the work of a demo's start, done while
// a screen waits for a key.
void prepare();

// The title's wait for a key (or a pad button, SDLK_UNKNOWN): true with the
// key pressed. Left idle for
// title_idle_ms, it plays the demos in turn until a key, which is dropped,
// and gives false: the title is to be shown again.
bool wait_title_key(SDL_Surface* screen, SDLKey& key);

}  // namespace demo

#endif
