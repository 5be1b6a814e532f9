#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/DateTime.h"

class DataManager;

/// The player's lasting record (title-skill levels) and per-calendar-day state (advert and trade
/// counters, advert cooldowns, the daily gift, attendance), stored as JSON under "GameData".
class GameData {
public:
    /// The empty record (reading JSON starts from it): no levels, `attendance_count` 1, the rest zero.
    GameData() = default;
    /// A new player's record: every title skill at level 0, day 1 of attendance, then the daily
    /// roll-over. The flag changes nothing.
    GameData(bool _isFirst, const DataManager& data);

    std::string ToJson() const;
    /// As `SaveData::FromJson`: none with `error` empty for null, none with `error` set when unsound.
    static std::optional<GameData> FromJson(std::string_view json, std::string& error);

    /// The catch-up and roll-over after a load and on every resume: clamps stored title-skill levels
    /// to their maximum (once the title-skill table exists), subtracts the time away from the running
    /// advert cooldowns and rolls the day over when the calendar date has moved on. When the clamp has
    /// to wait for the title skills, this record and `data` must outlive the wait.
    void CheckDate(const DataManager& data);

    template <class Visitor>
    void Visit(Visitor& v) {
        v("repairSkillDict", repairSkillDict);
        v("log_year", log_year);
        v("log_month", log_month);
        v("log_day", log_day);
        v("laterDate", laterDate);
        v("freeGoldCount_AD", freeGoldCount_AD);
        v("freeGemCount_AD", freeGemCount_AD);
        v("gasChargeCount_Gold", gasChargeCount_Gold);
        v("gasChargeCount_Gem", gasChargeCount_Gem);
        v("gasChargeCount_AD", gasChargeCount_AD);
        v("delay_receipt_check", delay_receipt_check);
        v("delay_refresh_check", delay_refresh_check);
        v("delay_free_gold_check", delay_free_gold_check);
        v("delay_free_gem_check", delay_free_gem_check);
        v("delay_free_gas_check", delay_free_gas_check);
        v("delay_receipt", delay_receipt);
        v("delay_refresh", delay_refresh);
        v("delay_free_gold", delay_free_gold);
        v("delay_free_gem", delay_free_gem);
        v("delay_free_gas", delay_free_gas);
        v("delay_daily_check", delay_daily_check);
        v("attendance_check", attendance_check);
        v("attendance_count", attendance_count);
    }

    std::map<int, int> repairSkillDict;
    int log_year = 0;
    int log_month = 0;
    int log_day = 0;
    engine::DateTime laterDate;
    int freeGoldCount_AD = 0;
    int freeGemCount_AD = 0;
    int gasChargeCount_Gold = 0;
    int gasChargeCount_Gem = 0;
    int gasChargeCount_AD = 0;
    bool delay_receipt_check = false;
    bool delay_refresh_check = false;
    bool delay_free_gold_check = false;
    bool delay_free_gem_check = false;
    bool delay_free_gas_check = false;
    float delay_receipt = 0;
    float delay_refresh = 0;
    float delay_free_gold = 0;
    float delay_free_gem = 0;
    float delay_free_gas = 0;
    bool delay_daily_check = false;
    bool attendance_check = false;
    int attendance_count = 1;

private:
    void RechargeCount(const DataManager& data);
    void ChangeDelay(const DataManager& data);
    void SettingRepairMax(const DataManager& data);
};
