#pragma once

#include <cstdint>

#include "service/store/StoreRecords.h"

namespace service {

/// Time-based recharge, computed from the stored balance and its start time on every read; no timer
/// runs. Below the maximum one unit accrues per interval; recharge never lifts a balance past the
/// maximum, and a balance above it (from additions) stays and does not recharge.
class Recharge {
public:
    /// Credits the units accrued up to `nowMs` and moves the start time on; returns the units credited.
    static int64_t Catch(StoredBalance& balance, const CurrencyRule& rule, int64_t nowMs);
    /// To be called after a change from `balanceBefore` (already caught up): a balance that drops
    /// below the maximum from at or above it starts accruing now.
    static void AfterChange(StoredBalance& balance, int64_t balanceBefore, const CurrencyRule& rule,
                            int64_t nowMs);
    /// Whole seconds, rounded up, until the next unit of a caught-up balance; 0 when full.
    static int64_t SecondsToNext(const StoredBalance& balance, const CurrencyRule& rule, int64_t nowMs);
};

}  // namespace service
