/*
 * Holds what the service knows of a player between calls: title-skill levels, daily counters,
 * advert cooldowns and attendance. StateRules::Read turns the title data into the limits and
 * cooldown lengths that the rest is measured against. Load and Peek take the state from its
 * player_state row, else import it from the GameData record, else start fresh, and then let
 * CatchUp end finished cooldowns and open a new day. Save writes the row whole, and RenderGameData
 * writes the state in the record's JSON form. The advert tables, the SELECT and the Save statement
 * depend on one another's order, so a new kind or column must be added to them together.
 */
#include "service/api/PlayerState.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "service/api/TitleRow.h"
#include "service/store/Store.h"

namespace service {

namespace {

using nlohmann::json;

// Read looks for the keys "TitleSkill_0" to "TitleSkill_15".
constexpr int kTitleSkillCount = 16;
// The attendance day runs from 1 to this number and then starts again at 1.
constexpr int64_t kAttendanceDays = 7;
constexpr const char* kRecordKey = "GameData";

// Indexes of the "TitleData" constants the state is kept by.
constexpr int kGasForAdvert = 103;
constexpr int kTradeGoldCount = 105;
constexpr int kTradeAdvertCount = 106;
constexpr int kTradeAdvertDelay = 107;
constexpr int kReceiptDelay = 108;
constexpr int kRefreshDelay = 109;
// One delay serves two kinds, Burngold and Burngem.
constexpr int kFreeBoxDelay = 112;
constexpr int kTradeGemCount = 115;

// The kinds whose cooldowns Import reads. Interstitial must stay out, for its row has null field
// names and Import would look those up in the record.
constexpr AdvertKind kRewardedKinds[] = {AdvertKind::Receipt, AdvertKind::Refresh, AdvertKind::Burngold,
                                         AdvertKind::Burngem, AdvertKind::Firegas};

// Ties an advert kind to its name, its advert unit and the two record fields that hold its
// cooldown.
struct KindRow {
    AdvertKind kind;
    const char* name;
    const char* unit;
    /// The record's cooldown fields.
    const char* flagField;
    // Seconds left while the flag is set; RenderGameData writes the whole cooldown length here
    // when it is not.
    const char* secondsField;
};

// RowOf indexes this table by the enum's value, so the rows must stand in AdvertKind's order, one
// for each kind.
const KindRow kKindRows[] = {
    {AdvertKind::Interstitial, "interstitial", "house-interstitial", nullptr, nullptr},
    {AdvertKind::Receipt, "receipt", "house-rewarded-receipt", "delay_receipt_check", "delay_receipt"},
    {AdvertKind::Refresh, "refresh", "house-rewarded-refresh", "delay_refresh_check", "delay_refresh"},
    {AdvertKind::Burngold, "burngold", "house-rewarded-burngold", "delay_free_gold_check", "delay_free_gold"},
    {AdvertKind::Firegas, "firegas", "house-rewarded-firegas", "delay_free_gas_check", "delay_free_gas"},
    {AdvertKind::Burngem, "burngem", "house-rewarded-burngem", "delay_free_gem_check", "delay_free_gem"},
};

const KindRow& RowOf(AdvertKind kind) {
    return kKindRows[static_cast<size_t>(kind)];
}

// The slot of a kind in the rules' cooldown and reward lists and in the state's cooldowns.
size_t Index(AdvertKind kind) {
    return static_cast<size_t>(kind);
}

/// A constant of the "TitleData" list as a whole count from 0 to 2^31 - 1 (truncated), or 0 when the
/// list lacks it.
int64_t WholeConstant(const std::map<int, double>& constants, int index, std::vector<std::string>& problems) {
    auto found = constants.find(index);
    if (found == constants.end()) {
        return 0;
    }
    // The range is tested before the cast because converting a NaN or a too large double to an
    // integer is undefined. A negative fraction such as -0.5 is refused too, though it would
    // truncate to 0.
    if (!std::isfinite(found->second) || found->second < 0 || found->second > 2147483647.0) {
        problems.push_back(
            fmt::format("title data \"TitleData\" index {} must be a number from 0 to 2147483647", index));
        // Reading goes on with 0 after a problem is noted, so one pass can collect several
        // problems.
        return 0;
    }
    return static_cast<int64_t>(std::trunc(found->second));
}

// Like WholeConstant but the fraction is kept, so 0.5 stays half a second. A missing constant is 0
// without a problem, which means no cooldown.
double Seconds(const std::map<int, double>& constants, int index, std::vector<std::string>& problems) {
    auto found = constants.find(index);
    if (found == constants.end()) {
        return 0;
    }
    // A year is far longer than any cooldown the game has; past it the milliseconds could overflow.
    if (!std::isfinite(found->second) || found->second < 0 || found->second > 366.0 * 86400.0) {
        problems.push_back(fmt::format(
            "title data \"TitleData\" index {} must be a number of seconds from 0 to a year", index));
        return 0;
    }
    return found->second;
}

// Flattens the list of {"index", "data"} objects into a map from index to number. When an index
// appears twice the later entry wins; a missing or malformed list gives an empty map, and the
// constants then read as 0.
std::map<int, double> ReadConstants(const TitleDataMap& titleData) {
    std::map<int, double> constants;
    auto found = titleData.find("TitleData");
    if (found == titleData.end()) {
        return constants;
    }
    // Its shape is checked (and reported) by the purchase rules; here only sound entries count.
    json list = json::parse(found->second, nullptr, false);
    if (!list.is_array()) {
        return constants;
    }
    for (const auto& entry : list) {
        // The contains checks must come before the lookups: on a const JSON object, operator[]
        // with a missing key is undefined.
        if (entry.is_object() && entry.contains("index") && entry["index"].is_number_integer() &&
            entry.contains("data") && entry["data"].is_number()) {
            constants[entry["index"].get<int>()] = entry["data"].get<double>();
        }
    }
    return constants;
}

// Reads the smallest and largest reward of the two boxes. A kind that is absent or malformed
// leaves its rules entry untouched, and a fault in one box does not stop the other from being
// read.
void ReadAdvertRewards(const TitleDataMap& titleData, StateRules& rules, std::vector<std::string>& problems) {
    auto found = titleData.find("AdvertRewards");
    if (found == titleData.end()) {
        return;
    }
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // and so is reported just below.
    json object = json::parse(found->second, nullptr, false);
    if (!object.is_object()) {
        problems.push_back("title data \"AdvertRewards\" must be a JSON object of advert kinds");
        return;
    }
    const std::pair<AdvertKind, const char*> boxes[] = {{AdvertKind::Burngold, "BG"},
                                                        {AdvertKind::Burngem, "BD"}};
    for (const auto& [kind, code] : boxes) {
        const std::string name(AdvertKindName(kind));
        auto box = object.find(name);
        if (box == object.end()) {
            continue;
        }
        const std::string where = fmt::format("title data \"AdvertRewards\".{}", name);
        if (!box->is_object() || !box->contains("min") || !box->contains("max") ||
            !(*box)["min"].is_number_integer() || !(*box)["max"].is_number_integer()) {
            problems.push_back(where + " must be {\"min\": whole number, \"max\": whole number}");
            continue;
        }
        const int64_t min = (*box)["min"].get<int64_t>();
        const int64_t max = (*box)["max"].get<int64_t>();
        if (min < 1 || max < min || max > 2147483647) {
            problems.push_back(where +
                               ": \"min\" must be at least 1 and not above \"max\" (at most 2147483647)");
            continue;
        }
        rules.rewards[Index(kind)] = StateRules::Reward{code, min, max};
    }
}

// Days from 1970-01-01 to a Gregorian date, negative before it. For 1970-03-01 the era is 4, the
// year of the era 370 and the day of the year 0, giving 584388 + 135139 - 719468 = 59, which is
// January's 31 days and February's 28.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // Integer division rounds towards zero, so negative years are moved down by 399 first to land
    // in the right 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // From March on, each five months hold 153 days, which lets one division give the days before
    // a month: April is month 1 here, and (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

/// The record's date-time text "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm" as milliseconds since the epoch.
std::optional<int64_t> ParseRecordTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, oh = 0, om = 0;
    char fraction[16] = {};
    char sign = '+';
    // All ten conversions must succeed, so a text without a fraction, or with "Z" in place of the
    // offset, gives no time. The fraction takes one to seven digits, and the character after it
    // must be the sign.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%7[0-9]%c%2d:%2d", &y, &mo, &d, &h, &mi, &s,
                    fraction, &sign, &oh, &om) != 10 ||
        (sign != '+' && sign != '-') || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 ||
        oh > 14 || om > 59) {
        return std::nullopt;
    }
    // Local time runs ahead of UTC by the offset, which is therefore subtracted below: 09:00 at
    // +09:00 is 32400 - 540 * 60 = 0 seconds into the UTC day.
    const int64_t offsetMinutes = (sign == '-' ? -1 : 1) * (oh * 60 + om);
    const int64_t localSeconds =
        DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 +
        s;
    // Only the first three fraction digits count, the rest being finer than a millisecond:
    // "1239999" gives 123.
    int64_t ms = 0;
    for (int i = 0; i < 3 && fraction[i] != 0; ++i) {
        ms = ms * 10 + (fraction[i] - '0');
    }
    // A short fraction is padded on the right, so "5" means 500 ms and not 5.
    for (int i = static_cast<int>(std::min<size_t>(3, std::strlen(fraction))); i < 3; ++i) {
        ms *= 10;
    }
    return (localSeconds - offsetMinutes * 60) * 1000 + ms;
}

