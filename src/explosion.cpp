// The explosion generator: a picture broken into gibs that fly apart and
// fade over 20 frames, cached by name for the rest of the game.
#include "explosion.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "arena.h"
#include "etc.h"
#include "game.h"

namespace {
// A piece of the picture: its odd-odd origin pixel, the source pixels it carries, and how far it
// moves each frame.
struct gib {
    int o_x, o_y;
    std::vector<std::pair<int, int> > pixels;
    float dx, dy;
};

// Every source pixel with a non-zero alpha is given to the gib at one of
// its odd-odd neighbours, if that neighbour became one.
class gib_set {
public:
    // One index slot per 2 x 2 block, (w / 2 + 1) by (h / 2 + 1), -1 where no gib starts; w = 5, h
    // = 3 gives 3 x 2 = 6 slots.
    gib_set(int w, int h) : m_w(w), m_index(static_cast<size_t>(w / 2 + 1) * (h / 2 + 1), -1) {}

    void add(const gib& g)
    {
        m_index[slot(g.o_x, g.o_y)] = static_cast<int>(m_gibs.size());
        m_gibs.push_back(g);
    }
    // Only odd-odd coordinates can hold a gib. The x / 2 > m_w / 2 test stops a column past the
    // grid from landing in the next row: with w = 4 a row has 3 slots, and x = 7 would otherwise
    // reach slot 3, the next row's first.
    gib* at(int x, int y)
    {
        if (x < 0 || y < 0 || x % 2 == 0 || y % 2 == 0)
            return nullptr;
        size_t s = slot(x, y);
        if (s >= m_index.size() || x / 2 > m_w / 2 || m_index[s] < 0)
            return nullptr;
        return &m_gibs[m_index[s]];
    }
    const std::vector<gib>& all() const { return m_gibs; }

private:
    // Row y / 2, column x / 2; (3, 5) with w = 4 is 2 * 3 + 1 = 7.
    size_t slot(int x, int y) const { return static_cast<size_t>(y / 2) * (m_w / 2 + 1) + x / 2; }

    int m_w;
    std::vector<int> m_index;
    std::vector<gib> m_gibs;
};

// Step 1: about one odd-odd visible pixel in three becomes a gib, flying out
// from the middle with a random wobble.
void choose_gibs(SDL_Surface* start, gib_set& gibs)
{
    // Each gib's step is a random part within ±1.75 plus an outward part growing with its distance
    // from the middle, scaled by MAX_VEL / (w + h + 1): in a 32 x 32 picture, x = 31 adds 15 * 11
    // / 65, about 2.54.
    const int w = start->w, h = start->h;
    for (int x = 1; x < w; x += 2) {
        for (int y = 1; y < h; y += 2) {
            if (getalpha(start, x, y) == 0)
                continue;
            // Every visible odd-odd pixel draws one number here and each chosen gib two more, so
            // how many random draws are used depends on the picture.
            if (randint(3) != 0)
                continue;
            gib g;
            g.o_x = x;
            g.o_y = y;
            double u1 = randu();
            double u2 = randu();
            g.dx = static_cast<float>((u1 - 0.5) * 3.5 +
                                      static_cast<double>(x - w / 2) * explosion_pool::MAX_VEL / (w + h + 1));
            g.dy = static_cast<float>((u2 - 0.5) * 3.5 +
                                      static_cast<double>(y - h / 2) * explosion_pool::MAX_VEL / (w + h + 1));
            gibs.add(g);
        }
    }
}

// Step 2: each visible pixel joins a random odd-odd neighbour's gib.
void share_pixels(SDL_Surface* start, gib_set& gibs)
{
    for (int x = 0; x < start->w; ++x) {
        for (int y = 0; y < start->h; ++y) {
            if (getalpha(start, x, y) == 0)
                continue;
            // An even coordinate picks the neighbour on either side by a draw; an odd one is its
            // own and draws nothing. A pixel whose chosen neighbour is off the picture or not a
            // gib goes into no gib and is missing from every frame.
            int gx = x % 2 == 1 ? x : (randint(2) == 0 ? x - 1 : x + 1);
            int gy = y % 2 == 1 ? y : (randint(2) == 0 ? y - 1 : y + 1);
            if (gib* g = gibs.at(gx, gy))
                g->pixels.push_back(std::make_pair(x, y));
        }
    }
}

// Step 3: frame f, five times the picture's size, the gibs f steps out.
SDL_Surface* draw_frame(SDL_Surface* start, const gib_set& gibs, int f)
{
    const int w = start->w, h = start->h;
    SDL_Surface* frame = create_surface(5 * w, 5 * h, alpha_channel);
    if (!frame)
        return nullptr;
    // The picture sits in the middle of the five-times frame, 2w in and 2h down, leaving room for
    // gibs flying out.
    const int x_adj = (5 * w - w) / 2, y_adj = (5 * h - h) / 2;
    SDL_LockSurface(frame);
    for (const gib& g : gibs.all()) {
        for (const std::pair<int, int>& p : g.pixels) {
            // Products in single precision, truncated.
            int dest_x = static_cast<int>(g.dx * static_cast<float>(f)) + p.first + x_adj;
            int dest_y = static_cast<int>(g.dy * static_cast<float>(f)) + p.second + y_adj;
            if (dest_x < 0 || dest_y < 0 || dest_x >= frame->w || dest_y >= frame->h)
                continue;
            Uint8 r, gr, b, a;
            SDL_GetRGBA(getpixel(start, p.first, p.second), start->format, &r, &gr, &b, &a);
            // Alpha is kept whole up to frame 10, then falls by a tenth a frame: f = 15 halves it
            // and f = 19 leaves a tenth.
            if (f > 10)
                a = static_cast<Uint8>(a * (20 - f) / 10);
            putpixel(frame, dest_x, dest_y, SDL_MapRGBA(frame->format, r, gr, b, a));
        }
    }
    SDL_UnlockSurface(frame);
    return frame;
}

std::vector<SDL_Surface*> make_frames(SDL_Surface* start)
{
    std::vector<SDL_Surface*> frames;
    // Something without a picture bursts into nothing: small empty frames.
    if (!start) {
        for (int f = 0; f < explosion_pool::FRAMES; ++f)
            frames.push_back(create_surface(5, 5, alpha_channel));
        return frames;
    }
    gib_set gibs(start->w, start->h);
    // One lock covers every read of start in the three steps.
    SDL_LockSurface(start);
    choose_gibs(start, gibs);
    share_pixels(start, gibs);
    for (int f = 0; f < explosion_pool::FRAMES; ++f)
        frames.push_back(draw_frame(start, gibs, f));
    SDL_UnlockSurface(start);
    return frames;
}
}

