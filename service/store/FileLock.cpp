#include "service/store/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace service {

std::unique_ptr<FileLock> FileLock::TryAcquire(const std::filesystem::path& path, std::string& error,
                                               bool* heldElsewhere) {
    if (heldElsewhere != nullptr) {
        *heldElsewhere = false;
    }
    // Opened for reading only: nothing of the file is ever written through this descriptor. A
    // symlink is followed, so the lock lands on the file it names.
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int why = errno;
        close(fd);
        if (heldElsewhere != nullptr) {
            *heldElsewhere = why == EWOULDBLOCK;
        }
        error = why == EWOULDBLOCK ? path.string() + " is locked by another process"
                                   : "cannot lock " + path.string() + ": " + std::strerror(why);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    close(fd_);
}

}  // namespace service
