/*
 * Turns the repair levels inside a player's stored JSON record into a typed set, and refuses the
 * whole set when one entry is malformed. A missing record or member counts as no levels at all.
 */
#include "service/api/RepairLevels.h"

#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>

namespace service {

namespace {

constexpr const char* kRecordKey = "GameData";
constexpr const char* kLevelsMember = "repairSkillDict";
constexpr int kTitleSkills = 16;

}  // namespace

Result<RepairLevels> LoadRepairLevels(Store& store, int64_t playerId) {
    using R = Result<RepairLevels>;
    using nlohmann::json;
    auto text = store.PlayerDataValue(playerId, kRecordKey);
    if (!text) {
        return R::Success({});
    }
    // With exceptions turned off, broken text parses to a discarded value, which is not an object
    // and so fails the next check.
    json record = json::parse(*text, nullptr, false);
    if (!record.is_object()) {
        return R::Failure(errc::kInvalidArgument, "the stored GameData record is not a JSON object");
    }
    auto levels = record.find(kLevelsMember);
    if (levels == record.end() || levels->is_null()) {
        return R::Success({});
    }
    if (!levels->is_object()) {
        return R::Failure(errc::kInvalidArgument,
                          "the stored GameData record's \"repairSkillDict\" is not an object");
    }
    RepairLevels read;
    for (const auto& [key, level] : levels->items()) {
        int skill = -1;
        auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), skill);
        // `from_chars` stops at the first character it cannot use, so "3x" is caught by the end
        // pointer. Printing the number back catches "07", which parses to 7.
        if (key.empty() || ec != std::errc() || ptr != key.data() + key.size() || skill < 0 ||
            skill >= kTitleSkills || std::to_string(skill) != key) {
            return R::Failure(errc::kInvalidArgument,
                              fmt::format("the stored repair levels name no title skill \"{}\"", key));
        }
        // The unsigned value is compared before the conversion to `int64_t`, which would turn
        // 18446744073709551615 into -1.
        if (!level.is_number_integer() ||
            (level.is_number_unsigned() && level.get<uint64_t>() > kMaxRepairLevel) ||
            level.get<int64_t>() < 0 || level.get<int64_t>() > kMaxRepairLevel) {
            return R::Failure(
                errc::kInvalidArgument,
                fmt::format("the stored repair level of skill {} is not a whole number from 0 to {}", key,
                            kMaxRepairLevel));
        }
        read[skill] = level.get<int64_t>();
    }
    return R::Success(std::move(read));
}

}  // namespace service
