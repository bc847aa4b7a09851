// The keys as the screens tell them: the pause box's lines with the bound
// keys, and the title's legend of controls written over where the title
// picture's own no longer matches the bindings.
#ifndef VANTREL_KEY_LEGEND_H
#define VANTREL_KEY_LEGEND_H

#include <string>
#include <vector>

#include <SDL.h>

namespace key_legend {
// The pause box's lines, top to bottom, with the keys as bound now.
std::vector<std::string> pause_lines();

// Whether the title picture's legend shows the keys as bound now.
bool title_legend_matches();
// The title's legend written anew in its place (the title picture's
// top-left corner at x, y) when the picture's no longer matches.
void draw_title_legend(SDL_Surface* screen, int x, int y);
// The lines of that legend.
std::vector<std::string> title_lines();
}

#endif
