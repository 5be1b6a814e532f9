#pragma once

#include <cstdint>

#include "service/store/Store.h"
#include "service/store/StoreRecords.h"

namespace service {

/// The player's balance of `rule.code`, brought up to date: created with its start grant on first
/// use, recharge credited. Every credit goes to the ledger. Runs inside a write job.
StoredBalance CatchUpBalance(Store& store, int64_t playerId, const CurrencyRule& rule, int64_t nowMs);

}  // namespace service
