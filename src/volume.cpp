// The loudness of every sound effect. The effects keep their own
// per-play volume on their channel; this scales them all through each
// effect's own volume, which the mixer multiplies in.
#include "volume.h"

#include <SDL_mixer.h>

#include "etc.h"
#include "sound.h"

namespace volume {
int percent = 100;
bool muted = false;

int chunk_volume(int percent, bool muted)
{
    if (muted)
        return 0;
    // Rounded to the nearest step; 100 gives exactly MIX_MAX_VOLUME.
    return (minmax(0, percent, 100) * MIX_MAX_VOLUME + 50) / 100;
}

void apply()
{
    const int v = chunk_volume(percent, muted);
    for (auto& entry : sound::sounds) {
        if (entry.second)
            Mix_VolumeChunk(entry.second, v);
    }
}

void toggle_mute()
{
    muted = !muted;
    apply();
}
}
