// The pause of play, driven through the real play loop: a fake clock and
// pause run the frames at once, and a script pushes the events each frame
// and each poll of the pause reads. While paused nothing of the game moves;
// after it the frame clock starts afresh. M in play works the sound.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena.h"
#include "arena_fixture.h"
#include "dirs.h"
#include "etc.h"
#include "game.h"
#include "input.h"
#include "movers.h"
#include "pause.h"
#include "settings.h"
#include "test_support.h"
#include "text.h"
#include "vantrel_private.h"

namespace fs = std::filesystem;

namespace {
// The play loop pauses 40 ms at the end of a frame whose work took no
// time; the pause polls every 20 ms.
const Uint32 frame_pause = FRAME_MS;
const Uint32 poll_pause = 20;

// Each call of the fake pause: what it was asked, and whether the game's
// frame count moved since the one before.
struct pause_script {
    Uint32 now = 5000;
    // Clock time each pause of the pause screen lets pass: a long pause.
    Uint32 paused_poll_ms = 1000;
    std::vector<Uint32> delays;
    // Runs at every pause (its index from 0 and the ms asked for).
    std::function<void(int i, Uint32 ms)> at_delay;
};
pause_script* the_script = nullptr;

Uint32 fake_ticks() { return the_script->now; }
void fake_delay(Uint32 ms)
{
    pause_script& s = *the_script;
    s.now += ms == poll_pause ? s.paused_poll_ms : ms;
    s.delays.push_back(ms);
    if (s.at_delay)
        s.at_delay(static_cast<int>(s.delays.size()) - 1, ms);
    // A game that does not end on its own ends here; the name entry and the
    // fireworks end at once.
    if (s.delays.size() > 400)
        push_key_down(SDLK_ESCAPE);
    push_key_down(SDLK_RETURN, '\r');
    push_key_down(SDLK_F1);
}

void push_event(Uint8 type, Uint8 gain_or_button, Uint8 state = 0)
{
    SDL_Event e = {};
    e.type = type;
    if (type == SDL_ACTIVEEVENT) {
        e.active.gain = gain_or_button;
        e.active.state = state;
    } else {
        e.jbutton.button = gain_or_button;
        e.jbutton.state = SDL_PRESSED;
    }
    SDL_PushEvent(&e);
}

// What the game shows of itself: the status and every mover's place and speed.
struct snapshot {
    player_status status;
    std::vector<float> movers;
    bool operator==(const snapshot& o) const { return status == o.status && movers == o.movers; }
};

snapshot take(game& g)
{
    snapshot s{g.m_player_status, {}};
    arena& a = *g.m_arena;
    for (int i = 0; i < a.num_movers(); ++i) {
        mover* m = a.get_mover(i);
        s.movers.insert(s.movers.end(), {m->m_x, m->m_y, m->m_dx, m->m_dy});
    }
    return s;
}

class pause_test : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        hi_scores::forget_loaded_table();
        write_fixture_pictures(path("images"));
        write_test_font(path("images/font.png"));
        write_file(dirs::hiscore_file,
                   "Zorp 500000\nZorp 300000\nZorp 200000\nZorp 100000\nZorp 50000\n"
                   "Zorp 20000\nZorp 10000\nDunx 5000\nDunx 2000\nDunx 1\n");
        // A room with gravity: the ship falls, the turret above it shoots.
        write_file(dirs::level_file,
                   "L:START\n"
                   "A:##########\n"
                   "A:#....D...#\n"
                   "A:#........#\n"
                   "A:#........#\n"
                   "A:#...S....#\n"
                   "A:#........#\n"
                   "A:#........#\n"
                   "A:#........#\n"
                   "A:##########\n"
                   "L:END\n");
        m_screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
        ASSERT_NE(m_screen, nullptr) << SDL_GetError();
        text::init();
        input::forget_held();
        the_script = &m_script;
        m_pacing.emplace(fake_ticks, fake_delay);
    }
    void TearDown() override
    {
        m_pacing.reset();
        the_script = nullptr;
        text::exit();
        hi_scores::forget_loaded_table();
        game::the_game = nullptr;
        run_dir_test::TearDown();
    }

    void play()
    {
        testing::internal::CaptureStdout();
        try {
            play_game(m_screen);
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
    }
    game& g() { return *game::the_game; }
    rgba at(int x, int y) { return pixel_rgba(m_screen, x, y); }

    pause_script m_script;
    SDL_Surface* m_screen = nullptr;

private:
    std::optional<fake_pacing> m_pacing;
};
}

