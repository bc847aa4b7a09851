// The hi-score name's field: its room measured in the table's font, and
// the cursor.
#include "name_field.h"

#include <algorithm>

#include "text.h"

namespace name_field {
namespace {
// The cursor: one glyph wide, a bar of two rows under the glyphs.
int cursor_width() { return text::width(" "); }
const int cursor_rows = 2;
}

bool fits(const std::string& name, int room) { return text::width(name) + cursor_width() + margin <= room; }

void draw(SDL_Surface* screen, const std::string& name, int x, int y, int room, int height)
{
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    // The name was typed into the room; a longer one (never typed here) is
    // cleared as far as it reaches.
    int w = std::min(std::max(room, text::width(name) + cursor_width()), static_cast<int>(screen->w));
    SDL_Rect field = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(std::max(0, w)),
                      static_cast<Uint16>(height)};
    SDL_FillRect(screen, &field, black);
    text::draw(name, screen, x, y, white);
    SDL_Rect cursor = {static_cast<Sint16>(x + text::width(name)), static_cast<Sint16>(y + text::height()),
                       static_cast<Uint16>(cursor_width()), static_cast<Uint16>(cursor_rows)};
    SDL_FillRect(screen, &cursor, white);
    SDL_Rect shown = field;
    SDL_UpdateRect(screen, shown.x, shown.y, shown.w, shown.h);
}
}
