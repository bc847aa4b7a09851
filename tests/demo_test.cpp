// The demos: every shipped recording plays its level to the end on a game of
// its own; a key ends a demo at once and leaves the player's game as it
// was; a level without a fitting recording has none; the idle title plays
// them and a key brings the title back.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena.h"
#include "arena_fixture.h"
#include "demo.h"
#include "dirs.h"
#include "etc.h"
#include "game.h"
#include "levels.h"
#include "loadimag.h"
#include "recorded_run.h"
#include "test_support.h"
#include "text.h"
#include "vantrel_private.h"

namespace fs = std::filesystem;

namespace {
std::string shipped_demos() { return std::string(VANTREL_GAME_IMAGES) + "/../levels/demos"; }

// Each test runs on a copy of the shipped demos and the game's own data, a readable test font and
// a 640 x 480 software screen, with frames paced by m_script so after_frame hooks can press keys
// at a chosen frame and m_script.frames counts the frames played.
class demo_test : public arena_test {
protected:
    void SetUp() override
    {
        arena_test::SetUp();
        use_game_data(true);
        // The demos are copied into the run folder, so a case that rewrites or removes a recording
        // changes only its own copy.
        fs::copy(shipped_demos(), path(demo::folder), fs::copy_options::recursive);
        // The tests' font, whose glyphs can be read back.
        write_test_font(path("images/font.png"));
        // text::exit comes after the test font is written, and again in TearDown, so text state
        // from another test is not carried over onto this font.
        text::exit();
        m_screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
        ASSERT_NE(m_screen, nullptr) << SDL_GetError();
        m_pacing.emplace(m_script);
    }
    void TearDown() override
    {
        m_pacing.reset();
        text::exit();
        // Tests set title_idle_ms to 0 so the idle title starts a demo at once; it is put back
        // here so no later test inherits that.
        demo::title_idle_ms = 30000;
        arena_test::TearDown();
    }

    // The description of the shipped level n.
    std::string description_of(int n)
    {
        // Walks the level file from its start: n = 1 gives the first level's description, and each
        // level before n must load or the test fails.
        level_loader loader(dirs::level_file);
        std::string description;
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(next_level(loader, description));
        return description;
    }

    SDL_Surface* m_screen = nullptr;
    frame_script m_script;
    std::optional<scripted_pacing> m_pacing;
};

// A plain function, so it can be handed to after_ms like the push_twice instances.
void push_escape() { push_key_down(SDLK_ESCAPE); }
// A key while a description's lines still appear only shows the rest at
// once; the second, in the wait for a key, counts.
template <SDLKey key, Uint16 unicode = 0>
void push_twice()
{
    // Both presses go in at once; a description still drawing its lines takes the first and waits
    // for the second.
    push_key_down(key, unicode);
    push_key_down(key, unicode);
}
}

TEST_F(demo_test, every_shipped_demo_plays_its_level_to_its_end_on_a_game_of_its_own)
{
    // Only .txt files count as recordings here; recordings() must accept each one, so a shipped
    // file it rejects makes the sizes differ.
    int files = 0;
    for (const auto& e : fs::directory_iterator(path(demo::folder)))
        files += e.path().extension() == ".txt";
    const std::vector<recorded_run::run_file> runs = demo::recordings();
    ASSERT_EQ(runs.size(), static_cast<size_t>(files)) << "a shipped recording that is no demo";
    ASSERT_GT(files, 0);
    // A score the demos never reach, set before the snapshot, so a demo writing into the player's
    // status would show in the comparison after it.
    status().score = 77;
    const recorded_run::ship_state before = recorded_run::ship_state::of(*m_game);
    // The player's game is current first; each demo::player switches the_game to its own game
    // while it lives and must switch back when destroyed.
    game::the_game = m_game.get();
    for (size_t i = 0; i < runs.size(); ++i) {
        const recorded_run::run_file& run = runs[i];
        SCOPED_TRACE("level " + std::to_string(run.level) + " \"" + run.title + "\"");
        int frames = 0;
        {
            demo::player p(runs, i);
            ASSERT_TRUE(p.ready());
            EXPECT_EQ(game::the_game, &p.played());
            // frame() returns false on the frame that ends the level, so frames counts the frames
            // that came before it and must equal the recording's complete count.
            while (p.frame())
                ++frames;
            EXPECT_TRUE(p.stage().level_complete());
            const player_status& s = p.played().m_player_status;
            EXPECT_EQ(frames, run.complete);
            EXPECT_EQ(s.lives, run.end_lives);
            EXPECT_EQ(s.score, run.end_score);
            EXPECT_EQ(s.money, run.end_money);
        }
        // Checked after the block closes, once the player and its game are gone.
        EXPECT_EQ(game::the_game, m_game.get()) << "the player's game is put back";
        EXPECT_TRUE(recorded_run::ship_state::of(*m_game) == before);
    }
}

