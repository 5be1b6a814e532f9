#include <gtest/gtest.h>

#include <algorithm>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/data/DataManager.h"
#include "game/skills/SkillManager.h"
#include "game/views/effects/Alarm.h"
#include "game/views/repair/Popup_Repair.h"
#include "game/views/repair/RepairStatusBox.h"
#include "tests/game/lobby/LobbyFixture.h"
#include "tests/game/startup/ServiceStore.h"

namespace {

constexpr const char* kGoldButton = "Panel/Buttons/Btn_Upgrade_Gold";
constexpr const char* kGemButton = "Panel/Buttons/Btn_Upgrade_Gem";
constexpr const char* kGoldPrice = "Panel/Buttons/Btn_Upgrade_Gold/PriceGroup/Text_UpgradePrice_Gold";

class RepairTest : public LobbyPopupTest {
protected:
    Popup_Repair* OpenRepair() {
        Managers::Skill().RefreshTitleTable();
        return Open<Popup_Repair>("Popup_Repair");
    }
    engine::GameObject* Root(Popup_Repair* repair) { return repair ? repair->gameObject() : nullptr; }
    engine::GameObject* BoxOf(Popup_Repair* repair, int k) {
        return Root(repair)->Find("Panel/SkillLayer")->transform()->GetChild(k)->gameObject();
    }
    int Level(int k) { return Record().repairSkillDict[k]; }
    int MaxLevel(int k) {
        return Managers::Data().Title_SkillData().at(static_cast<Title_SkillLabel>(k)).maxLevel;
    }
    int TotalLevels() {
        int n = 0;
        for (const auto& [k, level] : Record().repairSkillDict) {
            n += level;
        }
        return n;
    }
    /// Every title skill at its maximum but `except` (-1: none).
    void MaxAllBut(int except) {
        for (int k = 0; k < 16; ++k) {
            Record().repairSkillDict[k] = k == except ? 0 : MaxLevel(k);
            gametest::PushRecordToService(Record());  // the service holds the state
        }
        Managers::Backend().Save();
        Settle();
        // As a start with these levels would have it: the table holds the skills below their maximum.
        for (const auto& [label, skill] : Managers::Data().Title_SkillData()) {
            if (Managers::Skill().titleTable.CheckSkillTable(&skill)) {
                Managers::Skill().titleTable.Remove(&skill);
            }
        }
    }
    /// Waits out an upgrade (the answer, the roulette, the level's second).
    void Finish() {
        Settle();
        h.StepSeconds(2.5f);
    }
    std::string AlarmText() {
        engine::GameObject* alarm = h.Find("Text_Alarm");
        return alarm ? alarm->GetComponent<engine::Text>()->text() : std::string();
    }
};

}  // namespace

// The two gold levels cost 150 and 225, and the gem level takes 30 of 110 gems, the 100 given plus
// the 10 a player starts with. The gem level counts toward the gold price as well, so the next one
// is 375 and not 300.
TEST_F(RepairTest, TheRandomPriceGrowsWithEveryLevelOfAnyKind) {
    Give(5000, 100);
    Popup_Repair* repair = OpenRepair();
    EXPECT_EQ(TextIn(Root(repair), kGoldPrice), "150");
    EXPECT_EQ(TextIn(Root(repair), "Panel/Buttons/Btn_Upgrade_Gem/PriceGroup/Text_UpgradePrice_Gem"), "30");
    TapIn(Root(repair), kGoldButton);
    Finish();
    TapIn(Root(repair), kGoldButton);
    Finish();
    TapIn(Root(repair), kGemButton);  // the selected skill, box 0
    Finish();
    EXPECT_EQ(TotalLevels(), 3);
    // The two random levels may land on skill 0 too, so its level can be anything from 1 to 3.
    EXPECT_GE(Level(0), 1);
    EXPECT_EQ(TextIn(Root(repair), kGoldPrice), std::to_string(150 + 3 * 75));
    EXPECT_EQ(Managers::Game().burnGold(), 5000 - 150 - 225);
    EXPECT_EQ(Managers::Game().burnGem(), 110 - 30);
    // What the service holds agrees, levels and balances.
    auto stored = StoredRecord()["repairSkillDict"];
    int storedTotal = 0;
    for (const auto& [k, level] : stored.items()) {
        storedTotal += level.get<int>();
    }
    EXPECT_EQ(storedTotal, 3);
    EXPECT_EQ(StoredBalances()["BG"], 5000 - 375);
    EXPECT_TRUE(NoMissingAssets()) << h.log().Text();
}

