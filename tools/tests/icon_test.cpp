// The menu icons: every size drawn to its own size as a badge with clear
// corners, opaque inside, the game's ship at the same place and scale in
// each; and the command that writes them, the same bytes on every run.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "icon.h"
#include "palette.h"

namespace fs = std::filesystem;

namespace {
int run(const std::string& args)
{
    std::string command = std::string("\"") + VANTREL_DATA_EXE + "\" " + args + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

bool near_colour(draw::colour a, draw::colour b, float tolerance)
{
    return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance && std::fabs(a.b - b.b) < tolerance;
}
}

TEST(icons, are_badges_with_clear_corners_and_an_opaque_inside)
{
    ASSERT_EQ(icon::sizes(), (std::vector<int>{48, 64, 128, 256}));
    for (int size : icon::sizes()) {
        draw::canvas c = icon::picture(size);
        ASSERT_EQ(c.width(), size);
        ASSERT_EQ(c.height(), size);
        const int last = size - 1;
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(c.pixel(x, y).a, 0) << size << ": corner " << x << "," << y;
        int holes = 0;
        for (int y = size / 8; y < size - size / 8; ++y)
            for (int x = size / 8; x < size - size / 8; ++x)
                holes += c.pixel(x, y).a < 0.99f;
        EXPECT_EQ(holes, 0) << size << ": the badge shows through";
    }
}

TEST(icons, show_the_ship_at_the_same_place_in_every_size)
{
    // Fractions of the size: the canopy's glass, the hull's steel beside the
    // canopy, and the gold trim on the left leading edge.
    struct spot {
        const char* what;
        float x, y;
        draw::colour colour;
        float tolerance;
    };
    const spot spots[] = {
        {"canopy", 0.5f, 0.36f, palette::glass, 0.35f},
        {"nose", 0.5f, 0.18f, palette::steel, 0.35f},
        {"left pod's cap", 0.213f, 0.577f, palette::gold, 0.3f},
        {"tail flame", 0.5f, 0.82f, palette::flame, 0.4f},
    };
    for (int size : icon::sizes()) {
        draw::canvas c = icon::picture(size);
        for (const spot& s : spots) {
            draw::colour p = c.pixel(static_cast<int>(s.x * size), static_cast<int>(s.y * size));
            EXPECT_TRUE(near_colour(p, s.colour, s.tolerance))
                << size << ": " << s.what << " is " << p.r << "," << p.g << "," << p.b;
        }
    }
}

TEST(icons, the_command_writes_every_size_the_same_on_every_run)
{
    std::string first = fresh_dir("icons1"), second = fresh_dir("icons2");
    ASSERT_EQ(run("icons " + first), 0);
    ASSERT_EQ(run("icons " + second), 0);
    for (int size : icon::sizes()) {
        std::string name = icon::file_name(size);
        png_picture p = read_png(first + "/" + name);
        EXPECT_EQ(p.width, size) << name;
        EXPECT_EQ(read_bytes(first + "/" + name), read_bytes(second + "/" + name)) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(first), fs::directory_iterator()),
              static_cast<long>(icon::sizes().size()));
    EXPECT_NE(run("icons"), 0);
    EXPECT_NE(run("icons " + first + " extra"), 0);
}
