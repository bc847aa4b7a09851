// Medals: levels/medals.txt read by level title, the medal a time wins, the
// description's line of medals and the line shown when a level is complete.
#include "medals.h"

#include <sstream>

#include "debug.h"
#include "etc.h"
#include "records.h"
#include "recorded_run.h"
#include "save_file.h"
#include "text.h"

namespace medals {

const char* const file = "levels/medals.txt";

namespace {
// How long the completion line stays, in 30 ms steps.
const int news_steps = 40;

// "m:ss.hh" as hundredths; false when it is not that.
bool read_time(const std::string& word, int& hundredths)
{
    int m = 0, s = 0, h = 0;
    char colon = 0, dot = 0;
    std::istringstream in(word);
    if (!(in >> m >> colon >> s >> dot >> h) || colon != ':' || dot != '.' || m < 0 || m > 999 || s < 0 ||
        s > 59 || h < 0 || h > 99 || word.size() < 7 || word[word.size() - 3] != '.' || word[word.size() - 6] != ':')
        return false;
    // The word must end in two digits after the dot and have exactly two seconds digits before it:
    // "1:25.00" passes (word[4] is '.', word[1] is ':'), while "1:5.00" and "1:25.0" are refused
    // even though the stream reads them.
    std::string rest;
    // Anything after the time, such as "1:25.00x", makes the word invalid.
    if (in >> rest)
        return false;
    // Example: "1:25.00" gives (1 * 60 + 25) * 100 + 0 = 8500.
    hundredths = (m * 60 + s) * 100 + h;
    return true;
}

// Frames become milliseconds through FRAME_MS, then the division by 10 truncates to whole
// hundredths, so a time never rounds up into a worse medal.
int hundredths_of(int frames) { return frames * static_cast<int>(FRAME_MS) / 10; }

std::string time_of(int hundredths)
{
    std::ostringstream out;
    const int s = hundredths / 100 % 60;
    // Seconds and hundredths are always printed with two digits. Example: 12345 gives 2 minutes,
    // 123 % 60 = 3 seconds and 45 hundredths, which prints "2:03.45".
    out << hundredths / 6000 << ':' << s / 10 << s % 10 << '.' << hundredths % 100 / 10 << hundredths % 10;
    return out.str();
}

// "gold 1:25.00"
std::string medal_time(medal m, const times& t)
{
    const int at = m == MEDAL_GOLD ? t.gold : m == MEDAL_SILVER ? t.silver : t.bronze;
    return name(m) + " " + time_of(at);
}
}

table parse(const std::string& text, std::string& bad_lines)
{
    table all;
    std::istringstream lines(text);
    std::string line;
    // The line count includes comment and empty lines, so the numbers in bad_lines match the
    // file's own line numbers, starting at 1.
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string g, s, b, a;
        times t = {0, 0, 0, 0};
        in >> g >> s >> b >> a;
        std::string title;
        std::getline(in, title);
        // Titles are normalised with recorded_run::title_of here, the same way
        // draw_description_line normalises its lookups, so both sides compare equal.
        title = recorded_run::title_of(title);
        // A title seen again is refused and the first line for it is kept. The author's time is
        // not ordered against the medals.
        if (!read_time(g, t.gold) || !read_time(s, t.silver) || !read_time(b, t.bronze) || !read_time(a, t.author) ||
            t.gold > t.silver || t.silver > t.bronze || title.empty() || all.count(title)) {
            // This produces a list such as "3, 7".
            bad_lines += (bad_lines.empty() ? "" : ", ") + std::to_string(n);
            continue;
        }
        all[title] = t;
    }
    return all;
}

std::optional<times> of(const std::string& title)
{
    std::string bytes, bad;
    // The file is read and parsed again on every call, so edits to it take effect without a
    // restart, and its bad lines are logged each time.
    if (title.empty() || save_file::read(file, bytes) != save_file::FOUND)
        return std::nullopt;
    const table all = parse(bytes, bad);
    if (!bad.empty())
        dbg_log("medals", 1, std::string("Lines of ") + file + " left out: " + bad);
    auto found = all.find(title);
    if (found == all.end())
        return std::nullopt;
    return found->second;
}

medal won(const times& t, int frames)
{
    const int h = hundredths_of(frames);
    // Ties count as wins. At exactly t.gold hundredths the run earns gold, because the checks run
    // from gold downwards.
    return h <= t.gold ? MEDAL_GOLD : h <= t.silver ? MEDAL_SILVER : h <= t.bronze ? MEDAL_BRONZE : MEDAL_NONE;
}

bool beats_author(const times& t, int frames) { return hundredths_of(frames) <= t.author; }

std::string name(medal m)
{
    switch (m) {
    case MEDAL_GOLD: return "gold";
    case MEDAL_SILVER: return "silver";
    case MEDAL_BRONZE: return "bronze";
    case MEDAL_NONE: break;
    }
    return "";
}

std::string description_line(const times& t, std::optional<int> best_frames)
{
    if (!best_frames)
        return "Medals: " + medal_time(MEDAL_GOLD, t) + ", " + medal_time(MEDAL_SILVER, t) + ", " +
               medal_time(MEDAL_BRONZE, t);
    const medal m = won(t, *best_frames);
    std::string line = m == MEDAL_NONE ? "No medal yet" : "Medal: " + name(m);
    if (m != MEDAL_GOLD)
        return line + "; next: " + medal_time(static_cast<medal>(m + 1), t);
    if (beats_author(t, *best_frames))
        return line + ", the author's time " + time_of(t.author) + " beaten";
    return line + "; next: the author's time " + time_of(t.author);
}

std::string completion_line(const times& t, int frames)
{
    const medal m = won(t, frames);
    std::string line = "Time " + time_of(hundredths_of(frames)) + ": ";
    line += m == MEDAL_NONE ? "no medal" : name(m) + " medal";
    if (beats_author(t, frames))
        line += ", the author's time beaten";
    return line;
}

void draw_description_line(SDL_Surface* screen, const std::string& description, int x, int y)
{
    const std::string title = recorded_run::title_of(description);
    const std::optional<times> t = of(title);
    if (!t)
        return;
    std::optional<int> best;
    if (std::optional<records::record> r = records::of(title))
        best = r->frames;
    text::draw(description_line(*t, best), screen, x, y, SDL_MapRGB(screen->format, 255, 255, 255));
}

void show_completion(SDL_Surface* screen, const SDL_Rect& view, const std::string& title, int frames)
{
    const std::optional<times> t = of(title);
    if (!t)
        return;
    text::draw_on_black(completion_line(*t, frames), screen, view.x + view.w / 2, view.y + view.h / 2 + 20);
    // This waits 40 x 30 ms = 1.2 s, checking between waits so that a stop request ends the wait
    // early.
    for (int i = 0; i < news_steps && !stop_requested; ++i)
        SDL_Delay(30);
}

}  // namespace medals