/// `ms` as the record writes a date-time: local time with its offset, seven fraction digits.
std::string RecordTime(int64_t ms) {
    // Rounds down also before the epoch, which keeps the fraction below from turning negative: -1
    // ms is second -1 with 999 ms.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t fraction = ms - static_cast<int64_t>(seconds) * 1000;
    const long offset = local.tm_gmtoff / 60;
    // The sign is printed on its own, so hours and minutes are split from the magnitude: -210
    // minutes becomes "-03:30".
    const long off = offset < 0 ? -offset : offset;
    // The seventh fraction digit is a tenth of a microsecond, hence the factor 10000: 123 ms is
    // written as 1230000.
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:07d}{}{:02d}:{:02d}",
                       local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec, fraction * 10000, offset < 0 ? '-' : '+', off / 60, off % 60);
}

/// A float as the record writes one: its shortest text that reads back to the same float, always
/// with a fractional part or an exponent (60.0, 0.25, 1E-05).
std::string RecordFloat(float value) {
    // JSON has no text for infinity or NaN, so those are written as zero.
    if (!std::isfinite(value)) {
        value = 0.0f;
    }
    // Catches negative zero as well, which would otherwise get a minus sign.
    if (value == 0.0f) {
        return "0.0";
    }
    char buffer[64];
    // Given no precision, to_chars writes the shortest digits that read back to the same float.
    // The scientific form makes digits and exponent easy to separate, and the sign is added later.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    (void)ec;
    const std::string text(buffer, end);
    const size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(text.substr(e + 1));
    const int count = static_cast<int>(digits.size());
    // The number of digits before the decimal point. 1234.5 arrives as "1.2345e+03", so the digits
    // are 12345, the exponent 3 and the scale 4.
    const int scale = exponent + 1;
    std::string out = value < 0 ? "-" : "";
    // Very large and very small values take the exponent form: 1e7 has one digit and scale 8,
    // giving "1E+07", and 0.00001 has scale -4, giving "1E-05". A number whose own digits reach
    // the units place stays plain, as 16777216.0 does.
    if (scale > std::max(count, 7) || scale < -3) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        out += fmt::format("{:02d}", exponent < 0 ? -exponent : exponent);
        return out;
    }
    // Below 1, zeros fill the gap after the point: 0.0001 has scale -3 and becomes "0." + "000" +
    // "1".
    if (scale <= 0) {
        out += "0." + std::string(static_cast<size_t>(-scale), '0') + digits;
    } else if (scale >= count) {
        // Whole numbers are filled up with zeros to the units place: 60 has the digit 6 and scale
        // 2, giving "60.0".
        out += digits + std::string(static_cast<size_t>(scale - count), '0') + ".0";
    } else {
        out += digits.substr(0, static_cast<size_t>(scale)) + "." + digits.substr(static_cast<size_t>(scale));
    }
    return out;
}