// P, frames, P: nothing moves between, everything moves after; the first
// frame after the pause waits its whole 40 ms although the clock ran on for
// seconds, so no frames are run to catch up.
TEST_F(pause_test, nothing_moves_while_paused_and_the_frame_clock_starts_afresh)
{
    struct {
        const char* name;
        std::function<void()> pause, resume;
    } cases[] = {
        {"P", [] { push_key_down(SDLK_p); }, [] { push_key_down(SDLK_p); }},
        {"Pause", [] { push_key_down(SDLK_PAUSE); }, [] { push_key_down(SDLK_PAUSE); }},
        {"the pad's Start", [] { push_event(SDL_JOYBUTTONDOWN, input::PB_START); },
         [] { push_event(SDL_JOYBUTTONDOWN, input::PB_START); }},
        {"focus lost", [] { push_event(SDL_ACTIVEEVENT, 0, SDL_APPINPUTFOCUS); },
         [] { push_key_down(SDLK_p); }},
        {"iconified", [] { push_event(SDL_ACTIVEEVENT, 0, SDL_APPACTIVE); }, [] { push_key_down(SDLK_p); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_script = pause_script();
        std::optional<snapshot> at_pause;
        std::vector<snapshot> while_paused;
        std::vector<Uint32> after_resume;
        std::optional<snapshot> after;
        int resumed_at = -1;
        rgba dimmed = {}, box = {};
        m_script.at_delay = [&](int i, Uint32 ms) {
            if (i == 2) {
                // A shield that counts down and a held fire that drains energy.
                g().m_player_status.invulnerability = 3;
                g().m_key_flags.fire = true;
            }
            if (i == 5) {
                at_pause = take(g());
                c.pause();
                return;
            }
            if (!at_pause)
                return;
            if (resumed_at < 0 && ms == poll_pause) {
                while_paused.push_back(take(g()));
                dimmed = at(200, 120);  // an empty tile of the centred map, above the box
                box = at(320, 240 - 80);
                if (while_paused.size() == 10) {
                    resumed_at = i;
                    c.resume();
                }
                return;
            }
            if (resumed_at >= 0) {
                after_resume.push_back(ms);
                if (after_resume.size() == 3) {
                    after = take(g());
                    push_key_down(SDLK_ESCAPE);
                }
            }
        };
        play();
        ASSERT_TRUE(at_pause.has_value());
        ASSERT_EQ(while_paused.size(), 10u);
        for (const snapshot& s : while_paused)
            EXPECT_TRUE(s == *at_pause);
        // Moved again: the ship falls, the shield and the energy count.
        ASSERT_TRUE(after.has_value());
        EXPECT_FALSE(after->movers == at_pause->movers);
        EXPECT_LT(after->status.invulnerability, at_pause->status.invulnerability);
        EXPECT_LT(after->status.energy, at_pause->status.energy);
        after_resume.resize(3);
        EXPECT_EQ(after_resume, (std::vector<Uint32>{frame_pause, frame_pause, frame_pause}));
        // The view's dark blue (0, 0, 32) dimmed to half; the box in the middle.
        EXPECT_EQ(dimmed, (rgba{0, 0, 16, 255}));
        EXPECT_EQ(box, (rgba{16, 16, 48, 255}));
        m_screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
        input::forget_held();
    }
}

TEST_F(pause_test, only_a_lost_input_focus_or_iconifying_pauses)
{
    struct {
        const char* name;
        Uint8 gain, state;
        bool pauses;
    } cases[] = {
        {"input focus lost", 0, SDL_APPINPUTFOCUS, true},
        {"iconified", 0, SDL_APPACTIVE, true},
        {"mouse left the window", 0, SDL_APPMOUSEFOCUS, false},
        {"input focus gained", 1, SDL_APPINPUTFOCUS, false},
        {"restored", 1, SDL_APPACTIVE, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_script = pause_script();
        bool paused = false;
        m_script.at_delay = [&](int i, Uint32 ms) {
            if (i == 1)
                push_event(SDL_ACTIVEEVENT, c.gain, c.state);
            if (ms == poll_pause) {
                paused = true;
                push_key_down(SDLK_ESCAPE);
            }
            if (i == 5)
                push_key_down(SDLK_ESCAPE);
        };
        play();
        EXPECT_EQ(paused, c.pauses);
    }
}

// Escape while paused ends the game; Print Screen saves the paused screen;
// M switches the sound; a stop signal leaves.
TEST_F(pause_test, escape_print_screen_and_a_stop_work_while_paused)
{
    int polls = 0;
    m_script.at_delay = [&](int i, Uint32 ms) {
        if (i == 2)
            push_key_down(SDLK_p);
        if (ms != poll_pause)
            return;
        ++polls;
        if (polls == 2)
            push_key_down(SDLK_PRINT);
        if (polls == 4)
            push_key_down(SDLK_ESCAPE);
    };
    play();
    EXPECT_EQ(polls, 4);
    std::vector<std::string> shots;
    for (const auto& entry : fs::directory_iterator(m_dir))
        if (entry.path().filename().string().rfind("VantrelScreenShot", 0) == 0)
            shots.push_back(entry.path().string());
    ASSERT_EQ(shots.size(), 1u);
    surface_ptr shot(SDL_LoadBMP(shots[0].c_str()));
    ASSERT_TRUE(shot);
    surface_ptr shot32(SDL_ConvertSurface(shot.get(), m_screen->format, SDL_SWSURFACE));
    EXPECT_EQ(pixel_rgba(shot32.get(), 320, 240 - 80), (rgba{16, 16, 48, 255}));

    m_script = pause_script();
    m_script.at_delay = [&](int i, Uint32 ms) {
        if (i == 2)
            push_key_down(SDLK_p);
        if (ms == poll_pause)
            stop_requested = 1;
    };
    EXPECT_THROW(play(), stopped);
}

// The box lists every control and how to resume, inside a 640 x 480 screen.
TEST_F(pause_test, the_box_fits_the_screen_and_names_the_controls)
{
    std::string all;
    for (int i = 0; i < pause_screen::line_count; ++i) {
        all += pause_screen::lines[i];
        all += "\n";
        EXPECT_LE(text::width(pause_screen::lines[i]) + 20, 640) << pause_screen::lines[i];
    }
    for (const char* word : {"PAUSED", "P,", "Escape", "Up", "Left", "Right", "Space", "Z", "Pad", "Start",
                             "M:", "F11"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
}

// M in play switches the sound off and on again; the game plays on.
TEST_F(pause_test, m_in_play_switches_the_sound)
{
    settings::reset();
    std::vector<bool> muted;
    m_script.at_delay = [&](int i, Uint32) {
        if (i >= 1 && i <= 3)
            muted.push_back(settings::mute);
        if (i == 1 || i == 2)
            push_key_down(SDLK_m);
        if (i == 3)
            push_key_down(SDLK_ESCAPE);
    };
    play();
    EXPECT_EQ(muted, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(std::count(m_script.delays.begin(), m_script.delays.end(), poll_pause), 0);
    settings::reset();
}
