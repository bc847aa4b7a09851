// The pilot benchmark: a pilot with a person's limits tries the first
// level's lift, carry and sink a number of times (20 unless told), in the
// first level as it stood before its gentle air (first_flight_before.txt
// beside this file) and in the shipped one, and prints how many attempts
// succeed in each, with the hover share and drift half-life of each level.
//
// The pilot sees the ship, the ball and the sink as they were 250 ms ago,
// changes its keys at most every 100 ms and holds each press at least as
// long, with random errors in its timing (a seed of its own per attempt);
// it knows nothing of the level but what the screen shows: the walls, the
// ball, the sink. It is a measurement, not a test: nothing is asserted.
//
// With --campaign it flies every level instead (campaign.cpp) and draws the
// curve into docs/difficulty.png.
//
// Run it from a run folder:
//   cd build/run && ../vantrel_pilot_bench [attempts]
//   cd build/run && ../vantrel_pilot_bench --campaign [attempts [level]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>
#include <unistd.h>

#include "arena.h"
#include "bench_game.h"
#include "campaign.h"
#include "difficulty_chart.h"
#include "dirs.h"
#include "game.h"
#include "handling.h"
#include "levels.h"
#include "movers.h"
#include "person.h"

namespace {
using person::frame_ms;
using person::sight;
using person::signed_angle;

struct cell {
    int x, y;
    bool operator<(const cell& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const cell& o) const { return x == o.x && y == o.y; }
};

float centre_of(int t) { return t * 32 + 16.0f; }
float clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// The walls as the screen shows them: where the ship fits, and the shortest
// way through such places.
class walls {
public:
    explicit walls(arena& a) : m_w(a.width()), m_h(a.height())
    {
        for (int x = 0; x < m_w; ++x) {
            for (int y = 0; y < m_h; ++y) {
                arena_t t = a.get(x, y);
                m_open.push_back(t == A_EMPTY || t == A_SOURCE);
            }
        }
    }
    bool open(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_w && y < m_h && m_open[static_cast<size_t>(x * m_h + y)];
    }
    // The ship fits with its centre in c, and `below` free rows under it
    // leave room for a ball.
    bool roomy(const cell& c, int below) const
    {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1 + below; ++dy) {
                if (!open(c.x + dx, c.y + dy))
                    return false;
            }
        }
        return true;
    }
    // The farthest point of the shortest way from `from` to `to` that the
    // ship sees in a straight line through roomy cells; `to` itself when
    // there is no way.
    std::pair<float, float> towards(float fx, float fy, float tx, float ty, int below) const
    {
        const cell from = nearest_roomy(fx, fy, below), to = {static_cast<int>(tx) / 32, static_cast<int>(ty) / 32};
        std::map<cell, cell> came;
        std::deque<cell> todo = {from};
        came[from] = from;
        while (!todo.empty() && !came.count(to)) {
            const cell c = todo.front();
            todo.pop_front();
            for (cell n : {cell{c.x + 1, c.y}, cell{c.x - 1, c.y}, cell{c.x, c.y + 1}, cell{c.x, c.y - 1}}) {
                if (roomy(n, below) && came.emplace(n, c).second)
                    todo.push_back(n);
            }
        }
        if (!came.count(to) || from == to)
            return {tx, ty};
        std::vector<cell> way;
        for (cell c = to; !(c == from); c = came[c])
            way.push_back(c);
        for (const cell& c : way) {  // from the far end back
            const float cx = c == to ? tx : centre_of(c.x), cy = c == to ? ty : centre_of(c.y);
            if (clear(fx, fy, cx, cy, below))
                return {cx, cy};
        }
        return {centre_of(way.back().x), centre_of(way.back().y)};
    }

private:
    cell nearest_roomy(float x, float y, int below) const
    {
        const cell here = {static_cast<int>(x) / 32, static_cast<int>(y) / 32};
        cell best = here;
        float best_d = 1e9f;
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                const cell c = {here.x + dx, here.y + dy};
                const float d = std::hypot(centre_of(c.x) - x, centre_of(c.y) - y);
                if (roomy(c, below) && d < best_d) {
                    best_d = d;
                    best = c;
                }
            }
        }
        return best;
    }
    bool clear(float x0, float y0, float x1, float y1, int below) const
    {
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 8) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float f = static_cast<float>(i) / steps;
            if (!roomy({static_cast<int>((x0 + f * (x1 - x0)) / 32), static_cast<int>((y0 + f * (y1 - y0)) / 32)},
                       below))
                return false;
        }
        return true;
    }

    int m_w, m_h;
    std::vector<bool> m_open;
};

// The four keys the pilot works.
struct keys {
    bool up = false, left = false, right = false, beam = false;
};

