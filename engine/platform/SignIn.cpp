/*
 * Yields the player's identity from a small JSON file, creating that file on the first run.
 * Authenticate either checks and returns the stored identifier, or, when no file exists, makes one
 * and writes it. Each failure goes through Fail, which logs the reason and hands it back in the
 * result.
 */
#include "engine/platform/SignIn.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/files/AtomicFile.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr const char* kPrefix = "player-";

std::string NewPlayerId() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = kPrefix;
    for (int i = 0; i < 4; ++i) {
        // Four 32-bit words of eight digits each give 32 digits, the lowest nibble first:
        // 0x1234ABCD becomes "dcba4321".
        uint32_t word = device();
        for (int nibble = 0; nibble < 8; ++nibble) {
            id.push_back(kHex[(word >> (nibble * 4)) & 0xF]);
        }
    }
    return id;
}

/// The identifiers this sign-in makes, and nothing a backend login would refuse.
bool IsPlayerId(const std::string& id) {
    // A made identifier has 7 + 32 = 39 characters. The check is wider than that and does not ask
    // for the prefix.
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
    return SignIn::Result{false, {}, std::move(why)};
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
        // Copying through rdbuf leaves the state of `in` as opening set it, so a file that could
        // not be opened ends here.
        if (!in.good() && !in.eof()) {
            return Fail("cannot read the profile " + path.string());
        }
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        // The order matters: get<std::string> throws on another type, and [] on this non-const
        // object would insert a missing key.
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("playerId") ||
            !doc["playerId"].is_string() || !IsPlayerId(doc["playerId"].get<std::string>())) {
            return Fail("the profile " + path.string() +
                        " is damaged; it holds the player's account, so it is left as it is (restore it, "
                        "or move it away to start a new account)");
        }
        return Result{true, doc["playerId"].get<std::string>(), {}};
    }
    // exists() also answers false when the lookup itself fails. Without this test such an error
    // would pass for a first run and lead to a new identity.
    if (ec) {
        return Fail("cannot look for the profile " + path.string() + ": " + ec.message());
    }
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        return Fail("cannot make the data directory " + path.parent_path().string() + ": " + ec.message());
    }
    Result made{true, NewPlayerId(), {}};
    nlohmann::json doc = {{"playerId", made.playerId}};
    std::string error;
    // The identifier is handed out only once it is on disk; otherwise the next start would make a
    // different one.
    if (!WriteFileAtomically(path, doc.dump(2) + "\n", &error)) {
        return Fail("cannot write the profile " + path.string() + ": " + error);
    }
    log::Info("New local profile " + made.playerId);
    return made;
}

}  // namespace engine
