/*
 * Loads or creates the local player profile and hands back its identifier and secret. Authenticate
 * takes one of two paths: an existing file is parsed and checked field by field, with a secret
 * added if it has none, while an absent file leads to fresh random values. Both paths write to
 * disk before they report success, so a caller never receives credentials that a restart would
 * lose. Failures go through Fail, which logs the reason and returns it in the result.
 */
#include "engine/platform/SignIn.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/files/AtomicFile.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr const char* kPrefix = "player-";

constexpr size_t kSecretBytes = 32;

/// `count` bytes from the system's random source, as lower-case hex; empty when it fails (never a
/// weaker source instead).
std::string RandomHex(size_t count) {
    std::vector<unsigned char> bytes(count);
    size_t filled = 0;
    while (filled < count) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // asks for the remainder until the buffer is full.
        ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {};
        }
        filled += static_cast<size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        // High nibble first: byte 0x3f becomes "3f", so the text is twice as long as `count`.
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0xF]);
    }
    return text;
}

// Accepts exactly what RandomHex(kSecretBytes) produces, 64 characters; upper-case digits are
// refused.
bool IsSecret(const std::string& secret) {
    return secret.size() == kSecretBytes * 2 && std::all_of(secret.begin(), secret.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

/// The identifiers this sign-in makes, and nothing a backend login would refuse.
bool IsPlayerId(const std::string& id) {
    // A generated identifier has 39 characters, 7 of prefix and 32 digits, well inside this range.
    if (id.size() < 8 || id.size() > 128) {
        return false;
    }
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

SignIn::Result Fail(std::string why) {
    log::Error("Sign-in failed: " + why);
    return SignIn::Result{false, {}, {}, std::move(why)};
}

}  // namespace

std::filesystem::path SignIn::ProfilePath() {
    return Paths::DataDir() / "profile.json";
}

SignIn::Result SignIn::Authenticate() {
    const std::filesystem::path path = ProfilePath();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that could not be opened has its fail bit set without end-of-file, and stops
        // here. An empty file passes and is refused by the parse below.
        if (!in.good() && !in.eof()) {
            return Fail("cannot read the profile " + path.string());
        }
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        // The order matters: parsing reports errors as a discarded value instead of throwing, and
        // operator[] is only reached once the document is an object that has the key.
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("playerId") ||
            !doc["playerId"].is_string() || !IsPlayerId(doc["playerId"].get<std::string>())) {
            return Fail("the profile " + path.string() +
                        " is damaged; it holds the player's account, so it is left as it is (restore it, "
                        "or move it away to start a new account)");
        }
        Result signedIn{true, doc["playerId"].get<std::string>(), {}, {}};
        if (doc.contains("secret")) {
            if (!doc["secret"].is_string() || !IsSecret(doc["secret"].get<std::string>())) {
                return Fail("the profile " + path.string() +
                            " holds a damaged secret; it is left as it is (restore it, or move it away to "
                            "start a new account)");
            }
            signedIn.secret = doc["secret"].get<std::string>();
            return signedIn;
        }
        // A profile from before secrets: its account takes this one at its next login.
        signedIn.secret = RandomHex(kSecretBytes);
        if (signedIn.secret.empty()) {
            return Fail(std::string("the system's random source failed: ") + std::strerror(errno));
        }
        // Set on the parsed document, so other fields in the profile survive the rewrite.
        doc["secret"] = signedIn.secret;
        std::string error;
        if (!WriteFileAtomically(path, doc.dump(2) + "\n", &error)) {
            return Fail("cannot add the account secret to the profile " + path.string() + ": " + error);
        }
        log::Info("The local profile " + signedIn.playerId + " now holds its account secret");
        return signedIn;
    }
    // exists() also answers false when the lookup itself fails; without this check such an error
    // would pass for a first start and a new account could replace the old one.
    if (ec) {
        return Fail("cannot look for the profile " + path.string() + ": " + ec.message());
    }
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        return Fail("cannot make the data directory " + path.parent_path().string() + ": " + ec.message());
    }
    const std::string idDigits = RandomHex(16);
    Result made{true, kPrefix + idDigits, RandomHex(kSecretBytes), {}};
    // The digits are checked on their own because playerId still holds the prefix when they are
    // empty.
    if (idDigits.empty() || made.secret.empty()) {
        return Fail(std::string("the system's random source failed: ") + std::strerror(errno));
    }
    nlohmann::json doc = {{"playerId", made.playerId}, {"secret", made.secret}};
    std::string error;
    if (!WriteFileAtomically(path, doc.dump(2) + "\n", &error)) {
        return Fail("cannot write the profile " + path.string() + ": " + error);
    }
    log::Info("New local profile " + made.playerId);
    return made;
}

}  // namespace engine
