#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/DateTime.h"
#include "game/state/Define.h"

class DataManager;
class LaterWork;
template <class I>
class Bound;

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
    /// to wait for the title skills, it waits on `later`, and this record and `data` must outlive
    /// the wait.
    void CheckDate(const DataManager& data, const Bound<LaterWork>& later);

    /// One rewarded advert kind's cooldown fields: whether it runs, and the seconds left (the length
    /// of the next cooldown while it does not run).
    struct AdCooldown {
        bool* running = nullptr;
        float* left = nullptr;
        explicit operator bool() const { return running != nullptr; }
    };
    /// The fields of a rewarded kind; none for the interstitial.
    AdCooldown Cooldown(Define::ADType kind);
    /// The full length of a rewarded kind's cooldown in seconds (title data): the one value used when
    /// a cooldown ends, at the daily roll-over and at the catch-up. 0 for the interstitial.
    static float CooldownLength(Define::ADType kind, const DataManager& data);
    /// How many free-box rewards of `kind` a day holds (`freeGoldCount_AD`, `freeGemCount_AD`): the
    /// value the roll-over refills and the boxes show as their maximum. 0 for other kinds.
    static int FreeAdvertDailyMax(Define::ADType kind, const DataManager& data);
    /// The five rewarded kinds, in the order the advert layer starts them.
    static constexpr Define::ADType kRewardedKinds[] = {
        Define::ADType::Rewarded_Receipt, Define::ADType::Rewarded_Refresh, Define::ADType::Rewarded_Burngold,
        Define::ADType::Rewarded_Burngem, Define::ADType::Rewarded_Firegas,
    };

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
