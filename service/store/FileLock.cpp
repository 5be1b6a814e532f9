/*
 * Takes an exclusive flock without waiting and ties it to a file descriptor that the FileLock
 * owns, so closing the descriptor in the destructor releases the lock; the pid written into the
 * file merely feeds the error message of a later caller.
 */
#include "service/store/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace service {

std::unique_ptr<FileLock> FileLock::TryAcquire(const std::filesystem::path& path, std::string& error) {
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, and with it the
    // lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since pread and close may overwrite errno.
        int why = errno;
        char holder[32] = {};
        ssize_t got = pread(fd, holder, sizeof holder - 1, 0);
        close(fd);
        if (why == EWOULDBLOCK) {
            error = path.string() + " is held by another process";
            if (got > 0) {
                error += " (pid " + std::string(holder, static_cast<size_t>(got)) + ")";
            }
        } else {
            error = "cannot lock " + path.string() + ": " + std::strerror(why);
        }
        return nullptr;
    }
    // Who holds it, for the message the next one gets; the lock itself is the flock.
    std::string pid = std::to_string(getpid());
    // Emptied first, because writing 99 over 12345 would leave 99345.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds all the same.
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    close(fd_);
}

}  // namespace service
