// The campaign's difficulty curve. Each level's recorded flight is replayed
// once to learn its route: the ship's place frame by frame, and the goals
// met on the way (a button pressed and the gates it left, a turret shot, a
// ball lifted or sunk, a trade). A pilot with a person's limits then follows
// a marker along that route: the marker goes on at the recording's pace
// while the pilot keeps within reach of it, and waits at each goal until
// the pilot has met it too. The pilot fires, takes the ball and buys where
// the recording did, at the matching places, not frames.
#include "campaign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <set>
#include <sstream>

#include "arena.h"
#include "demo.h"
#include "enemies.h"
#include "etc.h"
#include "game.h"
#include "movers.h"
#include "person.h"
#include "recorded_run.h"
#include "weapons.h"

namespace campaign {

namespace {
using person::frame_ms;
using person::sight;
using person::signed_angle;

float clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }
float wrap(float a)
{
    while (a > pi)
        a = static_cast<float>(a - 2 * pi);
    while (a < -pi)
        a = static_cast<float>(a + 2 * pi);
    return a;
}
std::string tile_of(float x, float y)
{
    std::ostringstream out;
    out << "tile (" << static_cast<int>(std::floor(x / 32)) << ", " << static_cast<int>(std::floor(y / 32)) << ")";
    return out.str();
}

// How far the marker goes on without the pilot, in pixels, and how far
// ahead of it the pilot aims, in frames.
const float marker_reach = 48;
const int lead_frames = 8;
// Sight of the goals: 250 ms late.
const int late_frames = 250 / frame_ms;

// The recording's ship in one frame.
struct waypoint {
    float x = 0, y = 0, angle = 0;
    bool fire = false;
};

enum goal_kind { G_PRESS, G_KILL, G_LIFT, G_SINK, G_TRADE };

// What the recording had done by a frame, which the pilot must do too
// before the marker goes on.
struct goal {
    goal_kind kind = G_PRESS;
    float x = 0, y = 0;                    // the button, turret or ball
    std::map<std::pair<int, int>, bool> gates;  // G_PRESS: each gate tile, open or not, once settled
    int count = 0;                          // G_SINK: balls sunk by then
    recorded_run::trade trade;              // G_TRADE
};

struct route {
    std::vector<waypoint> points;  // before each frame
    std::map<int, goal> goals;     // by the frame they were met before
};

bool is_button(arena_t t) { return t >= A_BUTTON_L && t <= A_BUTTON_D_ANIM2; }
bool at_rest(arena_t t) { return t == A_BUTTON_L || t == A_BUTTON_U || t == A_BUTTON_R || t == A_BUTTON_D; }
bool is_gate(arena_t t) { return t >= A_VGATE_CLOSED && t <= A_HGATE_OPEN; }
bool settled_gate(arena_t t)
{
    return t == A_VGATE_CLOSED || t == A_VGATE_OPEN || t == A_HGATE_CLOSED || t == A_HGATE_OPEN;
}

std::vector<std::pair<int, int> > tiles(arena& a, bool (*which)(arena_t))
{
    std::vector<std::pair<int, int> > out;
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (which(a.get(x, y)))
                out.emplace_back(x, y);
        }
    }
    return out;
}

template <typename T>
std::vector<T*> living(arena& a)
{
    std::vector<T*> out;
    for (int i = 0; i < a.num_movers(); ++i) {
        if (T* t = dynamic_cast<T*>(a.get_mover(i)); t && !t->is_dead())
            out.push_back(t);
    }
    return out;
}

ship* ship_of(arena& a) { return dynamic_cast<ship*>(a.get_player_target()); }

