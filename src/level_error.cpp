// A broken level met in the middle of a game, told on the screen.
#include "level_error.h"

#include "arena.h"
#include "debug.h"
#include "levels.h"
#include "text.h"

namespace {
// Pixel positions of the text: margin, first line, line spacing and the prompt's fixed row.
const int left = 20;
const int top = 20;
const int gap = 15;
const int prompt_top = 420;
}

bool next_level_or_tell(level_loader& levels, arena& the_arena, std::string& description, SDL_Surface* screen,
                        const std::function<void()>& wait)
{
    // A refused block leaves the arena as it was: sized once a level is built.
    const bool played = the_arena.width() > 0;
    try {
        return levels.next_level(the_arena, description);
    } catch (const whinage& error) {
        // With no level built yet, no score exists, so the error goes on to the caller.
        if (!played)
            throw;
        // No description of the broken level is shown.
        description.clear();
        draw_level_error(screen, error.what());
        wait();
        return false;
    }
}

void draw_level_error(SDL_Surface* screen, const std::string& message)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    // Zeros update the whole screen.
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    int row = 0;
    auto line = [&](const std::string& s) { text::draw(s, screen, left, top + gap * row++, white); };
    line("The next level of the level file is broken:");
    ++row;
    std::string::size_type start = 0;
    // Each newline ends one drawn line: "a\nb" draws "a", then "b"; a final newline adds no empty
    // line.
    for (std::string::size_type nl; (nl = message.find('\n', start)) != std::string::npos; start = nl + 1)
        line(message.substr(start, nl - start));
    if (start < message.size())
        line(message.substr(start));
    ++row;
    line("The game ends here, and your score goes to the hi-score table.");
    text::draw("Press any key", screen, left, prompt_top, white);
}
