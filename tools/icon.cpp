// The menu icon: the game's own ship, thrusting up past a planet in a
// rounded badge of deep space, in the house palette. Every size is drawn
// from the same recipe on a 64-unit grid, so small sizes stay sharp.
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "palette.h"
#include "pictures.h"
#include "random.h"

namespace icon {

namespace {
using draw::canvas;
using draw::mask;
using draw::point;

// The ship's centre and size on the 64-unit grid, and its three nozzles
// (the pods' and the tail's) in the ship's own frame.
const point ship_at = {32, 28.5f};
const float ship_units = 1.3f;
const float nozzle_x[] = {-13.1f, 0, 13.1f};
const float nozzle_y = 15;

const point planet_at = {58, 66};
const float planet_radius = 24;

void paint_badge(canvas& c, const mask& badge, float u)
{
    const float n = static_cast<float>(c.width());
    draw::look space;
    space.body = draw::linear({0, 0}, {0, n}, {{0, palette::space_top}, {0.55f, palette::space_mid},
                                               {1, palette::space_low}});
    space.outline_ink = palette::ink;
    space.outline_width = std::max(1.0f, 0.6f * u);
    space.rim_light = draw::fade(palette::panel_edge, 0.9f);
    space.light_dx = -std::max(1, static_cast<int>(std::lround(0.5f * u)));
    space.light_dy = space.light_dx;
    draw::draw_shape(c, badge, space);

    // A violet and a teal cloud, added to the sky inside the badge.
    draw::fill(c, badge, draw::radial({14 * u, 14 * u}, 30 * u, {{0, draw::fade(palette::nebula_violet, 0.8f)},
                                                                 {1, draw::fade(palette::nebula_violet, 0)}}),
               1, draw::blend::ADD);
    draw::fill(c, badge, draw::radial({52 * u, 30 * u}, 22 * u, {{0, draw::fade(palette::nebula_teal, 0.7f)},
                                                                 {1, draw::fade(palette::nebula_teal, 0)}}),
               1, draw::blend::ADD);
}

void paint_stars(canvas& c, const mask& badge, float u)
{
    const float n = static_cast<float>(c.width());
    gen::rng stars(64);
    // Fewer stars on the small sizes, where each one is a larger part.
    const int count = static_cast<int>(18 + n / 4);
    const float margin = 4 * u;
    draw::starfield(c, stars, count, [&](float x, float y) {
        bool inside = x > margin && y > margin && x < n - margin && y < n - margin;
        bool off_planet = std::hypot(x - planet_at.x * u, y - planet_at.y * u) > (planet_radius + 3) * u;
        bool off_ship = std::hypot(x - ship_at.x * u, (y - ship_at.y * u) * 0.8f) > 21 * u;
        return inside && off_planet && off_ship && badge.get(static_cast<int>(x), static_cast<int>(y)) > 0.99f;
    });
}

void paint_planet(canvas& c, const mask& badge, float u)
{
    const point centre = {planet_at.x * u, planet_at.y * u};
    const float r = planet_radius * u;
    mask air(c.width(), c.height());
    draw::fill_circle(air, centre, r + 3 * u);
    air.intersect(badge);
    draw::fill(c, air, draw::radial(centre, r + 3 * u, {{0.85f, draw::fade(palette::atmosphere, 0.7f)},
                                                        {1, draw::fade(palette::atmosphere, 0)}}),
               1, draw::blend::ADD);
    mask disc(c.width(), c.height());
    draw::fill_circle(disc, centre, r);
    disc.intersect(badge);
    draw::fill(c, disc, draw::sphere(centre, r, palette::planet_dark, palette::planet_light,
                                     draw::mix(palette::planet_light, palette::planet_band, 0.5f)));
}

// The exhaust of the three nozzles: a long flame from the tail, shorter
// ones from the pods, each glowing.
void paint_flames(canvas& c, float u)
{
    const float k = ship_units * u;
    auto at = [&](float x, float y) { return point{ship_at.x * u + k * x, ship_at.y * u + k * y}; };
    mask flames(c.width(), c.height());
    for (float x : nozzle_x) {
        float length = x == 0 ? 11.0f : 7.0f, half = x == 0 ? 2.2f : 1.3f;
        draw::path p;
        p.add({at(x - half, nozzle_y - 0.5f), at(x + half, nozzle_y - 0.5f), at(x, nozzle_y + length)});
        draw::fill_path(flames, p);
    }
    draw::glow(c, flames, palette::ember, 1.5f * u, 1.4f);
    draw::fill(c, flames, draw::linear(at(0, nozzle_y), at(0, nozzle_y + 10),
                                       {{0, palette::flame_core}, {0.5f, palette::flame},
                                        {1, draw::fade(palette::ember, 0.4f)}}));
}
}

const std::vector<int>& sizes()
{
    static const std::vector<int> all = {48, 64, 128, 256};
    return all;
}

std::string file_name(int size) { return "vantrel_" + std::to_string(size) + ".png"; }

canvas picture(int size)
{
    const float n = static_cast<float>(size), u = n / 64;
    canvas c(size, size);
    mask badge(size, size);
    draw::fill_rounded_rect(badge, 2 * u, 2 * u, n - 2 * u, n - 2 * u, 11 * u);

    paint_badge(c, badge, u);
    paint_stars(c, badge, u);
    paint_planet(c, badge, u);
    // A soft light behind the ship lifts its dark outline off the sky.
    draw::fill(c, badge, draw::radial({ship_at.x * u, ship_at.y * u}, 24 * u,
                                      {{0, draw::fade(palette::glass, 0.35f)}, {1, draw::fade(palette::glass, 0)}}),
               1, draw::blend::ADD);
    paint_flames(c, u);
    pictures::draw_ship(c, {ship_at.x * u, ship_at.y * u}, ship_units * u);
    return c;
}

void write_icons(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    for (int size : sizes())
        draw::write_png(picture(size), (std::filesystem::path(dir) / file_name(size)).string());
}

}
