// The browser build's digests (it has no OpenSSL); the desktop build's are in Digest.cpp.
#ifdef __EMSCRIPTEN__

#include "service/util/Digest.h"
#include "service/util/Sha256.h"

namespace service {

Digest Sha256Of(const void* data, size_t size) {
    return Sha256Portable(data, size);
}

bool SameDigest(const Digest& a, const Digest& b) {
    return SameBytesConstantTime(a.data(), b.data(), a.size());
}

}  // namespace service

#endif  // __EMSCRIPTEN__
