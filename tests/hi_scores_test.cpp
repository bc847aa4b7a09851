// The hi-score table: reading and writing save/scores, drawing the table,
// the name entry of a new score, and the steps of the fireworks.
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "dirs.h"
#include "etc.h"
#include "save_file.h"
#include "sound.h"
#include "test_support.h"
#include "text.h"
#include "vantrel_private.h"

namespace fs = std::filesystem;

namespace {
// The exact line the table's loader prints to standard output when it falls back to the default
// table; captured output is compared to it whole, so the space before each period counts.
const std::string load_failure =
    "Failed to load scores from save/scores .  Creating default scores.\n";
// Printed once for each save that leaves the file as it was, whatever stopped it.
const std::string save_failure = "Failed to write hi-scores to save/scores .\n";
// The save writes here first; after each save, good or failed, the tests expect it gone unless
// something else already stood at that path.
const std::string temp_file = dirs::hiscore_file + ".new";
// Where the first save copies a table file that could not be read, byte for byte, before replacing
// it.
const std::string bad_file = dirs::hiscore_file + ".bad";
const std::string kept_message = "Kept the old save/scores as save/scores.bad .\n";
const std::string keep_failure = "Failed to keep the old save/scores as save/scores.bad .\n";

// The table expected when save/scores is missing or refused: ten rows, falling, with the last at
// 1. A new score must beat 1 to qualify.
const std::vector<int> default_scores = {500000, 300000, 200000, 100000, 50000,
                                         20000,  10000,  5000,   2000,   1};
const std::vector<std::string> default_people = {"Zorp", "Zorp", "Zorp", "Zorp", "Zorp",
                                                 "Zorp", "Zorp", "Dunx", "Dunx", "Dunx"};

// A good table that differs from the defaults everywhere.
const std::vector<int> good_scores = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
// Every name and score differs from the defaults, so a file read only in part could not pass for
// either table.
const std::vector<std::string> good_people = {"Ann", "Bob", "Cy", "Di", "Ed",
                                              "Flo", "Gus", "Hal", "Ida", "Jo"};

// Builds file text in the format the save writes and the loader reads: a name, one space, the
// score and a line feed. It stops at the shorter vector, so {"Ann"} with {1000, 900} gives "Ann
// 1000\n".
std::string table_text(const std::vector<std::string>& people, const std::vector<int>& scores)
{
    std::string text;
    for (size_t i = 0; i < people.size() && i < scores.size(); ++i)
        text += people[i] + " " + std::to_string(scores[i]) + "\n";
    return text;
}

// The good table's lines from..to-1, each with its line feed.
std::string good_lines(size_t from, size_t to)
{
    // Caller keeps to at most 10. good_lines(1, 3) gives "Bob 900\nCy 800\n".
    std::string text;
    for (size_t i = from; i < to; ++i)
        text += good_people[i] + " " + std::to_string(good_scores[i]) + "\n";
    return text;
}

// Each character is pushed both as the key symbol and as the unicode value that the name entry
// reads.
void type(const std::string& s)
{
    for (char c : s)
        push_key_down(static_cast<SDLKey>(c), static_cast<Uint16>(c));
}

// Return ends the name entry; the next key ends the fireworks at once.
void confirm_and_leave()
{
    // Return must come first: when the score qualifies the entry takes it and the fireworks take
    // Space. When it does not, both stay queued.
    push_key_down(SDLK_RETURN, '\r');
    push_key_down(SDLK_SPACE, ' ');
}

// Empties SDL's queue so keys left by an earlier case reach no later screen.
void drain_events()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

// The columns where the table draws names (x 200) and scores (x 400). row_y gives row 0 at y 50
// and 20 pixels a row, so row 11, the line under the table, is at y 270.
const int name_x = 640 / 2 - 120;
const int score_x = 640 / 2 + 80;
int row_y(int row) { return 50 + 20 * row; }

class hi_scores_test : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        // The table is loaded once and kept for the run; forgetting it makes each test start as
        // the program does.
        hi_scores::forget_loaded_table();
        // The tests' font, 8 pixels a glyph, so text_at can read back what was drawn.
        write_test_font(path("images/font.png"));
        // A 640 x 480 screen, matching the coordinates the checks read at.
        m_screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
        ASSERT_NE(m_screen, nullptr) << SDL_GetError();
        text::init();  // as at start-up: widths need the font before the first text
    }
    void TearDown() override
    {
        text::exit();
        // Clearing the loaded table again keeps this test's table out of the next one.
        hi_scores::forget_loaded_table();
        run_dir_test::TearDown();
    }
    // As at program start, with this file (or none) in save/.
    void fresh_table(const std::string* contents)
    {
        hi_scores::forget_loaded_table();
        // With an error code a missing file is no failure here; remove would throw otherwise.
        std::error_code ec;
        fs::remove(path(dirs::hiscore_file), ec);
        if (contents)
            write_file(dirs::hiscore_file, *contents);
        // Keys queued by the previous case must not be read by the next game.
        drain_events();
    }
    SDL_Surface* m_screen = nullptr;
};

// ---- reading the file ----

struct read_case {
    // Also the test's name in the instantiation below, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // False: nothing is written to save/scores at all.
    bool exists;
    std::string contents;
    bool defaults;  // the file does not count: default table and the message
    // What load_scores must give for this contents.
    std::vector<int> scores;
    std::vector<std::string> people;
};

// The good table with line 0 replaced by first_line, read as name and score.
read_case first_line_case(const char* name, const std::string& first_line,
                          const std::string& want_name, int want_score)
{
    // Only the first line changes. The rest is the good table. For "Ann 123abc" the loader must
    // give the name "Ann" and the score 123.
    std::vector<int> s = good_scores;
    std::vector<std::string> p = good_people;
    s[0] = want_score;
    p[0] = want_name;
    return {name, true, first_line + "\n" + good_lines(1, 10), false, s, p};
}

read_case rejected_case(const char* name, const std::string& contents)
{
    // The file exists but is refused as a whole: the defaults and the message, however many lines
    // were good.
    return {name, true, contents, true, default_scores, default_people};
}