TEST_F(demo_test, a_demo_from_the_kept_start_of_its_level_plays_as_one_after_the_levels_before)
{
    const std::vector<recorded_run::run_file> runs = demo::recordings();
    game::the_game = m_game.get();
    // Where every mover stands in every frame, and the ship's status.
    auto frames_of = [&](size_t which) {
        std::vector<std::string> frames;
        demo::player p(runs, which);
        EXPECT_TRUE(p.ready());
        if (!p.ready())
            return frames;
        do {
            std::string shown = recorded_run::level_print(p.stage());
            const player_status& s = p.played().m_player_status;
            shown += " " + std::to_string(s.score) + " " + std::to_string(s.shield) + " " + std::to_string(s.energy);
            frames.push_back(shown);
        } while (p.frame());
        return frames;
    };
    // The middle and the last recording, which have levels before them to play through.
    for (size_t which : {runs.size() / 2, runs.size() - 1}) {
        SCOPED_TRACE("level " + std::to_string(runs[which].level));
        // With no kept starts, the first call must reach the level by playing the ones before it;
        // the second call starts from what the first kept, and every frame must match.
        demo::forget_starts();
        const std::vector<std::string> after_the_levels_before = frames_of(which);
        const std::vector<std::string> from_its_kept_start = frames_of(which);
        EXPECT_EQ(from_its_kept_start.size(), after_the_levels_before.size());
        EXPECT_TRUE(from_its_kept_start == after_the_levels_before);
    }
}

TEST_F(demo_test, a_key_ends_a_demo_at_once_and_leaves_the_player_as_before)
{
    const std::string description = description_of(1);
    status().score = 1234;
    status().money = 350;
    status().lives = 1;
    const recorded_run::ship_state before = recorded_run::ship_state::of(*m_game);
    const int movers = m_arena->num_movers();
    game::the_game = m_game.get();
    std::string shown;
    // At frame 10 the DEMO label is read, then two keys are queued: a must end the demo, and b
    // must be left in the queue.
    m_script.after_frame = [&](int frame) {
        if (frame == 10) {
            shown = text_at(m_screen, 304, 10, 4);
            push_key_down(SDLK_a);
            push_key_down(SDLK_b);
        }
    };
    EXPECT_TRUE(demo::play_for(m_screen, description));
    // The key is read before an eleventh frame is played.
    EXPECT_EQ(m_script.frames, 10) << "no frame after the key";
    EXPECT_EQ(shown, "DEMO");
    EXPECT_EQ(game::the_game, m_game.get());
    EXPECT_TRUE(recorded_run::ship_state::of(*m_game) == before);
    EXPECT_EQ(m_arena->num_movers(), movers);
    // Only the key that ended it is taken.
    SDL_Event e;
    // The first event still queued is b, so play_for took a alone.
    ASSERT_TRUE(SDL_PollEvent(&e));
    EXPECT_EQ(e.key.keysym.sym, SDLK_b);
}

