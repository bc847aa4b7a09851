// SDL 2's game-controller subsystem and pad count, reached through the SDL 2
// library that the 1.2 layer loaded (looked up by name, never loaded here).
#include "sdl2_pads.h"

#include <dlfcn.h>

namespace sdl2_pads {
namespace {
// SDL 2's own number for the subsystem.
const unsigned init_gamecontroller = 0x2000;
const char* const library = "libSDL2-2.0.so.0";

int (*init_subsystem)(unsigned) = nullptr;
void (*quit_subsystem)(unsigned) = nullptr;
int (*num_joysticks)() = nullptr;
bool started = false;

template <typename F>
bool find(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}
}

bool start()
{
    if (started)
        return true;
    // Only a library already loaded: under a true SDL 1.2 there is none.
    void* lib = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return false;
    const bool found = find(lib, "SDL_InitSubSystem", init_subsystem) &&
                       find(lib, "SDL_QuitSubSystem", quit_subsystem) &&
                       find(lib, "SDL_NumJoysticks", num_joysticks);
    // The 1.2 layer keeps the library loaded; this handle is not needed.
    dlclose(lib);
    started = found && init_subsystem(init_gamecontroller) == 0;
    return started;
}

void stop()
{
    if (started)
        quit_subsystem(init_gamecontroller);
    started = false;
}

int count() { return started ? num_joysticks() : -1; }
}
