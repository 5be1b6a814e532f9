/*
 * Checks how a balance refills over time, with instants in milliseconds and intervals in seconds
 * passed in by the tests, so no clock is read. Catch credits whole intervals and moves the stored
 * start, SecondsToNext reports the wait that is left, and AfterChange must follow a spend, given
 * the balance from before it.
 */
#include <gtest/gtest.h>

#include "service/api/Recharge.h"

namespace service {
namespace {

constexpr int64_t kSecond = 1000;
// One unit per 300 s up to 30.
const CurrencyRule kGas{"FG", 30, 300, 30};

TEST(RechargeTest, CatchUpCreditsWholeIntervalsUpToTheMaximum) {
    struct Case {
        const char* name;
        int64_t balance;
        int64_t elapsedSeconds;
        int64_t credit;
        int64_t balanceAfter;
        int64_t secondsToNext;
    };
    // With 450 s elapsed, one interval is credited and 150 s remain of the next. Fifty intervals
    // from 20 credit only 10, because 30 is the ceiling, and a full balance reports a wait of 0.
    const Case cases[] = {
        {"not a whole interval yet", 20, 299, 0, 20, 1},
        {"exactly one interval", 20, 300, 1, 21, 300},
        {"part of the next interval is kept", 20, 450, 1, 21, 150},
        {"capped at the maximum", 20, 300 * 50, 10, 30, 0},
        {"from zero", 0, 300 * 3 + 10, 3, 3, 290},
        {"full stays full", 30, 3000, 0, 30, 0},
        {"above the maximum stays and does not grow", 45, 3000, 0, 45, 0},
        {"clock went backwards", 20, -500, 0, 20, 300},
    };
    const int64_t from = 1'000'000 * kSecond;
    for (const auto& c : cases) {
        StoredBalance balance{c.balance, from};
        int64_t now = from + c.elapsedSeconds * kSecond;
        EXPECT_EQ(Recharge::Catch(balance, kGas, now), c.credit) << c.name;
        EXPECT_EQ(balance.balance, c.balanceAfter) << c.name;
        EXPECT_EQ(Recharge::SecondsToNext(balance, kGas, now), c.secondsToNext) << c.name;
    }
}

TEST(RechargeTest, CatchingUpTwiceCreditsNothingTwice) {
    StoredBalance balance{10, 0};
    // 700 s is two intervals plus 100 s, and the start moves by 600 s only.
    EXPECT_EQ(Recharge::Catch(balance, kGas, 700 * kSecond), 2);
    EXPECT_EQ(Recharge::Catch(balance, kGas, 700 * kSecond), 0);
    // The 100 s already accrued towards the third unit were not lost by the first catch-up.
    EXPECT_EQ(Recharge::Catch(balance, kGas, 900 * kSecond), 1);
    EXPECT_EQ(balance.balance, 13);
}

TEST(RechargeTest, LeavingTheMaximumStartsTheClockAndSpendingBelowItDoesNot) {
    StoredBalance balance{30, 0};
    int64_t now = 5000 * kSecond;
    balance.balance = 25;
    Recharge::AfterChange(balance, 30, kGas, now);
    EXPECT_EQ(balance.rechargeFromMs, now);
    EXPECT_EQ(Recharge::SecondsToNext(balance, kGas, now), 300);

    int64_t later = now + 100 * kSecond;
    balance.balance = 20;
    // 25 was already below the maximum, so the running interval continues: 300 - 100 = 200.
    Recharge::AfterChange(balance, 25, kGas, later);
    EXPECT_EQ(balance.rechargeFromMs, now);
    EXPECT_EQ(Recharge::SecondsToNext(balance, kGas, later), 200);
}

TEST(RechargeTest, CurrencyWithoutRechargeNeverChanges) {
    CurrencyRule gold{"BG", 0, 0, 0};
    StoredBalance balance{5, 0};
    EXPECT_EQ(Recharge::Catch(balance, gold, 1'000'000 * kSecond), 0);
    EXPECT_EQ(balance.balance, 5);
    EXPECT_EQ(Recharge::SecondsToNext(balance, gold, 0), 0);
}

}  // namespace
}  // namespace service