TEST_F(RepairTest, AMaxedSkillTurnsYellowLeavesTheTableAndRefusesATargetedLevel) {
    Give(0, 100);
    Record().repairSkillDict[3] = MaxLevel(3) - 1;  // one short
    gametest::PushRecordToService(Record());        // the service holds the state
    Managers::Backend().Save();
    Settle();
    Popup_Repair* repair = OpenRepair();
    h.TapAt(test::Harness::CanvasCentre(*BoxOf(repair, 3)));
    EXPECT_EQ(repair->selectIndex, 3);
    TapIn(Root(repair), kGemButton);
    Finish();
    EXPECT_EQ(Level(3), MaxLevel(3));
    auto* text = BoxOf(repair, 3)->Find("LevelBand/Text_Level")->GetComponent<engine::Text>();
    EXPECT_EQ(text->text(), engine::Format("Lv.{0} / {0}", MaxLevel(3)));
    EXPECT_EQ(text->color(), (engine::Color{1, 0.92156863f, 0.015686275f, 1}));
    const TitleSkill* skill = &Managers::Data().Title_SkillData().at(Title_SkillLabel::TitleSkill_3);
    EXPECT_FALSE(Managers::Skill().titleTable.CheckSkillTable(skill));
    const int gems = Managers::Game().burnGem();
    h.StepSeconds(Alarm::kShowTime + 0.1f);
    TapIn(Root(repair), kGemButton);
    EXPECT_EQ(AlarmText(), "이미 최고 레벨을 달성했습니다.");
    Settle();
    EXPECT_EQ(Managers::Game().burnGem(), gems);
}

// Starting from 108 levels the three prices are 8,250, 8,325 and 8,400, together 24,975 of the
// 30,000 given. Skill 6 starts at 0, so a level of 3 means that all three draws fell on it.
TEST_F(RepairTest, OneSkillLeftTakesEveryRandomLevel) {
    MaxAllBut(6);
    Give(30000);  // three levels at about 8,300 each, the price of 108 levels bought
    Popup_Repair* repair = OpenRepair();
    for (int i = 0; i < 3; ++i) {
        TapIn(Root(repair), kGoldButton);
        Finish();
    }
    EXPECT_EQ(Level(6), 3);
}

// A random level ends on a clear result: a banner names the skill the service drew with the level
// it now has. The player's selection, which the gem button buys, stays where it was.
TEST_F(RepairTest, ARandomLevelNamesTheDrawnSkillWithItsNewLevel) {
    MaxAllBut(9);
    Record().repairSkillDict[9] = 2;
    gametest::PushRecordToService(Record());
    Managers::Backend().Save();
    Settle();
    Give(30000);
    Popup_Repair* repair = OpenRepair();
    h.TapAt(test::Harness::CanvasCentre(*BoxOf(repair, 4)));
    TapIn(Root(repair), kGoldButton);
    Finish();
    ASSERT_EQ(Level(9), 3);
    const TitleSkill& drawn = Managers::Data().Title_SkillData().at(Title_SkillLabel::TitleSkill_9);
    EXPECT_EQ(AlarmText(), engine::Format("강화 성공! {0} Lv.3 / {1}", drawn.name_ko, drawn.maxLevel));
    EXPECT_EQ(repair->selectIndex, 4);
}

TEST_F(RepairTest, SkipToggleOnPlaysNoRouletteAndIsRememberedAtTheNextOpening) {
    Give(5000);
    Popup_Repair* repair = OpenRepair();
    // The default of -1 tells a missing key from a stored 0, so this also proves that the key is
    // written by the time the popup is open.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RepairToggle", -1), 0);
    TapIn(Root(repair), "Panel/Toggle_Skip");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RepairToggle"), 1);
    EXPECT_TRUE(Root(repair)->Find("Panel/Toggle_Skip/on")->activeSelf());
    // Passes whether the off graphic is inactive or absent altogether.
    EXPECT_FALSE(Root(repair)->Find("Panel/Toggle_Skip/off") != nullptr &&
                 Root(repair)->Find("Panel/Toggle_Skip/off")->activeSelf());
    // Drops the sounds of opening and toggling, so the counts below cover one upgrade.
    sounds.clear();
    TapIn(Root(repair), kGoldButton);
    Finish();
    EXPECT_EQ(SoundCount("SFX/Roulette"), 0);
    EXPECT_EQ(SoundCount("SFX/RouletteEnd"), 1);
    EXPECT_EQ(TotalLevels(), 1);

    Managers::UI().CloseAllPopupUI();
    h.Step();
    sounds.clear();
    // The old pointer belonged to the closed popup, so it is replaced by the new one before
    // anything is read through it.
    repair = OpenRepair();
    EXPECT_TRUE(repair->GetToggle(Popup_Repair::Toggles::Toggle_Skip)->isOn());
    EXPECT_EQ(SoundCount("SFX/ToggleSound"), 0);  // restoring the toggle plays nothing

    // Off again: the roulette flashes twenty times before the level.
    TapIn(Root(repair), "Panel/Toggle_Skip");
    sounds.clear();
    TapIn(Root(repair), kGoldButton);
    Finish();
    EXPECT_EQ(SoundCount("SFX/Roulette"), 20);
}

