// A person's limits at the controls, shared by the benchmark's pilots: what
// the screen showed a while ago (sight), and hands that change the keys at
// most every 100 ms, late by a random error (reflexes, a seed per person).
#ifndef VANTREL_BENCH_PERSON_H
#define VANTREL_BENCH_PERSON_H

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "etc.h"

namespace person {

const int frame_ms = 40;

// Where the ship and the ball are, in one frame.
struct sight {
    float x, y, angle;  // the ship's centre and heading (clockwise from up)
    float bx, by;       // the ball's centre
};

inline float signed_angle(float a) { return a > pi ? static_cast<float>(a - 2 * pi) : a; }

// When the person acts and what they make of the late picture.
class reflexes {
public:
    // error_ms: how much later than meant, at most, the keys change.
    reflexes(int error_ms, unsigned seed) : m_error_ms(error_ms), m_random(seed) {}

    // True when the keys may change this frame; then now holds what the
    // person reckons from the picture of 250 ms ago (give or take a frame):
    // the ship gone on at the speed it had, turned as far as the keys held
    // since; vx, vy that speed.
    bool decide(const std::deque<sight>& seen, sight& now, float& vx, float& vy)
    {
        if (--m_wait > 0)
            return false;
        // The next change of keys, at least 100 ms from now, late by up to
        // the timing error: each press is held that much longer.
        m_wait = (100 + std::uniform_int_distribution<int>(0, m_error_ms)(m_random) + frame_ms - 1) / frame_ms;
        const int late = (250 + std::uniform_int_distribution<int>(-frame_ms, frame_ms)(m_random)) / frame_ms;
        m_late = late;
        const int n = static_cast<int>(seen.size());
        now = seen[static_cast<size_t>(std::max(0, n - 1 - late))];
        const sight& before = seen[static_cast<size_t>(std::max(0, n - 1 - late - 3))];
        vx = (now.x - before.x) / (3 * frame_ms / 1000.0f);
        vy = (now.y - before.y) / (3 * frame_ms / 1000.0f);
        const float gone = late * frame_ms / 1000.0f;
        now.x += vx * gone;
        now.y += vy * gone;
        for (size_t i = m_turns.size() > static_cast<size_t>(late) ? m_turns.size() - late : 0; i < m_turns.size(); ++i)
            now.angle += d_angle * m_turns[i];
        return true;
    }
    // Keeps the turn of the coming frame in mind: 1 right, -1 left.
    void turned(int turn) { m_turns.push_back(turn); }
    // Keeps the thrust of the coming frame in mind.
    void thrusted(bool up) { m_ups.push_back(up); }
    // Of the frames since the picture last decided on, how many held Up.
    int thrust_since() const
    {
        int n = 0;
        for (size_t i = m_ups.size() > static_cast<size_t>(m_late) ? m_ups.size() - m_late : 0; i < m_ups.size(); ++i)
            n += m_ups[i];
        return n;
    }
    // Seconds between the picture last decided on and now.
    float late_seconds() const { return m_late * frame_ms / 1000.0f; }

private:
    int m_error_ms;
    std::mt19937 m_random;
    std::vector<int> m_turns;
    std::vector<bool> m_ups;
    int m_wait = 0;
    int m_late = 0;
};

}  // namespace person

#endif
