#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service {

/// What a purchase buys. Each is settled in one transaction: its price taken, its goods granted and
/// the player's state changed together, or nothing at all.
enum class PurchaseKind {
    RepairRandom,  // a repair level for gold on a skill the service draws; the price grows with every level
    RepairTarget,  // a repair level for gems, at a fixed price
    TradeGold,     // fire gas for gold, a number of times per calendar day
    TradeGem,      // fire gas for gems, likewise
    TradeAdvert,   // fire gas for an advert watched to its end, likewise
    DailyBox,      // the shop's daily gift, once per calendar day
    Attendance,    // the gift of the current attendance day, once per calendar day
};

/// The wire name of a kind ("repair_random", ...).
std::string_view PurchaseKindName(PurchaseKind kind);
std::optional<PurchaseKind> PurchaseKindFromName(std::string_view name);

struct PurchaseRequest {
    /// Made by the client, 1 to 64 characters of letters, digits, '-' and '_'. A repeat of an id
    /// already applied answers what the first one did and changes nothing.
    std::string operationId;
    PurchaseKind kind = PurchaseKind::RepairRandom;
    /// The title skill of a targeted repair; unused otherwise (the random repair's is drawn by the
    /// service).
    int64_t skill = -1;
    /// The attendance day the player is taking (the service refuses a day that is not current).
    int64_t day = 0;
    /// The advert trade: the earned advert view that pays for it (each view pays once).
    std::string viewId;
};

struct PurchaseAnswer {
    std::string operationId;
    PurchaseKind kind = PurchaseKind::RepairRandom;
    /// True when this id had been applied before and this is its stored answer.
    bool repeated = false;
    /// Signed change of each currency touched ("BG" -150, "FG" +5).
    std::map<std::string, int64_t> changes;
    /// Balances right after the purchase.
    std::map<std::string, int64_t> balances;
    /// Repair: the skill raised and its new level, and every title skill's level after it.
    std::optional<int64_t> skill;
    std::optional<int64_t> level;
    std::map<int64_t, int64_t> levels;
    /// Trades: the uses left today after this one.
    std::optional<int64_t> usesLeft;
    /// Attendance: the day taken.
    std::optional<int64_t> day;
};

}  // namespace service
