/*
 * Computes SHA-256 with OpenSSL's one-shot call, turning a failure or an unexpected length into an
 * exception, and compares digests with its constant-time comparison.
 */
#include "service/util/Digest.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <string>

namespace service {

Digest Sha256Of(const void* data, size_t size) {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        char reason[256] = "unknown reason";
        if (unsigned long code = ERR_get_error(); code != 0) {
            ERR_error_string_n(code, reason, sizeof reason);
        }
        // ERR_get_error took only the oldest entry; clearing the rest keeps them from being blamed
        // on a later OpenSSL call.
        ERR_clear_error();
        throw std::runtime_error(std::string("cannot compute a SHA-256 digest: ") + reason);
    }
    return digest;
}

bool SameDigest(const Digest& a, const Digest& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace service