// Rounded to the nearest millisecond. Seconds caps the length at a year, so the product stays far
// inside int64.
int64_t CooldownMs(const StateRules& rules, AdvertKind kind) {
    return static_cast<int64_t>(std::llround(rules.cooldownSeconds[Index(kind)] * 1000.0));
}

/// A value read from the client-written record, brought into [min, max]; what was out of range is
/// logged, for that record was written by a client we no longer trust.
int64_t Clamped(const json& record, const char* key, int64_t fallback, int64_t min, int64_t max) {
    // A missing or non-numeric member gives the fallback without a log line; only a number out of
    // range is reported.
    auto found = record.find(key);
    if (found == record.end() || !found->is_number()) {
        return fallback;
    }
    const double raw = found->get<double>();
    // Compared as doubles, so that a huge number is caught before the integer cast.
    if (!std::isfinite(raw) || raw < static_cast<double>(min) || raw > static_cast<double>(max)) {
        spdlog::warn("service: the imported GameData record's \"{}\" ({}) is outside {} to {}; kept in range",
                     key, found->dump(), min, max);
        return !std::isfinite(raw) || raw < static_cast<double>(min) ? min : max;
    }
    // Fractions are dropped after the range test: 6.9 reads as 6, but with a maximum of 6 it
    // counts as out of range and is logged.
    return static_cast<int64_t>(std::trunc(raw));
}

// Anything but a JSON true reads as false, including a missing member, 1 and "true".
bool Flag(const json& record, const char* key) {
    auto found = record.find(key);
    return found != record.end() && found->is_boolean() && found->get<bool>();
}

// --- the stored form: one typed column per value, read back with every value range-checked --------

struct Corrupt {
    // The column at fault, or "levels." and the skill's text for one entry of the levels list.
    // LoadState catches this and answers with a storage failure.
    std::string field;
    std::string why;
};

// Both ends are allowed. Unlike Clamped this throws instead of adjusting the value, so an unsound
// row stops the load before anything is written over it.
void InRange(const char* field, int64_t value, int64_t min, int64_t max) {
    if (value < min || value > max) {
        throw Corrupt{field, fmt::format("{} is outside {} to {}", value, min, max)};
    }
}

// The latest time a row may hold, about 35,000 years after the epoch. Adding a cooldown to such a
// time cannot overflow int64.
constexpr int64_t kMaxTimeMs = int64_t{1} << 50;

// The rewarded kinds' cooldown columns, in AdvertKind order from Receipt.
constexpr const char* kSelectState =
    "SELECT levels, day_year, day_month, day_day, rolled_ms, free_gold_left, free_gem_left, trade_gold_left, "
    "trade_gem_left, trade_advert_left, receipt_ends_ms, refresh_ends_ms, burngold_ends_ms, firegas_ends_ms, "
    "burngem_ends_ms, daily_box_taken, attendance_taken, attendance_day FROM player_state WHERE player_id = "
    "?1";
