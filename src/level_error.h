// A broken level block met in the middle of a game: told on the screen, and
// the game ends through the hi-score entry instead of closing the window.
#ifndef VANTREL_LEVEL_ERROR_H
#define VANTREL_LEVEL_ERROR_H

#include <functional>
#include <string>

#include <SDL.h>

class arena;
class level_loader;

// Reads the next level as levels.next_level does. When a block after one
// already played is broken, its log line is written as ever, then its
// message is drawn on the screen and wait runs (the player reads it); false
// comes back, as at the end of the file. A broken first block, before any
// score, throws as before.
bool next_level_or_tell(level_loader& levels, arena& the_arena, std::string& description, SDL_Surface* screen,
                        const std::function<void()>& wait);

// The screen of such an error: a black screen with the message, line by line.
void draw_level_error(SDL_Surface* screen, const std::string& message);

#endif
