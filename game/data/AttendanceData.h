#pragma once

#include <map>
#include <string>

/// One day of the attendance cycle: "type1" in `types` is the currency of a single reward,
/// "reward1" … "reward3" in `rewards` the amounts.
struct AttendanceData {
    int day = 0;
    std::map<std::string, int> types;
    std::map<std::string, int> rewards;
};