std::vector<read_case> read_cases()
{
    std::string ten = good_lines(0, 10);
    // Each line ends in a carriage return and a line feed. The case expects the same table as
    // without them, so the return ends the number and is not part of the score.
    std::string ten_crlf;
    for (size_t i = 0; i < 10; ++i)
        ten_crlf += good_people[i] + " " + std::to_string(good_scores[i]) + "\r\n";
    // The cases together: a line splits at its last space. The score's digits end at the first
    // other character, but no digits, a trailing space or a value outside int refuse the file.
    // Exactly ten lines must come before an empty line or the end.
    return {
        {"missing_file", false, "", true, default_scores, default_people},
        {"ten_good_lines", true, ten, false, good_scores, good_people},
        {"last_line_without_line_feed", true, ten.substr(0, ten.size() - 1), false, good_scores,
         good_people},
        {"ten_lines_then_empty_line_then_junk", true, ten + "\nnot a score line\nx\n", false,
         good_scores, good_people},
        // Only what the table reads is kept in memory: the first lines.
        {"ten_lines_then_empty_line_then_a_megabyte", true,
         ten + "\n" + std::string(save_file::max_size, 'x') + "\n", false, good_scores, good_people},
        {"carriage_returns_end_the_number", true, ten_crlf, false, good_scores,
         std::vector<std::string>(good_people)},
        {"unsorted_keeps_its_order", true, good_lines(5, 10) + good_lines(0, 5), false,
         {500, 400, 300, 200, 100, 1000, 900, 800, 700, 600},
         {"Flo", "Gus", "Hal", "Ida", "Jo", "Ann", "Bob", "Cy", "Di", "Ed"}},
        first_line_case("split_at_the_last_space", "Ann  Marie Lee 1000", "Ann  Marie Lee", 1000),
        first_line_case("empty_name", " 1000", "", 1000),
        first_line_case("digits_then_letters", "Ann 123abc", "Ann", 123),
        first_line_case("hex_reads_as_zero", "Ann 0x10", "Ann", 0),
        first_line_case("sign_and_leading_tab", "Ann \t-42", "Ann", -42),
        first_line_case("largest_int", "Ann 2147483647", "Ann", 2147483647),
        first_line_case("smallest_int", "Ann -2147483648", "Ann", -2147483647 - 1),
        rejected_case("empty_file", ""),
        rejected_case("empty_first_line", "\n" + ten),
        rejected_case("trailing_space", "Ann 1000 \n" + good_lines(1, 10)),
        rejected_case("letters_only", "Ann many\n" + good_lines(1, 10)),
        rejected_case("sign_only", "Ann -\n" + good_lines(1, 10)),
        rejected_case("no_space", "Ann1000\n" + good_lines(1, 10)),
        rejected_case("bad_line_last", good_lines(0, 9) + "Jo\n"),
        rejected_case("above_int_range", "Ann 2147483648\n" + good_lines(1, 10)),
        rejected_case("below_int_range", "Ann -2147483649\n" + good_lines(1, 10)),
        rejected_case("far_out_of_range", "Ann 99999999999999999999\n" + good_lines(1, 10)),
        rejected_case("nine_lines", good_lines(0, 9)),
        rejected_case("nine_lines_then_empty_line_then_more", good_lines(0, 9) + "\n" +
                                                                  good_lines(9, 10)),
        rejected_case("eleven_lines", ten + "Kim 50\n"),
    };
}

// gtest prints the parameter with this, so a failure shows the case's name rather than the
// struct's bytes.
void PrintTo(const read_case& c, std::ostream* out) { *out << c.name; }

class hi_scores_read : public hi_scores_test, public ::testing::WithParamInterface<read_case> {};
}

TEST_P(hi_scores_read, gives_the_file_or_the_defaults)
{
    const read_case& c = GetParam();
    if (c.exists)
        write_file(dirs::hiscore_file, c.contents);
    testing::internal::CaptureStdout();
    // Left-over vectors of the wrong sizes: the checks show load_scores replaces both, not appends
    // to them.
    std::vector<int> s = {7, 7};
    std::vector<std::string> p = {"left over"};
    hi_scores::load_scores(s, p);
    std::string out = testing::internal::GetCapturedStdout();
    // The message is printed only when the defaults are given.
    EXPECT_EQ(out, c.defaults ? load_failure : "");
    EXPECT_EQ(s, c.scores);
    EXPECT_EQ(p, c.people);
}

// Names each instance after its case, as in
// "all/hi_scores_read.gives_the_file_or_the_defaults/nine_lines".
INSTANTIATE_TEST_SUITE_P(all, hi_scores_read, ::testing::ValuesIn(read_cases()),
                         [](const ::testing::TestParamInfo<read_case>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(hi_scores_test, unreadable_file_gives_the_defaults)
{
    // A directory where the file should be cannot be read as the table, so it counts as refused.
    fs::create_directory(path(dirs::hiscore_file));
    testing::internal::CaptureStdout();
    EXPECT_EQ(hi_scores::scores(), default_scores);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), load_failure);
}

TEST_F(hi_scores_test, file_is_read_and_the_failure_told_once_per_run)
{
    write_file(dirs::hiscore_file, "junk\n");
    testing::internal::CaptureStdout();
    // References kept across the later calls. The last check shows scores() keeps handing back the
    // same vector.
    std::vector<std::string>& people = hi_scores::people();
    std::vector<int>& scores = hi_scores::scores();
    // A good file appearing later changes nothing: it is not read again.
    write_file(dirs::hiscore_file, good_lines(0, 10));
    std::vector<int> s;
    std::vector<std::string> p;
    // Once the table is loaded, load_scores gives the loaded defaults, not the good file now on
    // disk.
    hi_scores::load_scores(s, p);
    // Two game ends, each with a score of 0 that does not qualify: the failure line still appears
    // only once.
    for (int game = 0; game < 2; ++game) {
        push_key_down(SDLK_a, 'a');  // ends the fireworks of a score that does not qualify
        hi_scores::new_score(m_screen, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), load_failure);
    EXPECT_EQ(scores, default_scores);
    EXPECT_EQ(people, default_people);
    EXPECT_EQ(s, default_scores);
    EXPECT_EQ(p, default_people);
    EXPECT_EQ(&hi_scores::scores(), &scores);
}

// After the first read the file can go: scores() neither reads again nor prints the failure.
TEST_F(hi_scores_test, good_file_is_read_once)
{
    write_file(dirs::hiscore_file, good_lines(0, 10));
    EXPECT_EQ(hi_scores::people(), good_people);
    fs::remove(path(dirs::hiscore_file));
    testing::internal::CaptureStdout();
    EXPECT_EQ(hi_scores::scores(), good_scores);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- writing the file ----

TEST_F(hi_scores_test, save_then_load_gives_the_same_table)
{
    // Names with edge spaces, double spaces, an empty name and symbols. Reading splits at the last
    // space, so each must survive the round trip unchanged.
    const std::vector<std::string> people = {"Ann Lee", " lead", "trail ", "a  b", "",
                                             "~!@#", "Bob",    "Cy",     "Di",   "Ed"};
    // Both ends of int and negative scores, which the reader accepts too.
    const std::vector<int> scores = {2147483647, 5000, 4000, 3000, 2000, 1000, 0, -1, -20,
                                     -2147483647 - 1};
    hi_scores::people() = people;
    hi_scores::scores() = scores;
    testing::internal::CaptureStdout();
    hi_scores::save_scores();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(people, scores));
    // A good save leaves no temporary behind.
    EXPECT_FALSE(file_exists(temp_file));

    // Forgetting forces the table to come from the file just written.
    hi_scores::forget_loaded_table();
    EXPECT_EQ(hi_scores::people(), people);
    EXPECT_EQ(hi_scores::scores(), scores);
}

TEST_F(hi_scores_test, save_replaces_the_old_file_and_a_stale_temporary)
{
    write_file(dirs::hiscore_file, good_lines(0, 10));
    // A temporary left over from an earlier run must neither block the save nor remain after it.
    write_file(temp_file, "left by a crash\n");
    std::vector<std::string> people = good_people;
    people[9] = "Zed";
    // Editing the loaded table in place is what the save writes out.
    hi_scores::people()[9] = "Zed";
    hi_scores::save_scores();
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(people, good_scores));
    EXPECT_FALSE(file_exists(temp_file));
}

