// Picture loading: every PNG of the image directory becomes a new 32-bit
// RGBA surface; a file that cannot be read becomes a labelled placeholder.
#ifndef VANTREL_LOADIMAG_H
#define VANTREL_LOADIMAG_H

#include <string>

#include <SDL.h>
#include <png.h>

// filename is a bare name inside the image directory. Throws whinage when
// its extension is not PNG; never returns null for a file it cannot read.
SDL_Surface* load_image(const std::string& filename);
// load_image for a picture whose role bears at most max_side pixels each
// way (the ship's: ship_max_side): a larger one is refused, logged with the
// file and the limit, and given as the placeholder, as a damaged one is.
SDL_Surface* load_image_at_most(const std::string& filename, int max_side, const std::string& role);
// The ship's picture is turned 64 ways and tested pixel by pixel against the
// walls in every collision step: beyond this a frame can take seconds.
const int ship_max_side = 64;
// path is relative to the working directory; failures give the placeholder.
SDL_Surface* load_png(const std::string& path);
// The text after the last '.', upper-cased (the whole name without a '.').
std::string get_extension(const std::string& filename);
char uppercasify(char c);
// How many pictures have been given as placeholders since the program started.
int placeholders_made();
// libpng's error callback: jumps back to load_png's recovery point.
void whiny_png_user_error_fn(png_structp png_ptr, png_const_charp error_msg);

#endif
