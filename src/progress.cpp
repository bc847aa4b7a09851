// The furthest level in save/progress, read and written through save_file,
// the start level of --level and the title, and one game's bookkeeping.
#include "progress.h"

#include <algorithm>
#include <iostream>

#include "dirs.h"
#include "etc.h"
#include "levels.h"
#include "recorded_run.h"
#include "records.h"
#include "save_file.h"
#include "text.h"

namespace progress {

const std::string file = dirs::save_dir + "/progress";

namespace {
const char* const level_option = "--level";
// --level's text, when given.
std::optional<std::string> level_text;
// How long the news of a new best time stays on the faded view, in 30 ms steps.
const int news_steps = 40;

// The furthest level's number on a line of its own (a carriage return
// before the line feed allowed, as in the levels).
std::optional<int> parse(const std::string& bytes)
{
    std::size_t at = 0;
    int level = 0;
    if (!read_int(bytes, at, level) || level < 1 || (bytes.substr(at) != "\n" && bytes.substr(at) != "\r\n"))
        return std::nullopt;
    return level;
}

// The levels that can be chosen, for the message of a level that cannot.
std::string reached_text(int reached)
{
    return reached > 1 ? "the levels reached are 1 to " + int2str(reached) : "the level reached is 1";
}

// The furthest level reached that the file has; at least 1.
int reachable(int levels) { return std::max(1, std::min(furthest(), levels)); }

int refuse(const std::string& why, int reached)
{
    std::cout << why << ": " << reached_text(reached) << ". Starting at level " << reached << "." << std::endl;
    return reached;
}

// Notes level as started; the first needs no file.
void note_started(int level)
{
    if (level <= 1)
        return;
    save_file::outcome o = save_file::update(
        file, [](const std::string& bytes) { return parse(bytes).has_value(); },
        [&](const std::string* bytes) -> std::optional<std::string> {
            std::optional<int> known = bytes ? parse(*bytes) : std::nullopt;
            if (known && *known >= level)
                return std::nullopt;
            return int2str(level) + "\n";
        });
    save_file::tell(file, o);
}
}

int furthest()
{
    std::string bytes;
    if (save_file::read(file, bytes) != save_file::FOUND)
        return 1;
    return parse(bytes).value_or(1);
}

void set_level_option(const char* text) { level_text = text ? std::optional<std::string>(text) : std::nullopt; }

bool level_asked() { return level_text.has_value(); }

int level_option_start(int levels)
{
    const std::string arg = level_text.value_or("");
    const int reached = reachable(levels);
    int level = 0;
    if (whole_int(arg, level) && level >= 1 && level <= reached)
        return level;
    return refuse(arg.empty() ? std::string(level_option) + " needs a level number" : "Level " + arg + " cannot be chosen",
                  reached);
}

std::string continue_line(int levels)
{
    const int reached = reachable(levels);
    return reached > 1 ? "C continues at level " + int2str(reached) : "";
}

int title_start(SDLKey key, int levels)
{
    if (key != SDLK_c)
        return 1;
    const int reached = reachable(levels);
    if (furthest() > reached)
        return refuse("Level " + int2str(furthest()) + " cannot be chosen", reached);
    return reached;
}

game_run::game_run(level_loader& levels, arena& the_arena, int start_level)
{
    // The levels before keep what they set and the next one does not
    // (the spawn, gravity, air): they are built as a game passes them.
    std::string description;
    while (m_level + 1 < start_level && !levels.end_of_file() && levels.next_level(the_arena, description))
        ++m_level;
}

void game_run::started(const std::string& description)
{
    ++m_level;
    m_frames = 0;
    m_title = recorded_run::title_of(description);
    note_started(m_level);
}

void game_run::complete(SDL_Surface* screen, const SDL_Rect& view, int score)
{
    // An untitled level has no records: it could not be told from another.
    const bool best = !m_title.empty() && records::keep(m_title, m_frames, score);
    const std::string news = "New best time " + records::time_text(m_frames);
    const int x = view.x + view.w / 2, y = view.y + view.h / 2;
    if (best)
        text::draw_on_black(news, screen, x, y);
    fade_out(screen, view);
    if (!best)
        return;
    text::draw_on_black(news, screen, x, y);
    for (int i = 0; i < news_steps && !stop_requested; ++i)
        SDL_Delay(30);
}

}  // namespace progress
