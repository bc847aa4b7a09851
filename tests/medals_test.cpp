// Medals: the medals file read line by line, the medal a time wins and the
// lines that show them, the shipped medals against the shipped demos, and
// the description and the level's end in the real screens.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo.h"
#include "dirs.h"
#include "levels.h"
#include "medals.h"
#include "recorded_run.h"
#include "screen_fixture.h"
#include "test_support.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {
// Copies the whole file into a string through its stream buffer; a file that cannot be opened
// gives no characters, so the result is empty.
std::string read_text(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
// Compares all four times, in hundredths, so a parsed entry can be checked against an expected one
// in a single EXPECT_TRUE.
bool same(const medals::times& a, const medals::times& b)
{
    return a.gold == b.gold && a.silver == b.silver && a.bronze == b.bronze && a.author == b.author;
}
// 1:00.00, 1:30.00, 2:00.00, author 0:50.00: frames of 40 ms.
const medals::times hall = {6000, 9000, 12000, 5000};
// Each frame is 40 ms, which is 4 hundredths. Integer division keeps only whole frames, and every
// time in these tables is a multiple of 4, so none is lost. For example 5004 gives 1251 frames,
// which is 5004 hundredths again.
int frames_of(int hundredths) { return hundredths / 4; }
}

// Each case line is preceded by a comment line and a blank line. The case is therefore the file's
// third line, and a rejected case must be reported as "3" while the first two lines are never
// reported.
TEST(medals, each_line_of_the_file_is_read_or_left_out)
{
    struct line_case {
        const char* name;
        std::string line;
        bool read;
    };
    // Accepted lines need four m:ss.hh times with exactly two digits of hundredths, seconds below
    // 60, gold no slower than silver, silver no slower than bronze, and a title after the times.
    // Equal times pass, and minutes may run past 59.
    const std::vector<line_case> cases = {
        {"good", "1:00.00 1:30.00 2:00.00 0:50.00 Hall", true},
        {"blanks around the title", "1:00.00 1:30.00 2:00.00 0:50.00    Hall  ", true},
        {"equal times", "1:00.00 1:00.00 1:00.00 1:00.00 Hall", true},
        {"minutes past an hour", "61:00.00 61:30.00 62:00.00 60:50.00 Hall", true},
        {"gold slower than silver", "1:40.00 1:30.00 2:00.00 0:50.00 Hall", false},
        {"silver slower than bronze", "1:00.00 2:30.00 2:00.00 0:50.00 Hall", false},
        {"seconds past 59", "1:60.00 1:30.00 2:00.00 0:50.00 Hall", false},
        {"no hundredths", "1:00 1:30.00 2:00.00 0:50.00 Hall", false},
        {"one digit of hundredths", "1:00.0 1:30.00 2:00.00 0:50.00 Hall", false},
        {"a negative time", "-1:00.00 1:30.00 2:00.00 0:50.00 Hall", false},
        {"seconds alone", "60 90 120 50 Hall", false},
        {"no title", "1:00.00 1:30.00 2:00.00 0:50.00", false},
        {"no author's time", "1:00.00 1:30.00 2:00.00 Hall", false},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad;
        // The bad string collects the numbers of the rejected lines as text; comment and blank
        // lines do not appear in it.
        const medals::table t = medals::parse("# medals\n\n" + c.line + "\n", bad);
        // Blanks around the title are trimmed, so "Hall  " is still stored under the key "Hall".
        EXPECT_EQ(t.count("Hall"), c.read ? 1u : 0u);
        EXPECT_EQ(bad, c.read ? "" : "3");
    }
    // A level twice: the first line counts.
    std::string bad;
    const medals::table t = medals::parse(
        "1:00.00 1:30.00 2:00.00 0:50.00 Hall\n2:00.00 2:30.00 3:00.00 1:50.00 Hall\n0:10.00 0:20.00 0:30.00 "
        "0:05.00 Hall Two\n",
        bad);
    EXPECT_EQ(bad, "2");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(same(t.at("Hall"), hall));
    // The times read 0:10.00 and so on and are stored as hundredths: 1000, 2000, 3000 and an
    // author's time of 500.
    EXPECT_TRUE(same(t.at("Hall Two"), medals::times{1000, 2000, 3000, 500}));
}

