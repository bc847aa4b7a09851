// What a flight flown beside the game must not disturb, put aside while it
// lives: its sound (silence); the random state has etc's own_random_state.
#ifndef VANTREL_SET_ASIDE_H
#define VANTREL_SET_ASIDE_H

#include <map>

#include "sound.h"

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
