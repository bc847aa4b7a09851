// Tests of the files the game writes in save/: reading without blocking,
// whole writes, keeping a refused file aside, links and the lock.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "save_file.h"
#include "etc.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

typedef void (*signal_handler_t)(int);
// Most tests update this one save file; the stop test below also expects its name to appear in the
// outcome's message, as in "stopped while waiting for save/scores".
const char* const file = "save/scores";

bool accept_all(const std::string&) { return true; }
bool refuse_all(const std::string&) { return false; }

// A change that writes these bytes, noting what it was given.
struct replace_with {
    std::string bytes;
    // Points at the test's own optional, so that after update returns the test can check what the
    // change was handed: the current bytes, or nothing.
    std::optional<std::string>* given;
    // Receives null when there is nothing to start from (a missing or refused file) and the bytes
    // otherwise; it always returns a value, so update always has something to write.
    std::optional<std::string> operator()(const std::string* current) const
    {
        *given = current ? std::optional<std::string>(*current) : std::nullopt;
        return bytes;
    }
};

class save_file_test : public run_dir_test {
protected:
    // The names in save/, so that a left temporary or lock file shows.
    std::set<std::string> save_names() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(path("save")))
            names.insert(e.path().filename().string());
        return names;
    }
};

// Covers every read_state: a missing file or dangling link reads as MISSING, a folder or fifo as
// UNREADABLE, and a file over max_size gives only its first max_size bytes; the fifo has no
// writer, so a plain blocking open would hang here.
TEST_F(save_file_test, reads_only_a_regular_file_and_never_blocks)
{
    write_file("save/plain", "Alice 200\n");
    write_file("save/empty", "");
    write_file("save/largest", std::string(save_file::max_size, 'x'));
    write_file("save/too_large", std::string(save_file::max_size + 1, 'x'));
    fs::create_directory(path("save/folder"));
    ASSERT_EQ(mkfifo(path("save/fifo").c_str(), 0600), 0);
    fs::create_symlink("plain", path("save/link"));
    fs::create_symlink("nowhere", path("save/dangling"));

    struct {
        const char* name;
        save_file::read_state state;
        std::size_t size;
    } const cases[] = {
        {"save/missing", save_file::MISSING, 0},
        {"save/plain", save_file::FOUND, 10},
        {"save/empty", save_file::FOUND, 0},
        {"save/largest", save_file::FOUND, static_cast<std::size_t>(save_file::max_size)},
        {"save/too_large", save_file::FOUND, static_cast<std::size_t>(save_file::max_size)},  // its start
        {"save/folder", save_file::UNREADABLE, 0},
        {"save/fifo", save_file::UNREADABLE, 0},
        {"save/link", save_file::FOUND, 10},
        {"save/dangling", save_file::MISSING, 0},
    };
    for (const auto& c : cases) {
        // Filled in advance so the size check proves that read clears the string for missing and
        // unreadable files instead of leaving old contents; "save/plain" holds "Alice 200\n",
        // which is 10 bytes.
        std::string bytes = "left over";
        EXPECT_EQ(save_file::read(c.name, bytes), c.state) << c.name;
        EXPECT_EQ(bytes.size(), c.size) << c.name;
    }
}

TEST_F(save_file_test, update_hands_change_what_is_there_and_writes_it_whole)
{
    std::optional<std::string> given;
    // The file does not exist yet, so the change must be called with null, which leaves given
    // empty.
    save_file::outcome first = save_file::update(file, accept_all, replace_with{"one\n", &given});
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.why, "");
    EXPECT_FALSE(given) << "nothing was there";
    EXPECT_EQ(read_file(file), "one\n");

    save_file::outcome second = save_file::update(file, accept_all, replace_with{"two\n", &given});
    EXPECT_TRUE(second.saved);
    EXPECT_FALSE(second.kept_aside);
    EXPECT_EQ(given, std::optional<std::string>("one\n"));
    EXPECT_EQ(read_file(file), "two\n");
    EXPECT_EQ(save_names(), std::set<std::string>{"scores"}) << "no temporary or lock file is left";
}

TEST_F(save_file_test, nothing_to_change_leaves_the_file_as_it_is)
{
    write_file(file, "kept\n");
    struct stat before;
    ASSERT_EQ(stat(path(file).c_str(), &before), 0);
    // A change that returns an empty optional means "nothing to write", and update still reports
    // saved.
    save_file::outcome out =
        save_file::update(file, accept_all, [](const std::string*) { return std::optional<std::string>(); });
    EXPECT_TRUE(out.saved);
    struct stat after;
    ASSERT_EQ(stat(path(file).c_str(), &after), 0);
    // An unchanged inode shows the file was not replaced by a new one, not just that its bytes
    // match.
    EXPECT_EQ(before.st_ino, after.st_ino) << "not even rewritten";
    EXPECT_EQ(read_file(file), "kept\n");
}

