#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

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
    /// Fixed from login; a new login issues a new ticket.
    std::chrono::seconds ticketLifetime = std::chrono::hours(24 * 30);
    /// Live sessions one player may hold; a login past it ends the oldest.
    size_t maxSessionsPerPlayer = 10;
    /// Ceiling of every balance and of one amount, so the game's 32-bit counters never overflow.
    int64_t maxBalance = 2'147'483'647;
};

}  // namespace service
