#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/data/AttendanceData.h"
#include "game/data/Burn.h"
#include "game/data/CartSkill.h"
#include "game/data/Guest.h"
#include "game/data/Labels.h"
#include "game/data/PanData.h"
#include "game/data/TitleSkill.h"

/// The title data, parsed once per run into typed tables.
class DataManager {
public:
    using TitleDataMap = std::map<std::string, std::string>;

    /// Parses the title-data answer, once per run (a second answer is ignored and answers false).
    /// The whole map is checked first and every problem is logged and kept in `Problems()`; parsing
    /// then runs in the fixed order and stops at the first entry that fails, leaving the tables
    /// filled as far as they got. Answers true when everything parsed.
    bool OnSetData(const TitleDataMap& titleData);

    /// Whether a cart skill's benefit (isPlus) or drawback is a fraction shown × 100.
    static bool CheckFloaterData(const CartSkill& skill, bool isPlus);
    /// Whether a title skill's power is a fraction shown × 100.
    static bool CheckFloaterData(const TitleSkill& skill);

    /// True once every table holds all its entries.
    bool IsComplete() const;
    bool IsSetting() const { return isSetting; }
    /// What was wrong with the last title data given (empty after a clean parse).
    const std::vector<std::string>& Problems() const { return problems; }

    const std::map<Title_SkillLabel, TitleSkill>& Title_SkillData() const { return title_SkillData; }
    const std::map<Label_TitleData, float>& TitleDatas() const { return titleDatas; }
    const std::map<int, ::AttendanceData>& AttendanceData() const { return attendanceData; }
    const std::map<InGame_BaseLabel, float>& InGame_BaseData() const { return inGame_BaseData; }
    const std::map<InGame_BurnLabel, Burn>& InGame_BurnData() const { return inGame_BurnData; }
    const std::map<Label_PanData, PanData>& PanDatas() const { return panDatas; }
    const std::map<InGame_GuestLabel, Guest>& InGame_GuestData() const { return inGame_GuestData; }
    const std::map<InGame_CartSkillLabel, CartSkill>& InGame_CartSkillData() const {
        return inGame_CartSkillData;
    }

    /// The shop's daily gift ("DailyBox": {"gold", "gem", "gas"}), when the title data give one.
    struct DailyGift {
        int gold = 0;
        int gem = 0;
        int gas = 0;
    };
    const std::optional<DailyGift>& DailyBox() const { return dailyBox; }

    /// A title constant, or `fallback` when the title data lack it.
    float TitleValue(Label_TitleData label, float fallback = 0) const;

private:
    std::string Parse(const TitleDataMap& titleData);

    bool isSetting = false;
    std::vector<std::string> problems;
    std::map<Title_SkillLabel, TitleSkill> title_SkillData;
    std::map<Label_TitleData, float> titleDatas;
    std::map<int, ::AttendanceData> attendanceData;
    std::optional<DailyGift> dailyBox;
    std::map<InGame_BaseLabel, float> inGame_BaseData;
    std::map<InGame_BurnLabel, Burn> inGame_BurnData;
    std::map<Label_PanData, PanData> panDatas;
    std::map<InGame_GuestLabel, Guest> inGame_GuestData;
    std::map<InGame_CartSkillLabel, CartSkill> inGame_CartSkillData;
};
