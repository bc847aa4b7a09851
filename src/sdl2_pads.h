// What pads need from SDL 2 that the SDL 1.2 layer leaves undone: its
// game-controller subsystem, without which a pad in the standard layout
// sends no events, and the count of pads SDL 2 sees, by which one plugged
// in later is noticed.
#ifndef VANTREL_SDL2_PADS_H
#define VANTREL_SDL2_PADS_H

namespace sdl2_pads {
// Starts SDL 2's game-controller subsystem in the SDL 2 library that the
// 1.2 layer has loaded; false when there is none (a true SDL 1.2) or it
// fails. Its hold on SDL 2's joysticks outlives the 1.2 layer's own.
bool start();
// Lets go of what start took.
void stop();
// The pads SDL 2 sees now; -1 when start has not succeeded.
int count();
}

#endif
