// The shared fixture of the tests that run the real screens (the play loop,
// the title, the descriptions): a run folder with the fixture pictures and
// the test font, a 640 x 480 screen with the font up, and the hi-score
// table read afresh.
#ifndef VANTREL_SCREEN_FIXTURE_H
#define VANTREL_SCREEN_FIXTURE_H

#include <SDL.h>
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "game.h"
#include "test_support.h"
#include "text.h"
#include "vantrel_private.h"

class screen_test : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        hi_scores::forget_loaded_table();
        write_fixture_pictures(path("images"));
        write_test_font(path("images/font.png"));
        open_screen(640, 480);
        text::init();
    }
    void TearDown() override
    {
        text::exit();
        hi_scores::forget_loaded_table();
        game::the_game = nullptr;  // the play loop leaves it on its finished game
        run_dir_test::TearDown();
    }

    void open_screen(int w, int h)
    {
        m_screen = SDL_SetVideoMode(w, h, 32, SDL_SWSURFACE);
        ASSERT_NE(m_screen, nullptr) << SDL_GetError();
    }

    SDL_Surface* m_screen = nullptr;
};

#endif
