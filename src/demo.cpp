// The demos: the recordings of levels/demos read, checked against the level
// file and played frame by frame on a game of their own, drawn as the play
// loop draws with "DEMO" over the view; the title's idle round of them.
#include "demo.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "arena.h"
#include "debug.h"
#include "dirs.h"
#include "etc.h"
#include "game.h"
#include "input.h"
#include "levels.h"
#include "play_view.h"
#include "save_file.h"
#include "weapons.h"

namespace demo {

const char* const folder = "levels/demos";
Uint32 title_idle_ms = 30000;

namespace {
// How often a demo's unseen start looks for a key and a stop.
const Uint32 poll_ms = 10;

// What the levels before a level leave to it in a demo's game: where the
// level file goes on, the arena's carried part, the explosions broken up
// (by name), the controls held and the ship.
struct level_start {
    level_loader::place place;
    arena::carried stage;
    std::vector<std::string> explosions;
    input::controls keys;
    recorded_run::ship_state ship;
};
// The starts kept, by level, and what they were made from. An explosion
// is broken up once in the levels' one course, so one copy of each serves
// every start after it.
struct kept_starts {
    unsigned long long source = 0;
    std::map<int, std::unique_ptr<level_start> > levels;
    std::unique_ptr<explosion_pool> explosions{new explosion_pool};
};
kept_starts& kept()
{
    static kept_starts starts;
    return starts;
}

// FNV-1a, 64 bits, over what a demo's levels are made from.
struct digest {
    unsigned long long h = 14695981039346656037ull;
    void add(const std::string& s)
    {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xff;  // an end, so that "ab" "c" and "a" "bc" differ
        h *= 1099511628211ull;
    }
    void add(long long n)
    {
        for (int i = 0; i < 8; ++i, n >>= 8) {
            h ^= static_cast<unsigned char>(n);
            h *= 1099511628211ull;
        }
    }
};

// The level file and every recording, all that a kept start depends on.
unsigned long long source_of(const std::vector<recorded_run::run_file>& runs)
{
    digest d;
    std::string levels;
    save_file::read(dirs::level_file, levels);
    d.add(levels);
    for (const recorded_run::run_file& r : runs) {
        d.add(r.title);
        d.add(r.print);
        for (long long n : {static_cast<long long>(r.level), static_cast<long long>(r.seed),
                            static_cast<long long>(r.complete)})
            d.add(n);
        std::ostringstream start;
        recorded_run::write_status(start, r.start.status);
        recorded_run::write_list(start, "reloads", r.start.reloads);
        recorded_run::write_fitting(start, r.start.fit);
        d.add(start.str());
        for (const auto& f : r.flags) {
            d.add(f.first);
            long long bits = 0;
            for (char c : f.second)
                bits = bits * 2 + (c != '.');
            d.add(bits);
        }
        for (const auto& t : r.trades) {
            std::ostringstream trade;
            trade << t.first << ' ' << t.second.money << ' ';
            recorded_run::write_fitting(trade, t.second.fit);
            d.add(trade.str());
        }
    }
    return d.h;
}

// Whether a key or pad button press waits, left where it is.
bool press_waits()
{
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_JOYBUTTONDOWN)) > 0;
}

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
        p->ready_run(next % runs.size(), watch::TAKE);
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
    // Each refusal is told once a run, though the folder is read at every
    // wait for a key.
    static std::set<std::string> told;
    auto tell = [](const std::string& why) {
        if (told.insert(why).second)
            dbg_log("demo", 1, "Not a demo: " + why);
    };
    std::vector<std::string> errors;
    std::vector<recorded_run::run_file> runs = recorded_run::read_folder(folder, errors);
    for (const std::string& e : errors)
        tell(e);
    // A recording flown with what no player can do is no demo.
    auto cheated = [&](const recorded_run::run_file& r) {
        if (r.cheats.empty())
            return false;
        tell("\"" + r.title + "\" was flown with what no player can do");
        return true;
    };
    runs.erase(std::remove_if(runs.begin(), runs.end(), cheated), runs.end());
    return runs;
}

player::player(const std::vector<recorded_run::run_file>& runs)
    : m_runs(runs), m_source(source_of(runs)), m_saved(game::the_game)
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

void player::ready_run(size_t which, watch keys)
{
    m_ready = false;
    m_key = false;
    const recorded_run::run_file& target = m_runs[which];
    try {
        if (m_level >= target.level)
            start_over();
        skip_ahead(target);
        if (m_replay && !play_through(keys))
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
                if (!play_through(keys))
                    return;
            } else if (m_loader->end_of_file()) {
                break;
            } else {
                keep_start();
            }
        }
    } catch (const whinage&) {
        m_ready = false;
        m_level = target.level;  // the next run starts over
    }
}

void player::skip_ahead(const recorded_run::run_file& target)
{
    kept_starts& starts = kept();
    if (starts.source != m_source) {
        forget_starts();
        starts.source = m_source;
    }
    auto after = starts.levels.upper_bound(target.level);
    if (after == starts.levels.begin())
        return;
    const auto& [level, start] = *std::prev(after);
    if (level <= m_level)
        return;
    if (m_level > 0)
        start_over();
    m_loader.reset(new level_loader(dirs::level_file));
    m_loader->go_to(start->place);
    m_arena->take(start->stage);
    game& g = *m_game;
    g.m_exp_pool.copy_from(*starts.explosions, &start->explosions);
    g.m_key_flags = start->keys;
    start->ship.put(g);
    m_level = level - 1;
}

void player::keep_start()
{
    std::unique_ptr<level_start>& start = kept().levels[m_level + 1];
    if (start || m_loader->end_of_file())
        return;
    start.reset(new level_start);
    start->place = m_loader->where();
    start->stage = m_arena->carry();
    start->explosions = m_game->m_exp_pool.names();
    kept().explosions->copy_from(m_game->m_exp_pool);
    start->keys = m_game->m_key_flags;
    start->ship = recorded_run::ship_state::of(*m_game);
}

bool player::play_through(watch keys)
{
    Uint32 polled = SDL_GetTicks();
    for (int n = 1; frame(); ++n) {
        if (n % 64 != 0)
            continue;
        leave_if_stopped();
        if (keys == watch::NONE || SDL_GetTicks() - polled < poll_ms)
            continue;
        polled = SDL_GetTicks();
        if (keys == watch::TAKE ? input::pressed_now() : press_waits()) {
            m_key = true;
            return false;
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
    if (m_replay->frame())
        return true;
    // Over by itself: what it leaves is the next level's start.
    if (m_replay->ready())
        keep_start();
    return false;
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
            p.ready_run(i, watch::TAKE);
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

void forget_starts()
{
    kept().levels.clear();
    kept().explosions.reset(new explosion_pool);
}

void prepare()
{
    const std::vector<recorded_run::run_file> runs = recordings();
    if (runs.empty())
        return;
    // The last level with a recording: every level before it is played.
    size_t last = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].level > runs[last].level)
            last = i;
    }
    const kept_starts& starts = kept();
    if (starts.levels.count(runs[last].level) && starts.source == source_of(runs))
        return;
    player p(runs);
    p.ready_run(last, watch::LEAVE);
}

bool wait_title_key(SDL_Surface* screen, SDLKey& key)
{
    prepare();
    // With no demo to play the title waits on.
    while (!input::wait_press_for(title_idle_ms, key)) {
        if (play_round(screen))
            return false;
    }
    return true;
}

}  // namespace demo
