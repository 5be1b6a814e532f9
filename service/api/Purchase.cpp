/*
 * Translates purchase kinds to their wire names and back by scanning one shared table, so the two
 * directions cannot disagree.
 */
#include "service/api/Purchase.h"

#include <array>
#include <utility>

namespace service {

namespace {

// A new kind needs a row here and a larger array size; without a row it is written as "unknown",
// which does not read back as a kind.
constexpr std::array<std::pair<PurchaseKind, std::string_view>, 7> kNames = {{
    {PurchaseKind::RepairRandom, "repair_random"},
    {PurchaseKind::RepairTarget, "repair_target"},
    {PurchaseKind::TradeGold, "trade_gold"},
    {PurchaseKind::TradeGem, "trade_gem"},
    {PurchaseKind::TradeAdvert, "trade_advert"},
    {PurchaseKind::DailyBox, "daily_box"},
    {PurchaseKind::Attendance, "attendance"},
}};

}  // namespace

std::string_view PurchaseKindName(PurchaseKind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) {
            return name;
        }
    }
    return "unknown";
}

std::optional<PurchaseKind> PurchaseKindFromName(std::string_view name) {
    for (const auto& [k, text] : kNames) {
        if (text == name) {
            return k;
        }
    }
    return std::nullopt;
}

}  // namespace service
