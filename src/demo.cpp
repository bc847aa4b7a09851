// The demos: the recordings of levels/demos read, checked against the level
// file and played frame by frame on a game of their own, drawn as the play
// loop draws with "DEMO" over the view; the title's idle round of them.
#include "demo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "arena.h"
#include "debug.h"
#include "dirs.h"
#include "etc.h"
#include "game.h"
#include "input.h"
#include "levels.h"
#include "set_aside.h"
#include "shop.h"
#include "text.h"
#include "vantrel_private.h"
#include "weapons.h"

namespace demo {

const char* const folder = "levels/demos";
Uint32 title_idle_ms = 30000;

namespace {
// Frames a demo may run past its recorded end before it is given up.
const int slack = 25;

std::string read_text(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The frame as the play loop draws it, with "DEMO" at the top of the view.
void draw(SDL_Surface* screen, player& p, shown_background& shown, const SDL_Rect& window, int view_h)
{
    draw_arena(screen, p.stage(), shown, window, view_h);
    update_player_status(screen);
    text::draw_on_black("DEMO", screen, screen->w / 2, 10);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

// Plays a ready demo on the screen; true when a key ended it.
bool show(SDL_Surface* screen, player& p)
{
    const int view_h = screen->h - 32;
    const SDL_Rect window =
        fit_view(screen->w, view_h, p.stage().width() * TILE_SIZE, p.stage().height() * TILE_SIZE);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    shown_background shown;
    for (;;) {
        Uint32 started = pacing::ticks();
        if (input::pressed_now())
            return true;
        if (!p.frame())
            break;
        draw(screen, p, shown, window, view_h);
        pacing::rest_of_frame(started);
    }
    SDL_Rect view = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(view_h)};
    fade_out(screen, view);
    return false;
}

// Plays runs[which] when it is ready; false when it is not.
bool show_run(SDL_Surface* screen, const std::vector<recorded_run::run_file>& runs, size_t which, bool& key)
{
    player p(runs, which);
    if (!p.ready())
        return false;
    key = show(screen, p);
    return true;
}

// The demos one after another from the first, round and round, until a
// key; false when none could be played.
bool play_round(SDL_Surface* screen)
{
    const std::vector<recorded_run::run_file> runs = recordings();
    size_t failed = 0;
    for (size_t next = 0; !runs.empty() && failed < runs.size(); ++next) {
        bool key = false;
        if (!show_run(screen, runs, next % runs.size(), key)) {
            ++failed;
            continue;
        }
        failed = 0;
        if (key)
            return true;
    }
    return false;
}
}

std::vector<recorded_run::run_file> recordings()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator e(folder, ec), end; !ec && e != end; e.increment(ec)) {
        if (e->path().extension() == ".txt" && e->is_regular_file(ec))
            files.push_back(e->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<recorded_run::run_file> runs;
    for (const fs::path& p : files) {
        recorded_run::run_file r;
        std::string error;
        // A recording flown with what no player can do is no demo.
        if (recorded_run::read_run(read_text(p), r, error) && r.cheats.empty())
            runs.push_back(r);
        else
            dbg_log("demo", 1, "Not a demo: " + p.string() + " " + error);
    }
    return runs;
}

player::player(const std::vector<recorded_run::run_file>& runs, size_t which)
    : m_saved(game::the_game), m_game(new game), m_arena(new arena)
{
    game& g = *m_game;
    game::the_game = &g;
    g.m_arena = m_arena.get();
    g.m_weapon_mounts.assign(mounts, mounts + mount_count);
    g.m_systems.assign(system_slots, ST_EMPTY);
    try {
        level_loader loader(dirs::level_file);
        // A level before without a recording is only built.
        recorded_run::run_file unrecorded;
        for (int level = 1; level <= runs[which].level; ++level) {
            unrecorded.level = level;
            unrecorded.seed = recorded_run::level_seed(level);
            m_run = &unrecorded;
            for (const recorded_run::run_file& r : runs) {
                if (r.level == level && (level < runs[which].level || &r == &runs[which]))
                    m_run = &r;
            }
            const bool fits = build(loader, *m_run);
            if (level == runs[which].level) {
                m_ready = fits;
            } else if (fits) {
                play_through();
            } else if (loader.end_of_file()) {
                break;
            }
        }
    } catch (const whinage&) {
        m_ready = false;
    }
    m_run = &runs[which];
}

bool player::build(level_loader& loader, const recorded_run::run_file& run)
{
    game& g = *m_game;
    // The level is built with the recorded fitting, then starts from the
    // recorded state exactly.
    if (run.start.fit.valid(g))
        run.start.put(g);
    std::string description;
    srand(run.seed);
    if (loader.end_of_file() || !loader.next_level(*m_arena, description))
        return false;
    if (recorded_run::title_of(description) != run.title || recorded_run::level_print(*m_arena) != run.print ||
        !run.start.fit.valid(g))
        return false;
    run.start.put(g);
    m_frame = 0;
    return true;
}

void player::play_through()
{
    while (frame()) {
    }
}

player::~player()
{
    // The movers may still reach their game as they go.
    m_arena.reset();
    m_game.reset();
    game::the_game = m_saved;
}

bool player::frame()
{
    arena& a = *m_arena;
    if (a.level_complete() || a.player_is_dead() || m_frame >= m_run->complete + slack)
        return false;
    recorded_run::play_frame(*m_game, *m_run, m_frame++);
    return true;
}

bool play_for(SDL_Surface* screen, const std::string& description)
{
    // The level about to be played keeps the random state it was built with,
    // so that its flight replays it.
    own_random random;
    const std::string title = recorded_run::title_of(description);
    const std::vector<recorded_run::run_file> runs = recordings();
    for (size_t i = 0; i < runs.size(); ++i) {
        bool key = false;
        if (runs[i].title != title || !show_run(screen, runs, i, key))
            continue;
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
