// Pixel, surface, rotation, fade and random-number utilities shared by
// every module of the game, and the stop request of the signal handlers.
#include "etc.h"

#include <cmath>
#include <sstream>

namespace {
// The byte offset steps whole rows by pitch, which may exceed w * bytes per pixel, then x pixels;
// on a 32-bit surface of pitch 256, (3, 2) is byte 2 * 256 + 12 = 524.
Uint8* pixel_address(SDL_Surface* surface, int x, int y)
{
    int bpp = surface->format->BytesPerPixel;
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
}
}

// A one-byte pixel is returned as its palette index; sizes other than 1 to 4 bytes read as 0.
Uint32 getpixel(SDL_Surface* surface, int x, int y)
{
    Uint8* p = pixel_address(surface, x, y);
    switch (surface->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<Uint16*>(p);
    case 3:
        // Always this byte order, whatever the machine's.
        return p[0] | p[1] << 8 | p[2] << 16;
    case 4:
        return *reinterpret_cast<Uint32*>(p);
    default:
        return 0;
    }
}

// Sizes other than 1 to 4 bytes are left unwritten.
void putpixel(SDL_Surface* surface, int x, int y, Uint32 pixel)
{
    Uint8* p = pixel_address(surface, x, y);
    switch (surface->format->BytesPerPixel) {
    case 1:
        *p = static_cast<Uint8>(pixel);
        break;
    case 2:
        *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(pixel);
        break;
    case 3:
        // The low 16 bits as one word, then bits 16-23 into the third byte.
        *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(pixel);
        p[2] = static_cast<Uint8>(pixel >> 16);
        break;
    case 4:
        *reinterpret_cast<Uint32*>(p) = pixel;
        break;
    default:
        break;
    }
}

float dist(float x, float y) { return std::sqrt(x * x + y * y); }

SDL_Surface* create_surface(int w, int h, alphanity al)
{
    // The alpha mask is given only with alpha_channel; SDL_CreateRGBSurface starts the pixels at
    // zero, so an alpha surface begins fully transparent.
    Uint32 amask = al == alpha_channel ? 0xFF000000 : 0;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_HWSURFACE, w, h, 32, 0x000000FF, 0x0000FF00,
                                          0x00FF0000, amask);
    if (s)
        SDL_SetColorKey(s, SDL_RLEACCEL, 0);  // no SDL_SRCCOLORKEY: no colour key
    return s;
}

// Works backwards: each destination pixel's centre (the +0.5) is turned back into the source, so
// every destination pixel is filled at most once and none is left as a gap. For a 4-wide
// destination, x = 0 gives xc = -1.5.
void rotate(SDL_Surface* from, SDL_Surface* to, double angle)
{
    SDL_LockSurface(from);
    SDL_LockSurface(to);
    double s = std::sin(angle);
    double c = std::cos(angle);
    for (int x = 0; x < to->w; ++x) {
        for (int y = 0; y < to->h; ++y) {
            double xc = x - to->w / 2.0 + 0.5;
            double yc = y - to->h / 2.0 + 0.5;
            // float on purpose: the source point is rounded to single precision before the floor
            float fx = static_cast<float>(xc * c + yc * s + from->w / 2.0);
            float fy = static_cast<float>(-xc * s + yc * c + from->h / 2.0);
            int sx = static_cast<int>(std::floor(fx));
            int sy = static_cast<int>(std::floor(fy));
            if (sx < 0 || sx >= from->w || sy < 0 || sy >= from->h)
                continue;
            Uint8 r, g, b, a;
            SDL_GetRGBA(getpixel(from, sx, sy), from->format, &r, &g, &b, &a);
            putpixel(to, x, y, SDL_MapRGBA(to->format, r, g, b, a));
        }
    }
    SDL_UnlockSurface(to);
    SDL_UnlockSurface(from);
}

// randu reaches 1.0 when rand15 gives 32767, so k can equal i and is clamped to i - 1: for i = 3
// that draw gives 2. For i = 0, minmax(0, 0, -1) gives 0.
int randint(int i)
{
    int k = static_cast<int>(static_cast<double>(randu()) * i);
    return minmax(0, k, i - 1);
}

// Box-Muller with 15-bit draws; r = 0 is redrawn because log(32767 / 0) is infinite. With r in
// 1..32767 the log is never negative, and r = 32767 gives 0.
float randn()
{
    int r;
    do {
        r = rand15();
    } while (r == 0);
    int u = rand15();
    return static_cast<float>(std::sqrt(2.0 * std::log(32767.0 / r)) *
                              std::cos(u * 6.283185307179586 / 32767.0));
}

void fade_out(SDL_Surface* screen, SDL_Rect rect)
{
    const int frames = 30;
    const int delay = 30;
    Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    SDL_Surface* copy = create_surface(rect.w, rect.h, no_alpha_channel);
    if (!copy)
        return;
    SDL_Rect src = rect;
    SDL_UpperBlit(screen, &src, copy, nullptr);
    // A stop cuts the fade short; the next screen leaves.
    for (int counter = frames * 255; counter > 0 && !stop_requested; counter -= 255) {
        SDL_Rect dst = rect;
        SDL_FillRect(screen, &dst, black);
        SDL_SetAlpha(copy, SDL_SRCALPHA, static_cast<Uint8>(counter / frames));
        // SDL_FillRect clips dst and SDL_UpperBlit writes the blitted area into it, so it is reset
        // before each use.
        dst = rect;
        SDL_UpperBlit(copy, nullptr, screen, &dst);
        SDL_UpdateRect(screen, rect.x, rect.y, rect.w, rect.h);
        SDL_Delay(delay);
    }
    SDL_FreeSurface(copy);
}

std::string int2str(int i)
{
    std::ostringstream out;
    out << i;
    return out.str();
}

// Nine digits at most keep v within an int, 999999999 < 2^31. "-12x" from at = 0 gives -12 with at
// = 3; a lone "-" fails, as i == start.
bool read_int(const std::string& text, std::size_t& at, int& value)
{
    const bool minus = at < text.size() && text[at] == '-';
    std::size_t i = at + (minus ? 1 : 0), start = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9)
        v = v * 10 + (text[i++] - '0');
    if (i == start || (i < text.size() && text[i] >= '0' && text[i] <= '9'))
        return false;
    value = static_cast<int>(minus ? -v : v);
    at = i;
    return true;
}

// Fails on an empty text, a blank, a '+' or anything after the digits.
bool whole_int(const std::string& text, int& value)
{
    std::size_t at = 0;
    int v = 0;
    if (!read_int(text, at, v) || at != text.size())
        return false;
    value = v;
    return true;
}

volatile std::sig_atomic_t stop_requested = 0;

// m_state is declared before m_before, so it is zeroed before initstate seeds it with 1, installs
// it and returns the state that was current.
own_random_state::own_random_state() : m_state(), m_before(initstate(1, m_state, sizeof m_state)) {}

own_random_state::~own_random_state()
{
    // A null from initstate means nothing was swapped, so nothing is put back.
    if (m_before)
        setstate(m_before);
}

void leave_if_stopped()
{
    if (stop_requested)
        throw stopped();
}

namespace pacing {
Uint32 (*ticks)() = SDL_GetTicks;
void (*delay)(Uint32 ms) = SDL_Delay;

// Unsigned subtraction keeps spent right across a tick wrap: started 1000 and ticks 1015 wait 25
// ms, while 50 ms spent waits 0.
void rest_of_frame(Uint32 started)
{
    Uint32 spent = ticks() - started;
    delay(spent < FRAME_MS ? FRAME_MS - spent : 0);
}
}
