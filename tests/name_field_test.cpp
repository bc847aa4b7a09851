// The hi-score name's field: its room in the font, the cursor after the
// name, and the clearing of what was there.
#include <string>

#include <gtest/gtest.h>

#include "etc.h"
#include "name_field.h"
#include "test_support.h"
#include "text.h"

namespace {
class name_field_test : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        write_test_font(path("images/font.png"));
        text::init();
        m_screen.reset(create_surface(320, 60, no_alpha_channel));
        SDL_FillRect(m_screen.get(), nullptr, SDL_MapRGB(m_screen->format, 0, 0, 0));
    }
    void TearDown() override
    {
        text::exit();
        run_dir_test::TearDown();
    }
    surface_ptr m_screen;
};
}

// In the 8-pixel test font: a name of n characters takes 8n, the cursor 8
// more, the margin 4.
TEST_F(name_field_test, a_name_fits_with_its_cursor_and_margin)
{
    struct {
        size_t length;
        int room;
        bool fits;
    } cases[] = {
        {0, 200, true}, {23, 200, true}, {24, 200, false}, {0, 12, true}, {0, 11, false}, {1, 20, true},
    };
    for (auto& c : cases)
        EXPECT_EQ(name_field::fits(std::string(c.length, 'x'), c.room), c.fits) << c.length << " in " << c.room;
}

TEST_F(name_field_test, draws_the_name_and_the_cursor_after_it_over_a_cleared_field)
{
    const rgba white = {255, 255, 255, 255}, black = {0, 0, 0, 255};
    // Something in the field from before: cleared up to the room.
    SDL_Rect old = {10, 10, 150, 20};
    SDL_FillRect(m_screen.get(), &old, SDL_MapRGB(m_screen->format, 255, 0, 0));
    name_field::draw(m_screen.get(), "abc", 10, 10, 120, 20);
    EXPECT_EQ(text_at(m_screen.get(), 10, 10), "abc");
    // The cursor: the next cell's width, two rows under the glyphs.
    for (int x : {34, 41})
        for (int y : {22, 23})
            EXPECT_EQ(pixel_rgba(m_screen.get(), x, y), white) << x << ", " << y;
    EXPECT_EQ(pixel_rgba(m_screen.get(), 33, 22), black);
    EXPECT_EQ(pixel_rgba(m_screen.get(), 42, 22), black);
    EXPECT_EQ(pixel_rgba(m_screen.get(), 50, 12), black);
    EXPECT_EQ(pixel_rgba(m_screen.get(), 129, 29), black);
    EXPECT_EQ(pixel_rgba(m_screen.get(), 130, 12), (rgba{255, 0, 0, 255}));
    // After an erase the cursor moves back and its old place is cleared.
    name_field::draw(m_screen.get(), "ab", 10, 10, 120, 20);
    EXPECT_EQ(pixel_rgba(m_screen.get(), 26, 22), white);
    EXPECT_EQ(pixel_rgba(m_screen.get(), 34, 22), black);
}
