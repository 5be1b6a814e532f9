/*
 * Works out recharge in whole units from a balance and its start time in milliseconds. Catch comes
 * first, since AfterChange and SecondsToNext expect a balance already caught up.
 */
#include "service/api/Recharge.h"

#include <algorithm>

namespace service {

namespace {

int64_t IntervalMs(const CurrencyRule& rule) {
    return rule.rechargeSeconds * 1000;
}

}  // namespace

int64_t Recharge::Catch(StoredBalance& balance, const CurrencyRule& rule, int64_t nowMs) {
    if (!rule.Recharges() || balance.balance >= rule.rechargeMax) {
        return 0;
    }
    // A clock that went backwards accrues nothing until it passes the start time again.
    int64_t elapsed = std::max<int64_t>(0, nowMs - balance.rechargeFromMs);
    // With an interval of 300 s and 650 s elapsed, this gives 2 units. The start time then moves
    // on by 600 s, so the remaining 50 s count toward the next unit.
    int64_t units = elapsed / IntervalMs(rule);
    if (units == 0) {
        return 0;
    }
    int64_t credit = std::min(units, rule.rechargeMax - balance.balance);
    balance.balance += credit;
    balance.rechargeFromMs =
        balance.balance >= rule.rechargeMax ? nowMs : balance.rechargeFromMs + units * IntervalMs(rule);
    return credit;
}

void Recharge::AfterChange(StoredBalance& balance, int64_t balanceBefore, const CurrencyRule& rule,
                           int64_t nowMs) {
    if (rule.Recharges() && balanceBefore >= rule.rechargeMax && balance.balance < rule.rechargeMax) {
        balance.rechargeFromMs = nowMs;
    }
}

int64_t Recharge::SecondsToNext(const StoredBalance& balance, const CurrencyRule& rule, int64_t nowMs) {
    if (!rule.Recharges() || balance.balance >= rule.rechargeMax) {
        return 0;
    }
    int64_t elapsed = std::clamp<int64_t>(nowMs - balance.rechargeFromMs, 0, IntervalMs(rule));
    int64_t remainingMs = IntervalMs(rule) - elapsed;
    // Adding 999 rounds up: 1 ms left gives 1 second, 1001 ms give 2.
    return (remainingMs + 999) / 1000;
}

}  // namespace service
