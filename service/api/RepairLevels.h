#pragma once

#include <cstdint>

#include "service/api/Answers.h"
#include "service/api/Error.h"
#include "service/store/Store.h"

namespace service {

/// The repair-shop levels of the player as they stand now, by title skill (0 to 15): what a day
/// started now has in force. Every level is a whole number from 0 to `kMaxRepairLevel`; anything
/// else stored is refused as `invalid_argument` rather than used. A player without a stored record
/// has every level at 0. Runs inside a write job.
Result<RepairLevels> LoadRepairLevels(Store& store, int64_t playerId);

/// No title skill has more levels than this; a stored level above it is a broken record.
inline constexpr int64_t kMaxRepairLevel = 1000;

}  // namespace service
