// The field in which a hi-score name is typed: the name may take no more
// room than lies before the score column, and a cursor shows where the
// next character goes.
#ifndef VANTREL_NAME_FIELD_H
#define VANTREL_NAME_FIELD_H

#include <string>

#include <SDL.h>

namespace name_field {
// Pixels kept free between the cursor and the score column.
const int margin = 4;

// Whether name and the cursor after it fit in room pixels of the font.
bool fits(const std::string& name, int room);
// Blacks the field (room wide, height tall, at x, y), draws the name and
// the cursor after it, and shows the field.
void draw(SDL_Surface* screen, const std::string& name, int x, int y, int room, int height);
}

#endif