TEST_F(demo_test, a_level_without_its_recording_has_no_demo)
{
    const std::string first = description_of(1);
    const std::string recording = read_file(std::string(demo::folder) + "/level01.txt");
    auto replaced = [&](const std::string& from, const std::string& to) { return ::replaced(recording, from, to); };
    const struct {
        const char* name;
        std::string description;
        std::function<void()> change;
    } cases[] = {
        {"a player's own level", "My Own Cave\nFly.\n", [] {}},
        {"an untitled level", "\nFly.\n", [] {}},
        {"the level changed since",
         first,
         [&] {
             std::string levels = read_file(dirs::level_file);
             // Replaces "A:" and the character after it with "A:.", turning the first map row's
             // first cell into '.', so the map no longer matches the one recorded.
             levels.replace(levels.find("A:"), 3, "A:.");
             write_file(dirs::level_file, levels);
         }},
        {"the level moved", first,
         [&] { write_file(std::string(demo::folder) + "/level01.txt", replaced("\nlevel 1\n", "\nlevel 2\n")); }},
        {"a damaged recording", first,
         [&] { write_file(std::string(demo::folder) + "/level01.txt", replaced("\nseed ", "\nsed ")); }},
        {"a recording flown with a cheat", first,
         [&] {
             write_file(std::string(demo::folder) + "/level01.txt",
                        replaced("\ncomplete ", "\n0 cheat invulnerable\ncomplete "));
         }},
        {"no demos at all", first, [&] { fs::remove_all(path(demo::folder)); }},
    };
    const std::string levels = read_file(dirs::level_file);
    game::the_game = m_game.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dirs::level_file, levels);
        fs::remove_all(path(demo::folder));
        // Every case starts from the intact level file and the full set of demos, since earlier
        // cases change or delete them.
        fs::copy(shipped_demos(), path(demo::folder), fs::copy_options::recursive);
        c.change();
        m_script.frames = 0;
        // play_for may print while it rejects a recording; the output is captured only to keep it
        // out of the log and is not checked.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(demo::play_for(m_screen, c.description));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m_script.frames, 0);
        EXPECT_EQ(game::the_game, m_game.get());
    }
}

TEST_F(demo_test, the_idle_title_plays_the_demos_in_turn_and_a_key_brings_the_title_back)
{
    const std::vector<recorded_run::run_file> runs = demo::recordings();
    ASSERT_GE(runs.size(), 2u);
    // The first demo plays to its end, then the second begins: its first
    // frame starts from the second recording's score.
    const int second = runs[0].complete + 1;
    int score_in_second = -1;
    demo::title_idle_ms = 0;
    m_script.after_frame = [&](int frame) {
        if (frame == second) {
            score_in_second = game::the_game->m_player_status.score;
            // The first key ends the demo and is not taken by the title;
            // the title then waits for its own.
            push_key_down(SDLK_a);
            // Set back before the demo ends, so the title returned to waits for a key instead of
            // starting another demo; Escape arrives 200 ms later.
            demo::title_idle_ms = 30000;
            after_ms(200, push_escape);
        }
    };
    // A title that took the key as a game's start would give false.
    EXPECT_TRUE(do_title_screen(m_screen));
    EXPECT_EQ(m_script.frames, second);
    EXPECT_EQ(score_in_second, runs[1].start.status.score);
    surface_ptr title(load_image("title.png"));
    // The title picture is centred, and the prompt is read 300 pixels right of and below its
    // corner.
    const int x = (640 - title->w) / 2, y = (480 - title->h) / 2;
    EXPECT_EQ(text_at(m_screen, x + 300, y + 300), "Press (almost) any key to start");
    EXPECT_NE(text_at(m_screen, 304, 10, 4), "DEMO") << "the demo is gone";
}

