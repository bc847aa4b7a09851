// The practice list and its sessions: the levels reached with their best
// time and medal, a level chosen played alone from its best flight's start
// as often as R restarts it.
#include "practice.h"

#include <algorithm>

#include "assists.h"
#include "flights.h"
#include "game.h"
#include "input.h"
#include "medals.h"
#include "progress.h"
#include "records.h"
#include "text.h"

namespace practice {

// The text shown under --help for the practice keys.
const char* const help_line =
    "T on the title: practice a level reached (R restarts it, Escape returns to the list)\n";

namespace {
// Pixel layout of the list: left is the x of every line, top the y of the heading, gap the step
// from one line to the next.
const int left = 40;
const int top = 30;
const int gap = 15;

// Without a kept record the row reads "no best time"; with one, its time, and, when the level has
// medal times, the medal that time wins or ", no medal".
std::string best_text(const std::string& title)
{
    const std::optional<records::record> r = records::of(title);
    if (!r)
        return "no best time";
    std::string text = "best " + records::time_text(r->frames);
    if (const std::optional<medals::times> t = medals::of(title)) {
        const medals::medal m = medals::won(*t, r->frames);
        text += m == medals::MEDAL_NONE ? ", no medal" : ", " + medals::name(m);
    }
    return text;
}

// Redraws the whole screen on each call: the chosen row white and marked "> ", the others grey,
// then one line per assist, then the keys.
void draw_list(SDL_Surface* screen, const std::vector<row>& list, size_t chosen)
{
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    const Uint32 grey = SDL_MapRGB(screen->format, 128, 128, 128);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    text::draw("Practice", screen, left, top, white);
    int y = top + 2 * gap;
    for (size_t i = 0; i < list.size(); ++i, y += gap) {
        const row& r = list[i];
        text::draw((i == chosen ? "> " : "  ") + std::to_string(r.level) + ". " + r.title, screen, left, y,
                   i == chosen ? white : grey);
        text::draw(r.best, screen, left + 380, y, i == chosen ? white : grey);
    }
    y += gap;
    // Bit a of assists::chosen is assist a; the keys 1 to A_COUNT in choose flip these bits.
    for (int a = 0; a < assists::A_COUNT; ++a, y += gap) {
        const bool on = (assists::chosen >> a & 1u) != 0;
        text::draw(std::to_string(a + 1) + " " + assists::label(static_cast<assists::assist>(a)) + ": " +
                       (on ? "on" : "off"),
                   screen, left, y, on ? white : grey);
    }
    // y is now the line under the last assist; the 2 * gap step below keeps the key lines clear of
    // this warning.
    if (assists::chosen)
        text::draw("With an assist no best time, medal or flight is kept", screen, left, y, white);
    y += 2 * gap;
    text::draw("Up, Down: choose   Return: play   1, 2, 3: switch an assist", screen, left, y, white);
    text::draw("Escape: back to the title   In play R restarts, Escape returns here", screen, left, y + gap,
               white);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

// Waits for a key on the list; false on Escape.
bool choose(SDL_Surface* screen, const std::vector<row>& list, size_t& chosen)
{
    for (;;) {
        draw_list(screen, list, chosen);
        // Every key redraws the list, so an assist switched or a row moved shows at once.
        const SDLKey key = input::wait_press();
        if (key == SDLK_ESCAPE)
            return false;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
            return true;
        // Key 1 flips bit 0, key 2 bit 1; digit keys past A_COUNT are ignored.
        if (key >= SDLK_1 && key < SDLK_1 + assists::A_COUNT)
            assists::chosen ^= 1u << (key - SDLK_1);
        // Up and Down stop at the ends of the list instead of wrapping.
        if (key == SDLK_UP && chosen > 0)
            --chosen;
        if (key == SDLK_DOWN && chosen + 1 < list.size())
            ++chosen;
    }
}

// The ship of the level's best flight as it started, when one is kept.
std::optional<recorded_run::ship_state> best_start(const std::string& title)
{
    recorded_run::run_file run;
    std::string why;
    // A flight is used only when its file reads and names this very title; otherwise there is no
    // start and the session starts as a first game does.
    if (title.empty() || !flights::read_file(flights::path_of(title), run, why) || run.title != title)
        return std::nullopt;
    return run.start;
}
}

std::vector<row> rows()
{
    const std::vector<std::string> titles = flights::level_titles();
    // Capped at the number of titles so titles[level - 1] stays in range; with no titles the list
    // is empty and run returns at once.
    const int reached = std::min(progress::furthest(), static_cast<int>(titles.size()));
    std::vector<row> list;
    for (int level = 1; level <= reached; ++level) {
        const std::string& title = titles[static_cast<size_t>(level - 1)];
        list.push_back({level, title, best_text(title)});
    }
    return list;
}

void fit(const session& s, game& g)
{
    // The start is put only when its fitting matches this game's mounts, slots and catalogue ids.
    if (s.start && s.start->fit.valid(g))
        s.start->put(g);
}

bool take_key(session& s, const SDL_Event& event)
{
    // Only a key press of R is taken; every other event is left to the caller.
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_r)
        return false;
    s.restart = true;
    return true;
}

void run(SDL_Surface* screen, const std::function<void(session&)>& play)
{
    size_t chosen = 0;
    for (;;) {
        // Re-read each time the list is shown, so a best time set in the session just played
        // appears.
        const std::vector<row> list = rows();
        if (list.empty() || !choose(screen, list, chosen))
            return;
        session s;
        s.level = list[chosen].level;
        s.title = list[chosen].title;
        s.start = best_start(s.title);
        // The first play has restarted false; each R sets restart, and the next pass plays again
        // with restarted true.
        do {
            s.restarted = s.restart;
            s.restart = false;
            play(s);
        } while (s.restart);
    }
}

}  // namespace practice