namespace {
struct save_failure_case {
    const char* name;
    // Gets the run folder and spoils the save's path before the save is tried.
    void (*break_save)(const std::string& dir);
    bool temp_stays;  // the obstacle was there before and is not ours to remove
};

// Four ways to break a save: the save folder is gone, a directory stands where the temporary goes,
// the temporary links to /dev/full so writing it fails with no space left, or save/scores is a
// non-empty folder so nothing can replace it.
const save_failure_case save_failure_cases[] = {
    {"no_save_directory", [](const std::string& dir) { fs::remove_all(dir + "/save"); }, false},
    {"temporary_cannot_be_made",
     [](const std::string& dir) { fs::create_directory(dir + "/" + temp_file); }, true},
    {"disk_full_while_writing",
     [](const std::string& dir) { fs::create_symlink("/dev/full", dir + "/" + temp_file); },
     false},
    {"old_file_cannot_be_replaced",
     [](const std::string& dir) {
         // The file goes first so that the same path can become a folder with something in it.
         fs::remove(dir + "/" + dirs::hiscore_file);
         fs::create_directories(dir + "/" + dirs::hiscore_file + "/inside");
     },
     false},
};

void PrintTo(const save_failure_case& c, std::ostream* out) { *out << c.name; }

class hi_scores_save_failure : public hi_scores_test,
                               public ::testing::WithParamInterface<save_failure_case> {};
}

TEST_P(hi_scores_save_failure, tells_and_keeps_the_old_file_and_the_table)
{
    const save_failure_case& c = GetParam();
    std::string old_file = good_lines(0, 10);
    write_file(dirs::hiscore_file, old_file);
    // A copy of the scores before the save, to show a failed save leaves the table in memory
    // alone.
    std::vector<int> scores = hi_scores::scores();
    // An unsaved change that a failed save must keep in memory.
    hi_scores::people()[0] = "New";
    c.break_save(m_dir);
    // Two cases leave no regular file at save/scores. Only where one remains can its old contents
    // be checked.
    bool had_file = fs::is_regular_file(path(dirs::hiscore_file));

    testing::internal::CaptureStdout();
    hi_scores::save_scores();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), save_failure);

    if (had_file) {
        EXPECT_EQ(read_file(dirs::hiscore_file), old_file);
    }
    // symlink_status looks at the link itself, so the /dev/full link counts as present even though
    // its target is no regular file. Only the directory from before may stay.
    EXPECT_EQ(fs::exists(fs::symlink_status(path(temp_file))), c.temp_stays);
    EXPECT_EQ(hi_scores::scores(), scores);
    EXPECT_EQ(hi_scores::people()[0], "New");
}

INSTANTIATE_TEST_SUITE_P(all, hi_scores_save_failure, ::testing::ValuesIn(save_failure_cases),
                         [](const ::testing::TestParamInfo<save_failure_case>& info) {
                             return std::string(info.param.name);
                         });

// ---- a file that could not be read is kept before it is replaced ----

namespace {
// A refused file: a trailing space on its first line, and bytes that no
// text reader keeps as they are.
std::string refused_bytes()
{
    // The first line ends in a space, which the reader refuses, as in the trailing_space case.
    std::string bytes = "Ann 1000 \n" + good_lines(1, 10);
    // The explicit length keeps the zero byte, which a C-string constructor would stop at.
    bytes += std::string("\r\0\xff\n", 4);
    return bytes;
}

struct keep_case {
    const char* name;
    bool file;            // save/scores is there at the first use
    bool refused;         // ... and cannot be read
    bool old_copy;        // save/scores.bad is there from an earlier run
};

const keep_case keep_cases[] = {
    {"refused_file_is_kept", true, true, false},
    {"refused_file_replaces_an_older_copy", true, true, true},
    {"good_file_is_not_copied", true, false, false},
    {"good_file_leaves_an_older_copy", true, false, true},
    {"missing_file_has_nothing_to_keep", false, false, false},
};

void PrintTo(const keep_case& c, std::ostream* out) { *out << c.name; }

class hi_scores_keep : public hi_scores_test, public ::testing::WithParamInterface<keep_case> {};
}

TEST_P(hi_scores_keep, the_first_save_keeps_a_refused_file_byte_for_byte)
{
    const keep_case& c = GetParam();
    const std::string old_copy = "an earlier run's copy\n";
    // The copy is checked against exactly these bytes.
    const std::string contents = c.refused ? refused_bytes() : good_lines(0, 10);
    if (c.file)
        write_file(dirs::hiscore_file, contents);
    if (c.old_copy)
        write_file(bad_file, old_copy);

    testing::internal::CaptureStdout();
    // A change, so the save writes something other than what was read.
    hi_scores::people()[0] = "New";
    hi_scores::save_scores();
    // The defaults come with a refused file and with a missing one.
    bool defaults = c.refused || !c.file;
    // The loader's line comes first, as the table is loaded by people(). The copy's line follows
    // during the save.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              (defaults ? load_failure : "") + (c.refused ? kept_message : ""));
    // Whatever was read, the save writes the table as it is in memory.
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(hi_scores::people(), hi_scores::scores()));
    if (c.refused) {
        EXPECT_EQ(read_file(bad_file), contents);
    } else if (c.old_copy) {
        EXPECT_EQ(read_file(bad_file), old_copy);
    } else {
        EXPECT_FALSE(file_exists(bad_file));
    }

    // Later saves replace the game's own table: the copy stays as it is.
    const std::string copy_now = file_exists(bad_file) ? read_file(bad_file) : "";
    // A second save with the copy already made.
    testing::internal::CaptureStdout();
    hi_scores::people()[0] = "Newer";
    hi_scores::save_scores();
    // The second save prints nothing: the table is not loaded again and no second copy is made.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(hi_scores::people(), hi_scores::scores()));
    // A good or missing file never gives a copy. An old copy stays.
    EXPECT_EQ(file_exists(bad_file), c.refused || c.old_copy);
    if (file_exists(bad_file)) {
        EXPECT_EQ(read_file(bad_file), copy_now);
    }
}

INSTANTIATE_TEST_SUITE_P(all, hi_scores_keep, ::testing::ValuesIn(keep_cases),
                         [](const ::testing::TestParamInfo<keep_case>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(hi_scores_test, a_refused_file_that_cannot_be_kept_is_not_replaced)
{
    write_file(dirs::hiscore_file, refused_bytes());
    // A directory in the copy's place, with something in it.
    fs::create_directories(path(bad_file + "/inside"));
    // The copy cannot be made here because a non-empty folder stands in its place.
    testing::internal::CaptureStdout();
    hi_scores::people()[0] = "New";
    hi_scores::save_scores();
    // Without the copy the save does not go ahead: the loader's, the copy's and the save's failure
    // lines, in that order.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), load_failure + keep_failure + save_failure);
    // The refused bytes are untouched and no temporary is left.
    EXPECT_EQ(read_file(dirs::hiscore_file), refused_bytes());
    EXPECT_FALSE(file_exists(temp_file));
    EXPECT_EQ(hi_scores::people()[0], "New");

    // Once the copy can be made, the next save makes it first.
    fs::remove_all(path(bad_file));
    // The load failure is not told again: only the copy's line appears.
    testing::internal::CaptureStdout();
    hi_scores::save_scores();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kept_message);
    EXPECT_EQ(read_file(bad_file), refused_bytes());
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(hi_scores::people(), hi_scores::scores()));
}

TEST_F(hi_scores_test, a_refused_file_gone_before_the_save_needs_no_copy)
{
    write_file(dirs::hiscore_file, refused_bytes());
    testing::internal::CaptureStdout();
    // Loading now prints the failure while the refused file is still there.
    hi_scores::scores();
    // Removed after it was refused but before the save: with nothing to copy, no copy is made and
    // no line is printed for it.
    fs::remove(path(dirs::hiscore_file));
    hi_scores::save_scores();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), load_failure);
    EXPECT_FALSE(file_exists(bad_file));
    // The save writes the default table it loaded.
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(default_people, default_scores));
}