TEST_F(save_file_test, a_refused_file_is_kept_aside_before_it_is_replaced)
{
    write_file(file, "garbage");
    write_file("save/scores.bad", "an older copy");
    // Preset to a value so the check below proves the change was called and handed null, rather
    // than never called.
    std::optional<std::string> given = std::string("not called");
    save_file::outcome out = save_file::update(file, refuse_all, replace_with{"new\n", &given});
    EXPECT_TRUE(out.saved);
    EXPECT_TRUE(out.kept_aside);
    EXPECT_FALSE(given) << "a refused file gives change nothing to start from";
    EXPECT_EQ(read_file("save/scores.bad"), "garbage");
    EXPECT_EQ(read_file(file), "new\n");
}

// A file longer than what is kept in memory: its start is what the reader
// judges; refused, the whole file is kept aside, not only its start.
TEST_F(save_file_test, a_file_longer_than_what_is_read_is_judged_by_its_start_and_kept_aside_whole)
{
    // max_size + 6 bytes in all, so a read stops before the end and the validator only sees the
    // first max_size of them.
    std::string large = "start\n" + std::string(save_file::max_size, 'y');
    write_file(file, large);
    std::optional<std::string> given;
    save_file::outcome out = save_file::update(file, refuse_all, replace_with{"new\n", &given});
    EXPECT_TRUE(out.kept_aside);
    EXPECT_TRUE(out.saved);
    EXPECT_EQ(read_file("save/scores.bad"), large);

    write_file(file, large);
    std::string seen;
    // This validator records what it was shown and accepts it, so the second half checks what the
    // reader judges rather than what is kept aside.
    out = save_file::update(
        file, [&](const std::string& bytes) { seen = bytes; return true; }, replace_with{"new\n", &given});
    EXPECT_FALSE(out.kept_aside);
    EXPECT_EQ(seen, large.substr(0, save_file::max_size));
    EXPECT_EQ(read_file(file), "new\n");
}

TEST_F(save_file_test, without_its_copy_a_refused_file_is_not_replaced)
{
    write_file(file, "garbage");
    write_file("save/scores.bad", "an older copy");
    // The copy's temporary file cannot be made where a folder stands.
    fs::create_directory(path("save/scores.bad.new"));
    // The folder at scores.bad.new blocks the copy, and update must then leave both the damaged
    // file and the older .bad as they were.
    std::optional<std::string> given;
    save_file::outcome out = save_file::update(file, refuse_all, replace_with{"new\n", &given});
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.keep_failed);
    EXPECT_NE(out.why, "");
    EXPECT_EQ(read_file(file), "garbage");
    EXPECT_EQ(read_file("save/scores.bad"), "an older copy");
}

TEST_F(save_file_test, what_is_no_regular_file_is_left_alone)
{
    fs::create_directory(path("save/folder"));
    ASSERT_EQ(mkfifo(path("save/fifo").c_str(), 0600), 0);
    for (const char* name : {"save/folder", "save/fifo"}) {
        std::optional<std::string> given;
        save_file::outcome out = save_file::update(name, accept_all, replace_with{"new\n", &given});
        EXPECT_FALSE(out.saved) << name;
        EXPECT_FALSE(out.kept_aside) << name;
        EXPECT_NE(out.why, "") << name;
        EXPECT_FALSE(file_exists(std::string(name) + ".bad")) << name;
    }
    EXPECT_TRUE(fs::is_directory(path("save/folder")));
    EXPECT_TRUE(fs::is_fifo(path("save/fifo")));
}

TEST_F(save_file_test, a_link_stays_and_its_target_gets_the_bytes)
{
    fs::create_directory(path("elsewhere"));
    write_file("elsewhere/real", "old\n");
    fs::create_symlink("../elsewhere/real", path(file));
    std::optional<std::string> given;
    save_file::outcome out = save_file::update(file, accept_all, replace_with{"new\n", &given});
    EXPECT_TRUE(out.saved);
    EXPECT_EQ(given, std::optional<std::string>("old\n"));
    EXPECT_TRUE(fs::is_symlink(path(file)));
    EXPECT_EQ(read_file("elsewhere/real"), "new\n");
    EXPECT_EQ(save_names(), std::set<std::string>{"scores"});

    // A link to nothing yet makes its target.
    fs::create_symlink("../elsewhere/later", path("save/records"));
    EXPECT_TRUE(save_file::update("save/records", accept_all, replace_with{"r\n", &given}).saved);
    EXPECT_TRUE(fs::is_symlink(path("save/records")));
    EXPECT_EQ(read_file("elsewhere/later"), "r\n");
}

