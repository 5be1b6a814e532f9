/*
 * Writes the new contents to a uniquely named sibling file and renames it over the target only
 * after write, flush and close have all succeeded. The first failing step is kept as the reason,
 * and the temporary file is removed.
 */
#include "engine/files/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Reads errno, so call it straight after the failing step, before another call can overwrite it.
std::string Reason(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

// write may take only part of the data: if 4096 of 10000 bytes go out, the loop continues with the
// remaining 5904. An interrupted call is simply repeated.
bool WriteAll(int fd, std::string_view contents) {
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string* error) {
    std::string fail;
    std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // The temporary name extends the target's own path, because rename cannot cross file systems.
    std::string pattern = file.string() + ".XXXXXX";
    std::vector<char> tmpName(pattern.begin(), pattern.end());
    tmpName.push_back('\0');

    int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        fail = Reason("cannot create a temporary file");
    } else {
        bool ok = WriteAll(fd, contents);
        if (!ok) {
            fail = Reason("cannot write");
        } else if (::fsync(fd) != 0) {
            fail = Reason("cannot flush to disk");
            ok = false;
        }
        // Closed after a failure as well, but an earlier reason is not overwritten.
        if (::close(fd) != 0 && ok) {
            fail = Reason("cannot close");
            ok = false;
        }
        if (ok && ::rename(tmpName.data(), file.c_str()) != 0) {
            fail = Reason("cannot replace the file");
            ok = false;
        }
        if (!ok) {
            ::unlink(tmpName.data());
        } else {
            // The rename is only durable once the directory itself is on disk.
            int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
            if (dirFd >= 0) {
                ::fsync(dirFd);
                ::close(dirFd);
            }
        }
    }
    if (!fail.empty()) {
        if (error) {
            *error = file.string() + ": " + fail;
        }
        return false;
    }
    return true;
}

}  // namespace engine
