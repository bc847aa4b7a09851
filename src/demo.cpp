// The demos: the recordings of levels/demos read, checked against the level
// file and played frame by frame on a game of their own, drawn as the play
// loop draws with "DEMO" over the view; the title's idle round of them.
#include "demo.h"

#include <algorithm>
#include <optional>

#include "arena.h"
#include "debug.h"
#include "dirs.h"
#include "etc.h"
#include "game.h"
#include "input.h"
#include "levels.h"
#include "play_view.h"
#include "weapons.h"

namespace demo {

const char* const folder = "levels/demos";
Uint32 title_idle_ms = 30000;

namespace {
// How often a demo's unseen start looks for a key and a stop.
const Uint32 poll_ms = 10;

// Plays a ready demo on the screen; true when a key ended it.
bool show(SDL_Surface* screen, player& p)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    play_view view(screen);
    view.fit(p.stage());
    for (;;) {
        Uint32 started = pacing::ticks();
        if (input::pressed_now())
            return true;
        if (!p.frame())
            break;
        // As the play loop draws it, with "DEMO" at the top of the view.
        view.draw_frame(p.stage(), "DEMO");
        pacing::rest_of_frame(started);
    }
    SDL_Rect faded = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(view.view_h())};
    fade_out(screen, faded);
    return false;
}

// The demos one after another from the first, round and round, until a
// key; false when none could be played. One player goes through a round,
// each level on from the one before, as the recorded game went.
bool play_round(SDL_Surface* screen)
{
    const std::vector<recorded_run::run_file> runs = recordings();
    std::optional<player> p;
    size_t failed = 0;
    for (size_t next = 0; !runs.empty() && failed < runs.size(); ++next) {
        if (!p)
            p.emplace(runs);
        p->ready_run(next % runs.size(), true);
        if (p->key_pressed())
            return true;
        if (!p->ready()) {
            ++failed;
            continue;
        }
        failed = 0;
        if (show(screen, *p))
            return true;
    }
    return false;
}
}

std::vector<recorded_run::run_file> recordings()
{
    std::vector<std::string> errors;
    std::vector<recorded_run::run_file> runs = recorded_run::read_folder(folder, errors);
    for (const std::string& e : errors)
        dbg_log("demo", 1, "Not a demo: " + e);
    // A recording flown with what no player can do is no demo.
    auto cheated = [](const recorded_run::run_file& r) {
        if (r.cheats.empty())
            return false;
        dbg_log("demo", 1, "Not a demo: \"" + r.title + "\" was flown with what no player can do");
        return true;
    };
    runs.erase(std::remove_if(runs.begin(), runs.end(), cheated), runs.end());
    return runs;
}

player::player(const std::vector<recorded_run::run_file>& runs) : m_runs(runs), m_saved(game::the_game)
{
    start_over();
}

player::player(const std::vector<recorded_run::run_file>& runs, size_t which) : player(runs)
{
    ready_run(which);
}

void player::start_over()
{
    // The movers may still reach their game as they go.
    m_replay.reset();
    m_arena.reset();
    m_game.reset(new game);
    m_arena.reset(new arena);
    game& g = *m_game;
    game::the_game = &g;
    g.m_arena = m_arena.get();
    g.m_weapon_mounts.assign(mounts, mounts + mount_count);
    g.m_systems.assign(system_slots, ST_EMPTY);
    m_loader.reset();
    m_level = 0;
}

void player::ready_run(size_t which, bool watch_keys)
{
    m_ready = false;
    m_key = false;
    const recorded_run::run_file& target = m_runs[which];
    try {
        if (m_level >= target.level)
            start_over();
        else if (m_replay && !play_through(watch_keys))
            return;
        if (!m_loader)
            m_loader.reset(new level_loader(dirs::level_file));
        for (int level = m_level + 1; level <= target.level; ++level) {
            // A level before without a recording is only built.
            m_unrecorded.level = level;
            m_unrecorded.seed = recorded_run::level_seed(level);
            const recorded_run::run_file* run = &m_unrecorded;
            for (const recorded_run::run_file& r : m_runs) {
                if (r.level == level && (level < target.level || &r == &target))
                    run = &r;
            }
            m_replay.reset();
            m_replay.reset(new recorded_run::replay(*m_game, *m_loader, *run, level));
            m_level = level;
            const bool fits = m_replay->ready();
            if (level == target.level) {
                m_ready = fits;
            } else if (fits) {
                if (!play_through(watch_keys))
                    return;
            } else if (m_loader->end_of_file()) {
                break;
            }
        }
    } catch (const whinage&) {
        m_ready = false;
        m_level = target.level;  // the next run starts over
    }
}

bool player::play_through(bool watch_keys)
{
    Uint32 polled = SDL_GetTicks();
    for (int n = 1; frame(); ++n) {
        if (n % 64 != 0)
            continue;
        leave_if_stopped();
        if (watch_keys && SDL_GetTicks() - polled >= poll_ms) {
            polled = SDL_GetTicks();
            if (input::pressed_now()) {
                m_key = true;
                return false;
            }
        }
    }
    return true;
}

player::~player()
{
    // The movers may still reach their game as they go.
    m_replay.reset();
    m_arena.reset();
    m_game.reset();
    game::the_game = m_saved;
}

bool player::frame()
{
    if (!m_replay->fair()) {
        if (!m_told_unfair)
            dbg_log("demo", 1, "Demo stopped: \"" + m_replay->run().title + "\" trades as no shop would");
        m_told_unfair = true;
        return false;
    }
    return m_replay->frame();
}

bool play_for(SDL_Surface* screen, const std::string& description)
{
    const std::string title = recorded_run::title_of(description);
    const std::vector<recorded_run::run_file> runs = recordings();
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].title != title)
            continue;
        {
            player p(runs);
            p.ready_run(i, true);
            if (!p.key_pressed()) {
                if (!p.ready())
                    continue;
                show(screen, p);
            }
        }
        // The screen as the description found it: black, with the
        // player's own status bar.
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        if (game::the_game)
            update_player_status(screen);
        SDL_UpdateRect(screen, 0, 0, 0, 0);
        return true;
    }
    return false;
}

bool wait_title_key(SDL_Surface* screen, SDLKey& key)
{
    // With no demo to play the title waits on.
    while (!input::wait_press_for(title_idle_ms, key)) {
        if (play_round(screen))
            return false;
    }
    return true;
}

}  // namespace demo
