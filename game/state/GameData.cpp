/*
 * Builds the player's record and brings it up to date after time has passed. `CheckDate` caps the
 * skill levels, takes the time away off the running cooldowns and, on a new date, refills the
 * daily counters through `RechargeCount`. The time away is counted from `laterDate`, which the
 * roll-over sets to now. Both cooldown loops reach their fields through the pointers that
 * `Cooldown` hands out.
 */
#include "game/state/GameData.h"

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "engine/time/LocalClock.h"
#include "game/data/DataManager.h"
#include "game/state/GameCalls.h"
#include "game/state/RecordJson.h"

GameData::GameData(bool /*_isFirst*/, const DataManager& data) {
    for (int key = 0; key < static_cast<int>(data.Title_SkillData().size()); ++key) {
        repairSkillDict[key] = 0;
    }
    // Stays 1 through the roll-over below, because `attendance_check` is still false in a new
    // record.
    attendance_count = 1;
    RechargeCount(data);
}

std::string GameData::ToJson() const {
    return RecordJson::Write(*this);
}

std::optional<GameData> GameData::FromJson(std::string_view json, std::string& error) {
    return RecordJson::Read<GameData>(json, error);
}

void GameData::CheckDate(const DataManager& data, const Bound<LaterWork>& later) {
    // The clamp needs the title-skill table; the start-up fetches the title data before the player
    // data, so normally it runs at once.
    if (!data.Title_SkillData().empty()) {
        SettingRepairMax(data);
    } else {
        const DataManager* source = &data;
        later.Call(
            &LaterWork::RunWhen, [source] { return !source->Title_SkillData().empty(); },
            [this, source] { SettingRepairMax(*source); });
    }
    ChangeDelay(data);
    const engine::DateTime now = engine::LocalClock::Now();
    // A later date has at least one larger part, so the test fails and the day rolls over: from 31
    // January to 1 February, day 31 >= 1 holds but month 1 >= 2 does not.
    if (!(log_year >= now.Year() && log_month >= now.Month() && log_day >= now.Day())) {
        RechargeCount(data);
    }
}

void GameData::RechargeCount(const DataManager& data) {
    const engine::DateTime now = engine::LocalClock::Now();
    log_year = now.Year();
    log_month = now.Month();
    log_day = now.Day();
    laterDate = now;

    gasChargeCount_Gold = engine::TruncateToInt(data.TitleValue(Label_TitleData::FireGasCharge_Gold_Count));
    gasChargeCount_Gem = engine::TruncateToInt(data.TitleValue(Label_TitleData::FireGasCharge_Gem_Count));
    gasChargeCount_AD = engine::TruncateToInt(data.TitleValue(Label_TitleData::FireGasCharge_AD_Count));

    freeGoldCount_AD = FreeAdvertDailyMax(Define::ADType::Rewarded_Burngold, data);
    freeGemCount_AD = FreeAdvertDailyMax(Define::ADType::Rewarded_Burngem, data);

    // A cooldown still running is cut short here: each kind starts the day stopped, with its full
    // length ready.
    for (Define::ADType kind : kRewardedKinds) {
        AdCooldown cooldown = Cooldown(kind);
        *cooldown.left = CooldownLength(kind, data);
        *cooldown.running = false;
    }

    delay_daily_check = false;

    // The count moves on only if `attendance_check` was set since the last roll-over; otherwise it
    // stays. It wraps after 7: 6 becomes 7, and 7 becomes 1.
    if (attendance_check) {
        attendance_count = attendance_count + 1 > 7 ? 1 : attendance_count + 1;
    }
    attendance_check = false;
}

void GameData::ChangeDelay(const DataManager& data) {
    const auto away = static_cast<float>(engine::LocalClock::Now().SecondsSince(laterDate));
    for (Define::ADType kind : kRewardedKinds) {
        AdCooldown cooldown = Cooldown(kind);
        if (!*cooldown.running) {
            continue;
        }
        *cooldown.left -= away;
        // With 300 seconds left, 120 away leaves 180, while 400 away gives -100 and ends the
        // cooldown; the excess is dropped and the full length restored.
        if (*cooldown.left <= 0) {
            *cooldown.left = CooldownLength(kind, data);
            *cooldown.running = false;
        }
    }
}

// The pointers lead into this record, so they hold only while it stays in place. The interstitial
// gets null ones; the loops above dereference without a check because `kRewardedKinds` leaves it
// out.
GameData::AdCooldown GameData::Cooldown(Define::ADType kind) {
    switch (kind) {
        case Define::ADType::Rewarded_Receipt:
            return {&delay_receipt_check, &delay_receipt};
        case Define::ADType::Rewarded_Refresh:
            return {&delay_refresh_check, &delay_refresh};
        case Define::ADType::Rewarded_Burngold:
            return {&delay_free_gold_check, &delay_free_gold};
        case Define::ADType::Rewarded_Firegas:
            return {&delay_free_gas_check, &delay_free_gas};
        case Define::ADType::Rewarded_Burngem:
            return {&delay_free_gem_check, &delay_free_gem};
        case Define::ADType::Interstitial:
            break;
    }
    return {};
}

int GameData::FreeAdvertDailyMax(Define::ADType kind, const DataManager& data) {
    switch (kind) {
        case Define::ADType::Rewarded_Burngold:
            return 1;
        case Define::ADType::Rewarded_Burngem:
            return engine::TruncateToInt(data.TitleValue(Label_TitleData::FireGasCharge_AD_Count));
        default:
            return 0;
    }
}

float GameData::CooldownLength(Define::ADType kind, const DataManager& data) {
    switch (kind) {
        case Define::ADType::Rewarded_Receipt:
            return data.TitleValue(Label_TitleData::Receipt_AD_Delay);
        case Define::ADType::Rewarded_Refresh:
            return data.TitleValue(Label_TitleData::Refresh_AD_Delay);
        case Define::ADType::Rewarded_Burngold:
        case Define::ADType::Rewarded_Burngem:
            return data.TitleValue(Label_TitleData::BurnGem_AD_Delay);
        case Define::ADType::Rewarded_Firegas:
            return data.TitleValue(Label_TitleData::FireGasCharge_AD_Delay);
        case Define::ADType::Interstitial:
            break;
    }
    return 0;
}

void GameData::SettingRepairMax(const DataManager& data) {
    const auto& skills = data.Title_SkillData();
    // Walks keys 0 to size - 1, matching the gapless keys the constructor lays down. A key without
    // a title skill is logged and keeps its stored level.
    for (int k = 0; k < static_cast<int>(repairSkillDict.size()); ++k) {
        auto skill = skills.find(static_cast<Title_SkillLabel>(k));
        if (skill == skills.end()) {
            engine::log::Error(engine::Format("정비소 스킬 {0}이(가) 없습니다. 정비소 스킬 수 : {1}", k,
                                              static_cast<int>(skills.size())));
            continue;
        }
        auto level = repairSkillDict.find(k);
        // With a maximum of 5, a stored 7 becomes 5 and a 3 stays.
        if (level != repairSkillDict.end() && level->second >= skill->second.maxLevel) {
            level->second = skill->second.maxLevel;
        }
    }
}
