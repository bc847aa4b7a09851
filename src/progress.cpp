// The player's progress and records in save/: their files read and written
// through save_file (whole or not at all, a file that cannot be read kept
// aside), the --level option, the title's continue line and key, the records
// line of a description and the news of a new best time.
#include "progress.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "dirs.h"
#include "etc.h"
#include "levels.h"
#include "recorded_run.h"
#include "save_file.h"
#include "text.h"

namespace progress {

const std::string progress_file = dirs::save_dir + "/progress";
const std::string records_file = dirs::save_dir + "/records";
const char* const help_line = "--level N: start at level N, when a game here has reached it\n";

namespace {
const char* const level_option = "--level";
// Where the next game starts, and whether the command line asked for it.
int chosen_start = 1;
bool asked = false;
// How long the news of a new best time stays on the faded view, in 30 ms steps.
const int news_steps = 40;

typedef std::map<std::string, record> record_table;

// A whole number of at most nine digits, with a minus sign where allowed,
// from text[at] on; at moves past it.
bool read_number(const std::string& text, size_t& at, bool negative_allowed, int& value)
{
    const bool minus = negative_allowed && at < text.size() && text[at] == '-';
    size_t i = at + (minus ? 1 : 0), start = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9)
        v = v * 10 + (text[i++] - '0');
    if (i == start || (i < text.size() && text[i] >= '0' && text[i] <= '9'))
        return false;
    value = static_cast<int>(minus ? -v : v);
    at = i;
    return true;
}

// save/progress: the furthest level's number on a line of its own.
std::optional<int> parse_progress(const std::string& bytes)
{
    size_t at = 0;
    int level = 0;
    if (!read_number(bytes, at, false, level) || level < 1 || bytes.substr(at) != "\n")
        return std::nullopt;
    return level;
}

// save/records: a line per level, "frames score title", each line ended.
std::optional<record_table> parse_records(const std::string& bytes)
{
    record_table table;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            return std::nullopt;  // a last line cut short
        record r = {0, 0};
        if (!read_number(bytes, at, false, r.frames) || r.frames < 1 || bytes[at++] != ' ' ||
            !read_number(bytes, at, true, r.score) || bytes[at++] != ' ' || at >= end)
            return std::nullopt;
        if (!table.emplace(bytes.substr(at, end - at), r).second)
            return std::nullopt;  // a level twice
        at = end + 1;
    }
    return table;
}

std::string write_records(const record_table& table)
{
    std::ostringstream out;
    for (const auto& entry : table)
        out << entry.second.frames << ' ' << entry.second.score << ' ' << entry.first << '\n';
    return out.str();
}

// The file's bytes when it is there and reads.
template <typename T>
std::optional<T> read_file(const std::string& path, std::optional<T> (*parse)(const std::string&))
{
    std::string bytes;
    if (save_file::read(path, bytes) != save_file::FOUND)
        return std::nullopt;
    return parse(bytes);
}

// Changes path through save_file: bytes it cannot parse are kept aside
// first; standard output tells what went wrong.
template <typename T>
void change_file(const std::string& path, std::optional<T> (*parse)(const std::string&),
                 const std::function<std::optional<std::string>(std::optional<T>)>& change)
{
    save_file::outcome o = save_file::update(
        path, [&](const std::string& bytes) { return parse(bytes).has_value(); },
        [&](const std::string* bytes) { return change(bytes ? parse(*bytes) : std::nullopt); });
    if (o.kept_aside)
        std::cout << "Kept the old " << path << " as " << path << ".bad ." << std::endl;
    if (!o.saved && !o.why.empty())
        std::cout << "Could not save " << path << ": " << o.why << std::endl;
}

// The levels that can be chosen, for the message of a level that cannot.
std::string reached_text(int reached)
{
    return reached > 1 ? "the levels reached are 1 to " + int2str(reached) : "the level reached is 1";
}

// Notes level as started; the first needs no file.
void note_started(int level)
{
    if (level <= 1)
        return;
    change_file<int>(progress_file, parse_progress, [&](std::optional<int> known) -> std::optional<std::string> {
        if (known && *known >= level)
            return std::nullopt;
        return int2str(level) + "\n";
    });
}

// Keeps the level's time and score where they beat its records; true when
// the time beats a time kept before.
bool keep_records(const std::string& title, int frames, int score)
{
    bool faster = false;
    change_file<record_table>(records_file, parse_records,
                              [&](std::optional<record_table> table) -> std::optional<std::string> {
                                  record_table all = table ? *table : record_table();
                                  auto kept = all.find(title);
                                  if (kept == all.end()) {
                                      all[title] = {frames, score};
                                      return write_records(all);
                                  }
                                  record& r = kept->second;
                                  faster = frames < r.frames;
                                  if (!faster && score <= r.score)
                                      return std::nullopt;
                                  r = {std::min(frames, r.frames), std::max(score, r.score)};
                                  return write_records(all);
                              });
    return faster;
}

void draw_white(SDL_Surface* screen, const std::string& s, int x, int y)
{
    text::draw(s, screen, x, y, SDL_MapRGB(screen->format, 255, 255, 255));
}
}

int furthest() { return read_file<int>(progress_file, parse_progress).value_or(1); }

void take_args(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) != level_option)
            continue;
        asked = true;
        const int reached = furthest();
        const std::string arg = i + 1 < argc ? argv[i + 1] : "";
        size_t at = 0;
        int level = 0;
        if (read_number(arg, at, false, level) && at == arg.size() && level >= 1 && level <= reached) {
            chosen_start = level;
            return;
        }
        std::cout << (arg.empty() ? std::string(level_option) + " needs a level number"
                                   : "Level " + arg + " cannot be chosen")
                  << ": " << reached_text(reached) << ". Starting at level " << reached << "." << std::endl;
        chosen_start = reached;
        return;
    }
}

bool game_asked()
{
    const bool was = asked;
    asked = false;
    return was;
}

void draw_continue_line(SDL_Surface* screen, int x, int y)
{
    const int reached = furthest();
    if (reached > 1)
        draw_white(screen, "C continues at level " + int2str(reached), x, y);
}

void title_key(SDLKey key) { chosen_start = key == SDLK_c ? furthest() : 1; }
void choose_start(int level) { chosen_start = level; }

std::optional<record> record_of(const std::string& title)
{
    std::optional<record_table> table = read_file<record_table>(records_file, parse_records);
    if (!table || !table->count(title))
        return std::nullopt;
    return table->at(title);
}

std::string time_text(int frames)
{
    const int hundredths = frames * static_cast<int>(FRAME_MS) / 10;
    const int seconds = hundredths / 100 % 60;
    std::ostringstream out;
    out << hundredths / 6000 << ':' << seconds / 10 << seconds % 10 << '.' << hundredths % 100 / 10
        << hundredths % 10;
    return out.str();
}

void draw_records(SDL_Surface* screen, const std::string& description, int x, int y)
{
    if (std::optional<record> r = record_of(recorded_run::title_of(description)))
        draw_white(screen, "Best time " + time_text(r->frames) + ", best score " + int2str(r->score), x, y);
}

game_run::game_run(level_loader& levels, arena& the_arena)
{
    const int start = chosen_start;
    chosen_start = 1;
    // The levels before keep what they set and the next one does not
    // (the spawn, gravity, air): they are built as a game passes them.
    std::string description;
    while (m_level + 1 < start && !levels.end_of_file() && levels.next_level(the_arena, description))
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
    const bool best = !m_title.empty() && keep_records(m_title, m_frames, score);
    const std::string news = "New best time " + time_text(m_frames);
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
