// The menu icon of the installed game: the player's ship thrusting over a
// planet in a rounded badge of deep space, drawn afresh at every size the
// desktop asks for rather than scaled from one picture.
#ifndef VANTREL_TOOLS_ICON_H
#define VANTREL_TOOLS_ICON_H

#include <string>
#include <vector>

#include "draw.h"

namespace icon {

// The sizes installed under share/icons/hicolor/NxN/apps, in pixels.
const std::vector<int>& sizes();

// The icon at size x size pixels.
draw::canvas picture(int size);

// The file name of the icon of one size: "vantrel_N.png".
std::string file_name(int size);

// Writes every size into dir, which is created if needed. Throws
// std::runtime_error for a file that cannot be written.
void write_icons(const std::string& dir);

}

#endif
