// A pause that a key press cuts short, for screens that draw over time
// (a level description appears a line at a time).
#ifndef VANTREL_KEY_WAIT_H
#define VANTREL_KEY_WAIT_H

#include <SDL.h>

// Waits ms milliseconds on SDL's clock (not the frames' pacing), polling the events;
// true as soon as a key or pad button is pressed (that press is used up),
// false when the time has run out. Other events are dropped. A stop asked for leaves at once.
bool pause_unless_key(Uint32 ms);

#endif