// A person at the controls: late sight, slow hands, no sums of the physics.
class pilot {
public:
    // error_ms: how much later than it meant, at most, the pilot changes
    // its keys.
    pilot(const walls& w, float sink_x, float sink_y, int error_ms, unsigned seed)
        : m_walls(w), m_sink_x(sink_x), m_sink_y(sink_y), m_reflexes(error_ms, seed)
    {
    }

    // The keys for the coming frame, from what was seen up to now.
    keys press(const std::deque<sight>& seen)
    {
        keys k = m_held;
        k.beam = false;  // a press of Z acts once
        sight now;
        float vx, vy;
        if (m_reflexes.decide(seen, now, vx, vy))
            k = m_held = decide(now, vx, vy);
        m_reflexes.turned(static_cast<int>(k.right) - static_cast<int>(k.left));
        return k;
    }

private:
    enum stage { TO_BALL, LIFTING, CARRYING, LOWERING };

    keys decide(const sight& s, float vx, float vy)
    {
        keys k;
        const bool slow = std::hypot(vx, vy) < 20;
        switch (m_stage) {
        case TO_BALL: {
            m_source_x = s.bx;
            m_source_y = s.by;
            // Anywhere one and a half to three tiles straight above it.
            const float hx = s.bx, hy = s.by - 64;
            k = steer(s, vx, vy, hx, hy, 60, 0.6f, 0);
            if (std::fabs(s.x - hx) < 14 && s.y > s.by - 96 && s.y < s.by - 48 && slow) {
                k.beam = true;
                m_stage = LIFTING;
                m_since = 0;
            }
            break;
        }
        case LIFTING:
            // Over the source until the ball comes up; higher when it lags.
            ++m_since;
            k = steer(s, vx, vy, m_source_x, m_source_y - (m_since > 8 ? 90 : 64), 30, 0.3f, 0);
            if (s.by < m_source_y - 24)
                m_stage = CARRYING;
            else if (m_since > 20 && s.by == m_source_y)
                m_stage = TO_BALL;  // the beam took nothing
            break;
        case CARRYING: {
            const float hx = m_sink_x, hy = m_sink_y - 96;
            k = steer(s, vx, vy, hx, hy, 30, 0.3f, 1);  // at walking pace
            if (std::fabs(s.x - hx) < 10 && std::fabs(s.y - hy) < 16 && slow)
                m_stage = LOWERING;
            break;
        }
        case LOWERING:
            // The ball's centre onto the sink's.
            k = steer(s, vx, vy, m_sink_x, m_sink_y - (s.by - s.y), 25, 0.2f, 0);
            break;
        }
        return k;
    }

    // Towards (tx, ty) along the walls at no more than vmax: lean for the
    // push across that the error in speed asks for, thrust while sinking
    // faster than wanted.
    keys steer(const sight& s, float vx, float vy, float tx, float ty, float vmax, float tilt_max, int below)
    {
        const std::pair<float, float> to = m_walls.towards(s.x, s.y, tx, ty, below);
        const float ex = to.first - s.x, ey = to.second - s.y, d = std::hypot(ex, ey);
        const float speed = std::min(vmax, 0.6f * d);
        const float want_vx = d > 0 ? ex / d * speed : 0, want_vy = d > 0 ? ey / d * speed : 0;
        const float tilt = clamp(0.02f * (want_vx - vx), -tilt_max, tilt_max);
        const float a = signed_angle(s.angle);
        keys k;
        // A press turns the ship by 0.3 radians at least: a tap when it is
        // most of that off.
        k.right = tilt - a > 0.12f;
        k.left = tilt - a < -0.12f;
        k.up = vy > want_vy && std::cos(a) > 0.5f;
        return k;
    }

    const walls& m_walls;
    float m_sink_x, m_sink_y;
    person::reflexes m_reflexes;
    keys m_held;
    stage m_stage = TO_BALL;
    int m_since = 0;
    float m_source_x = 0, m_source_y = 0;
};

sight look(arena& a, ball* b)
{
    ship* s = dynamic_cast<ship*>(a.get_player_target());
    return {s ? s->x_centre() : 0, s ? s->y_centre() : 0, s ? s->get_angle() : 0, b->x_centre(), b->y_centre()};
}

// Builds the first level of a file into the fresh game; false when it
// cannot be read.
bool first_level(const std::string& file, bench::new_game& fresh)
{
    try {
        level_loader loader(file);
        std::string description;
        return loader.next_level(fresh.a, description);
    } catch (...) {
        return false;
    }
}

