#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// The game-services sign-in of the desktop build: a local profile. The first sign-in makes a random
/// player identifier ("player-" and 32 hexadecimal digits, 128 bits from the system's random source)
/// and keeps it in the data directory; every later sign-in answers the same identifier. The
/// identifier is also the player's backend login, so a profile file that cannot be read is never
/// replaced by a new one: the sign-in fails and says which file to look at.
class SignIn {
public:
    struct Result {
        bool success = false;
        std::string playerId;
        /// Why the sign-in failed (empty on success).
        std::string error;
    };

    static Result Authenticate();
    /// `DataDir()/profile.json`.
    static std::filesystem::path ProfilePath();
};

}  // namespace engine
