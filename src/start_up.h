// Start-up checks of the game shell: the font every screen needs, and what
// to tell a player who started the game where its data is not.
#ifndef VANTREL_START_UP_H
#define VANTREL_START_UP_H

#include <ostream>
#include <string>

namespace start_up {
// Where the game looks for its data, one line each, as --show-dirs prints it.
std::string data_places();

// Loads the font (text::init). When it cannot be read, nothing could be
// shown: writes to err what is missing, where the game looked and how to
// start it, and gives false.
bool load_font(std::ostream& err);
}

#endif
