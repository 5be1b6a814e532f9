#pragma once

// Account secrets for tests: each test account's secret follows from its name, so a test can log in
// again (from another client, after a restart) without carrying the secret around.

#include <string>
#include <string_view>

#include "service/util/Digest.h"
#include "service/util/Hex.h"

namespace service::testing {

/// 64 lower-case hex digits, the form the game's profile makes, fixed by `name`.
inline std::string TestSecretFor(std::string_view name) {
    const Digest digest = Sha256Of(std::string("test account secret of ") + std::string(name));
    return HexEncode(digest.data(), digest.size());
}

}  // namespace service::testing