// Entry k names the SELECT's column 10 + k and belongs to the cooldown slot k + 1, so the two
// orders must change together.
constexpr const char* kCooldownColumns[] = {"receipt_ends_ms", "refresh_ends_ms", "burngold_ends_ms",
                                            "firegas_ends_ms", "burngem_ends_ms"};

/// "k:level,k:level,…" of the title skills.
std::string LevelsText(const PlayerState& state) {
    // The levels {0: 3, 4: 1} give "0:3,4:1". No levels give empty text, which ParseLevels
    // accepts.
    std::string text;
    for (const auto& [skill, level] : state.levels) {
        if (!text.empty()) {
            text.push_back(',');
        }
        text += fmt::format("{}:{}", skill, level);
    }
    return text;
}

// Reads back what LevelsText wrote and throws Corrupt at the first bad entry. A skill the text
// does not name gets no entry, and of two entries for one skill the last wins.
void ParseLevels(std::string_view text, const StateRules& rules, PlayerState& state) {
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        // The last entry has no comma. Without this case npos + 1 would wrap to 0 and the loop
        // would read the same entry for ever.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t colon = entry.find(':');
        int skill = -1;
        int64_t level = 0;
        const std::string field = fmt::format("levels.{}", entry.substr(0, colon));
        // Without a colon the position is npos, so the end is held to the entry's own length.
        auto [skillEnd, skillError] =
            std::from_chars(entry.data(), entry.data() + std::min(colon, entry.size()), skill);
        // The missing colon is tested first, so the pointer comparison after it only runs with a
        // real position. Entries such as "3", ":3" and "1a:3" are refused here.
        if (colon == std::string_view::npos || skillError != std::errc() ||
            skillEnd != entry.data() + colon) {
            throw Corrupt{field, "is not a title skill's level"};
        }
        auto [levelEnd, levelError] =
            std::from_chars(entry.data() + colon + 1, entry.data() + entry.size(), level);
        // The number must fill the rest of the entry: "2:3x" and "2:" are both refused.
        if (levelError != std::errc() || levelEnd != entry.data() + entry.size()) {
            throw Corrupt{field, "is not a whole number"};
        }
        // Levels are checked against the present rules, so a row fails to load once its skill has
        // left them or its level lies above a lowered maximum.
        auto max = rules.maxLevels.find(skill);
        if (max == rules.maxLevels.end()) {
            throw Corrupt{field, "names a title skill the title data do not have"};
        }
        InRange(field.c_str(), level, 0, max->second);
        state.levels[skill] = level;
    }
}

// No value means that the player has no row yet; a row that breaks a range throws Corrupt instead,
// so the two cannot be confused. The column numbers follow the order of kSelectState, counted from
// 0.
std::optional<PlayerState> ReadStoredState(Store& store, int64_t playerId, const StateRules& rules) {
    auto query = store.Db().Prepare(kSelectState);
    query.Bind(1, playerId);
    if (!query.Step()) {
        return std::nullopt;
    }
    PlayerState state;
    ParseLevels(query.ColumnText(0), rules, state);
    auto column = [&](int index, const char* field, int64_t min, int64_t max) {
        const int64_t value = query.ColumnInt(index);
        InRange(field, value, min, max);
        return value;
    };
    state.year = static_cast<int>(column(1, "day_year", 1970, 9999));
    state.month = static_cast<int>(column(2, "day_month", 1, 12));
    state.day = static_cast<int>(column(3, "day_day", 1, 31));
    state.rolledMs = column(4, "rolled_ms", 0, kMaxTimeMs);
    // The daily counters are bounded by the present rules, not by those in force when the row was
    // saved.
    state.freeGoldLeft = column(5, "free_gold_left", 0, rules.freeGoldPerDay);
    state.freeGemLeft = column(6, "free_gem_left", 0, rules.freeGemPerDay);
    state.tradeGoldLeft = column(7, "trade_gold_left", 0, rules.tradeGoldPerDay);
    state.tradeGemLeft = column(8, "trade_gem_left", 0, rules.tradeGemPerDay);
    state.tradeAdvertLeft = column(9, "trade_advert_left", 0, rules.tradeAdvertPerDay);
    for (size_t k = 0; k < std::size(kCooldownColumns); ++k) {
        // 0: not running; otherwise when it ends.
        const int64_t ends = column(10 + static_cast<int>(k), kCooldownColumns[k], 0, kMaxTimeMs);
        // Slot 0 belongs to Interstitial, which has no column, hence k + 1. Whether a cooldown
        // runs is not stored separately but follows from a nonzero end.
        state.cooldowns[k + 1] = PlayerState::Cooldown{ends > 0, ends};
    }
    state.dailyBoxTaken = column(15, "daily_box_taken", 0, 1) != 0;
    state.attendanceTaken = column(16, "attendance_taken", 0, 1) != 0;
    state.attendanceDay = column(17, "attendance_day", 1, kAttendanceDays);
    return state;
}

