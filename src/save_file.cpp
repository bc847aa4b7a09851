// The files the game writes in save/: reading without blocking, the lock,
// the whole writes through a temporary file and the keeping aside of a file
// that cannot be read.
#include "save_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "etc.h"

namespace save_file {
namespace {

// Links followed before giving up, as the kernel does.
const int max_links = 40;
// How often a game waiting for another's lock looks again (and at a stop).
const int lock_poll_ms = 50;

// The file that path finally names: symbolic links followed (a relative
// link from the link's own folder), however far the chain goes or until
// it ends in nothing.
std::string resolve(const std::string& path)
{
    std::string at = path;
    for (int i = 0; i < max_links; ++i) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string to(static_cast<std::size_t>(st.st_size) + 1, '\0');
        ssize_t n = readlink(at.c_str(), &to[0], to.size());
        if (n < 0 || static_cast<std::size_t>(n) >= to.size())
            return at;
        to.resize(static_cast<std::size_t>(n));
        std::string::size_type slash = at.rfind('/');
        if (to[0] != '/' && slash != std::string::npos)
            to = at.substr(0, slash + 1) + to;
        at = to;
    }
    return at;
}

// A file descriptor closed on every way out.
class descriptor {
public:
    explicit descriptor(int fd) : m_fd(fd) {}
    ~descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting a failure of the close itself.
    bool close_now()
    {
        int fd = m_fd;
        m_fd = -1;
        return close(fd) == 0;
    }

private:
    int m_fd;
};

// The lock of one update: an exclusive flock on a file that exists only
// while someone holds it. After the lock is taken, the name must still be
// that file: a holder that has just removed it makes the next one try
// again, so two games never both believe they hold it. While another holds
// it, a stop asked for gives up (stopped()).
class lock {
public:
    lock(const std::string& name, const std::function<void()>& waiting) : m_name(name)
    {
        const auto start = std::chrono::steady_clock::now();
        bool told = false;
        for (;;) {
            int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                return;  // a folder nobody can write to: the write fails anyway
            while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK && errno != EINTR)
                    break;  // no locks here (say NFS): go on as without one
                if (stop_requested) {
                    close(fd);
                    m_stopped = true;
                    return;
                }
                const auto waited = std::chrono::steady_clock::now() - start;
                if (!told && waiting && waited >= std::chrono::milliseconds(wait_notice_ms)) {
                    told = true;
                    waiting();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(lock_poll_ms));
            }
            struct stat held, named;
            if (fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                m_fd = fd;
                return;
            }
            close(fd);
        }
    }
    ~lock()
    {
        if (m_fd < 0)
            return;
        unlink(m_name.c_str());
        close(m_fd);
    }
    lock(const lock&) = delete;
    lock& operator=(const lock&) = delete;
    bool stopped() const { return m_stopped; }

private:
    std::string m_name;
    int m_fd = -1;
    bool m_stopped = false;
};

std::string reason(int error) { return std::strerror(error); }

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies what is left of from into to; false on the first failure.
bool copy_all(int from, int to)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!write_all(to, buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

// Writes target whole: fill writes a temporary file beside it, which is
// flushed to disk and renamed over target only when complete. The new file
// keeps the mode of the one it replaces. "" when done, else why not.
std::string write_whole(const std::string& target, const std::function<bool(int fd)>& fill)
{
    const std::string temp = target + ".new";
    descriptor out(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return reason(errno);
    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(out.get(), old.st_mode & 07777);
    bool written = fill(out.get()) && fsync(out.get()) == 0;
    int error = errno;
    if (!out.close_now() && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temp.c_str(), target.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temp.c_str());
        return reason(error);
    }
    // The rename itself reaches the disk with its folder.
    std::string::size_type slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        fsync(dir.get());
    return std::string();
}

std::string write_bytes(const std::string& target, const std::string& bytes)
{
    return write_whole(target, [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); });
}

// Keeps the refused file at path + ".bad": the bytes already read when they
// are the whole file, else a copy streamed from the file. "" when kept.
std::string keep_aside(const std::string& path, const std::string& target, read_state state,
                       const std::string& bytes)
{
    const std::string bad = resolve(path + ".bad");
    if (state == FOUND && bytes.size() < static_cast<std::size_t>(max_size))
        return write_bytes(bad, bytes);
    descriptor in(open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        return reason(errno);
    return write_whole(bad, [&](int fd) { return copy_all(in.get(), fd); });
}

bool is_regular(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}

read_state read(const std::string& path, std::string& bytes)
{
    bytes.clear();
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? MISSING : UNREADABLE;
    // Only a regular file is opened: a FIFO's open would wait for a writer.
    if (!S_ISREG(st.st_mode))
        return UNREADABLE;
    // Without blocking, in case something else took its name meanwhile.
    descriptor in(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        return errno == ENOENT ? MISSING : UNREADABLE;
    if (fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return UNREADABLE;
    char buffer[4096];
    for (;;) {
        const std::size_t room = static_cast<std::size_t>(max_size) - bytes.size();
        if (room == 0)
            return FOUND;  // the rest is not kept
        ssize_t n = ::read(in.get(), buffer, std::min(sizeof buffer, room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return UNREADABLE;
        }
        if (n == 0)
            return FOUND;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

outcome update(const std::string& path, const std::function<bool(const std::string& bytes)>& accept,
               const std::function<std::optional<std::string>(const std::string* bytes)>& change,
               const std::function<void()>& waiting)
{
    outcome result;
    const std::string target = resolve(path);
    lock held(target + ".lock", waiting);
    if (held.stopped()) {
        result.stopped = true;
        result.why = "stopped while waiting for " + path;
        return result;
    }

    std::string bytes;
    read_state state = read(target, bytes);
    const std::string* current = nullptr;
    if (state == FOUND && accept(bytes)) {
        current = &bytes;
    } else if (state != MISSING) {
        if (!is_regular(target)) {
            result.why = path + " is not a regular file";
            return result;
        }
        std::string why = keep_aside(path, target, state, bytes);
        if (!why.empty()) {
            result.keep_failed = true;
            result.why = why;
            return result;
        }
        result.kept_aside = true;
    }

    std::optional<std::string> next = change(current);
    if (next)
        result.why = write_bytes(target, *next);
    result.saved = result.why.empty();
    return result;
}

void tell(const std::string& path, const outcome& done)
{
    if (done.kept_aside)
        std::cout << "Kept the old " << path << " as " << path << ".bad ." << std::endl;
    if (done.stopped)
        std::cout << "Not saved: " << done.why << std::endl;
    else if (!done.saved && !done.why.empty())
        std::cout << "Could not save " << path << ": " << done.why << std::endl;
}
}
