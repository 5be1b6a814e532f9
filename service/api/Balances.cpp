#include "service/api/Balances.h"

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
    if (credit > 0) {
        store.UpdateBalance(playerId, rule.code, balance);
        store.AppendLedger(playerId, rule.code, credit, balance.balance, "recharge", nowMs);
    }
    return balance;
}

}  // namespace service