/// Fills the day's counters and ends the cooldowns, as a new calendar day begins.
void Refill(PlayerState& state, const StateRules& rules, const LocalDate& today, int64_t nowMs) {
    state.year = today.year;
    state.month = today.month;
    state.day = today.day;
    state.rolledMs = nowMs;
    state.tradeGoldLeft = rules.tradeGoldPerDay;
    state.tradeGemLeft = rules.tradeGemPerDay;
    state.tradeAdvertLeft = rules.tradeAdvertPerDay;
    state.freeGoldLeft = rules.freeGoldPerDay;
    state.freeGemLeft = rules.freeGemPerDay;
    for (auto& cooldown : state.cooldowns) {
        cooldown = PlayerState::Cooldown{};
    }
    state.dailyBoxTaken = false;
    // Attendance moves on only if the day now ending was taken; a missed one keeps its place.
    // After day 7 comes day 1.
    if (state.attendanceTaken) {
        state.attendanceDay = state.attendanceDay + 1 > kAttendanceDays ? 1 : state.attendanceDay + 1;
    }
    // Cleared only after the test above, which needs the old day's value.
    state.attendanceTaken = false;
}

}  // namespace

// Matches the whole unit text exactly, and an unknown unit gives no value.
std::optional<AdvertKind> AdvertKindOfUnit(std::string_view unit) {
    for (const KindRow& row : kKindRows) {
        if (unit == row.unit) {
            return row.kind;
        }
    }
    return std::nullopt;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view AdvertKindName(AdvertKind kind) {
    return RowOf(kind).name;
}

std::optional<AdvertKind> AdvertKindFromName(std::string_view name) {
    for (const KindRow& row : kKindRows) {
        if (name == row.name) {
            return row.kind;
        }
    }
    return std::nullopt;
}

// Gathers the limits from the title data and adds what it finds wrong to `problems` instead of
// stopping. A skill that is missing or unreadable gets no entry, and the state code then treats it
// as unknown.
StateRules StateRules::Read(const TitleDataMap& titleData, std::vector<std::string>& problems) {
    StateRules rules;
    for (int k = 0; k < kTitleSkillCount; ++k) {
        const std::string key = fmt::format("TitleSkill_{}", k);
        auto row = titleData.find(key);
        if (row == titleData.end()) {
            continue;
        }
        // The maximum level's field is checked by the purchase rules; the weight is checked here.
        auto max = TitleRowField(row->second, 5);
        int64_t maxLevel = 0;
        if (max) {
            auto [ptr, ec] = std::from_chars(max->data(), max->data() + max->size(), maxLevel);
            // The field must be a number to its last character, from 0 to a million; otherwise the
            // skill is left out.
            if (ec != std::errc() || ptr != max->data() + max->size() || maxLevel < 0 ||
                maxLevel > 1'000'000) {
                continue;
            }
        } else {
            continue;
        }
        auto weightText = TitleRowField(row->second, 1);
        // Stands for a missing or unreadable weight, so that the one range test below refuses
        // those cases too.
        double weight = -1;
        if (weightText) {
            const std::string text(*weightText);
            char* end = nullptr;
            weight = std::strtod(text.c_str(), &end);
            // Empty text needs its own test: strtod reads nothing there and leaves `end` at the
            // start, which is also the text's end.
            if (text.empty() || end != text.c_str() + text.size()) {
                weight = -1;
            }
        }
        if (!std::isfinite(weight) || weight < 0 || weight > 1e9) {
            problems.push_back(fmt::format(
                "title data \"{}\": the second field (weight) must be a number from 0 to 1e9", key));
            continue;
        }
        // Both maps are filled together, so they hold the same skills.
        rules.maxLevels[k] = maxLevel;
        rules.weights[k] = weight;
    }
    const std::map<int, double> constants = ReadConstants(titleData);
    rules.tradeGoldPerDay = WholeConstant(constants, kTradeGoldCount, problems);
    rules.tradeGemPerDay = WholeConstant(constants, kTradeGemCount, problems);
    rules.tradeAdvertPerDay = WholeConstant(constants, kTradeAdvertCount, problems);
    // The free-gold box is once a day; the free-gem box as many times as the advert trade.
    rules.freeGoldPerDay = 1;
    rules.freeGemPerDay = rules.tradeAdvertPerDay;
    rules.cooldownSeconds[Index(AdvertKind::Receipt)] = Seconds(constants, kReceiptDelay, problems);
    rules.cooldownSeconds[Index(AdvertKind::Refresh)] = Seconds(constants, kRefreshDelay, problems);
    rules.cooldownSeconds[Index(AdvertKind::Burngold)] = Seconds(constants, kFreeBoxDelay, problems);
    rules.cooldownSeconds[Index(AdvertKind::Burngem)] = Seconds(constants, kFreeBoxDelay, problems);
    rules.cooldownSeconds[Index(AdvertKind::Firegas)] = Seconds(constants, kTradeAdvertDelay, problems);
    ReadAdvertRewards(titleData, rules, problems);
    // A missing constant, an unreadable one and a zero all leave the advert without a gas reward.
    if (constants.count(kGasForAdvert) != 0) {
        const int64_t gas = WholeConstant(constants, kGasForAdvert, problems);
        if (gas > 0) {
            // Equal bounds make the reward a fixed amount.
            rules.rewards[Index(AdvertKind::Firegas)] = Reward{"FG", gas, gas};
        }
    }
    return rules;
}

// The calendar day in the process's own time zone, which therefore decides when a player's day
// begins. Times before the epoch round down, as in RecordTime.
LocalDate LocalDate::Of(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A new player's state: the skills the rules know at level 0, full counters, no cooldown running
// and attendance on day 1.
PlayerState PlayerState::Fresh(const StateRules& rules, int64_t nowMs) {
    PlayerState state;
    for (const auto& [skill, max] : rules.maxLevels) {
        state.levels[skill] = 0;
    }
    state.attendanceDay = 1;
    Refill(state, rules, LocalDate::Of(nowMs), nowMs);
    return state;
}

Result<PlayerState> PlayerState::Import(std::string_view text, const StateRules& rules, int64_t nowMs) {
    using R = Result<PlayerState>;
    json record = json::parse(text, nullptr, false);
    // Only a literal JSON null starts the player afresh. Text that does not parse is not null and
    // fails below, so a damaged record is not replaced by an empty state.
    if (record.is_null()) {
        return R::Success(Fresh(rules, nowMs));
    }
    if (!record.is_object()) {
        return R::Failure(errc::kStorage,
                          "the stored GameData record is not a JSON object and cannot be imported");
    }
    PlayerState state;
    // Starting from zeros covers a record without a usable skill list. Skills in the record that
    // the rules do not know are dropped.
    for (const auto& [skill, max] : rules.maxLevels) {
        state.levels[skill] = 0;
    }
    if (auto levels = record.find("repairSkillDict"); levels != record.end() && levels->is_object()) {
        for (const auto& [skill, max] : rules.maxLevels) {
            const std::string key = std::to_string(skill);
            state.levels[skill] = Clamped(*levels, key.c_str(), 0, 0, max);
        }
    }
    // A record without a date falls back to 1970-01-01, so the CatchUp at the end sees an old day
    // and refills the counters.
    state.year = static_cast<int>(Clamped(record, "log_year", 1970, 1970, 9999));
    state.month = static_cast<int>(Clamped(record, "log_month", 1, 1, 12));
    state.day = static_cast<int>(Clamped(record, "log_day", 1, 1, 31));
    // A missing counter reads as used up, not as full, until the next day refills it.
    state.freeGoldLeft = Clamped(record, "freeGoldCount_AD", 0, 0, rules.freeGoldPerDay);
    state.freeGemLeft = Clamped(record, "freeGemCount_AD", 0, 0, rules.freeGemPerDay);
    state.tradeGoldLeft = Clamped(record, "gasChargeCount_Gold", 0, 0, rules.tradeGoldPerDay);
    state.tradeGemLeft = Clamped(record, "gasChargeCount_Gem", 0, 0, rules.tradeGemPerDay);
    state.tradeAdvertLeft = Clamped(record, "gasChargeCount_AD", 0, 0, rules.tradeAdvertPerDay);
    state.dailyBoxTaken = Flag(record, "delay_daily_check");
    state.attendanceTaken = Flag(record, "attendance_check");
    state.attendanceDay = Clamped(record, "attendance_count", 1, 1, kAttendanceDays);
    // A running cooldown ran on from the record's last save (laterDate) by the seconds it had left,
    // never longer than one whole cooldown from now.
    std::optional<int64_t> savedMs;
    if (auto later = record.find("laterDate"); later != record.end() && later->is_string()) {
        savedMs = ParseRecordTime(later->get<std::string>());
    }
    // A save time before the epoch or later than now is not taken as the roll time; the present is
    // used instead.
    state.rolledMs = savedMs && *savedMs >= 0 && *savedMs <= nowMs ? *savedMs : nowMs;
    for (AdvertKind kind : kRewardedKinds) {
        const KindRow& row = RowOf(kind);
        Cooldown& cooldown = state.cooldowns[Index(kind)];
        // The record gives only the seconds left at its last save, so without that time no end can
        // be worked out and the cooldown is not set running.
        if (!Flag(record, row.flagField) || !savedMs) {
            continue;
        }
        const int64_t lengthMs = CooldownMs(rules, kind);
        // The extra second leaves room for a length with a fraction: a cooldown of 90.5 s allows
        // up to 91. The value is cut to whole seconds before it becomes milliseconds.
        const int64_t leftMs = Clamped(record, row.secondsField, 0, 0, lengthMs / 1000 + 1) * 1000;
        cooldown.running = true;
        // With 600 s left at a save 200 s ago, the end lies 400 s from now. The upper bound
        // matters when the save time is ahead of this clock.
        cooldown.endsMs = std::clamp<int64_t>(*savedMs + leftMs, 0, nowMs + lengthMs);
    }
    state.CatchUp(rules, nowMs);
    return R::Success(std::move(state));
}

// Returns whether anything changed, which tells LoadState that the row needs saving.
bool PlayerState::CatchUp(const StateRules& rules, int64_t nowMs) {
    bool changed = false;
    for (auto& cooldown : cooldowns) {
        // A cooldown that ends exactly now counts as over.
        if (cooldown.running && cooldown.endsMs <= nowMs) {
            cooldown = Cooldown{};
            changed = true;
        }
    }
    const LocalDate today = LocalDate::Of(nowMs);
    // Only a later date rolls the day over: a clock set back gives no second day.
    if (today > LocalDate{year, month, day}) {
        // However many days have passed, the refill happens once and attendance moves by one day
        // at most.
        Refill(*this, rules, today, nowMs);
        changed = true;
    }
    return changed;
}

// Writes the state as the record Import can read. The cooldown seconds are measured at `nowMs`,
// and laterDate carries that same moment, so Import can add the two to find the end again.
std::string PlayerState::RenderGameData(const StateRules& rules, int64_t nowMs) const {
    // Members in the record's field order, in the game's own JSON form.
    std::string out = "{\"repairSkillDict\":{";
    bool first = true;
    for (const auto& [skill, level] : levels) {
        out += fmt::format("{}\"{}\":{}", first ? "" : ",", skill, level);
        first = false;
    }
    out += "}";
    out += fmt::format(",\"log_year\":{},\"log_month\":{},\"log_day\":{}", year, month, day);
    out += fmt::format(",\"laterDate\":\"{}\"", RecordTime(nowMs));
    out += fmt::format(",\"freeGoldCount_AD\":{},\"freeGemCount_AD\":{}", freeGoldLeft, freeGemLeft);
    out += fmt::format(",\"gasChargeCount_Gold\":{},\"gasChargeCount_Gem\":{},\"gasChargeCount_AD\":{}",
                       tradeGoldLeft, tradeGemLeft, tradeAdvertLeft);
    // The record's cooldown order: receipt, refresh, gold, gem, gas; flags first, then seconds.
    constexpr AdvertKind kRecordOrder[] = {AdvertKind::Receipt, AdvertKind::Refresh, AdvertKind::Burngold,
                                           AdvertKind::Burngem, AdvertKind::Firegas};
    for (AdvertKind kind : kRecordOrder) {
        out += fmt::format(",\"{}\":{}", RowOf(kind).flagField, cooldowns[Index(kind)].running);
    }
    for (AdvertKind kind : kRecordOrder) {
        const Cooldown& cooldown = cooldowns[Index(kind)];
        // A running cooldown shows what is left, never below zero, so an end 1500 ms away gives
        // 1.5; one that is not running shows its full length.
        const double seconds =
            cooldown.running ? static_cast<double>(std::max<int64_t>(cooldown.endsMs - nowMs, 0)) / 1000.0
                             : rules.cooldownSeconds[Index(kind)];
        out += fmt::format(",\"{}\":{}", RowOf(kind).secondsField, RecordFloat(static_cast<float>(seconds)));
    }
    out += fmt::format(",\"delay_daily_check\":{},\"attendance_check\":{},\"attendance_count\":{}}}",
                       dailyBoxTaken, attendanceTaken, attendanceDay);
    return out;
}

namespace {

// Tries the stored row, then the old record, then a fresh state, and brings the result up to now.
// With `save` false the same state is returned but nothing is written.
Result<PlayerState> LoadState(Store& store, int64_t playerId, const StateRules& rules, int64_t nowMs,
                              bool save) {
    using R = Result<PlayerState>;
    PlayerState state;
    bool changed = false;
    std::optional<PlayerState> stored;
    try {
        stored = ReadStoredState(store, playerId, rules);
    } catch (const Corrupt& corrupt) {
        spdlog::error("service: player {}'s stored state is unsound: {} {}", playerId, corrupt.field,
                      corrupt.why);
        return R::Failure(errc::kStorage,
                          fmt::format("the stored player state is unsound: \"{}\" {}; nothing "
                                      "was changed",
                                      corrupt.field, corrupt.why));
    }
    if (stored) {
        state = std::move(*stored);
    } else if (auto record = store.PlayerDataValue(playerId, kRecordKey)) {
        // A player from before the service kept the state: the record is taken over once.
        auto imported = PlayerState::Import(*record, rules, nowMs);
        // Returned before any save, so the player still has no row and the next call tries the
        // import again.
        if (!imported.ok) {
            return imported;
        }
        state = std::move(imported.value);
        changed = true;
    } else {
        state = PlayerState::Fresh(rules, nowMs);
        changed = true;
    }
    // CatchUp stands on the left of the || so that it runs even when `changed` is already true;
    // the other way round, the short circuit would skip it.
    changed = state.CatchUp(rules, nowMs) || changed;
    if (changed && save) {
        PlayerState::Save(store, playerId, state, nowMs);
    }
    return R::Success(std::move(state));
}

}  // namespace

// May write: an import, a fresh start, a day's refill or an ended cooldown is saved before the
// state is returned.
Result<PlayerState> PlayerState::Load(Store& store, int64_t playerId, const StateRules& rules,
                                      int64_t nowMs) {
    return LoadState(store, playerId, rules, nowMs, true);
}

// Like Load but leaves the store as it was, so an import or a day's refill is worked out again on
// each call until a Load saves it.
Result<PlayerState> PlayerState::Peek(Store& store, int64_t playerId, const StateRules& rules,
                                      int64_t nowMs) {
    return LoadState(store, playerId, rules, nowMs, false);
}

void PlayerState::Save(Store& store, int64_t playerId, const PlayerState& state, int64_t nowMs) {
    // Zero in the column means not running, so a running cooldown whose end was clamped to 0 by
    // Import is stored as 1 to stay distinct.
    auto ends = [&](AdvertKind kind) {
        const Cooldown& cooldown = state.cooldowns[Index(kind)];
        return cooldown.running ? std::max<int64_t>(cooldown.endsMs, 1) : int64_t{0};
    };
    // Inserts the row or replaces all its values, so the state passed in must be complete. A new
    // column needs its place in the insert list, the update list, the bindings and kSelectState.
    store.Db()
        .Prepare(
            "INSERT INTO player_state (player_id, levels, day_year, day_month, day_day, rolled_ms, "
            "free_gold_left, free_gem_left, trade_gold_left, trade_gem_left, trade_advert_left, "
            "receipt_ends_ms, "
            "refresh_ends_ms, burngold_ends_ms, firegas_ends_ms, burngem_ends_ms, daily_box_taken, "
            "attendance_taken, attendance_day, updated_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?11, "
            "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20) ON CONFLICT (player_id) DO UPDATE SET levels = "
            "excluded.levels, day_year = excluded.day_year, day_month = excluded.day_month, day_day = "
            "excluded.day_day, rolled_ms = excluded.rolled_ms, free_gold_left = excluded.free_gold_left, "
            "free_gem_left = excluded.free_gem_left, trade_gold_left = excluded.trade_gold_left, "
            "trade_gem_left = "
            "excluded.trade_gem_left, trade_advert_left = excluded.trade_advert_left, receipt_ends_ms = "
            "excluded.receipt_ends_ms, refresh_ends_ms = excluded.refresh_ends_ms, burngold_ends_ms = "
            "excluded.burngold_ends_ms, firegas_ends_ms = excluded.firegas_ends_ms, burngem_ends_ms = "
            "excluded.burngem_ends_ms, daily_box_taken = excluded.daily_box_taken, attendance_taken = "
            "excluded.attendance_taken, attendance_day = excluded.attendance_day, updated_ms = "
            "excluded.updated_ms")
        .Bind(1, playerId)
        .Bind(2, LevelsText(state))
        .Bind(3, int64_t{state.year})
        .Bind(4, int64_t{state.month})
        .Bind(5, int64_t{state.day})
        .Bind(6, state.rolledMs)
        .Bind(7, state.freeGoldLeft)
        .Bind(8, state.freeGemLeft)
        .Bind(9, state.tradeGoldLeft)
        .Bind(10, state.tradeGemLeft)
        .Bind(11, state.tradeAdvertLeft)
        .Bind(12, ends(AdvertKind::Receipt))
        .Bind(13, ends(AdvertKind::Refresh))
        .Bind(14, ends(AdvertKind::Burngold))
        .Bind(15, ends(AdvertKind::Firegas))
        .Bind(16, ends(AdvertKind::Burngem))
        .Bind(17, int64_t{state.dailyBoxTaken ? 1 : 0})
        .Bind(18, int64_t{state.attendanceTaken ? 1 : 0})
        .Bind(19, state.attendanceDay)
        .Bind(20, nowMs)
        .Run();
}

// Goes through Load, so asking for the levels may also import the player or roll the day over in
// the store.
Result<std::map<int, int64_t>> PlayerState::RepairLevels(Store& store, int64_t playerId,
                                                         const StateRules& rules, int64_t nowMs) {
    auto state = Load(store, playerId, rules, nowMs);
    if (!state.ok) {
        return Result<std::map<int, int64_t>>::Failure(std::move(state.error));
    }
    return Result<std::map<int, int64_t>>::Success(std::move(state.value.levels));
}

// Levels of all skills added together; a state without levels gives 0.
int64_t PlayerState::TotalLevels() const {
    int64_t total = 0;
    for (const auto& [skill, level] : levels) {
        total += level;
    }
    return total;
}

// Points at the counter inside this state, so a caller can lower it in place; the change lasts
// only once Save is called, and the pointer only as long as the state. Null means the kind has no
// daily count, as with Receipt, Refresh and Interstitial.
int64_t* PlayerState::UsesLeft(AdvertKind kind) {
    switch (kind) {
        case AdvertKind::Burngold:
            return &freeGoldLeft;
        case AdvertKind::Burngem:
            return &freeGemLeft;
        case AdvertKind::Firegas:
            return &tradeAdvertLeft;
        default:
            return nullptr;
    }
}

}  // namespace service