// The balls of a level: where each lies at the start, whether it hangs
// from the beam, and how many were sunk.
class ball_watch {
public:
    explicit ball_watch(arena& a)
    {
        for (ball* b : living<ball>(a))
            m_balls.push_back({b, b->m_x, b->m_y, false, 0, 0, false});
    }
    // After a frame: what happened to the balls. broke names where a ball
    // broke, if one did.
    void frame(arena& a, std::string* broke)
    {
        for (watched& w : m_balls) {
            if (w.gone)
                continue;
            bool here = false;
            for (int i = 0; i < a.num_movers() && !here; ++i)
                here = a.get_mover(i) == w.b;
            // A ball taken away with the exit's opening is never looked at
            // again: its place may hold another mover by then.
            w.gone = !here || w.b->is_dead();
            const bool stuck = w.gone || w.b->is_stuck();
            if (w.lifted && stuck) {
                w.lifted = false;
                if (!w.gone && w.b->m_x == w.source_x && w.b->m_y == w.source_y) {
                    if (broke)
                        *broke = "ball broken at " + tile_of(w.last_x + 16, w.last_y + 16);
                } else {
                    ++m_sunk;
                    m_sunk_at = {w.last_x + 16, w.last_y + 16};
                }
            } else if (!stuck) {
                w.lifted = true;
                w.last_x = w.b->m_x;
                w.last_y = w.b->m_y;
            }
        }
    }
    int sunk() const { return m_sunk; }
    // Where the last ball sunk was last seen hanging.
    std::pair<float, float> sunk_at() const { return m_sunk_at; }
    // The centre of a ball hanging from the beam, or (0, 0).
    std::pair<float, float> hanging_at() const
    {
        for (const watched& w : m_balls) {
            if (w.lifted && !w.gone)
                return {w.b->x_centre(), w.b->y_centre()};
        }
        return {0, 0};
    }
    // The centre of the source of a ball hanging from the beam.
    std::pair<float, float> lifted_source() const
    {
        for (const watched& w : m_balls) {
            if (w.lifted)
                return {w.source_x + 16, w.source_y + 16};
        }
        return {0, 0};
    }
    int hanging() const
    {
        return static_cast<int>(std::count_if(m_balls.begin(), m_balls.end(), [](const watched& w) { return w.lifted; }));
    }
private:
    struct watched {
        ball* b;
        float source_x, source_y;
        bool lifted;
        float last_x, last_y;
        bool gone;
    };
    std::vector<watched> m_balls;
    int m_sunk = 0;
    std::pair<float, float> m_sunk_at;
};

std::map<std::pair<int, int>, bool> gates_of(arena& a)
{
    std::map<std::pair<int, int>, bool> out;
    for (const auto& t : tiles(a, is_gate)) {
        const arena_t g = a.get(t.first, t.second);
        out[t] = g == A_VGATE_OPEN || g == A_HGATE_OPEN;
    }
    return out;
}

// The route of runs[which], replayed once.
route learn(const std::vector<recorded_run::run_file>& runs, size_t which)
{
    route r;
    demo::player p(runs, which);
    if (!p.ready())
        return r;
    const recorded_run::run_file& run = runs[which];
    arena& a = p.stage();
    ball_watch balls(a);
    std::map<std::pair<int, int>, arena_t> buttons;
    for (const auto& t : tiles(a, is_button))
        buttons[t] = a.get(t.first, t.second);
    std::vector<std::pair<float, float> > turrets;
    for (turret* t : living<turret>(a))
        turrets.emplace_back(t->x_centre(), t->y_centre());
    std::vector<int> presses;  // frames of presses whose gates are still moving
    waypoint last;
    for (int f = 0;; ++f) {
        if (ship* s = ship_of(a))
            last = {s->x_centre(), s->y_centre(), s->get_angle(), false};
        auto flags = run.flags.upper_bound(f);
        last.fire = flags != run.flags.begin() && std::prev(flags)->second[4] == 'f';
        r.points.push_back(last);
        if (auto t = run.trades.find(f); t != run.trades.end()) {
            goal gl;
            gl.kind = G_TRADE;
            gl.trade = t->second;
            r.goals[f] = gl;
        }
        const int lifted = balls.hanging(), sunk = balls.sunk();
        if (!p.frame())
            break;
        balls.frame(a, nullptr);
        // A goal met in frame f is the marker's to wait at before frame f + 1.
        if (balls.sunk() > sunk) {
            goal gl;
            gl.kind = G_SINK;
            gl.count = balls.sunk();
            gl.x = balls.sunk_at().first;
            gl.y = balls.sunk_at().second;
            r.goals[f + 1] = gl;
        } else if (balls.hanging() > lifted) {
            goal gl;
            gl.kind = G_LIFT;
            gl.x = balls.lifted_source().first;
            gl.y = balls.lifted_source().second;
            r.goals[f + 1] = gl;
        }
        for (auto& b : buttons) {
            const arena_t now = a.get(b.first.first, b.first.second);
            if (at_rest(b.second) && !at_rest(now)) {
                goal gl;
                gl.kind = G_PRESS;
                gl.x = b.first.first * 32 + 16.0f;
                gl.y = b.first.second * 32 + 16.0f;
                r.goals[f + 1] = gl;
                presses.push_back(f + 1);
            }
            b.second = now;
        }
        // The gates a press left, once they stand still.
        const std::vector<std::pair<int, int> > gate_tiles = tiles(a, is_gate);
        const bool still = std::all_of(gate_tiles.begin(), gate_tiles.end(), [&](const std::pair<int, int>& t) {
            return settled_gate(a.get(t.first, t.second));
        });
        if (still) {
            for (int at : presses)
                r.goals[at].gates = gates_of(a);
            presses.clear();
        }
        std::vector<std::pair<float, float> > alive;
        for (turret* t : living<turret>(a))
            alive.emplace_back(t->x_centre(), t->y_centre());
        for (const auto& t : turrets) {
            if (std::find(alive.begin(), alive.end(), t) == alive.end()) {
                goal gl;
                gl.kind = G_KILL;
                gl.x = t.first;
                gl.y = t.second;
                r.goals[f + 1] = gl;
            }
        }
        turrets = alive;
    }
    return r;
}

