// What a flight flown beside the game must not disturb, put aside while it
// lives: the game's random state (own_random) and its sound (silence).
#ifndef VANTREL_SET_ASIDE_H
#define VANTREL_SET_ASIDE_H

#include <map>

#include "sound.h"

// rand() draws from a state of its own while this lives; the game's state
// is handed back untouched after. A state of glibc's own size is the same
// generator, so a flight seeded from it draws what the game would.
class own_random {
public:
    own_random();
    ~own_random();
    own_random(const own_random&) = delete;
    own_random& operator=(const own_random&) = delete;

private:
    char m_state[128];
    char* m_saved;
};

// No sound effect plays while this lives.
class silence {
public:
    silence();
    ~silence();
    silence(const silence&) = delete;
    silence& operator=(const silence&) = delete;

private:
    std::map<sound::snd_id, Mix_Chunk*> m_saved;
};

#endif
