#pragma once

#include <cstdint>
#include <string>

namespace service {

/// How one currency starts and recharges. A currency recharges when `rechargeSeconds` > 0: one unit
/// every `rechargeSeconds` while the balance is below `rechargeMax`.
struct CurrencyRule {
    std::string code;
    int64_t initial = 0;
    int64_t rechargeSeconds = 0;
    int64_t rechargeMax = 0;

    bool Recharges() const { return rechargeSeconds > 0; }
};

/// A player's balance of one currency. `rechargeFromMs` is when the unit now accruing started; it
/// means nothing while the balance is at or above the recharge maximum.
struct StoredBalance {
    int64_t balance = 0;
    int64_t rechargeFromMs = 0;
};

/// An operation the service has applied once, with the answer it gave then.
struct AppliedOperation {
    std::string kind;
    std::string answer;
    int64_t appliedMs = 0;
};

/// A balance that differs from the sum of its ledger (found by an audit; should never happen).
struct LedgerMismatch {
    int64_t playerId = 0;
    std::string code;
    int64_t balance = 0;
    int64_t ledgerSum = 0;
};

/// One advert shown to a player, from its load to its report and an optional reward claim.
struct StoredAdvertView {
    std::string viewId;
    int64_t playerId = 0;
    std::string cardId;
    std::string format;  // "rewarded" or "interstitial"
    std::string unit;
    int64_t loadedMs = 0;
    /// "earned" or "closed" once reported; empty before.
    std::string outcome;
    bool claimed = false;
    /// What the view is for (the advert kind's name, fixed by its unit), and what it pays once
    /// earned: a currency and the amount drawn at its load (no code: it pays nothing itself).
    std::string kind;
    std::string rewardCode;
    int64_t rewardAmount = 0;
};

/// One business day of a player, from its start to its settlement or abandonment.
struct StoredDay {
    std::string dayId;
    int64_t playerId = 0;
    int64_t startedMs = 0;
    bool boost = false;
    uint64_t seed = 0;
    /// The repair levels in force, as a JSON object of skill to level.
    std::string levels;
    int64_t seq = 0;
    /// The last checkpoint's text; empty (with `hasState` false) before the first.
    std::string state;
    bool hasState = false;
    /// "open", "settled" or "abandoned".
    std::string status;
};

}  // namespace service