Uint8 getalpha(SDL_Surface* bmp, int x, int y)
{
    Uint8 r, g, b, a;
    SDL_GetRGBA(getpixel(bmp, x, y), bmp->format, &r, &g, &b, &a);
    return a;
}

explosion::explosion(std::vector<SDL_Surface*>* frames) : m_frame_index(0), m_frames(frames) {}

explosion::~explosion() {}

// Going past the last frame kills the mover and holds the index on that frame, so pic stays valid
// until the arena removes it.
void explosion::do_stuff(float)
{
    ++m_frame_index;
    if (m_frame_index >= static_cast<int>(m_frames->size())) {
        die();
        m_frame_index = static_cast<int>(m_frames->size()) - 1;
    }
}

SDL_Surface* explosion::pic() const { return (*m_frames)[m_frame_index]; }

explosion_pool::~explosion_pool() { clear(); }

void explosion_pool::clear()
{
    for (auto& entry : m_explosions) {
        for (SDL_Surface* frame : entry.second)
            SDL_FreeSurface(frame);
    }
    m_explosions.clear();
}

// Frames are made once per name; a later call under that name reuses them whatever start it
// passes. std::map keeps its elements in place on insertion, so the vector pointer given to the
// explosion stays valid until clear.
explosion* explosion_pool::get_explosion(const std::string& name, SDL_Surface* start)
{
    auto found = m_explosions.find(name);
    if (found == m_explosions.end())
        found = m_explosions.emplace(name, make_frames(start)).first;
    return new explosion(&found->second);
}

namespace {
// A surface of the same size, format, alpha and pixels.
SDL_Surface* copy_of(SDL_Surface* s)
{
    if (!s)
        return nullptr;
    const SDL_PixelFormat* f = s->format;
    SDL_Surface* c = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                          f->Bmask, f->Amask);
    if (!c)
        return nullptr;
    SDL_LockSurface(s);
    SDL_LockSurface(c);
    // Copied row by row because the two surfaces' pitches may differ; row counts only the pixels'
    // bytes.
    const size_t row = static_cast<size_t>(s->w) * f->BytesPerPixel;
    for (int y = 0; y < s->h; ++y)
        std::memcpy(static_cast<Uint8*>(c->pixels) + y * c->pitch, static_cast<Uint8*>(s->pixels) + y * s->pitch,
                    row);
    SDL_UnlockSurface(c);
    SDL_UnlockSurface(s);
    // The per-surface alpha and the colour key follow the pixels so that the copy is drawn like
    // the original.
    SDL_SetAlpha(c, s->flags & SDL_SRCALPHA, f->alpha);
    if (s->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(c, SDL_SRCCOLORKEY, f->colorkey);
    return c;
}
}

std::vector<std::string> explosion_pool::names() const
{
    std::vector<std::string> all;
    for (const auto& entry : m_explosions)
        all.push_back(entry.first);
    return all;
}

// Each frame is copied, so each pool frees only its own surfaces.
void explosion_pool::copy_from(const explosion_pool& other, const std::vector<std::string>* names)
{
    for (const auto& entry : other.m_explosions) {
        if (m_explosions.count(entry.first) ||
            (names && std::find(names->begin(), names->end(), entry.first) == names->end()))
            continue;
        std::vector<SDL_Surface*> frames;
        for (SDL_Surface* frame : entry.second)
            frames.push_back(copy_of(frame));
        m_explosions.emplace(entry.first, frames);
    }
}

// The pool caches frames by name, so pic is read only the first time that name explodes in this
// game.
void explode_at(arena& ar, const std::string& name, SDL_Surface* pic, float x, float y, float dx, float dy)
{
    explosion* e = the_game().m_exp_pool.get_explosion(name, pic);
    e->teleport_centre(x, y);
    e->m_dx = dx;
    e->m_dy = dy;
    ar.add_mover(e);
}