TEST_F(hi_scores_test, a_new_entry_over_a_refused_file_keeps_it_first)
{
    write_file(dirs::hiscore_file, refused_bytes());
    testing::internal::CaptureStdout();
    type("Al");
    confirm_and_leave();
    // 600000 beats the defaults' top, so the entry takes row 0. The save behind it makes the copy
    // first.
    hi_scores::new_score(m_screen, 600000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), load_failure + kept_message);
    EXPECT_EQ(read_file(bad_file), refused_bytes());
    EXPECT_EQ(hi_scores::people()[0], "Al");
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(hi_scores::people(), hi_scores::scores()));
}

// ---- the file shared, replaced or broken under the game ----

namespace {
// Runs f in a child process (a second game on the same folder) and gives
// its exit code: 0 when f passed its checks.
int in_child(const std::function<void()>& f)
{
    // Flushing first keeps buffered output from being written twice, once by each process after
    // the fork.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        // If the child is still running after 60 seconds the alarm's signal ends it. The parent
        // then sees 128 plus the signal number, which is not 0.
        alarm(60);  // a child that hangs fails instead
        f();
        // _exit leaves at once, without running gtest's own end in the child. The exit code
        // carries the child's checks to the parent.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, as a shell reports it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A game ending with score, the name typed.
void enter(SDL_Surface* screen, const std::string& name, int score)
{
    // The keys are queued before new_score runs, which then reads them.
    type(name);
    confirm_and_leave();
    hi_scores::new_score(screen, score);
}

// The line under the table, centred, as drawn on a black screen.
std::string line_under_the_table(SDL_Surface* screen, const std::string& expected)
{
    // Black first, as draw does not clear the screen.
    SDL_FillRect(screen, nullptr, 0);
    hi_scores::draw(screen);
    // Reads as many glyphs as expected has, centred: "The table" (9 glyphs of 8 pixels) starts at
    // (640 - 72) / 2 = 284. An empty result means nothing was drawn there.
    return text_at(screen, (640 - 8 * static_cast<int>(expected.size())) / 2, row_y(11), expected.size());
}
}

TEST_F(hi_scores_test, two_games_in_one_folder_keep_each_others_entries)
{
    // Both games read the table before either saves: ten entries of 1.
    const std::vector<std::string> zeds(10, "Zed");
    // Ten rows of 1, so every later entry qualifies.
    write_file(dirs::hiscore_file, table_text(zeds, std::vector<int>(10, 1)));
    // Loaded before the fork: both children start from this table.
    hi_scores::scores();
    // Each game saves five entries while the other does the same.
    std::vector<pid_t> games;
    // Two processes, A and B. Each enters five scores: A gets 10 to 50, and B one more at each
    // step, 11 to 51, so no two scores are equal.
    for (const char* who : {"A", "B"}) {
        fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            alarm(60);
            for (int k = 1; k <= 5; ++k)
                enter(m_screen, who + std::to_string(k), 10 * k + (who[0] == 'B'));
            _exit(testing::Test::HasFailure() ? 1 : 0);
        }
        games.push_back(pid);
    }
    // Each child must exit 0, that is, pass its own checks.
    for (pid_t pid : games) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // All ten entries of both games are kept, in order. Each save adds its entry to the file as it
    // is then, not to the table that game read.
    EXPECT_EQ(read_file(dirs::hiscore_file),
              table_text({"B5", "A5", "B4", "A4", "B3", "A3", "B2", "A2", "B1", "A1"},
                         {51, 50, 41, 40, 31, 30, 21, 20, 11, 10}));
    // The lock file is gone once both games have finished.
    EXPECT_FALSE(file_exists(dirs::hiscore_file + ".lock"));
    // A game that read the table long ago shows the merged table after its save.
    enter(m_screen, "C", 35);
    // C with 35 goes between A4 and B3 of the merged table, which pushes A1 out.
    EXPECT_EQ(hi_scores::people(), (std::vector<std::string>{"B5", "A5", "B4", "A4", "C", "B3", "A3", "B2", "A2", "B1"}));
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(hi_scores::people(), hi_scores::scores()));
}

TEST_F(hi_scores_test, a_new_entry_that_another_game_has_pushed_out_is_not_written)
{
    write_file(dirs::hiscore_file, good_lines(0, 10));
    // This game's table is the good one.
    hi_scores::scores();
    // Meanwhile another game filled the table with better scores.
    const std::vector<int> high(10, 5000);
    write_file(dirs::hiscore_file, table_text(std::vector<std::string>(10, "Max"), high));
    testing::internal::CaptureStdout();
    // 150 would take row 9 of the good table but beats none of the file's 5000s now. Nothing is
    // written, and the table in memory becomes the file's.
    enter(m_screen, "Lo", 150);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(std::vector<std::string>(10, "Max"), high));
    EXPECT_EQ(hi_scores::scores(), high);
}

// Another game holds the table's lock for long: the table screen says so
// under the table, and a stop asked for meanwhile ends the game at once
// with the entry not written and standard output saying so.
TEST_F(hi_scores_test, a_save_waiting_for_another_game_says_so_and_a_stop_leaves_it_unsaved)
{
    write_file(dirs::hiscore_file, good_lines(0, 10));
    hi_scores::scores();
    // Another holder keeps the table's lock through the save, so the save has to wait.
    lock_holder other(path(dirs::hiscore_file), 30);
    const std::string waiting = "Waiting for another game to save...";
    std::string shown;
    // The stop handler is installed for this test; the previous one is kept to restore afterwards.
    auto before = std::signal(SIGTERM, on_stop_signal);
    // A second thread sleeps past the point where the wait is told, reads the line under the
    // table, and then stops the process with SIGTERM.
    std::thread stop([&] {
        // Past the few seconds after which the wait is told.
        std::this_thread::sleep_for(std::chrono::milliseconds(save_file::wait_notice_ms + 600));
        shown = text_at(m_screen, (640 - 8 * static_cast<int>(waiting.size())) / 2, row_y(11), waiting.size());
        kill(getpid(), SIGTERM);
    });
    testing::internal::CaptureStdout();
    bool left = false;
    // The stop ends the entry with the stopped exception while the save waits; catching it is how
    // the test sees that the game was left.
    try {
        enter(m_screen, "Al", 950);
    } catch (stopped&) {
        left = true;
    }
    // Joined before restoring the handler, so the signal reaches the game's handler.
    stop.join();
    std::signal(SIGTERM, before);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(left);
    EXPECT_EQ(shown, waiting);
    EXPECT_EQ(out, "Not saved: stopped while waiting for save/scores\n");
    // The file is as it was: the entry was never written.
    EXPECT_EQ(read_file(dirs::hiscore_file), good_lines(0, 10));
}

TEST_F(hi_scores_test, a_linked_table_gets_the_entry_through_the_link)
{
    fs::create_directory(path("elsewhere"));
    write_file("elsewhere/table", good_lines(0, 10));
    // A relative target, resolved from the save folder.
    fs::create_symlink("../elsewhere/table", path(dirs::hiscore_file));
    testing::internal::CaptureStdout();
    enter(m_screen, "Al", 950);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // save/scores is still the link: the entry went into the file it points to rather than
    // replacing the link.
    EXPECT_TRUE(fs::is_symlink(path(dirs::hiscore_file)));
    // Al with 950 takes row 1 and Jo drops out.
    EXPECT_EQ(read_file("elsewhere/table"), "Ann 1000\nAl 950\n" + good_lines(1, 9));
    EXPECT_FALSE(file_exists("save/scores.bad"));
    // After a good save no line is drawn under the table.
    EXPECT_EQ(line_under_the_table(m_screen, "The table"), "");
}