// One attempt: from the level's start, the ball lifted off its source,
// carried and sunk within two minutes of play, before it breaks.
bool attempt(const std::string& file, int error_ms, unsigned seed)
{
    bench::new_game fresh(seed);
    if (!first_level(file, fresh))
        return false;
    game& g = fresh.g;
    arena& a = fresh.a;
    ball* b = nullptr;
    float sink_x = 0, sink_y = 0;
    for (int i = 0; i < a.num_movers(); ++i) {
        if (mover* m = a.get_mover(i); m && m->is(MK_BALL))
            b = static_cast<ball*>(m);
    }
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (a.get(x, y) == A_SINK) {
                sink_x = centre_of(x);
                sink_y = centre_of(y);
            }
        }
    }
    if (!b || sink_x == 0)
        return false;
    const float source_x = b->m_x, source_y = b->m_y;
    const walls w(a);
    pilot p(w, sink_x, sink_y, error_ms, seed);
    std::deque<sight> seen;
    const int score = g.m_player_status.score;
    bool lifted = false;
    for (int f = 0; f < 120 * 1000 / frame_ms; ++f) {
        // Shots do not count here: the turret is no part of the carry.
        g.m_player_status.invulnerability = MAX_INVULNERABILITY;
        seen.push_back(look(a, b));
        const keys k = p.press(seen);
        g.m_key_flags = {k.up, k.left, k.right, k.beam, false};
        step_frame(g);
        if (g.m_player_status.score >= score + 1000)
            return true;  // sunk: the ball is gone with its bowl
        lifted = lifted || !b->is_stuck();
        if (lifted && b->is_stuck() && b->m_x == source_x && b->m_y == source_y)
            return false;  // broken, back on its source
    }
    return false;
}

// Successes in a number of attempts, each with a seed of its own.
int successes(const std::string& file, int error_ms, int attempts)
{
    int n = 0;
    for (int i = 0; i < attempts; ++i)
        n += attempt(file, error_ms, 7000u + static_cast<unsigned>(i));
    return n;
}
}

// The whole campaign, each level along its recorded flight, and its curve
// drawn into docs/difficulty.png; or one level of it, without the picture.
int fly_campaign(int attempts, int only)
{
    const int error_ms = 250;
    std::printf("every level along its recorded flight, presses late by up to %d ms: successes in %d attempts\n\n",
                error_ms, attempts);
    std::fflush(stdout);
    // The game's own log (standard output) is dropped while the pilot flies.
    std::FILE* out = fdopen(dup(1), "w");
    if (!out || !std::freopen("/dev/null", "w", stdout)) {
        std::printf("cannot set the game's log aside\n");
        return 1;
    }
    const std::vector<campaign::level_result> results = campaign::fly(attempts, error_ms, only, out);
    // The curve is the whole campaign's.
    const std::string chart = VANTREL_DOCS_DIR "/difficulty.png";
    if (only > 0) {
        std::fclose(out);
        return 0;
    }
    try {
        difficulty_chart::write(results, error_ms, chart);
    } catch (const std::exception& e) {
        std::fprintf(out, "cannot write %s: %s\n", chart.c_str(), e.what());
        return 1;
    }
    std::fprintf(out, "\nthe curve: %s\n", chart.c_str());
    std::fclose(out);
    return 0;
}

int main(int argc, char** argv)
{
    const bool whole = argc > 1 && std::string(argv[1]) == "--campaign";
    const int first = whole ? 2 : 1;
    const int attempts = argc > first ? std::max(1, std::atoi(argv[first])) : 20;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
    if (whole) {
        const int status = fly_campaign(attempts, argc > 3 ? std::atoi(argv[3]) : 0);
        SDL_Quit();
        return status;
    }
    const std::string before = VANTREL_BENCH_DIR "/first_flight_before.txt", now = dirs::level_file;

    std::printf("the first level's handling, measured in its arena\n\n");
    std::printf("| %-6s | %28s | %24s | %15s |\n", "level", "hover share, with the ball", "drift after 0.4 s burst",
                "drift half-life");
    std::printf("|%s|%s|%s|%s|\n", std::string(8, '-').c_str(), std::string(30, '-').c_str(),
                std::string(26, '-').c_str(), std::string(17, '-').c_str());
    for (const std::string& file : {before, now}) {
        bench::new_game fresh;
        if (!first_level(file, fresh)) {
            std::printf("cannot read %s\n", file.c_str());
            return 1;
        }
        const float share = handling::hover_share(fresh.g, fresh.a);
        const handling::drift d = handling::measure_drift(fresh.g, fresh.a);
        std::printf("| %-6s | %26.1f %% | %19.1f px/s | %13.2f s |\n", file == before ? "before" : "now",
                    100 * share, d.speed, d.half_life);
    }

    std::printf("\nlift, carry and sink by a pilot with a person's limits: successes in %d attempts\n\n", attempts);
    std::printf("| %-26s | %6s | %6s |\n", "presses late by up to", "before", "now");
    std::printf("|%s|%s|%s|\n", std::string(28, '-').c_str(), std::string(8, '-').c_str(), std::string(8, '-').c_str());
    for (int error_ms : {80, 150, 250}) {
        std::printf("| %23d ms | %3d/%-2d | %3d/%-2d |\n", error_ms, successes(before, error_ms, attempts), attempts,
                    successes(now, error_ms, attempts), attempts);
        std::fflush(stdout);
    }
    SDL_Quit();
    return 0;
}
