/*
 * Moves a player's currency balance and writes the ledger entry that explains each move. A change
 * first runs the catch-up, so limits are tested against a balance that already holds the start
 * grant and any recharge due. The peek does the same arithmetic on a copy and writes nothing.
 * Balance and ledger are separate store calls, so they depend on the caller's write job to stay
 * together.
 */
#include "service/api/Balances.h"

#include <fmt/format.h>

#include "service/api/Recharge.h"

namespace service {

StoredBalance CatchUpBalance(Store& store, int64_t playerId, const CurrencyRule& rule, int64_t nowMs) {
    auto found = store.FindBalance(playerId, rule.code);
    if (!found) {
        StoredBalance created{rule.initial, nowMs};
        store.InsertBalance(playerId, rule.code, created);
        if (rule.initial > 0) {
            store.AppendLedger(playerId, rule.code, rule.initial, rule.initial, "initial", nowMs);
        }
        return created;
    }
    StoredBalance balance = *found;
    int64_t credit = Recharge::Catch(balance, rule, nowMs);
    // Without a credit neither the balance nor the ledger is written.
    if (credit > 0) {
        store.UpdateBalance(playerId, rule.code, balance);
        store.AppendLedger(playerId, rule.code, credit, balance.balance, "recharge", nowMs);
    }
    return balance;
}

StoredBalance PeekBalance(Store& store, int64_t playerId, const CurrencyRule& rule, int64_t nowMs) {
    auto found = store.FindBalance(playerId, rule.code);
    if (!found) {
        return StoredBalance{rule.initial, nowMs};
    }
    StoredBalance balance = *found;
    Recharge::Catch(balance, rule, nowMs);
    return balance;
}

Result<CurrencyChange> ApplyCurrencyChange(Store& store, int64_t playerId, const CurrencyRule& rule,
                                           int64_t change, int64_t maxBalance, int64_t nowMs,
                                           const char* reason) {
    using R = Result<CurrencyChange>;
    const std::string& code = rule.code;
    StoredBalance balance = CatchUpBalance(store, playerId, rule, nowMs);
    int64_t before = balance.balance;
    // Compares by subtraction so that the sum cannot overflow: with a ceiling of 100 and a change
    // of 30, a balance of 70 passes and 71 is refused.
    if (change > 0 && before > maxBalance - change) {
        return R::Failure(
            errc::kBalanceLimit,
            fmt::format("{} would pass its ceiling of {}; nothing was added", code, maxBalance));
    }
    if (change < 0 && before < -change) {
        return R::Failure(
            errc::kInsufficientFunds,
            fmt::format("{} balance {} is less than {}; nothing was taken", code, before, -change));
    }
    balance.balance += change;
    // Must run before the update, so that whatever it alters in the record is stored with the new
    // balance.
    Recharge::AfterChange(balance, before, rule, nowMs);
    store.UpdateBalance(playerId, code, balance);
    store.AppendLedger(playerId, code, change, balance.balance, reason, nowMs);
    return R::Success(CurrencyChange{code, change, balance.balance});
}

}  // namespace service