TEST_F(hi_scores_test, a_table_that_is_no_file_neither_blocks_nor_is_replaced_and_the_screen_says_so)
{
    const struct {
        const char* what;
        std::function<void(const std::string& at)> make;
    } cases[] = {
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& at) { fs::create_directory(at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each kind starts as at program start, so each prints the load failure.
        hi_scores::forget_loaded_table();
        // remove_all, as the folder kind leaves a directory.
        fs::remove_all(path(dirs::hiscore_file));
        c.make(path(dirs::hiscore_file));
        testing::internal::CaptureStdout();
        enter(m_screen, "Al", 600000);
        // No copy's line: something that is not a regular file is neither read, copied nor
        // replaced.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), load_failure + save_failure);
        EXPECT_EQ(hi_scores::people()[0], "Al") << "the entry stays for the run";
        EXPECT_FALSE(fs::is_regular_file(path(dirs::hiscore_file)));
        EXPECT_FALSE(file_exists(bad_file));
        const std::string said = "The table could not be saved: save/scores is not a regular file";
        // The reason stays on the table screen under the table.
        EXPECT_EQ(line_under_the_table(m_screen, said), said);
    }
    // A save that works again takes the line away.
    fs::remove_all(path(dirs::hiscore_file));
    // With the path free the save works and the line under the table goes.
    enter(m_screen, "Bo", 700000);
    EXPECT_EQ(line_under_the_table(m_screen, "The table"), "");
}

TEST_F(hi_scores_test, on_a_full_disk_the_kept_copy_is_whole_or_not_written)
{
    // A refused table too large for what the disk takes, over an older copy.
    const std::string refused = refused_bytes() + std::string(8000, 'x');
    write_file(dirs::hiscore_file, refused);
    write_file(bad_file, "an older copy\n");
    // In a child, because the file size limit holds for the whole process and would last beyond
    // this test.
    EXPECT_EQ(in_child([&] {
                  // With SIGXFSZ ignored, a write past the limit fails with "File too large"
                  // instead of killing the process.
                  signal(SIGXFSZ, SIG_IGN);
                  // At most 4096 bytes a file: the refused table is over 8000, so the copy cannot
                  // be written whole.
                  struct rlimit small = {4096, 4096};
                  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
                  testing::internal::CaptureStdout();
                  enter(m_screen, "Al", 600000);
                  // The copy fails, and the save does not go ahead without it.
                  EXPECT_EQ(testing::internal::GetCapturedStdout(), load_failure + keep_failure + save_failure);
                  const std::string said = "The table could not be saved: File too large";
                  EXPECT_EQ(line_under_the_table(m_screen, said), said);
              }),
              0);
    // The older copy is not overwritten by part of a new one, the refused table stays and no
    // half-written copy is left.
    EXPECT_EQ(read_file(bad_file), "an older copy\n");
    EXPECT_EQ(read_file(dirs::hiscore_file), refused);
    EXPECT_FALSE(file_exists(bad_file + ".new"));
}

// ---- drawing ----

TEST_F(hi_scores_test, draw_puts_title_names_and_scores_in_their_columns)
{
    SDL_FillRect(m_screen, nullptr, 0);
    SDL_Rect corner = {0, 0, 10, 10};
    // A blue corner that draw must leave alone.
    SDL_FillRect(m_screen, &corner, SDL_MapRGB(m_screen->format, 0, 0, 255));
    hi_scores::draw(m_screen);
    // The 12-glyph title, centred: (640 - 96) / 2 = 272, at y 20.
    EXPECT_EQ(text_at(m_screen, (640 - 12 * 8) / 2, 20), "Top Vantrels");
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text_at(m_screen, name_x, row_y(i)), default_people[i]);
        EXPECT_EQ(text_at(m_screen, score_x, row_y(i)), std::to_string(default_scores[i]));
    }
    // Nothing is cleared first.
    EXPECT_EQ(pixel_rgba(m_screen, 5, 5), (rgba{0, 0, 255, 255}));
}

// ---- a new score and the name entry ----

