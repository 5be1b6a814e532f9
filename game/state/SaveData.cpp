/*
 * Sets up a business day's record and keeps its clock, gold, level and counters. A record starts
 * without an owner; once SetOwner has given it one, changes to the clock and the level also reach
 * the sounds, the guests and the roof. Without an owner only the record's own numbers move. The
 * day's warnings are raised in AddOpenTime, as the clock changes.
 */
#include "game/state/SaveData.h"

#include <algorithm>
#include <cstdint>

#include "engine/log/Log.h"
#include "engine/text/NetFormat.h"
#include "game/data/DataManager.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/RecordJson.h"
#include "game/state/TutorialState.h"

SaveData::SaveData(bool /*_isFirst*/, const DataManager& data, const GameManager& game) {
    // Keys run from 0 without gaps, one per cart skill, so three skills fill keys 0, 1 and 2.
    for (int key = 0; key < static_cast<int>(data.InGame_CartSkillData().size()); ++key) {
        selectSkillDict[key] = 0;
    }
    cartLv = 1;
    const auto& base = data.InGame_BaseData();
    auto baseValue = [&](InGame_BaseLabel label) {
        auto it = base.find(label);
        // A label absent from the table counts as 0 instead of failing.
        return it == base.end() ? 0.0f : it->second;
    };
    cartExpMax = static_cast<float>(engine::TruncateToInt(baseValue(InGame_BaseLabel::CartExpMaxDefault)));
    cartExp = 0;
    // Going through SetOpenTime makes the open time and the day's total start out equal.
    SetOpenTime(baseValue(InGame_BaseLabel::OpenTimeMax) +
                game.GetRepairStat(Title_SkillLabel::TitleSkill_5, false));
    ClearCount();
    burnGold = 0;
    refreshCount = engine::TruncateToInt(game.GetRepairStat(Title_SkillLabel::TitleSkill_3, false));
    pickCount = engine::TruncateToInt(game.GetRepairStat(Title_SkillLabel::TitleSkill_15, false));
    selectCount = engine::TruncateToInt(game.GetRepairStat(Title_SkillLabel::TitleSkill_11, false));
    refreshCount_AD = 1;
}

std::string SaveData::ToJson() const {
    return RecordJson::Write(*this);
}

std::optional<SaveData> SaveData::FromJson(std::string_view json, std::string& error) {
    return RecordJson::Read<SaveData>(json, error);
}

void SaveData::SetOpenTime(float v) {
    openTime = v;
    totalOpenTime = v;
    engine::log::Info("== 영업시간 ==");
    engine::log::Info(engine::Format("적용값 : {0}", v));
    engine::log::Info(engine::Format("최종 능력치 : {0}", openTime));
}

void SaveData::AddOpenTime(float v) {
    openTime += v;
    // A record that no game holds (one being read, a test's) changes only itself.
    GameCalls* calls = owner ? &owner->calls() : nullptr;
    // Several calls can fall in the same rounded second, so the first to warn sets the flag, and
    // no other warning is raised while it stands. It is set even without an owner and is stored
    // with the record.
    if (!isTimeCheck) {
        // Halves go to the even number: 29.5 and 30.5 both count as 30, and 4.5 as 4. Order
        // matters below, since 0 is also a multiple of 25 but belongs to the countdown.
        const double r = engine::RoundBankers(openTime);
        if (r >= 0 && r <= 5) {
            isTimeCheck = true;
            if (calls) {
                calls->screens.Call(&GameScreens::ShowTimeLimit, Define::TimeLimit::Counting);
            }
        } else if (r == 30) {
            isTimeCheck = true;
            if (calls) {
                calls->sounds.Call(&EffectSounds::PlaySfx, "SFX/HurryUp");
                calls->screens.Call(&GameScreens::ShowTimeLimit, Define::TimeLimit::Thirty);
            }
        } else if (std::fmod(r, 25.0) == 0 && !TutorialState::Current().CheckTutorial()) {
            // A rush of guests; never on the tutorial's day, whose one guest its guide brings (the
            // served guest's time bonus can land its standing clock on a multiple of 25).
            isTimeCheck = true;
            if (calls) {
                calls->sounds.Call(&EffectSounds::PlaySfx, "SFX/HurryUp");
                calls->screens.Call(&GameScreens::ShowTimeLimit, Define::TimeLimit::Wave);
                const int active = calls->services.Call(&DayServices::ActiveGuestCount);
                // With a maximum of 5, 2 active and 1 waiting, this gives 5 - 2 - 1 + 3 = 5 calls.
                // The count is fixed before the loop, so guests brought by it do not alter it;
                // zero or less brings nobody.
                const int n = std::max(owner->guestWaitMax(), 0) - active - owner->guestWait() + 3;
                for (int i = 0; i < n; ++i) {
                    calls->services.Call(&DayServices::GuestWaitOrVisit);
                }
            }
        }
    }
    // The roof shows the clock; without a game screen there is nothing to refresh.
    if (HudRoof* roof = calls ? calls->roof.OnShow() : nullptr) {
        roof->RefreshTimerUI();
    }
}

// Leaves the running clock alone; only the day's total changes.
void SaveData::AddTotalOpenTime(float v) {
    totalOpenTime += v;
    engine::log::Info("== 총 영업시간 ==");
    engine::log::Info(engine::Format("적용값 : {0}", v));
    engine::log::Info(engine::Format("최종 능력치 : {0}", totalOpenTime));
}

void SaveData::AddBurnGold(int v) {
    burnGold += v;
    engine::log::Info("## 붕어금화 입금 ##");
    engine::log::Info(engine::Format("입금 : {0}", v));
    engine::log::Info(engine::Format("최종 : {0}", burnGold));
}

void SaveData::AddCartLevel(int v) {
    cartLv += v;
    if (HudRoof* roof = owner ? owner->calls().roof.OnShow() : nullptr) {
        roof->RefreshLevelUI();
    }
}

void SaveData::UpperSkillCount(int index) {
    // An index not yet in the map is created at 0 first, so it ends at 1.
    selectSkillDict[index] += 1;
}

void SaveData::ClearCount() {
    guestTotalVisitCount = 0;
    guestSuccessCount = 0;
    guestFailCount = 0;
    burnTotalSellCount = 0;
}
