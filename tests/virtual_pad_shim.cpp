// A pad for the smoke tests, preloaded into the real game: a virtual game
// controller of SDL 2 (the library the game's SDL 1.2 layer runs on), moved
// by lines a test appends to a file. It stands in for the hardware only:
// it starts SDL 2's joysticks, in which the pad lives, and nothing else.
//
// VANTREL_TEST_PAD_COMMANDS names the file of lines, read as the game polls:
//   plug | unplug | button N 0|1 | axis N VALUE
// with SDL 2's standard button and axis numbers. VANTREL_TEST_PAD_PLUGGED=1
// plugs the pad in just before the game first starts its joysticks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
#include <dlfcn.h>

namespace {
// SDL 2's virtual joystick description (SDL_VirtualJoystickDesc, version 1).
struct virtual_desc {
    Uint16 version, type, naxes, nbuttons, nhats, vendor_id, product_id, padding;
    Uint32 button_mask, axis_mask;
    const char* name;
    void* userdata;
    void* callbacks[6];
};
const Uint32 sdl2_init_joystick = 0x200;
const Uint16 sdl2_type_gamecontroller = 1;
// Only some of the standard buttons, so that the pad's own numbers differ
// from the standard ones (Start is its fifth): only the standard layout
// gives the game the numbers it expects, as with most real pads.
const int buttons[] = {0, 1, 2, 3, 6, 11, 12, 13, 14};  // A B X Y Start, d-pad
const int button_count = sizeof buttons / sizeof buttons[0];

struct sdl2 {
    int (*init_subsystem)(Uint32);
    int (*attach)(const virtual_desc*);
    int (*detach)(int);
    void* (*open)(int);
    void (*close)(void*);
    int (*set_axis)(void*, int, Sint16);
    int (*set_button)(void*, int, Uint8);
} s2;
bool loaded = false;
int index = -1;
void* pad = nullptr;
long read_to = 0;

template <typename F>
bool find(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    if (!fn)
        std::fprintf(stderr, "virtual pad: no %s in SDL 2\n", name);
    return fn != nullptr;
}

bool load()
{
    if (loaded)
        return true;
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return false;
    loaded = find(lib, "SDL_InitSubSystem", s2.init_subsystem) &&
             find(lib, "SDL_JoystickAttachVirtualEx", s2.attach) &&
             find(lib, "SDL_JoystickDetachVirtual", s2.detach) && find(lib, "SDL_JoystickOpen", s2.open) &&
             find(lib, "SDL_JoystickClose", s2.close) && find(lib, "SDL_JoystickSetVirtualAxis", s2.set_axis) &&
             find(lib, "SDL_JoystickSetVirtualButton", s2.set_button);
    // The pad's home: SDL 2's joysticks, held for the rest of the process.
    loaded = loaded && s2.init_subsystem(sdl2_init_joystick) == 0;
    return loaded;
}

void plug()
{
    if (pad || !load())
        return;
    virtual_desc d = {};
    d.version = 1;
    d.type = sdl2_type_gamecontroller;
    d.naxes = 2;
    d.nbuttons = button_count;
    for (int b : buttons)
        d.button_mask |= 1u << b;
    d.axis_mask = 3;  // the left stick
    d.name = "Vantrel test pad";
    index = s2.attach(&d);
    pad = index >= 0 ? s2.open(index) : nullptr;
    std::fprintf(stderr, "virtual pad: plugged in as %d\n", index);
}

void unplug()
{
    if (!pad)
        return;
    s2.close(pad);
    s2.detach(index);
    pad = nullptr;
}

// The pad's own number of a standard button; -1 when it has none.
int own_button(int standard)
{
    for (int i = 0; i < button_count; ++i) {
        if (buttons[i] == standard)
            return i;
    }
    return -1;
}

void run(const char* line)
{
    int n = 0, value = 0;
    if (std::strncmp(line, "plug", 4) == 0)
        plug();
    else if (std::strncmp(line, "unplug", 6) == 0)
        unplug();
    else if (pad && std::sscanf(line, "button %d %d", &n, &value) == 2 && own_button(n) >= 0)
        s2.set_button(pad, own_button(n), static_cast<Uint8>(value));
    else if (pad && std::sscanf(line, "axis %d %d", &n, &value) == 2)
        s2.set_axis(pad, n, static_cast<Sint16>(value));
}

// Runs the lines added to the file since the last look.
void read_commands()
{
    const char* name = std::getenv("VANTREL_TEST_PAD_COMMANDS");
    FILE* f = name ? std::fopen(name, "r") : nullptr;
    if (!f)
        return;
    char line[256];
    if (std::fseek(f, read_to, SEEK_SET) == 0) {
        while (std::fgets(line, sizeof line, f) && std::strchr(line, '\n')) {
            read_to = std::ftell(f);
            run(line);
        }
    }
    std::fclose(f);
}

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}

extern "C" {
int SDL_InitSubSystem(Uint32 flags)
{
    const char* plugged = std::getenv("VANTREL_TEST_PAD_PLUGGED");
    if ((flags & SDL_INIT_JOYSTICK) && plugged && std::strcmp(plugged, "1") == 0)
        plug();
    static auto real = next<int (*)(Uint32)>("SDL_InitSubSystem");
    return real(flags);
}

int SDL_PollEvent(SDL_Event* event)
{
    read_commands();
    static auto real = next<int (*)(SDL_Event*)>("SDL_PollEvent");
    return real(event);
}
}