TEST_F(hi_scores_test, new_score_takes_the_row_below_its_equals)
{
    // Equal scores at 800, 500 and 300, so the row a new score takes among equals can be checked.
    const std::string ties = table_text({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
                                        {900, 800, 800, 800, 500, 500, 300, 300, 300, 300});
    struct {
        const std::string* file;  // null: no file, the default table
        int score;
        int row;  // -1: does not qualify
    } cases[] = {
        {nullptr, 1, -1},       {nullptr, 0, -1},      {nullptr, -5, -1},
        {nullptr, 2, 9},        {nullptr, 500001, 0},  {nullptr, 500000, 1},
        {nullptr, 5000, 8},     {nullptr, 4999, 8},    {nullptr, 2147483647, 0},
        {&ties, 300, -1},       {&ties, 301, 6},       {&ties, 800, 4},
        {&ties, 801, 1},        {&ties, 500, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + (c.file ? " in the table with ties" : ""));
        // Each case starts from its own file, or from none.
        fresh_table(c.file);
        std::vector<int> want_scores = hi_scores::scores();
        std::vector<std::string> want_people = hi_scores::people();
        // The expected table: the entry at its row, the last row dropped.
        if (c.row >= 0) {
            want_scores.insert(want_scores.begin() + c.row, c.score);
            want_people.insert(want_people.begin() + c.row, "Al");
            want_scores.pop_back();
            want_people.pop_back();
            type("Al");
            confirm_and_leave();
        } else {
            // The fireworks come at once and end on 'a'; no name entry may
            // take what follows.
            push_key_down(SDLK_a, 'a');
            confirm_and_leave();
        }
        hi_scores::new_score(m_screen, c.score);
        EXPECT_EQ(hi_scores::scores(), want_scores);
        EXPECT_EQ(hi_scores::people(), want_people);
        if (c.row < 0) {
            // A score that does not qualify neither creates the file nor rewrites it.
            EXPECT_EQ(file_exists(dirs::hiscore_file), c.file != nullptr);
            if (c.file) {
                EXPECT_EQ(read_file(dirs::hiscore_file), *c.file);
            }
        } else {
            EXPECT_EQ(read_file(dirs::hiscore_file), table_text(want_people, want_scores));
        }
        // What is still queued afterwards. When the score does not qualify, Return and Space are
        // both still there: the fireworks took only 'a' and no entry ran.
        std::vector<SDLKey> left;
        for (SDL_Event e; SDL_PollEvent(&e);)
            left.push_back(e.key.keysym.sym);
        std::vector<SDLKey> unread;
        if (c.row < 0)
            unread = {SDLK_RETURN, SDLK_SPACE};
        EXPECT_EQ(left, unread);
    }
}

TEST_F(hi_scores_test, name_entry_shows_the_table_the_prompt_and_the_edited_name)
{
    // "abc" with its last character erased.
    type("abc");
    push_key_down(SDLK_BACKSPACE, 8);
    confirm_and_leave();
    // 3 beats the defaults' last score, 1, so the entry takes row 9.
    hi_scores::new_score(m_screen, 3);
    // The fireworks ended before their first frame: this is the entry screen.
    EXPECT_EQ(text_at(m_screen, (640 - 15 * 8) / 2, 40), "Enter your name");
    EXPECT_EQ(text_at(m_screen, (640 - 12 * 8) / 2, 20), "Top Vantrels");
    // The rows above the entry are drawn as they were.
    EXPECT_EQ(text_at(m_screen, name_x, row_y(8)), "Dunx");
    EXPECT_EQ(text_at(m_screen, score_x, row_y(9)), "3");
    // The erased third glyph is gone, not just drawn over.
    EXPECT_EQ(text_at(m_screen, name_x, row_y(9)), "ab");
    // Passing -1 asks SDL for the unicode setting without changing it. 0 means the entry has
    // turned it off again.
    EXPECT_EQ(SDL_EnableUNICODE(-1), 0);
}

namespace {
struct key {
    SDLKey sym;
    Uint16 unicode;
};

struct edit_case {
    const char* what;
    std::vector<key> keys;  // Return and the fireworks' key come after these
    std::string name;
    std::vector<sound::snd_id> sounds;  // in the order played
};

// Backspace carries its character, 8.
const key k_backspace = {SDLK_BACKSPACE, 8};
// As the platform sends it: Delete has no character.
const key k_delete = {SDLK_DELETE, 0};
// Delete carrying character 127, which must erase as well.
const key k_delete_char = {SDLK_DELETE, 127};

// Going through unsigned char keeps bytes above 127 from being sign-extended into large unicode
// values.
std::vector<key> keys_of(const std::string& s)
{
    std::vector<key> keys;
    for (char c : s)
        keys.push_back({static_cast<SDLKey>(c), static_cast<Uint16>(static_cast<unsigned char>(c))});
    return keys;
}

// Joins two key lists. a is taken by value, so the arguments are left alone.
std::vector<key> operator+(std::vector<key> a, const std::vector<key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using sound::BOOM;
using sound::CLANG;
using sound::PFFT;

// The expected sounds: PFFT for each character added, CLANG for each erase, BOOM for Return. An
// erase on an empty name makes no sound. An empty name is saved as "Somebody very lazy". Only
// characters from space to '~' are added: Escape, keypad Enter, 31 and the values above '~' add
// nothing.
const edit_case edit_cases[] = {
    {"typed_characters", keys_of("Jo"), "Jo", {PFFT, PFFT, BOOM}},
    {"case_follows_the_unicode_value", {{SDLK_a, 'A'}, {SDLK_a, 'a'}}, "Aa", {PFFT, PFFT, BOOM}},
    {"first_and_last_printable", keys_of(" ~"), " ~", {PFFT, PFFT, BOOM}},
    {"backspace_erases", keys_of("abc") + std::vector<key>{k_backspace}, "ab",
     {PFFT, PFFT, PFFT, CLANG, BOOM}},
    {"delete_erases", keys_of("abcd") + std::vector<key>{k_delete}, "abc",
     {PFFT, PFFT, PFFT, PFFT, CLANG, BOOM}},
    {"delete_by_its_character_erases", keys_of("abc") + std::vector<key>{k_delete_char}, "ab",
     {PFFT, PFFT, PFFT, CLANG, BOOM}},
    {"delete_twice_then_typing", keys_of("abc") + std::vector<key>{k_delete, k_delete} + keys_of("x"),
     "ax", {PFFT, PFFT, PFFT, CLANG, CLANG, PFFT, BOOM}},
    {"backspace_on_empty_does_nothing", std::vector<key>{k_backspace} + keys_of("x"), "x",
     {PFFT, BOOM}},
    {"delete_on_empty_adds_nothing", std::vector<key>{k_delete, k_delete_char} + keys_of("x"), "x",
     {PFFT, BOOM}},
    {"return_at_once_is_lazy", {}, "Somebody very lazy", {BOOM}},
    {"erased_to_nothing_is_lazy", keys_of("a") + std::vector<key>{k_backspace},
     "Somebody very lazy", {PFFT, CLANG, BOOM}},
    {"keypad_enter_and_escape_go_on",
     std::vector<key>{{SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}} + keys_of("z"), "z", {PFFT, BOOM}},
    {"keys_without_a_character", {{SDLK_LSHIFT, 0}, {SDLK_UP, 0}, {SDLK_F1, 0}, {SDLK_a, 31}},
     "Somebody very lazy", {BOOM}},
    // Low bytes 0x41 ('A') and 0x20 (' ') must not pass for ASCII.
    {"beyond_latin1_adds_nothing", std::vector<key>{{SDLK_WORLD_0, 0x141}, {SDLK_WORLD_1, 0x4E20}} +
                                       keys_of("q"),
     "q", {PFFT, BOOM}},
    {"latin1_adds_nothing", {{SDLK_WORLD_2, 0xE9}, {SDLK_WORLD_3, 0x80}}, "Somebody very lazy",
     {BOOM}},};

// What the table's screens play stays on the mixer's channels.
class hi_scores_sound_test : public hi_scores_test {
protected:
    void SetUp() override
    {
        hi_scores_test::SetUp();
        // Without an audio device there is nothing to record, so the tests are skipped.
        if (!m_recorder.open())
            GTEST_SKIP() << "no audio device: " << SDL_GetError();
    }
    void TearDown() override
    {
        // Closed before the base tears down the font and the table.
        m_recorder.close();
        hi_scores_test::TearDown();
    }
    typedef sound_recorder::heard heard;
    std::vector<heard> heard_sounds() const { return m_recorder.heard_sounds(); }

    sound_recorder m_recorder;
};

void PrintTo(const edit_case& c, std::ostream* out) { *out << c.what; }

class hi_scores_entry : public hi_scores_sound_test,
                        public ::testing::WithParamInterface<edit_case> {};
}

// Each case's keys, then Return for the entry and Space for the fireworks.
TEST_P(hi_scores_entry, edits_the_name_with_its_sounds_and_saves_it)
{
    const edit_case& c = GetParam();
    for (const key& k : c.keys)
        push_key_down(k.sym, k.unicode);
    confirm_and_leave();
    // 600000 takes row 0 of the default table.
    hi_scores::new_score(m_screen, 600000);
    EXPECT_EQ(hi_scores::people()[0], c.name);
    // The defaults without their last row follow the new entry in the file.
    std::vector<std::string> people(default_people.begin(), default_people.end() - 1);
    std::vector<int> scores(default_scores.begin(), default_scores.end() - 1);
    EXPECT_EQ(read_file(dirs::hiscore_file), c.name + " 600000\n" + table_text(people, scores));
    std::vector<heard> sounds = heard_sounds();
    ASSERT_EQ(sounds.size(), c.sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(sounds[i].id, c.sounds[i]) << i;
        // 128 is the mixer's full volume.
        EXPECT_EQ(sounds[i].volume, 128) << i;
    }
    EXPECT_EQ(SDL_EnableUNICODE(-1), 0);
}

INSTANTIATE_TEST_SUITE_P(all, hi_scores_entry, ::testing::ValuesIn(edit_cases),
                         [](const ::testing::TestParamInfo<edit_case>& info) {
                             return std::string(info.param.what);
                         });

// Keys beyond the room before the score column are ignored; an erase makes
// room again. In the tests' 8-pixel font 23 characters and the cursor fit
// in the 200 pixels from the name's start to the score, with its margin.
TEST_F(hi_scores_test, a_name_stops_before_the_score_column)
{
    // Sixty different characters, so the check of which survive shows the position of each.
    const std::string sixty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567";
    const size_t fitting = 23;
    // The cases: exactly 23 characters; sixty cut to the first 23; and one erased to make room,
    // which '!' fills, leaving '?' ignored.
    struct {
        std::vector<key> keys;
        std::string name;
    } cases[] = {
        {keys_of(sixty.substr(0, fitting)), sixty.substr(0, fitting)},
        {keys_of(sixty), sixty.substr(0, fitting)},
        {keys_of(sixty) + std::vector<key>{k_backspace} + keys_of("!?"), sixty.substr(0, fitting - 1) + "!"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        hi_scores::forget_loaded_table();
        std::remove(dirs::hiscore_file.c_str());
        for (const key& k : c.keys)
            push_key_down(k.sym, k.unicode);
        confirm_and_leave();
        // The default table is created on this load, and the line printed for it is not checked
        // here.
        testing::internal::CaptureStdout();
        hi_scores::new_score(m_screen, 600000);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hi_scores::people()[0], c.name);
        // 23 glyphs of 8 plus one for the cursor: 192, within 200.
        EXPECT_LE(text::width(c.name) + text::width(" "), 200);
    }
}

// ---- the fireworks ----

namespace {
using hi_scores::fader;
using hi_scores::firework;

// Replays the random sequence of a seed with the game's own draws.
struct replay {
    // Reseeding restarts rand's sequence, so u and randint give the same values as the game's
    // draws after the same seed.
    explicit replay(unsigned seed) { srand(seed); }
    float u() { return randu(); }
    int randint(int i) { return ::randint(i); }
};

// The first seed from 1 on whose first draw is (or is not) below the
// launch chance.
unsigned seed_with_first_draw(bool below)
{
    // Searches seeds from 1 up until the first draw falls on the wanted side of the launch chance.
    for (unsigned seed = 1;; ++seed) {
        srand(seed);
        if ((randu() < 0.12) == below)
            return seed;
    }
}

class hi_scores_fireworks : public hi_scores_sound_test {};
}

TEST(hi_scores_rocket, bursts_when_falling_at_fifty)
{
    struct {
        float factor;
        int frames;
        float y;
        float dy;
    } cases[] = {{1.0f, 57, 78.72f, 56}, {0.8f, 47, 224.32f, 56}, {0.875f, 50, 172, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        // x, y, dx, dy: from the bottom edge, straight up.
        firework f = {300, 480, 0, -400 * c.factor};
        int frame = 1;
        // Counts steps up to the one that returns true, the burst. The cap of 1000 ends a rocket
        // that never bursts.
        while (!hi_scores::rocket_step(f) && frame < 1000)
            ++frame;
        EXPECT_EQ(frame, c.frames);
        EXPECT_FLOAT_EQ(f.dy, c.dy);
        EXPECT_NEAR(f.y, c.y, 0.01);
        EXPECT_FLOAT_EQ(f.x, 300);
    }
    // -40 / 25 gives x -1.6. -400 / 25 gives y 464. dy rises by 8 to -392.
    firework sideways = {0, 480, -40, -400};
    hi_scores::rocket_step(sideways);
    EXPECT_FLOAT_EQ(sideways.x, -1.6f);
    EXPECT_FLOAT_EQ(sideways.y, 464);
    EXPECT_FLOAT_EQ(sideways.dy, -392);
}

TEST(hi_scores_spark, lives_nineteen_frames)
{
    // x, y, dx, dy, then the colour and a life of 0.8.
    fader f = {100, 100, 25, -50, 200, 200, 200, 0.8f};
    float life = 0.8f;
    for (int frame = 1; frame <= 19; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(hi_scores::spark_step(f));
        // Subtracting 0.04 in double and rounding back to float gives exactly the game's value, so
        // the life can be compared with EXPECT_EQ.
        life = static_cast<float>(life - 0.04);
        EXPECT_EQ(f.life, life);
        EXPECT_NEAR(f.life, 0.8 - 0.04 * frame, 1e-5);
        // 25 / 25 gives one pixel right each step, and -50 / 25 gives two pixels up.
        EXPECT_FLOAT_EQ(f.x, 100 + frame);
        EXPECT_FLOAT_EQ(f.y, 100 - 2 * frame);
    }
    EXPECT_FALSE(hi_scores::spark_step(f));
    EXPECT_LT(f.life, 0);
    // Float rounding leaves the twentieth step just below zero rather than at it, and that ends
    // the spark.
    EXPECT_GT(f.life, -1e-5);
}

TEST_F(hi_scores_fireworks, launch_draws_its_chance_then_angle_place_and_speed)
{
    struct {
        bool launches;
        // The rocket starts at randint(width) on the bottom edge. Its speed grows with the square
        // root of height over 480: for 1920, twice 400.
        int width, height;
    } cases[] = {{false, 640, 480}, {true, 640, 480}, {true, 800, 1920}, {true, 300, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Halting every channel first means Mix_Playing(0) shows only what this launch plays.
        Mix_HaltChannel(-1);
        unsigned seed = seed_with_first_draw(c.launches);
        // A rocket already there shows the launch appends and keeps it.
        std::list<firework> rockets = {{1, 2, 3, 4}};
        srand(seed);
        EXPECT_EQ(hi_scores::launch_step(rockets, c.width, c.height), c.launches);
        // The next value after the launch: comparing the replay's next value with it shows how
        // many draws were made.
        int next = rand();

        // The replay draws in the game's order: the chance, then the angle, x and the speed
        // factor.
        replay r(seed);
        r.u();
        if (!c.launches) {
            EXPECT_EQ(rockets.size(), 1u);
            EXPECT_EQ(Mix_Playing(0), 0);
            EXPECT_EQ(rand(), next) << "one draw, no more";
            continue;
        }
        // An angle within 0.1 radians of straight up.
        double theta = (2 * r.u() - 1) * 0.1;
        int x = r.randint(c.width);
        double factor = 0.8 + 0.2 * r.u();
        ASSERT_EQ(rockets.size(), 2u);
        const firework& f = rockets.back();
        EXPECT_EQ(f.x, x);
        EXPECT_EQ(f.y, c.height);
        EXPECT_FLOAT_EQ(f.dx, static_cast<float>(400 * std::sin(theta)));
        // For example, at height 480 with an angle of 0 and a factor of 1, dy is -400.
        EXPECT_FLOAT_EQ(f.dy, static_cast<float>(-400 * std::sqrt(c.height / 480.0) *
                                                 std::cos(theta) * factor));
        EXPECT_EQ(heard_sounds().size(), 1u);
        EXPECT_EQ(heard_sounds()[0].id, sound::PFFT);
        EXPECT_EQ(heard_sounds()[0].volume, 38);
        EXPECT_EQ(rand(), next) << "four draws, no more";
    }
}

TEST_F(hi_scores_fireworks, burst_appends_two_hundred_sparks_then_pops)
{
    const unsigned seed = 4711;
    firework rocket = {123.5f, 78.75f, 3, 56};
    // A spark already there must stay first and unchanged.
    std::list<fader> sparks = {{1, 1, 0, 0, 130, 130, 130, 0.1f}};
    srand(seed);
    hi_scores::burst(rocket, sparks);
    int after_burst = rand();

    ASSERT_EQ(sparks.size(), 201u);
    EXPECT_EQ(sparks.front().life, 0.1f);
    replay r(seed);
    int rim = 0;
    for (auto s = std::next(sparks.begin()); s != sparks.end(); ++s) {
        // z even in -1..1 and phi even around the circle, so flat * 100 is the speed of a point of
        // a sphere seen from the side.
        float z = 2 * r.u() - 1;
        float phi = static_cast<float>(2 * r.u() * pi);
        int red = 128 + r.randint(128);
        int green = 128 + r.randint(128);
        int blue = 128 + r.randint(128);
        double flat = std::sqrt(1.0 - static_cast<double>(z) * z);
        EXPECT_FLOAT_EQ(s->dx, static_cast<float>(100 * flat * std::sin(phi)));
        EXPECT_FLOAT_EQ(s->dy, static_cast<float>(100 * flat * std::cos(phi)));
        EXPECT_EQ(s->r, red);
        EXPECT_EQ(s->g, green);
        EXPECT_EQ(s->b, blue);
        EXPECT_EQ(s->x, 123.5f);
        EXPECT_EQ(s->y, 78.75f);
        EXPECT_EQ(s->life, 0.8f);
        EXPECT_LE(std::hypot(s->dx, s->dy), 100.001);
        // 70.7 is 100 / sqrt(2). With z even, |z| below 0.707 happens about 71 times in 100, so
        // about 141 of the 200 sparks are expected past it.
        rim += std::hypot(s->dx, s->dy) > 70.7;
    }
    EXPECT_EQ(after_burst, rand()) << "five draws a spark, no more";
    // Flattened sphere: most sparks fly near full speed.
    EXPECT_GT(rim, 100);
    std::vector<heard> sounds = heard_sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].id, sound::POP);
    EXPECT_EQ(sounds[0].volume, 64);
}

TEST_F(hi_scores_test, frame_draws_rockets_and_fading_sparks_under_the_table)
{
    // The rockets' picture: 2 x 2 and white.
    surface_ptr pic(create_surface(2, 2, alpha_channel));
    SDL_FillRect(pic.get(), nullptr, SDL_MapRGB(pic->format, 255, 255, 255));
    // Red first: every red pixel turns black below, so the frame clears the screen before it
    // draws.
    SDL_FillRect(m_screen, nullptr, SDL_MapRGB(m_screen->format, 255, 0, 0));
    // Positions are cut toward zero: 10.7, 300.9 covers 10..11, 300..301. -1.5 becomes -1, so only
    // column 0 shows. A rocket on the last row is clipped to it.
    std::list<firework> rockets = {{10.7f, 300.9f, 0, 0}, {-1.5f, 400, 0, 0}, {600, 479, 0, 0}};
    // A spark's colour scales by its life over 0.8. At 0.4 (200, 150, 255) becomes (100, 75, 127).
    // At 0.2 (130, 201, 255) becomes (32, 50, 63). At 0.8 it is at full colour.
    std::list<fader> sparks = {
        {100.5f, 200.2f, 0, 0, 200, 150, 255, 0.4f},  // half its life left
        {101, 200, 0, 0, 255, 255, 255, 0.8f},
        {102, 200, 0, 0, 130, 201, 255, 0.2f},
        {640, 10, 0, 0, 255, 255, 255, 0.8f},  // off the screen: not drawn
        {10, 480, 0, 0, 255, 255, 255, 0.8f},
        {-5, -5, 0, 0, 255, 255, 255, 0.8f},
        {103, 200, 0, 0, 255, 255, 255, 0.8f},
        {103, 200, 0, 0, 128, 128, 128, 0.8f},  // the later spark wins
    };
    // The table is drawn over the fireworks, as the text checks at the end show.
    hi_scores::draw_frame(m_screen, pic.get(), rockets, sparks);

    const rgba white = {255, 255, 255, 255};
    const rgba black = {0, 0, 0, 255};
    struct {
        int x, y;
        rgba want;
    } pixels[] = {
        {10, 300, white}, {11, 301, white},  {12, 300, black}, {10, 302, black},
        {0, 400, white},  {0, 401, white},   {1, 400, black},  {600, 479, white},
        {100, 200, {100, 75, 127, 255}},     {101, 200, white},
        {102, 200, {32, 50, 63, 255}},        {103, 200, {128, 128, 128, 255}},
        {639, 10, black}, {0, 11, black},    {10, 479, black}, {0, 0, black},
        {639, 479, black},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(pixel_rgba(m_screen, p.x, p.y), p.want);
    }
    EXPECT_EQ(text_at(m_screen, (640 - 12 * 8) / 2, 20), "Top Vantrels");
    EXPECT_EQ(text_at(m_screen, name_x, row_y(9)), "Dunx");
}

TEST_F(hi_scores_test, a_waiting_key_ends_the_fireworks_before_their_first_frame)
{
    const rgba blue = {0, 0, 255, 255};
    SDL_FillRect(m_screen, nullptr, SDL_MapRGB(m_screen->format, 0, 0, 255));
    // A key press and its release: the fireworks end on the press and leave the release queued.
    push_key(SDLK_q, 'q');
    // Seeded twice with 99: if animate drew nothing, the next value is the first one again.
    srand(99);
    int first = rand();
    srand(99);
    hi_scores::animate(m_screen);
    EXPECT_EQ(rand(), first) << "no launch was drawn";
    // Nothing was drawn, not even the black background.
    EXPECT_EQ(pixel_rgba(m_screen, 320, 470), blue);
    SDL_Event rest;
    ASSERT_EQ(SDL_PollEvent(&rest), 1);
    EXPECT_EQ(rest.type, SDL_KEYUP);
}

TEST_F(hi_scores_test, fireworks_take_one_event_a_frame)
{
    SDL_FillRect(m_screen, nullptr, SDL_MapRGB(m_screen->format, 0, 0, 255));
    // Three events that end nothing: each takes a frame, so the key comes on the fourth.
    for (int i = 0; i < 3; ++i) {
        SDL_Event e = {};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
    }
    push_key_down(SDLK_q, 'q');
    Uint32 start = SDL_GetTicks();
    hi_scores::animate(m_screen);
    // At least 40 milliseconds a frame for the three frames.
    EXPECT_GE(SDL_GetTicks() - start, 3u * 40);
    EXPECT_EQ(pixel_rgba(m_screen, 320, 470), (rgba{0, 0, 0, 255})) << "frames were drawn";
    EXPECT_EQ(text_at(m_screen, (640 - 12 * 8) / 2, 20), "Top Vantrels");
}

TEST_F(hi_scores_test, end_of_game_enters_saves_and_shows_the_fireworks)
{
    write_file(dirs::hiscore_file, good_lines(0, 10));
    testing::internal::CaptureStdout();
    // Typed with key releases between; the backspace leaves "Neo Ra".
    for (char c : std::string("Neo Ray"))
        push_key(static_cast<SDLKey>(c), static_cast<Uint16>(c));
    push_key(SDLK_BACKSPACE, 8);
    push_key(SDLK_RETURN, 13);
    push_key(SDLK_ESCAPE, 27);  // the fireworks run one frame on Return's key-up
    hi_scores::new_score(m_screen, 650);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    std::vector<std::string> people = good_people;
    std::vector<int> scores = good_scores;
    // 650 goes between Di's 700 and Ed's 600, that is row 4, and Jo drops out.
    people.insert(people.begin() + 4, "Neo Ra");
    scores.insert(scores.begin() + 4, 650);
    people.pop_back();
    scores.pop_back();
    EXPECT_EQ(hi_scores::people(), people);
    EXPECT_EQ(hi_scores::scores(), scores);
    EXPECT_EQ(read_file(dirs::hiscore_file), table_text(people, scores));
    // The last frame: black behind the table with the new entry, no prompt.
    EXPECT_EQ(text_at(m_screen, name_x, row_y(4)), "Neo Ra");
    EXPECT_EQ(text_at(m_screen, score_x, row_y(4)), "650");
    // No prompt on the last frame: it shows the fireworks, not the entry.
    EXPECT_EQ(text_at(m_screen, (640 - 15 * 8) / 2, 40), "");
    EXPECT_EQ(SDL_EnableUNICODE(-1), 0);
}
