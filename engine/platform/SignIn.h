#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// The game-services sign-in of the desktop build: a local profile. The first sign-in makes a random
/// player identifier ("player-" and 32 hexadecimal digits, 128 bits) and the account's secret (64
/// hexadecimal digits, 256 bits), both from the system's random source (getrandom), and keeps them
/// in the data directory; every later sign-in answers the same two. A profile from a build before
/// secrets gets its secret at its next sign-in, written into the profile before it is answered, so
/// the backend only ever learns a secret the profile already holds. The identifier may be shown to
/// the player; the secret never is. The two are the player's backend login, so a profile file that
/// cannot be read is never replaced by a new one: the sign-in fails and says which file to look at.
class SignIn {
public:
    struct Result {
        bool success = false;
        std::string playerId;
        /// The account's secret: 64 lower-case hexadecimal digits.
        std::string secret;
        /// Why the sign-in failed (empty on success).
        std::string error;
    };

    static Result Authenticate();
    /// `DataDir()/profile.json`.
    static std::filesystem::path ProfilePath();
};

}  // namespace engine