// The keys the pilot works.
struct keys {
    bool up = false, left = false, right = false, beam = false, fire = false;
};

// A person flying along a route: late sight, slow hands.
class route_pilot {
public:
    route_pilot(const route& r, arena& a, int error_ms, unsigned seed)
        : m_route(r), m_arena(a), m_reflexes(error_ms, seed)
    {
    }

    // The keys for the coming frame. met: whether the goal the marker
    // waits at looked met, 250 ms ago.
    keys press(const std::deque<sight>& seen, bool met, int frame)
    {
        advance(seen, met);
        keys k = m_held;
        k.beam = false;  // a press of Z acts once
        sight now;
        float vx, vy;
        if (m_reflexes.decide(seen, now, vx, vy)) {
            // The fall the picture does not show yet, and the thrust held since.
            const float push = engine_types()[the_game().m_engine].thrust / calc_ship_mass();
            vy += m_arena.gravity() * m_reflexes.late_seconds() - push * m_reflexes.thrust_since() * frame_ms / 1000.0f;
            k = m_held = decide(now, vx, vy, frame);
        }
        m_reflexes.turned(static_cast<int>(k.right) - static_cast<int>(k.left));
        m_reflexes.thrusted(k.up);
        return k;
    }

    // The goal the marker waits at, or null.
    const goal* waiting() const
    {
        auto g = m_route.goals.find(m_at);
        return g == m_route.goals.end() || m_met.count(m_at) ? nullptr : &g->second;
    }
    void met() { m_met.insert(m_at); }
    bool towing = false;
    // Whether the beam shows.
    bool beam_on = false;

private:
    // The marker goes on while the pilot, as seen, keeps within reach.
    void advance(const std::deque<sight>& seen, bool met)
    {
        if (waiting() && met)
            m_met.insert(m_at);
        if (waiting() || m_at + 1 >= static_cast<int>(m_route.points.size()))
            return;
        const sight& s = seen[static_cast<size_t>(std::max(0, static_cast<int>(seen.size()) - 1 - late_frames))];
        const waypoint& w = m_route.points[static_cast<size_t>(m_at)];
        if (std::hypot(w.x - s.x, w.y - s.y) < marker_reach)
            ++m_at;
    }

    keys decide(const sight& s, float vx, float vy, int frame)
    {
        const goal* g = waiting();
        const waypoint& here = m_route.points[static_cast<size_t>(m_at)];
        // The point ahead, not beyond the goal waited at.
        int ahead = std::min(m_at + lead_frames, static_cast<int>(m_route.points.size()) - 1);
        for (int f = m_at; f <= ahead; ++f) {
            if (m_route.goals.count(f) && !m_met.count(f)) {
                ahead = f;
                break;
            }
        }
        waypoint to = m_route.points[static_cast<size_t>(ahead)];
        const int last = static_cast<int>(m_route.points.size()) - 1;
        if (ahead == last && last >= 10) {
            // At the end of the way: on out of the map the way it went.
            const waypoint& before = m_route.points[static_cast<size_t>(last - 10)];
            const float dx = to.x - before.x, dy = to.y - before.y, d = std::hypot(dx, dy);
            if (d > 0) {
                to.x += dx / d * 96;
                to.y += dy / d * 96;
            }
        }
        const float pace = rec_speed(m_at);
        keys k = steer(s, vx, vy, to.x, to.y, towing ? std::min(pace + 15, 40.0f) : pace + 25, towing ? 0.3f : 0.6f);
        if (g && (g->kind == G_PRESS || g->kind == G_KILL)) {
            // To where the recording fired from, then the nose on the target,
            // firing while it points there (the target's width seen from here).
            const float angle = std::atan2(g->x - s.x, -(g->y - s.y)), d = std::hypot(g->x - s.x, g->y - s.y);
            const float off = std::fabs(wrap(angle - signed_angle(s.angle)));
            if (std::hypot(here.x - s.x, here.y - s.y) > 32) {
                k = steer(s, vx, vy, here.x, here.y, 40, 0.4f);
            } else {
                k = aim(s, vy, angle, here.y);
            }
            k.fire = off < std::max(0.1f, std::atan2(14.0f, d)) && d < 300;
            // A button toggles its gates at each hit: one tap, then a look
            // at what it did before the next.
            if (g->kind == G_PRESS) {
                k.fire = k.fire && frame - m_fired_at > 30;
                if (k.fire)
                    m_fired_at = frame;
            }
        } else if (g && g->kind == G_LIFT) {
            k = lift(s, vx, vy, *g, frame);
        } else if (here.fire && !g) {
            k = aim(s, vy, signed_angle(here.angle), here.y);
            k.fire = std::fabs(wrap(signed_angle(here.angle) - signed_angle(s.angle))) < 0.2f;
        } else if (g && g->kind == G_SINK && s.by > 0) {
            // The ball's centre onto where the recording's went down.
            k = steer(s, vx, vy, g->x - (s.bx - s.x), g->y + 8 - (s.by - s.y), 20, 0.2f);
        } else if (g && g->kind == G_TRADE) {
            // Down onto the shop where the recording touched it.
            k = steer(s, vx, vy, here.x, here.y + 24, 20, 0.2f);
        } else if (g && g->kind == G_SINK) {
            k = steer(s, vx, vy, here.x, here.y, 15, 0.2f);
        }
        return k;
    }

