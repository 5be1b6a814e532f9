#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace service {

/// An exclusive advisory lock (flock) on a file itself, held for the life of the object and let go by
/// the kernel however the process ends (kill -9 included), so a stale lock never blocks. The lock
/// belongs to the file, not to the name it was opened by: a symlink, a hard link or any other path to
/// the same file meets the same lock. It does not touch SQLite's own locks (POSIX record locks are
/// separate from flock on Linux), so it may be taken on the database file while SQLite uses it.
class FileLock {
public:
    /// The lock on `path` (created empty when missing), or null with `error` saying why not;
    /// `heldElsewhere`, when given, tells whether another process holds it (rather than the file
    /// being unusable).
    static std::unique_ptr<FileLock> TryAcquire(const std::filesystem::path& path, std::string& error,
                                                bool* heldElsewhere = nullptr);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    /// Closing the descriptor would also drop SQLite's record locks on the file in this process, so
    /// destroy the lock only after every connection to the file has closed.
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace service
