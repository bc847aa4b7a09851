// The files the game writes in save/ (hi-scores, progress, records): read
// whole without ever blocking, changed under a lock, written whole or not at
// all, and a file that cannot be read kept aside instead of lost.
#ifndef VANTREL_SAVE_FILE_H
#define VANTREL_SAVE_FILE_H

#include <functional>
#include <optional>
#include <string>

namespace save_file {

enum read_state { MISSING, FOUND, UNREADABLE };

// The most of a file kept in memory: the game's own files are a few hundred
// bytes, and their readers look at their first lines.
constexpr long max_size = 1 << 20;

// Reads path when it is, or links to, a regular file: whole, or its first
// max_size bytes when it is longer. A FIFO, a device or a folder is
// UNREADABLE, found without blocking; nothing there (or a link to nothing)
// is MISSING.
read_state read(const std::string& path, std::string& bytes);

// How long update waits for another game's lock before `waiting` is told.
constexpr unsigned long long wait_notice_ms = 3000;

// What update did.
struct outcome {
    bool saved = false;        // the file holds what change asked for
    bool kept_aside = false;   // an unreadable file was first copied whole to path + ".bad"
    bool keep_failed = false;  // that copy failed, so nothing was written
    bool stopped = false;      // a stop was asked for while waiting for the lock: nothing was done
    std::string why;           // why it was not saved, in words for the player; "" when saved
};

// The one way the game changes a file of its own. Under an exclusive lock on
// a lock file beside the target (path + ".lock"; beside the link's target
// when path is a symbolic link), held only for this call (while another
// game holds it, a stop asked for (stop_requested) gives up at once, and
// after wait_notice_ms `waiting`, when given, is called once):
// 1. reads path as read() does;
// 2. when something is there that is UNREADABLE, or whose bytes `accept`
//    refuses, copies it whole to path + ".bad" (an older copy is replaced
//    only by a complete new one); when that copy fails, nothing is written.
//    Something that is not a regular file (a folder, a FIFO) has no bytes to
//    keep: it is left as it is and nothing is written;
// 3. `change` gets the current bytes (nullptr when missing or refused) and
//    returns the new bytes, or std::nullopt to leave the file as it is
//    (which counts as saved);
// 4. writes the new bytes whole: a temporary file beside the target, flushed
//    to disk, renamed over it; through a symbolic link the link stays and its
//    target gets the bytes.
outcome update(const std::string& path, const std::function<bool(const std::string& bytes)>& accept,
               const std::function<std::optional<std::string>(const std::string* bytes)>& change,
               const std::function<void()>& waiting = nullptr);

// Tells on standard output what went wrong in an update of path: a file
// kept aside, a stop while waiting ("Not saved: stopped while waiting for
// PATH"), a save that failed and why. Nothing after a plain save.
void tell(const std::string& path, const outcome& done);
}

#endif
