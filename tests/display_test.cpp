// The window's scale: capped at what fits the desktop, and asked of SDL's
// compatibility layer without overriding the user's own choice.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "display.h"
#include "settings.h"
#include "test_support.h"

TEST(display, the_scale_is_what_was_asked_up_to_what_fits)
{
    struct {
        int wanted, w, h, desk_w, desk_h, expected;
    } cases[] = {
        {1, 640, 480, 1920, 1080, 1},
        {2, 640, 480, 1600, 1200, 2},
        {3, 640, 480, 1600, 1200, 2},   // 1920 x 1440 would not fit
        {2, 640, 480, 1920, 1080, 2},
        {3, 640, 480, 1920, 1080, 2},   // limited by the height
        {4, 800, 600, 3840, 2160, 3},
        {2, 640, 480, 1279, 960, 1},    // one pixel short
        {2, 640, 480, 320, 240, 1},     // smaller than the picture: 1 still
        {2, 640, 480, 0, 0, 2},         // desktop unknown: as asked
    };
    for (auto& c : cases)
        EXPECT_EQ(display::fitting_scale(c.wanted, c.w, c.h, c.desk_w, c.desk_h), c.expected)
            << c.wanted << " for " << c.w << "x" << c.h << " on " << c.desk_w << "x" << c.desk_h;
}

// On the dummy driver's desktop (1024 x 768) a 640 x 480 picture fits once.
class display_prepare : public run_dir_test {
protected:
    void TearDown() override
    {
        unsetenv("SDL12COMPAT_WINDOW_SCALING");
        unsetenv("SDL12COMPAT_SCALE_METHOD");
        settings::reset();
        run_dir_test::TearDown();
    }
};

TEST_F(display_prepare, sets_the_scaling_unless_the_user_did)
{
    struct {
        int scale;
        const char* user_scaling;  // null: not set
        int capped;
        const char* scaling;  // null: left unset
        bool told;
    } cases[] = {
        {1, nullptr, 1, nullptr, false},
        {5, nullptr, 1, "1", true},
        {2, "1.5", 1, "1.5", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.scale);
        unsetenv("SDL12COMPAT_WINDOW_SCALING");
        unsetenv("SDL12COMPAT_SCALE_METHOD");
        if (c.user_scaling)
            setenv("SDL12COMPAT_WINDOW_SCALING", c.user_scaling, 1);
        display::scale = c.scale;
        testing::internal::CaptureStdout();
        display::prepare(640, 480);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(display::scale, c.capped);
        const char* scaling = std::getenv("SDL12COMPAT_WINDOW_SCALING");
        if (c.scaling) {
            ASSERT_NE(scaling, nullptr);
            EXPECT_STREQ(scaling, c.scaling);
        } else {
            EXPECT_EQ(scaling, nullptr);
        }
        EXPECT_EQ(out.find("does not fit the screen") != std::string::npos, c.told) << out;
    }
}

// On the dummy driver's 1024 x 768 desktop: a resolution larger either way
// is refused with a line and the game runs at 640 x 480.
TEST_F(display_prepare, a_resolution_larger_than_the_desktop_is_refused)
{
    struct {
        int w, h, expected_w, expected_h;
        bool told;
    } cases[] = {
        {640, 480, 640, 480, false},
        {1024, 768, 1024, 768, false},
        {1025, 768, 640, 480, true},
        {800, 769, 640, 480, true},
        {8192, 8192, 640, 480, true},
    };
    for (auto& c : cases) {
        int w = c.w, h = c.h;
        testing::internal::CaptureStdout();
        display::fit_resolution(w, h);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(w, c.expected_w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expected_h) << c.w << "x" << c.h;
        EXPECT_EQ(out, c.told ? "-r" + std::to_string(c.w) + "x" + std::to_string(c.h) +
                                    " is larger than the screen (1024x768); using 640x480\n"
                              : "");
    }
}
