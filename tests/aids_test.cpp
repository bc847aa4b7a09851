// The play screen's aids, through the frame step and the view's drawing as
// the play loop runs them: Z that catches nothing rings the ship at the
// beam's reach for about half a second, a shot button flashes with its gates
// (green as they open, red as they shut), and with the aids off the screen
// is the same as with nothing to show.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aids.h"
#include "arena_fixture.h"
#include "etc.h"
#include "play_view.h"

namespace {
// A hall with a ball far from the start, a roof button over the ship and
// the two gates it works.
const std::vector<std::string> hall = {
    "##############################",
    "#.......v....................#",
    "#............................#",
    "#............................#",
    "#......S.....................#",
    "#............................#",
    "#............V...............#",
    "#............V...............#",
    "#.........................B..#",
    "##############################",
};

class aids_view : public arena_test {
protected:
    void SetUp() override
    {
        arena_test::SetUp();
        m_screen.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0));
        start(hall);
        m_arena->connect(8, 1, 13, 6);
        m_arena->connect(8, 1, 13, 7);
        m_arena->set_gravity(0);
        the_ship()->teleport_centre(8 * 32 + 16, 4 * 32 + 16);
        m_window = fit_view(640, view_h, m_arena->width() * 32, m_arena->height() * 32);
    }
    void TearDown() override
    {
        aids::set_enabled(true);
        arena_test::TearDown();
    }

    // A frame of play and its drawing; how many pixels of the screen have
    // each of the aids' colours then.
    struct seen {
        int ring = 0, opening = 0, closing = 0;
    };
    seen frame_drawn()
    {
        frame();
        release_keys();
        draw_arena(m_screen.get(), *m_arena, m_shown, m_window, view_h);
        seen s;
        SDL_Surface* p = m_screen.get();
        const Uint32 ring = SDL_MapRGB(p->format, 150, 220, 255), green = SDL_MapRGB(p->format, 90, 255, 120),
                     red = SDL_MapRGB(p->format, 255, 90, 80);
        SDL_LockSurface(p);
        for (int y = 0; y < view_h; ++y) {
            for (int x = 0; x < p->w; ++x) {
                const Uint32 c = getpixel(p, x, y);
                s.ring += c == ring;
                s.opening += c == green;
                s.closing += c == red;
            }
        }
        SDL_UnlockSurface(p);
        return s;
    }
    // A shot at the roof button from right under it, then the frames until
    // its gates have stopped; the largest flashes seen on the way.
    seen shoot_button()
    {
        shot* s = new shot("shot.png", 1.0f, 0, shot_det, nullptr);
        s->teleport_centre(8 * 32 + 16, 2 * 32 + 16);
        s->m_dy = -300;
        m_arena->add_mover(s);
        seen most;
        for (int f = 0; f < 20; ++f) {
            const seen now = frame_drawn();
            most.ring = std::max(most.ring, now.ring);
            most.opening = std::max(most.opening, now.opening);
            most.closing = std::max(most.closing, now.closing);
        }
        return most;
    }

    static const int view_h = 448;
    surface_ptr m_screen;
    SDL_Rect m_window;
    shown_background m_shown;
};
}

TEST_F(aids_view, z_that_catches_nothing_rings_the_ship_at_the_beams_reach_for_half_a_second)
{
    ASSERT_EQ(frame_drawn().ring, 0) << "nothing before the press";
    m_game->m_key_flags.tractor = true;
    const seen pressed = frame_drawn();
    // A ring of 100 pixels about the ship: most of its 240 dots show.
    EXPECT_GT(pressed.ring, 200 * 4 / 2);
    int shown = 1;
    for (int f = 0; f < 30 && frame_drawn().ring > 0; ++f)
        ++shown;
    EXPECT_EQ(shown, aids::show_frames) << "frames of 40 ms";
    EXPECT_EQ(frame_drawn().ring, 0);
}

TEST_F(aids_view, a_beam_that_catches_something_shows_no_ring)
{
    // Over the ball, well within reach.
    the_ship()->teleport_centre(26 * 32 + 16, 6 * 32 + 16);
    m_game->m_key_flags.tractor = true;
    EXPECT_EQ(frame_drawn().ring, 0);
    EXPECT_EQ(frame_drawn().ring, 0);
}

TEST_F(aids_view, a_shot_button_flashes_with_its_gates_green_as_they_open_and_red_as_they_shut)
{
    const seen opened = shoot_button();
    EXPECT_GT(opened.opening, 0);
    EXPECT_EQ(opened.closing, 0);
    ASSERT_EQ(m_arena->get(13, 6), A_VGATE_OPEN);
    // The button and its two gates, each framed: at least three tiles' worth.
    EXPECT_GE(opened.opening, 3 * 4 * 2 * 28);
    const seen shut = shoot_button();
    EXPECT_GT(shut.closing, 0);
    EXPECT_EQ(shut.opening, 0);
    EXPECT_EQ(m_arena->get(13, 6), A_VGATE_CLOSED);
}

TEST_F(aids_view, with_the_aids_off_the_screen_is_as_with_nothing_to_show)
{
    aids::set_enabled(false);
    const struct {
        const char* name;
        std::function<seen()> act;
    } cases[] = {
        {"Z catching nothing",
         [&] {
             m_game->m_key_flags.tractor = true;
             return frame_drawn();
         }},
        {"a shot button", [&] { return shoot_button(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const seen s = c.act();
        EXPECT_EQ(s.ring + s.opening + s.closing, 0);
    }
    // The picture is the same pixel for pixel as that of a frame where
    // nothing asked for an aid.
    frame_drawn();
    surface_ptr before(SDL_ConvertSurface(m_screen.get(), m_screen->format, SDL_SWSURFACE));
    m_game->m_key_flags.tractor = true;
    frame_drawn();
    EXPECT_EQ(std::memcmp(before->pixels, m_screen->pixels, static_cast<size_t>(m_screen->pitch * m_screen->h)), 0);
}
