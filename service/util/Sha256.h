#pragma once

#include <cstddef>

#include "service/util/Digest.h"

namespace service {

/// SHA-256 (FIPS 180-4) computed here, without OpenSSL: the digest of the browser build, which has
/// no OpenSSL. The desktop build computes its digests with OpenSSL and checks this one against it.
Digest Sha256Portable(const void* data, size_t size);

/// Compares in time that depends only on the length, like SameDigest.
bool SameBytesConstantTime(const unsigned char* a, const unsigned char* b, size_t size);

}  // namespace service