TEST_F(RepairTest, AllMaxedOpensWithOnlyTheExitWorking) {
    MaxAllBut(-1);
    Give(5000, 100);
    Popup_Repair* repair = OpenRepair();
    EXPECT_EQ(Root(repair)->Find("Panel/SkillLayer")->transform()->childCount(), 0);
    EXPECT_FALSE(Interactable(Root(repair), kGoldButton));
    EXPECT_FALSE(Interactable(Root(repair), kGemButton));
    TapIn(Root(repair), kGoldButton);
    Settle();
    EXPECT_EQ(Managers::Game().burnGold(), 5000);
    // The weak handle is taken before the exit is tapped, since the raw pointer cannot be used to
    // ask whether its object is gone.
    engine::Weak<engine::GameObject> alive(Root(repair));
    TapIn(Root(repair), "Panel/Btn_Exit");
    h.Step(2);
    EXPECT_FALSE(alive.Get());
}

TEST_F(RepairTest, TheStatusBoxShowsTheFirstThreeRaisedSkills) {
    for (int k : {1, 4, 7, 9, 12}) {
        Record().repairSkillDict[k] = 2;
        gametest::PushRecordToService(Record());  // the service holds the state
    }
    Managers::Backend().Save();
    Settle();
    Popup_Repair* repair = OpenRepair();
    const std::string head = TextIn(Root(repair), "Panel/StatusLayer/RepairStatusBox/Btn_Head/Text_Head");
    auto lineCount = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    EXPECT_EQ(lineCount(head), 3);
    // In the title data's order, one marked line each.
    size_t at = 0;
    for (const char* shown : {"▶  최종 정산 보너스", "▶  대성공 확률", "▶  손님 방문 간격"}) {
        const size_t found = head.find(shown);
        ASSERT_NE(found, std::string::npos) << shown << " in " << head;
        EXPECT_GE(found, at) << shown;
        at = found;
    }
    EXPECT_EQ(head.find("즉시 완성"), std::string::npos);
    // Skill 1 is a percentage: two levels of 0.02 show as 4.
    EXPECT_NE(head.find("최종 정산 보너스 <color=#527bf4>+4</color>%"), std::string::npos) << head;
    // Without a limit every raised skill is listed, the fourth and fifth too.
    const std::string all = RepairStatusBox::StatusLines(0);
    EXPECT_EQ(lineCount(all), 5) << all;
    EXPECT_EQ(all.rfind(head, 0), 0u) << "the box shows the start of the full list";
    EXPECT_NE(all.find("즉시 완성"), std::string::npos) << all;
}

// A refused level changes nothing: no level, no gold taken, the buttons back.
TEST_F(RepairTest, ARefusedLevelLeavesEverythingAsItWas) {
    // One gold short of the first level's price of 150. Raising the local wallet to 150 below
    // makes the popup offer the trade, so the refusal has to come from the service.
    Give(149);
    h.StepSeconds(Alarm::kShowTime + 0.1f);
    Managers::Game().SetBurnGold(150);  // the wallet shows more than the service holds
    Popup_Repair* repair = OpenRepair();
    TapIn(Root(repair), kGoldButton);
    Finish();
    EXPECT_EQ(TotalLevels(), 0);
    EXPECT_EQ(Managers::Game().burnGold(), 150);
    EXPECT_EQ(StoredBalances()["BG"], 149);
    EXPECT_TRUE(Interactable(Root(repair), kGoldButton));
    EXPECT_TRUE(h.log().Contains("insufficient_funds"));
}
