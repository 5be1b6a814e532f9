#include "game/state/GameData.h"

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "engine/time/LocalClock.h"
#include "game/data/DataManager.h"
#include "game/state/GameLinks.h"
#include "game/state/RecordJson.h"

GameData::GameData(bool /*_isFirst*/, const DataManager& data) {
    for (int key = 0; key < static_cast<int>(data.Title_SkillData().size()); ++key) {
        repairSkillDict[key] = 0;
    }
    attendance_count = 1;
    RechargeCount(data);
}

std::string GameData::ToJson() const {
    return RecordJson::Write(*this);
}

std::optional<GameData> GameData::FromJson(std::string_view json, std::string& error) {
    return RecordJson::Read<GameData>(json, error);
}

void GameData::CheckDate(const DataManager& data) {
    // The clamp needs the title-skill table; the start-up fetches the title data before the player
    // data, so normally it runs at once.
    if (!data.Title_SkillData().empty()) {
        SettingRepairMax(data);
    } else if (GameLinks::runWhen) {
        const DataManager* source = &data;
        GameLinks::runWhen([source] { return !source->Title_SkillData().empty(); },
                           [this, source] { SettingRepairMax(*source); });
    }
    ChangeDelay(data);
    const engine::DateTime now = engine::LocalClock::Now();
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

    freeGoldCount_AD = 1;
    freeGemCount_AD = engine::TruncateToInt(data.TitleValue(Label_TitleData::FireGasCharge_AD_Count));

    const float receiptDelay = data.TitleValue(Label_TitleData::Receipt_AD_Delay);
    const float refreshDelay = data.TitleValue(Label_TitleData::Refresh_AD_Delay);
    delay_receipt = receiptDelay;
    delay_refresh = refreshDelay;
    delay_free_gold = refreshDelay;
    delay_free_gem = refreshDelay;
    delay_free_gas = refreshDelay;
    delay_receipt_check = false;
    delay_refresh_check = false;
    delay_free_gold_check = false;
    delay_free_gem_check = false;
    delay_free_gas_check = false;

    delay_daily_check = false;

    if (attendance_check) {
        attendance_count = attendance_count + 1 > 7 ? 1 : attendance_count + 1;
    }
    attendance_check = false;
}

void GameData::ChangeDelay(const DataManager& data) {
    const auto away = static_cast<float>(engine::LocalClock::Now().SecondsSince(laterDate));
    const float receiptDelay = data.TitleValue(Label_TitleData::Receipt_AD_Delay);
    const float refreshDelay = data.TitleValue(Label_TitleData::Refresh_AD_Delay);
    struct Cooldown {
        bool& running;
        float& left;
        float length;
    };
    Cooldown cooldowns[] = {
        {delay_refresh_check, delay_refresh, refreshDelay},
        {delay_receipt_check, delay_receipt, receiptDelay},
        {delay_free_gold_check, delay_free_gold, refreshDelay},
        {delay_free_gem_check, delay_free_gem, refreshDelay},
        {delay_free_gas_check, delay_free_gas, refreshDelay},
    };
    for (auto& c : cooldowns) {
        if (!c.running) {
            continue;
        }
        c.left -= away;
        if (c.left <= 0) {
            c.left = c.length;
            c.running = false;
        }
    }
}

void GameData::SettingRepairMax(const DataManager& data) {
    const auto& skills = data.Title_SkillData();
    for (int k = 0; k < static_cast<int>(repairSkillDict.size()); ++k) {
        auto skill = skills.find(static_cast<Title_SkillLabel>(k));
        if (skill == skills.end()) {
            engine::log::Error(engine::Format("정비소 스킬 {0}이(가) 없습니다. 정비소 스킬 수 : {1}", k,
                                              static_cast<int>(skills.size())));
            continue;
        }
        auto level = repairSkillDict.find(k);
        if (level != repairSkillDict.end() && level->second >= skill->second.maxLevel) {
            level->second = skill->second.maxLevel;
        }
    }
}
