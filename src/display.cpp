// The window on the player's screen: scale and the full-screen switch.
#include "display.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include <SDL.h>


namespace display {
int scale = 1;
namespace {
// The desktop's size before the first video mode; 0 when unknown.
int desk_w = 0, desk_h = 0;
}

int fitting_scale(int wanted, int width, int height, int desk_w, int desk_h)
{
    if (width <= 0 || height <= 0 || desk_w <= 0 || desk_h <= 0)
        return std::max(1, wanted);
    int fits = std::max(1, std::min(desk_w / width, desk_h / height));
    return std::max(1, std::min(wanted, fits));
}

namespace {
// Before any video mode, the current one is the desktop's; 0 x 0 when unknown.
void desktop(int& w, int& h)
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    w = info ? info->current_w : 0;
    h = info ? info->current_h : 0;
}
}

void fit_resolution(int& width, int& height)
{
    int desk_w = 0, desk_h = 0;
    desktop(desk_w, desk_h);
    if (desk_w <= 0 || desk_h <= 0 || (width <= desk_w && height <= desk_h))
        return;
    std::cout << "-r" << width << "x" << height << " is larger than the screen (" << desk_w << "x" << desk_h
              << "); using 640x480" << std::endl;
    width = 640;
    height = 480;
}

void prepare(int width, int height)
{
    // Kept for the Options screen's largest scale.
    desktop(desk_w, desk_h);
    if (scale <= 1)
        return;
    int fits = fitting_scale(scale, width, height, desk_w, desk_h);
    if (fits != scale)
        std::cout << "--scale " << scale << " does not fit the screen (" << desk_w << "x"
                  << desk_h << "); using " << fits << std::endl;
    scale = fits;
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(fits).c_str(), 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
}

void toggle_fullscreen()
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen)
        return;
    // The compatibility layer keeps the same surface and scales it to the
    // screen; the picture is shown again at once.
    if (SDL_WM_ToggleFullScreen(screen))
        SDL_UpdateRect(screen, 0, 0, 0, 0);
}

bool is_full_screen()
{
    const SDL_Surface* screen = SDL_GetVideoSurface();
    return screen && (screen->flags & SDL_FULLSCREEN);
}

int largest_scale(int width, int height)
{
    return desk_w > 0 ? fitting_scale(1000, width, height, desk_w, desk_h) : 1;
}

void set_scale(int wanted)
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen)
        return;
    scale = fitting_scale(wanted, screen->w, screen->h, desk_w, desk_h);
    // The compatibility layer reads the scale when the mode is set, and
    // keeps the same surface for a mode of the same size.
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str(), 1);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    SDL_SetVideoMode(screen->w, screen->h, screen->format->BitsPerPixel,
                     SDL_HWSURFACE | (screen->flags & SDL_FULLSCREEN));
}
}
