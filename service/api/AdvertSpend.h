#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/api/Error.h"
#include "service/store/Store.h"

namespace service {

/// Spends a rewarded advert view of the player that was watched to its end and has paid nothing
/// yet: marks it paid, so it pays once, for whichever call spends it first (an advert claim, an
/// advert trade, a triple settlement). The refusal when it is not the player's (`not_found`) or
/// not earned or already spent (`conflict`). Runs inside a write job.
std::optional<Error> SpendEarnedView(Store& store, int64_t playerId, const std::string& viewId);

}  // namespace service