    // The ball taken as the first level teaches: from one and a half to three
    // tiles straight above it, still, Z; then up until it rises, and Z again
    // to let go when it does not come a while after.
    keys lift(const sight& s, float vx, float vy, const goal& g, int frame)
    {
        const float speed = std::hypot(vx, vy);
        if (!beam_on) {
            keys k = steer(s, vx, vy, g.x, g.y - 64, 25, 0.3f);
            if (std::fabs(s.x - g.x) < 14 && s.y > g.y - 96 && s.y < g.y - 48 && speed < 20 && frame - m_beam_at > 10) {
                k.beam = true;
                m_beam_at = frame;
            }
            return k;
        }
        const int since = frame - m_beam_at;
        keys k = steer(s, vx, vy, g.x, g.y - (since > 8 ? 90 : 64), 25, 0.3f);
        if (since > 50) {
            k.beam = true;
            m_beam_at = frame;
        }
        return k;
    }

    // The recording's speed about frame f, in pixels a second.
    float rec_speed(int f) const
    {
        const int n = static_cast<int>(m_route.points.size());
        const int a = std::max(0, f - 2), b = std::min(n - 1, f + 2);
        if (b <= a)
            return 30;
        const waypoint &p = m_route.points[static_cast<size_t>(a)], &q = m_route.points[static_cast<size_t>(b)];
        return std::hypot(q.x - p.x, q.y - p.y) / ((b - a) * frame_ms / 1000.0f);
    }

    // Towards (tx, ty) at no more than vmax: lean for the push across that
    // the error in speed asks for, thrust while sinking faster than wanted.
    keys steer(const sight& s, float vx, float vy, float tx, float ty, float vmax, float tilt_max) const
    {
        const float ex = tx - s.x, ey = ty - s.y, d = std::hypot(ex, ey);
        const float speed = std::min(std::max(vmax, 20.0f), 0.6f * d);
        const float want_vx = d > 0 ? ex / d * speed : 0, want_vy = d > 0 ? ey / d * speed : 0;
        // The lean a push across takes grows as the gravity weakens.
        const float g = std::max(m_arena.gravity(), 5.0f);
        const float tilt = clamp(0.5f * (want_vx - vx) / g, -tilt_max, tilt_max);
        const float a = signed_angle(s.angle);
        keys k;
        // A press turns the ship by 0.3 radians at least: a tap when it is
        // most of that off.
        k.right = tilt - a > 0.12f;
        k.left = tilt - a < -0.12f;
        k.up = vy > want_vy && std::cos(a) > 0.3f;
        return k;
    }
    // The nose on angle, the height held at hold_y as well as it goes.
    keys aim(const sight& s, float vy, float angle, float hold_y) const
    {
        const float a = signed_angle(s.angle), diff = wrap(angle - a);
        keys k;
        // A press turns the nose by 0.3 radians at least: none when nearly there.
        k.right = diff > 0.15f;
        k.left = diff < -0.15f;
        const float want_vy = clamp(0.8f * (hold_y - s.y), -40, 40);
        k.up = vy > want_vy && std::cos(a) > 0.4f;
        return k;
    }

