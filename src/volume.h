// The loudness of every sound effect: --volume's percentage and the mute
// switch (--mute, M in play), applied to each loaded effect.
#ifndef VANTREL_VOLUME_H
#define VANTREL_VOLUME_H

namespace volume {
// Every effect's loudness in percent, 0 to 100 (--volume), and the mute
// switch (--mute, M).
extern int percent;
extern bool muted;

// The mixer's volume for an effect at percent (0 to 100) and mute; the
// mixer's full 128 at 100 and not muted.
int chunk_volume(int percent, bool muted);
// Gives every loaded effect the volume of the settings; after the effects
// are loaded and after each change.
void apply();
// Switches the sound off or on again.
void toggle_mute();
}

#endif
