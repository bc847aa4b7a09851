// The game's random state and sound effects put aside around a flight
// flown beside it (the ghost's, a flight file's check).
#include "set_aside.h"

#include <cstdlib>

own_random::own_random() : m_state(), m_saved(initstate(1, m_state, sizeof m_state)) {}
own_random::~own_random() { setstate(m_saved); }

silence::silence() { m_saved.swap(sound::sounds); }
silence::~silence() { m_saved.swap(sound::sounds); }