TEST(medals, a_time_wins_the_medals_it_is_within_and_the_lines_say_so)
{
    struct time_case {
        int hundredths;
        medals::medal won;
        const char* description;
        const char* completion;
    };
    // Each boundary is inclusive: 5000 equals the author's time and still beats it, and 6000
    // equals gold. Four hundredths (one frame) slower drops to the next medal or loses the
    // author's time. The description line names the next target up.
    const std::vector<time_case> cases = {
        {4000, medals::MEDAL_GOLD, "Medal: gold, the author's time 0:50.00 beaten", "Time 0:40.00: gold medal, the author's time beaten"},
        {5000, medals::MEDAL_GOLD, "Medal: gold, the author's time 0:50.00 beaten", "Time 0:50.00: gold medal, the author's time beaten"},
        {5004, medals::MEDAL_GOLD, "Medal: gold; next: the author's time 0:50.00", "Time 0:50.04: gold medal"},
        {6000, medals::MEDAL_GOLD, "Medal: gold; next: the author's time 0:50.00", "Time 1:00.00: gold medal"},
        {6004, medals::MEDAL_SILVER, "Medal: silver; next: gold 1:00.00", "Time 1:00.04: silver medal"},
        {9000, medals::MEDAL_SILVER, "Medal: silver; next: gold 1:00.00", "Time 1:30.00: silver medal"},
        {12000, medals::MEDAL_BRONZE, "Medal: bronze; next: silver 1:30.00", "Time 2:00.00: bronze medal"},
        {12004, medals::MEDAL_NONE, "No medal yet; next: bronze 2:00.00", "Time 2:00.04: no medal"},
    };
    for (const time_case& c : cases) {
        SCOPED_TRACE(c.hundredths);
        // The medal calls take frames, not hundredths. For example 4000 becomes 1000 frames, which
        // is shown as 0:40.00.
        const int frames = frames_of(c.hundredths);
        EXPECT_EQ(medals::won(hall, frames), c.won);
        EXPECT_EQ(medals::description_line(hall, frames), c.description);
        EXPECT_EQ(medals::completion_line(hall, frames), c.completion);
    }
    // With no best time the description lists the three medals alone; the author's time stays
    // hidden.
    EXPECT_EQ(medals::description_line(hall, std::nullopt), "Medals: gold 1:00.00, silver 1:30.00, bronze 2:00.00");
}

TEST(medals, every_shipped_level_has_medals_with_its_demo_as_the_authors_time)
{
    // The levels directory is found next to the images directory that the build passes in
    // VANTREL_GAME_IMAGES.
    const fs::path levels = fs::path(VANTREL_GAME_IMAGES) / ".." / "levels";
    std::string bad;
    const medals::table all = medals::parse(read_text(levels / "medals.txt"), bad);
    EXPECT_EQ(bad, "");
    int demos = 0;
    for (const auto& e : fs::directory_iterator(levels / "demos")) {
        recorded_run::run_file run;
        std::string why;
        ASSERT_TRUE(recorded_run::read_run(read_text(e.path()), run, why)) << why;
        SCOPED_TRACE(run.title);
        ++demos;
        // Each demo's title must have exactly one medals line.
        ASSERT_EQ(all.count(run.title), 1u) << "no medals";
        const medals::times& t = all.at(run.title);
        // A demo's completion is counted in frames; times four gives the hundredths stored as the
        // author's time.
        EXPECT_EQ(t.author, run.complete * 4) << "not the demo's time";
        EXPECT_EQ(medals::won(t, run.complete), medals::MEDAL_GOLD) << "the demo wins no gold";
    }
    // With the check inside the loop, a table larger than the number of demos means some level has
    // medals but no demo.
    EXPECT_EQ(static_cast<int>(all.size()), demos) << "medals of a level without a demo";
}

namespace {
class medals_screen : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        // Before each test the medals file holds a single line for Hall, with gold at 1:00.00 and
        // the author's time at 0:50.00.
        write_file(medals::file, "1:00.00 1:30.00 2:00.00 0:50.00 Hall\n");
    }
    // The line under the description's two lines and its records line.
    std::string description_medals(const std::string& description)
    {
        SDL_FillRect(m_screen, nullptr, 0);  // as the play loop leaves it
        key_feeder keys(0);
        show_description(m_screen, description);
        // Text rows start at y 20 and are 15 pixels apart. Row 3 holds the records line and row 4
        // the medals line.
        return text_at(m_screen, 20, 20 + 15 * 4);
    }
};
}

TEST_F(medals_screen, the_description_shows_the_medals_then_the_best_times_medal_and_the_next)
{
    EXPECT_EQ(description_medals("Hall\nFly out.\n"), "Medals: gold 1:00.00, silver 1:30.00, bronze 2:00.00");
    // A level with no line in the medals file leaves its medals row blank.
    EXPECT_EQ(description_medals("Other Hall\nFly out.\n"), "") << "a level without a line has no medals";
    // 2000 frames times 4 is 8000 hundredths, or 1:20.00. That lies between gold (6000) and silver
    // (9000), so the best time wins silver and gold is named next.
    write_file("save/records", "2000 0 Hall\n");  // 1:20.00
    EXPECT_EQ(description_medals("Hall\nFly out.\n"), "Medal: silver; next: gold 1:00.00");
    EXPECT_EQ(text_at(m_screen, 20, 20 + 15 * 3), "Best time 1:20.00, best score 0");
}

TEST_F(medals_screen, the_end_of_a_level_with_medals_shows_its_time_and_medal)
{
    std::string bad;
    const medals::times t = medals::parse(read_file(medals::file), bad).at("Hall");
    // 100 frames is 400 hundredths, or 0:04.00. That is under the author's 5000, so the time wins
    // gold and beats the author.
    const std::string line = medals::completion_line(t, 100);
    SDL_Rect view = {0, 0, 640, 448};
    medals::show_completion(m_screen, view, "Hall", 100);
    EXPECT_EQ(line, "Time 0:04.00: gold medal, the author's time beaten");
    // The line is centred on the view's middle column, 320 of 640, and drawn 20 pixels below its
    // middle row, 224 of 448.
    EXPECT_EQ(text_at(m_screen, 320 - text::width(line) / 2, 224 + 20), line);
    SDL_FillRect(m_screen, nullptr, 0);
    medals::show_completion(m_screen, view, "Other Hall", 100);
    // A level with no medals line draws nothing at that spot.
    EXPECT_EQ(text_at(m_screen, 320 - text::width(line) / 2, 224 + 20), "");
}