TEST_F(demo_test, d_on_a_description_plays_its_demo_then_shows_the_description_again)
{
    const std::string description = description_of(1);
    const std::string first_line = description.substr(0, description.find('\n'));
    game::the_game = m_game.get();
    status().score = 4321;
    m_script.after_frame = [&](int frame) {
        if (frame == 3) {
            push_key_down(SDLK_a);
            // For the description shown again, which first drops the keys waiting.
            after_ms(300, push_twice<SDLK_RETURN, '\r'>);
        }
    };
    // After the description has dropped the keys waiting, while its lines
    // still appear.
    after_ms(100, push_twice<SDLK_d>);
    // Feeds Return after 5 seconds if the description is still waiting, so a stuck run ends; it
    // must not have fed.
    key_feeder rescue(5000, {SDLK_RETURN});
    show_description(m_screen, description);
    EXPECT_FALSE(rescue.fed());
    EXPECT_EQ(m_script.frames, 3) << "the demo played until the key";
    EXPECT_EQ(text_at(m_screen, 20, 20, first_line.size()), first_line);
    EXPECT_EQ(text_at(m_screen, 304, 10, 4), "") << "the demo's picture is gone";
    // The status bar's line is read 12 pixels above the screen's bottom edge.
    EXPECT_EQ(text_at(m_screen, 20, 480 - 12, 11), "Score: 4321") << "the player's own status bar";
    EXPECT_EQ(status().score, 4321);
}

TEST_F(demo_test, the_games_random_numbers_are_the_same_whether_demos_play_or_not)
{
    const std::string first = description_of(1);
    const std::string levels = read_file(dirs::level_file);
    auto map_changed = [&] {
        std::string changed = levels;
        changed.replace(changed.find("A:"), 3, "A:.");
        write_file(dirs::level_file, changed);
    };
    game::the_game = m_game.get();
    const struct {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"D on a level whose title has a recording but whose map differs",
         [&] {
             map_changed();
             testing::internal::CaptureStdout();
             EXPECT_FALSE(demo::play_for(m_screen, first));
             testing::internal::GetCapturedStdout();
         }},
        {"the idle title with no recording that fits",
         [&] {
             map_changed();
             for (const auto& e : fs::directory_iterator(path(demo::folder))) {
                 // Only level01.txt is kept, and with the map changed it no longer fits either, so
                 // the idle title has no demo to play.
                 if (e.path().filename() != "level01.txt")
                     fs::remove(e.path());
             }
             demo::title_idle_ms = 0;
             after_ms(200, push_escape);
             testing::internal::CaptureStdout();
             SDLKey key = SDLK_UNKNOWN;
             // With title_idle_ms at 0 the title looks for a demo at once; finding none it keeps
             // waiting, and the Escape pushed 200 ms later is the key it returns.
             EXPECT_TRUE(demo::wait_title_key(m_screen, key));
             testing::internal::GetCapturedStdout();
             EXPECT_EQ(key, SDLK_ESCAPE);
         }},
        {"D during a game, the demo played for a while",
         [&] {
             // Ends the demo with a key after frame 30, so part of a demo has been played.
             m_script.after_frame = [](int frame) {
                 if (frame == 30)
                     push_key_down(SDLK_a);
             };
             EXPECT_TRUE(demo::play_for(m_screen, first));
             EXPECT_EQ(m_script.frames, 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases change the level file; each case starts from the intact one.
        write_file(dirs::level_file, levels);
        m_script.frames = 0;
        // Six draws from seed 77 are the sequence the game would see untouched; the same seed then
        // gives three draws before the case and three after, which must continue that sequence, so
        // whatever the case does leaves the global rand state where it was.
        srand(77);
        std::vector<int> untouched;
        for (int i = 0; i < 6; ++i)
            untouched.push_back(rand());
        srand(77);
        std::vector<int> drawn;
        for (int i = 0; i < 3; ++i)
            drawn.push_back(rand());
        c.meanwhile();
        for (int i = 0; i < 3; ++i)
            drawn.push_back(rand());
        EXPECT_EQ(drawn, untouched);
        EXPECT_EQ(game::the_game, m_game.get());
    }
}
