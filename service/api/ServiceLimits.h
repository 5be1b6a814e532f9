#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "service/util/AddressLimiter.h"

namespace service {

/// Settings that bound what a caller may ask; a request beyond one is refused and writes nothing.
struct ServiceLimits {
    size_t maxBodyBytes = 1024 * 1024;
    size_t maxKeysPerUpdate = 16;
    /// Distinct player-data keys a player may hold in all.
    size_t maxKeysTotal = 64;
    size_t maxKeyBytes = 64;
    size_t maxValueBytes = 256 * 1024;
    size_t maxCustomIdBytes = 128;
    /// Bytes of keys and values one player may hold in all; an update past it is refused (413). It
    /// also bounds the answer of a get of every key.
    size_t maxStoredBytes = 1024 * 1024;
    /// An account made before accounts had secrets takes the secret of its next login by its id
    /// (from the profile that holds the id); off, such an account cannot log in until an operator
    /// sets its secret.
    bool adoptFirstSecret = true;
    /// Rate limits per account, on the service's clock: logins (those with the right secret, so
    /// that no stranger can use them up), day settlements and advert loads. An honest player is
    /// far below each.
    AddressLimits loginsPerAccount{30, 30};
    AddressLimits settlementsPerAccount{30, 30};
    AddressLimits advertLoadsPerAccount{60, 60};
    /// Fixed from login; a new login issues a new ticket.
    std::chrono::seconds ticketLifetime = std::chrono::hours(24 * 30);
    /// Live sessions one player may hold; a login past it ends the oldest.
    size_t maxSessionsPerPlayer = 10;
    /// Ceiling of every balance and of one amount, so the game's 32-bit counters never overflow.
    int64_t maxBalance = 2'147'483'647;
};

}  // namespace service
