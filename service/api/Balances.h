#pragma once

#include <cstdint>

#include "service/api/Answers.h"
#include "service/api/Error.h"
#include "service/store/Store.h"
#include "service/store/StoreRecords.h"

namespace service {

/// The player's balance of `rule.code`, brought up to date: created with its start grant on first
/// use, recharge credited. Every credit goes to the ledger. Runs inside a write job.
StoredBalance CatchUpBalance(Store& store, int64_t playerId, const CurrencyRule& rule, int64_t nowMs);

/// The balance `CatchUpBalance` would give, worked out without storing anything (the start grant of
/// a balance never used, the recharge due), so a read connection can answer it. The next change
/// stores the same catch-up.
StoredBalance PeekBalance(Store& store, int64_t playerId, const CurrencyRule& rule, int64_t nowMs);

/// Adds `change` (negative: takes) to the player's balance of `rule.code` with its ledger entry, or
/// refuses when the balance would pass `maxBalance` or go below zero. Runs inside a write job.
Result<CurrencyChange> ApplyCurrencyChange(Store& store, int64_t playerId, const CurrencyRule& rule,
                                           int64_t change, int64_t maxBalance, int64_t nowMs,
                                           const char* reason);

}  // namespace service
