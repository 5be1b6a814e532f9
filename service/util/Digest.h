#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace service {

/// A SHA-256 digest. Session tickets (and account secrets) are stored only as this, so a copy of
/// the database does not hand out working credentials.
using Digest = std::array<uint8_t, 32>;

/// SHA-256 of `size` bytes, computed by OpenSSL. Throws std::runtime_error if OpenSSL cannot
/// compute it (it has no digest implementation loaded), never returning a digest it did not make.
Digest Sha256Of(const void* data, size_t size);
inline Digest Sha256Of(std::string_view text) {
    return Sha256Of(text.data(), text.size());
}

/// Whether two digests are the same, in time that does not depend on where they first differ, so
/// a caller timing refusals learns nothing of a stored digest.
bool SameDigest(const Digest& a, const Digest& b);

}  // namespace service
