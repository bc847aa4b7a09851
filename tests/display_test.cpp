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
