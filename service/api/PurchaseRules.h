#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service/api/Answers.h"

namespace service {

/// The numbers a purchase is priced and limited by, read from the title data once when the service
/// opens. A title-data set may lack them (then every purchase that needs them is refused); a value
/// that is present but unsound is a problem that keeps the service from starting.
struct PurchaseRules {
    /// Constants of the "TitleData" list by index (100 the first random repair price, ...).
    std::map<int, double> constants;
    /// Maximum level of each title skill "TitleSkill_<k>", by k.
    std::map<int, int64_t> maxLevels;
    struct Gift {
        int64_t gold = 0;
        int64_t gem = 0;
        int64_t gas = 0;
    };
    /// The gift of each attendance day (1 to 7).
    std::map<int64_t, Gift> attendance;
    /// The shop's daily box ("DailyBox": {"gold", "gem", "gas"}).
    std::optional<Gift> dailyBox;

    /// Reads what `titleData` holds; every unsound value is listed in `problems`.
    static PurchaseRules Read(const TitleDataMap& titleData, std::vector<std::string>& problems);
};

}  // namespace service
