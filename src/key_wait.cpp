// A pause that a key press cuts short.
#include "key_wait.h"

#include <algorithm>

#include "etc.h"
#include "input.h"

namespace {
// The longest sleep between two looks at the events.
const Uint32 poll_ms = 10;
}

bool pause_unless_key(Uint32 ms)
{
    const Uint32 start = SDL_GetTicks();
    SDL_Event event;
    for (;;) {
        leave_if_stopped();
        while (input::poll(event)) {
            if (input::is_press(event))
                return true;
        }
        const Uint32 gone = SDL_GetTicks() - start;
        if (gone >= ms)
            return false;
        SDL_Delay(std::min(poll_ms, ms - gone));
    }
}
