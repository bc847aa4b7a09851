// The game's sound effects put aside around a flight
// flown beside it (the ghost's, a flight file's check).
#include "set_aside.h"

silence::silence() { m_saved.swap(sound::sounds); }
silence::~silence() { m_saved.swap(sound::sounds); }
