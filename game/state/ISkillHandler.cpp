/*
 * Turns the powers in the bound skill record into the amounts a handler applies, logging the pick
 * or activation first and then the amount. The plain pair gives one level's share; the All pair
 * multiplies by the level held in the day's save record. Each integer form calls its float twin,
 * so the log shows the amount before truncation.
 */
#include "game/state/ISkillHandler.h"

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

void LogAmount(bool isIncrease, float amount) {
    engine::log::Info(engine::Format(isIncrease ? "능력치 {0} 증가!" : "능력치 {0} 감소!", amount));
}

int LevelToday(int index) {
    const SaveData* day = Managers::Game().SaveData();
    if (!day) {
        return 0;
    }
    auto level = day->selectSkillDict.find(index);
    return level == day->selectSkillDict.end() ? 0 : level->second;
}

}  // namespace

float ISkillHandler::CalculateFloater(bool _isIncrease) const {
    const float amount = Power(_isIncrease);
    engine::log::Info("스킬 \"" + data.name_ko + "\" 선택!");
    LogAmount(_isIncrease, amount);
    return amount;
}

int ISkillHandler::CalculateInteger(bool _isIncrease) const {
    return engine::TruncateToInt(CalculateFloater(_isIncrease));
}

float ISkillHandler::AllCalculateFloater(bool _isIncrease) const {
    const int level = LevelToday(data.index);
    engine::log::Info(engine::Format("스킬 \"{0}\" Lv.{1} 활성화!", data.name_ko, level));
    const float amount = Power(_isIncrease) * static_cast<float>(level);
    LogAmount(_isIncrease, amount);
    return amount;
}

// With power 1.5 at level 3 the product 4.5 becomes 4; truncating the power first would give 3.
int ISkillHandler::AllCalculateInteger(bool _isIncrease) const {
    return engine::TruncateToInt(AllCalculateFloater(_isIncrease));
}
