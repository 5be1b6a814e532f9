/*
 * Turns title data, a map from key to text, into the typed limits, prices and gifts that purchases
 * rely on. PurchaseRules::Read looks up each key it knows and hands the text to a helper, which
 * fills its own part of one shared rules object. Nothing here stops at the first unsound value:
 * helpers append a message to the shared problems list, skip the entry or use zero, and carry on,
 * so one run reports as much as it can. The returned rules are therefore complete only if the call
 * added no problems. An absent key is not a problem and leaves its part empty.
 */
#include "service/api/PurchaseRules.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "service/api/TitleRow.h"

namespace service {

namespace {

using nlohmann::json;

// Rows are looked up as TitleSkill_0 to TitleSkill_15; a higher number in the title data is
// ignored.
constexpr int kTitleSkillCount = 16;

/// Field 5 of a title-skill row "index,weight,name,description,power,maxLevel,path".
std::optional<int64_t> MaxLevelOf(std::string_view row) {
    const auto field = TitleRowField(row, 5);
    if (!field) {
        return std::nullopt;
    }
    const std::string_view text = *field;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be digits: "10" passes, while "10a" stops early, " 10" fails on the
    // space, and a number too large for 64 bits sets ec.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Fractions are cut off, so 150.9 becomes 150, but the range is checked first, so -0.5 is refused,
// not rounded to 0. A refused value is reported and counts as 0.
int64_t WholeAmount(const json& value, const std::string& where, std::vector<std::string>& problems) {
    if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 2147483647.0) {
        problems.push_back(fmt::format("{} must be a number from 0 to 2147483647", where));
        return 0;
    }
    return static_cast<int64_t>(std::trunc(value.get<double>()));
}

// A missing key means 0 and is no problem; a key that is present must hold a valid amount, so an
// explicit null is reported.
int64_t Member(const json& object, const char* key, const std::string& where,
               std::vector<std::string>& problems) {
    auto found = object.find(key);
    return found == object.end() ? 0 : WholeAmount(*found, where + "." + key, problems);
}

void ReadConstants(const std::string& text, PurchaseRules& rules, std::vector<std::string>& problems) {
    // With exceptions turned off, malformed text gives a discarded value that is not an array, so
    // the check below covers both bad syntax and the wrong type.
    json list = json::parse(text, nullptr, false);
    if (!list.is_array()) {
        problems.push_back("title data \"TitleData\" must be a JSON list");
        return;
    }
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("index") || !entry["index"].is_number_integer() ||
            !entry.contains("data") || !entry["data"].is_number()) {
            problems.push_back(
                "title data \"TitleData\": every entry needs a whole \"index\" and a number \"data\"");
            continue;
        }
        // If an index occurs twice, the later entry wins.
        rules.constants[entry["index"].get<int>()] = entry["data"].get<double>();
    }
}

void ReadAttendance(const std::string& text, PurchaseRules& rules, std::vector<std::string>& problems) {
    json list = json::parse(text, nullptr, false);
    if (!list.is_array()) {
        problems.push_back("title data \"Attendance\" must be a JSON list");
        return;
    }
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("day") || !entry["day"].is_number_integer()) {
            problems.push_back("title data \"Attendance\": every entry needs a whole \"day\"");
            continue;
        }
        const int64_t day = entry["day"].get<int64_t>();
        const std::string where = fmt::format("title data \"Attendance\" day {}", day);
        // An entry without "rewards" or "types" gets an empty object, which leads to zero amounts.
        const json rewards = entry.value("rewards", json::object());
        const json types = entry.value("types", json::object());
        if (!rewards.is_object() || !types.is_object()) {
            problems.push_back(where + ": \"rewards\" and \"types\" must be objects");
            continue;
        }
        PurchaseRules::Gift gift;
        if (day == 7) {
            // The last day of the cycle gives all three currencies together.
            gift.gold = Member(rewards, "reward1", where, problems);
            gift.gem = Member(rewards, "reward2", where, problems);
            gift.gas = Member(rewards, "reward3", where, problems);
        } else {
            // The amount is read before the currency is known, so a bad amount is reported even
            // when the currency number grants nothing. For example, reward1 5 with type1 2 gives 5
            // gas.
            const int64_t amount = Member(rewards, "reward1", where, problems);
            auto type = types.find("type1");
            const int64_t currency =
                type != types.end() && type->is_number_integer() ? type->get<int64_t>() : -1;
            // Another currency number grants nothing, though the day still counts as taken.
            if (currency == 0) {
                gift.gold = amount;
            } else if (currency == 1) {
                gift.gem = amount;
            } else if (currency == 2) {
                gift.gas = amount;
            }
        }
        rules.attendance[day] = gift;
    }
}

void ReadDailyBox(const std::string& text, PurchaseRules& rules, std::vector<std::string>& problems) {
    json box = json::parse(text, nullptr, false);
    if (!box.is_object()) {
        problems.push_back("title data \"DailyBox\" must be a JSON object of \"gold\", \"gem\" and \"gas\"");
        return;
    }
    const std::string where = "title data \"DailyBox\"";
    // Once the text is an object the box exists, even with members left out: {"gold": 100} gives
    // 100 gold, 0 gems and 0 gas.
    rules.dailyBox =
        PurchaseRules::Gift{Member(box, "gold", where, problems), Member(box, "gem", where, problems),
                            Member(box, "gas", where, problems)};
}

}  // namespace

PurchaseRules PurchaseRules::Read(const TitleDataMap& titleData, std::vector<std::string>& problems) {
    PurchaseRules rules;
    for (int k = 0; k < kTitleSkillCount; ++k) {
        const std::string key = fmt::format("TitleSkill_{}", k);
        auto row = titleData.find(key);
        if (row == titleData.end()) {
            // The skill gets no entry in maxLevels, which keeps an absent row distinct from a
            // maximum level of 0.
            continue;
        }
        if (auto max = MaxLevelOf(row->second)) {
            rules.maxLevels[k] = *max;
        } else {
            problems.push_back(fmt::format(
                "title data \"{}\": the sixth field (maximum level) must be a whole number", key));
        }
    }
    if (auto found = titleData.find("TitleData"); found != titleData.end()) {
        ReadConstants(found->second, rules, problems);
    }
    if (auto found = titleData.find("Attendance"); found != titleData.end()) {
        ReadAttendance(found->second, rules, problems);
    }
    if (auto found = titleData.find("DailyBox"); found != titleData.end()) {
        ReadDailyBox(found->second, rules, problems);
    }
    return rules;
}

}  // namespace service
