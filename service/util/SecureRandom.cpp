/*
 * Fills buffers from the kernel's random source and renders such bytes as hexadecimal tokens.
 */
#include "service/util/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "service/util/Hex.h"

namespace service {

void SecureRandom::Fill(void* buffer, size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped
    // until `size` reaches 0.
    while (size > 0) {
        ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            // A signal interrupted the call before it gave anything; ask again.
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("cannot read the system random source: ") +
                                     std::strerror(errno));
        }
        out += got;
        size -= static_cast<size_t>(got);
    }
}

std::string SecureRandom::HexToken(size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    Fill(bytes.data(), bytes.size());
    return HexEncode(bytes.data(), bytes.size());
}

}  // namespace service
