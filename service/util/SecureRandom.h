#pragma once

#include <cstddef>
#include <string>

namespace service {

/// Bytes from the operating system's cryptographic random source (getrandom). Throws
/// std::runtime_error when the source cannot be read, rather than falling back to anything weaker.
class SecureRandom {
public:
    static void Fill(void* buffer, size_t size);
    /// `byteCount` random bytes as lowercase hexadecimal (twice as many characters).
    static std::string HexToken(size_t byteCount);
};

}  // namespace service
