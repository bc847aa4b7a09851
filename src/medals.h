// Medals for a level's time: levels/medals.txt gives each level, by its
// title, a gold, silver and bronze time and the author's time; the
// description's line of them and the news of the medal won at the end.
#ifndef VANTREL_MEDALS_H
#define VANTREL_MEDALS_H

#include <map>
#include <optional>
#include <string>

#include <SDL.h>

namespace medals {

extern const char* const file;  // "levels/medals.txt"

enum medal { MEDAL_NONE, MEDAL_BRONZE, MEDAL_SILVER, MEDAL_GOLD };

// A level's times in hundredths of a second.
struct times {
    int gold, silver, bronze, author;
};
typedef std::map<std::string, times> table;

// The file's text: per line "gold silver bronze author title", each time
// as m:ss.hh with gold <= silver <= bronze; '#' lines and empty lines are
// comments. A line that is not one is left out and named in bad_lines.
table parse(const std::string& text, std::string& bad_lines);
// The level's times from the file; none without a line for it.
std::optional<times> of(const std::string& title);

// The medal a completion in that many frames wins; whether it beat the
// author's time (at most that time, like the medals).
medal won(const times& t, int frames);
bool beats_author(const times& t, int frames);
// "gold", "silver", "bronze"; "" for none.
std::string name(medal m);

// The description's line: the best time's medal and the next to win, or
// the three medals' times before a best time; "" without medals.
std::string description_line(const times& t, std::optional<int> best_frames);
// What a completion in frames shows: its time and the medal won.
std::string completion_line(const times& t, int frames);

// Draws description_line of the level with that description at (x, y),
// for its best time kept; nothing without medals.
void draw_description_line(SDL_Surface* screen, const std::string& description, int x, int y);
// Over the faded view at the end of a level with medals: completion_line
// for a while. Nothing for a level without medals.
void show_completion(SDL_Surface* screen, const SDL_Rect& view, const std::string& title, int frames);

}  // namespace medals

#endif