    const route& m_route;
    arena& m_arena;
    person::reflexes m_reflexes;
    keys m_held;
    int m_at = 0;
    std::set<int> m_met;
    int m_beam_at = -1000;
    int m_fired_at = -1000;
};

// Whether the pilot's game has met the goal.
bool goal_met(const goal& g, arena& a, const ball_watch& balls)
{
    switch (g.kind) {
    case G_PRESS: {
        const std::map<std::pair<int, int>, bool> now = gates_of(a);
        for (const auto& t : now) {
            if (!settled_gate(a.get(t.first.first, t.first.second)))
                return false;
        }
        return now == g.gates;
    }
    case G_KILL:
        for (turret* t : living<turret>(a)) {
            if (std::hypot(t->x_centre() - g.x, t->y_centre() - g.y) < 16)
                return false;
        }
        return true;
    case G_LIFT:
        return balls.hanging() > 0;
    case G_SINK:
        return balls.sunk() >= g.count;
    case G_TRADE:
        return false;  // met where the shop opens
    }
    return false;
}

// One attempt at runs[which]: empty when the level was completed without
// losing the ship, else what ended it and where.
std::string attempt(const std::vector<recorded_run::run_file>& runs, size_t which, const route& r, int error_ms,
                    unsigned seed)
{
    demo::player p(runs, which);
    if (!p.ready())
        return "no level for its recording";
    game& g = p.played();
    arena& a = p.stage();
    ball_watch balls(a);
    route_pilot pilot(r, a, error_ms, seed);
    std::deque<sight> seen;
    std::deque<bool> met_seen;
    const int lives = g.m_player_status.lives;
    const int limit = 3 * runs[which].complete + 60 * 1000 / frame_ms;
    sight last = {0, 0, 0, 0, 0};
    for (int f = 0; f < limit; ++f) {
        if (ship* s = ship_of(a))
            last = {s->x_centre(), s->y_centre(), s->get_angle(), balls.hanging_at().first, balls.hanging_at().second};
        seen.push_back(last);
        const goal* waiting = pilot.waiting();
        met_seen.push_back(waiting && goal_met(*waiting, a, balls));
        const bool met = met_seen[met_seen.size() - 1 - std::min(met_seen.size() - 1, static_cast<size_t>(late_frames))];
        pilot.towing = balls.hanging() > 0;
        pilot.beam_on = !living<tractor_indicator>(a).empty();
        const keys k = pilot.press(seen, met, f);
        if (pilot.waiting() != waiting)
            met_seen.assign(met_seen.size(), false);
        g.m_key_flags = {k.up, k.left, k.right, k.beam, k.fire};
        recorded_run::step(g);
        std::string broke;
        balls.frame(a, &broke);
        if (!broke.empty())
            return broke;
        if (g.m_player_status.lives < lives || a.player_is_dead())
            return "ship lost at " + tile_of(last.x, last.y);
        if (a.level_complete())
            return "";
        // The shop opened: the recording's trade, when the money pays for it.
        if (const goal* t = pilot.waiting(); t && t->kind == G_TRADE && g.m_player_status.in_shop) {
            const recorded_run::fitting before = recorded_run::fitting::of(g);
            const int money = g.m_player_status.money + before.value() - t->trade.fit.value();
            if (money >= 0)
                recorded_run::apply_trade(g, {t->trade.fit, money});
            pilot.met();
        }
    }
    return "time out at " + tile_of(last.x, last.y);
}
}

std::vector<level_result> fly(int attempts, int error_ms, int only, std::FILE* out)
{
    const std::vector<recorded_run::run_file> runs = demo::recordings();
    std::vector<level_result> results;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (only > 0 && only != runs[i].level)
            continue;
        level_result res;
        res.level = runs[i].level;
        res.name = runs[i].title.substr(runs[i].title.find(": ") == std::string::npos ? 0 : runs[i].title.find(": ") + 2);
        res.attempts = attempts;
        const route r = learn(runs, i);
        for (int n = 0; n < attempts; ++n) {
            const std::string failure =
                r.points.empty() ? "no route" : attempt(runs, i, r, error_ms, 9000u + static_cast<unsigned>(n));
            if (failure.empty())
                ++res.successes;
            else
                ++res.failures[failure];
        }
        std::fprintf(out, "level %d %s: %d/%d\n", res.level, res.name.c_str(), res.successes, res.attempts);
        for (const auto& f : res.failures) {
            const std::string times = f.second > 1 ? " (" + std::to_string(f.second) + " times)" : "";
            std::fprintf(out, "    %s%s\n", f.first.c_str(), times.c_str());
        }
        std::fflush(out);
        results.push_back(res);
    }
    return results;
}

}  // namespace campaign
