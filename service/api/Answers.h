#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace service {

using TitleDataMap = std::map<std::string, std::string>;
using PlayerDataMap = std::map<std::string, std::string>;

struct LoginAnswer {
    /// Bearer ticket for every later call (64 hexadecimal characters).
    std::string ticket;
    std::string playerId;
    bool newlyCreated = false;
    /// When the ticket stops working, seconds since the Unix epoch.
    int64_t expiresAt = 0;
};

struct RechargeState {
    int64_t max = 0;
    int64_t intervalSeconds = 0;
    /// Whole seconds, rounded up, until the next unit; 0 while the balance is at or above `max`.
    int64_t secondsToNext = 0;
};

struct CurrencyBalance {
    int64_t balance = 0;
    /// Present for a recharging currency ("FG").
    std::optional<RechargeState> recharge;
};

struct Inventory {
    /// Every configured currency by code ("BG", "BD", "FG").
    std::map<std::string, CurrencyBalance> currencies;
};

struct CurrencyChange {
    std::string code;
    /// The signed change applied: positive for an addition, negative for a subtraction.
    int64_t change = 0;
    int64_t balance = 0;
};

/// An advert to show: one house card, under a view id of its own.
struct AdvertView {
    /// Names this showing in the report and in a reward claim (32 hexadecimal characters).
    std::string viewId;
    /// "rewarded" or "interstitial".
    std::string format;
    std::string cardId;
    std::string title;
    std::string text;
    /// The card's PNG image.
    std::string image;
    /// Rewarded: seconds to watch before the reward is earned.
    double countdownSeconds = 0;
    /// Interstitial: seconds before it may be skipped.
    double skipSeconds = 0;
};

struct UpdateAnswer {
    int64_t updatedKeys = 0;
};

// --- Business days ---

/// Repair-shop levels by title skill (0 to 15), as they stood when a day started.
using RepairLevels = std::map<int, int64_t>;

/// A business day the service opened: its fire gas spent, its start on the service's clock.
struct DayStarted {
    /// 32 hexadecimal characters; names the day in every later call.
    std::string dayId;
    std::string operationId;
    /// A repeat of the operation id: the first answer again, nothing spent.
    bool repeated = false;
    /// "FG" and the (negative) fire gas spent; the balance after it.
    std::map<std::string, int64_t> changes;
    std::map<std::string, int64_t> balances;
    /// Milliseconds since the Unix epoch, the service's clock.
    int64_t startedAt = 0;
    bool boost = false;
    /// The player's first business day, the guided one: it costs no fire gas and has no boost.
    bool tutorial = false;
    /// For replaying the day's draws.
    uint64_t seed = 0;
    RepairLevels levels;
};

/// The player's open day as the service holds it, with its last checkpoint.
struct OpenDay {
    std::string dayId;
    int64_t startedAt = 0;
    bool boost = false;
    uint64_t seed = 0;
    RepairLevels levels;
    /// 0 and no state before the first checkpoint.
    int64_t seq = 0;
    std::optional<std::string> state;
};

/// The answer of the open-day query: none, or the one day.
struct CurrentDay {
    std::optional<OpenDay> day;
};

struct DayCheckpoint {
    std::string dayId;
    int64_t seq = 0;
    /// False when the service already held this or a later checkpoint (nothing was written).
    bool stored = false;
};

struct DayAbandoned {
    std::string dayId;
};

/// The settlement of one day the service opened.
struct DaySettleRequest {
    std::string dayId;
    /// The receipt's normal payout; a triple settlement pays three times it.
    int64_t payout = 0;
    bool triple = false;
    /// A triple settlement's rewarded receipt advert, earned after the day started.
    std::string viewId;
};

struct DaySettled {
    std::string dayId;
    std::string code;
    int64_t change = 0;
    int64_t balance = 0;
    bool repeated = false;
    bool triple = false;
};

}  // namespace service