TEST_F(save_file_test, a_failed_write_keeps_the_old_file_and_says_why)
{
    const std::string old_table = "Alice 200\nBob 100\nCarol 50\n";
    write_file(file, old_table);
    write_file("save/scores.bad", "an older copy");
    // A full disk, in a child: writes beyond 16 bytes fail, so neither the
    // longer table nor the copy of the old one fits.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the child, so update has to handle the failure itself.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 16 bytes: the 100-byte table cannot fit, and neither can a copy
        // of the old table, which is longer than 16 bytes.
        rlimit limit = {16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::optional<std::string> given;
        save_file::outcome grown =
            save_file::update(file, accept_all, replace_with{std::string(100, 'n'), &given});
        save_file::outcome kept =
            save_file::update(file, refuse_all, replace_with{"short\n", &given});
        // The result goes back as an exit status, because gtest expectations made in a forked
        // child would not be seen by the parent.
        bool right = !grown.saved && !grown.why.empty() && !kept.saved && kept.keep_failed;
        // _exit leaves the child without running the parent's exit handlers or gtest's teardown a
        // second time.
        _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(file), old_table);
    EXPECT_EQ(read_file("save/scores.bad"), "an older copy");
    // Only the two original files may remain; a half-written temporary left by either failed
    // update would show up here.
    EXPECT_EQ(save_names(), (std::set<std::string>{"scores", "scores.bad"}));
}

TEST_F(save_file_test, two_processes_updating_at_once_lose_nothing)
{
    const int rounds = 200;
    // Each round appends one line to whatever the file holds at that moment, so if two updates
    // raced, one would overwrite the other and a line would be lost.
    auto add_lines = [&](char who) {
        for (int i = 0; i < rounds; ++i) {
            save_file::outcome out = save_file::update(file, accept_all, [&](const std::string* current) {
                std::string next = current ? *current : std::string();
                return std::optional<std::string>(next + who + std::to_string(i) + "\n");
            });
            // A failed save in a child would not be seen by the parent, so it ends the child with
            // status 2.
            if (!out.saved)
                _exit(2);
        }
        _exit(0);
    };
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0)
            add_lines(static_cast<char>('A' + k));
    }
    for (pid_t c : children) {
        int status = 0;
        ASSERT_EQ(waitpid(c, &status, 0), c);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::istringstream in(read_file(file));
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    // Lines A0 to A199 and B0 to B199 are all distinct, so 400 of them in the set shows that no
    // update was lost.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(2 * rounds));
    EXPECT_EQ(save_names(), std::set<std::string>{"scores"});
}
}

// What the game's handler of the stop signals does.
extern "C" void note_stop(int) { stop_requested = 1; }

// Another game holds the lock: a stop signal is answered while waiting,
// nothing is written and the outcome says why; a long wait is told once,
// and the save goes on when the other lets go.
TEST_F(save_file_test, a_game_waiting_for_another_answers_a_stop_and_tells_a_long_wait)
{
    write_file(file, "the other's table\n");
    std::optional<std::string> given;
    {
        // Holds the file's lock the way another game would, so update has to wait.
        lock_holder other(path(file));
        // The earlier handler is kept so that it can be put back once the test is done.
        signal_handler_t before = std::signal(SIGTERM, note_stop);
        std::thread stop([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Sent to the whole process after 200 ms, while update is still waiting; note_stop
            // sets stop_requested, which update checks during its wait.
            kill(getpid(), SIGTERM);
        });
        save_file::outcome out = save_file::update(file, accept_all, replace_with{"mine\n", &given});
        stop.join();
        std::signal(SIGTERM, before);
        EXPECT_TRUE(out.stopped);
        EXPECT_FALSE(out.saved);
        EXPECT_EQ(out.why, "stopped while waiting for save/scores");
        EXPECT_FALSE(given) << "the change is never asked for";
        testing::internal::CaptureStdout();
        save_file::tell(file, out);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Not saved: stopped while waiting for save/scores\n");
    }
    // Cleared by hand, because a flag still set would make the next update stop at once.
    stop_requested = 0;
    EXPECT_EQ(read_file(file), "the other's table\n");

    lock_holder other(path(file));
    int told = 0;
    // The fourth argument is called when the wait runs long; here it releases the other lock, so
    // the wait ends and the save goes through, and told equal to 1 shows the long wait is reported
    // only once.
    save_file::outcome out = save_file::update(file, accept_all, replace_with{"mine\n", &given}, [&] {
        ++told;
        other.release();
    });
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(out.saved);
    EXPECT_EQ(read_file(file), "mine\n");
}
