// Emscripten 3.1.6 declares getrandom() but its C library has no definition; getentropy() reads
// the browser's crypto.getRandomValues(). The service's secure random source calls getrandom().
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned int) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        // getentropy gives at most 256 bytes a call.
        size_t part = std::min<size_t>(256, size - done);
        if (getentropy(out + done, part) != 0) {
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += part;
    }
    return static_cast<ssize_t>(done);
}
