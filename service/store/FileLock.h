#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace service {

/// An exclusive advisory lock on a file beside a database, held for the life of the object and let
/// go by the kernel however the process ends (kill -9 included), so a stale lock never blocks.
class FileLock {
public:
    /// The lock on `path` (created when missing), or null with `error` saying who holds it.
    static std::unique_ptr<FileLock> TryAcquire(const std::filesystem::path& path, std::string& error);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace service
