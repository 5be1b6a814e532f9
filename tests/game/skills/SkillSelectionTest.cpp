// The level-up selection on the real game screen, driven by taps: the draw, the staged reveal, the
// choice and the pick, the redraws, and the days that have little or nothing left to offer.

#include <gtest/gtest.h>

#include <set>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/present/SpriteManager.h"
#include "game/skills/SkillManager.h"
#include "game/stand/CartManager.h"
#include "game/views/effects/Alarm.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/SelectBox.h"
#include "tests/game/cooking/GameScreenFixture.h"

namespace {

using Seq = GameManager::GameSequence;
using L = InGame_CartSkillLabel;

class SkillSelectionTest : public GameScreenFixture {
protected:
    /// The game screen with popups shown for real (the fixture records them otherwise).
    void Open() {
        OpenDay();
        Managers::Calls().screens.Bind(rootAnswers);
        Managers::Skill().skillTable.ReSeed(5);
    }
    void SetAllCartSkillFields(int field, const std::string& text) {
        for (int k = 0; k < 45; ++k) {
            SetCartSkillField(static_cast<L>(k), field, text);
        }
    }
    void SetCartSkillField(L label, int field, const std::string& text) {
        std::string& row = titleData[std::string(Labels::Name(label))];
        size_t start = 0;
        for (int i = 0; i < field; ++i) {
            start = row.find(',', start) + 1;
        }
        const size_t end = row.find(',', start);
        row.replace(start, end == std::string::npos ? std::string::npos : end - start, text);
    }

    Popup_Select* LevelUp() {
        Managers::Game().ChangeSequence(Seq::Levelup);
        Step();
        return Popup();
    }
    static Popup_Select* Popup() { return dynamic_cast<Popup_Select*>(Managers::UI().TopPopup()); }
    static std::vector<SelectBox*> Boxes() { return Popup() ? Popup()->Boxes() : std::vector<SelectBox*>{}; }
    static bool Framed(SelectBox* box) {
        return box->GetImage(SelectBox::Images::Img_OutLine)->sprite() ==
               Managers::Sprite().Get("SkillBoxes", 1);
    }
    void TapBox(int i) { TapAt(CanvasCentre(*Boxes().at(static_cast<size_t>(i))->gameObject())); }
    void WaitForReveal() {
        StepSeconds(Popup_Select::kRevealGap * 3 + Popup_Select::kRevealEnd + 0.05f);
        ASSERT_FALSE(Popup()->IsRevealing());
    }
    static bool BodyShown() { return Popup()->GetObject(Popup_Select::Objects::Body)->activeSelf(); }
    static std::string Text(Popup_Select::Texts t) { return Popup()->GetText(t)->text(); }
};

TEST_F(SkillSelectionTest, AWiderChoiceOffersFourDifferentSkills) {
    Open();
    Day().pickCount = 1;
    Popup_Select* popup = LevelUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Managers::Game().sequence(), Seq::Levelup);
    std::set<const CartSkill*> offered;
    for (SelectBox* box : Boxes()) {
        offered.insert(box->GetSkill());
        // Drawn skills are out of the table while they are on show.
        EXPECT_FALSE(Managers::Skill().skillTable.CheckSkillTable(box->GetSkill()));
        EXPECT_EQ(box->GetText(SelectBox::Texts::Text_Level)->text(),
                  "Lv.0 / " + std::to_string(box->GetSkill()->maxLevel));
        EXPECT_EQ(box->GetImage(SelectBox::Images::Img_Icon)->sprite(),
                  Managers::Sprite().Get("Icon_Cart", box->GetSkill()->index));
    }
    EXPECT_EQ(Boxes().size(), 4u);
    EXPECT_EQ(offered.size(), 4u);
    EXPECT_FALSE(offered.contains(nullptr));
    // A new day without the repair shop's redraw has no free redraw to offer.
    ASSERT_EQ(Day().refreshCount, 0);
    EXPECT_FALSE(popup->GetButton(Popup_Select::Buttons::Btn_Refresh)->gameObject()->activeSelf());
}

// Three boxes open 0.28 s apart and can be touched one second after the last one started; until
// then taps on the boxes and on the redraw do nothing.
TEST_F(SkillSelectionTest, TheRevealLocksTheOfferUntilItEnds) {
    Open();
    Day().refreshCount = 1;
    LevelUp();
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_TRUE(Popup()->IsRevealing());
    TapBox(0);
    ASSERT_TRUE(Tap("Btn_Refresh"));
    EXPECT_FALSE(BodyShown());
    EXPECT_FALSE(Framed(Boxes()[0]));
    EXPECT_EQ(Day().refreshCount, 1);

    StepSeconds(0.5f);
    auto cover = [](int i) {
        return Boxes()[static_cast<size_t>(i)]->GetRectTransform(SelectBox::Rects::Blinder)->sizeDelta().y;
    };
    EXPECT_LT(cover(0), cover(1));  // the first box opens first
    EXPECT_LT(cover(1), cover(2));
    StepSeconds(1.56f - 0.5f - 0.1f);
    EXPECT_TRUE(Popup()->IsRevealing());
    StepSeconds(0.15f);
    EXPECT_FALSE(Popup()->IsRevealing());
    EXPECT_FLOAT_EQ(cover(2), 0);
    TapBox(0);
    EXPECT_TRUE(BodyShown());
}

TEST_F(SkillSelectionTest, ChoosingAnotherBoxMovesTheFrameAndTheTail) {
    Open();
    LevelUp();
    WaitForReveal();
    TapBox(0);
    TapBox(2);
    std::vector<SelectBox*> boxes = Boxes();
    EXPECT_FALSE(Framed(boxes[0]));
    EXPECT_FALSE(Framed(boxes[1]));
    EXPECT_TRUE(Framed(boxes[2]));
    EXPECT_EQ(Managers::Skill().targetIndex, 2);
    engine::GameObject* tail = Popup()->GetObject(Popup_Select::Objects::Tail);
    EXPECT_TRUE(tail->activeSelf());
    EXPECT_FLOAT_EQ(tail->transform()->localPosition().x, boxes[2]->transform()->localPosition().x);
    EXPECT_NE(boxes[0]->transform()->localPosition().x, boxes[2]->transform()->localPosition().x);
    EXPECT_EQ(Text(Popup_Select::Texts::Text_SelectName), boxes[2]->GetSkill()->name_ko);
    EXPECT_TRUE(Popup()->GetButton(Popup_Select::Buttons::Btn_Select)->IsInteractable());
}

// With only the kiosk left to draw, the popup offers one box; picking it widens the line at once
// and the day runs again.
TEST_F(SkillSelectionTest, PickingTheKioskWidensTheLineAtOnce) {
    SetAllCartSkillFields(1, "0");
    SetCartSkillField(L::Kiosk, 1, "1");
    Open();
    const int line = Managers::Game().guestWaitMax();
    LevelUp();
    ASSERT_EQ(Boxes().size(), 1u);
    ASSERT_EQ(Boxes()[0]->GetSkill()->index, static_cast<int>(L::Kiosk));
    WaitForReveal();
    TapBox(0);
    ASSERT_TRUE(Tap("Btn_Select"));
    EXPECT_EQ(Managers::Game().guestWaitMax(), line + 1);
    EXPECT_EQ(Day().selectSkillDict[static_cast<int>(L::Kiosk)], 1);
    EXPECT_EQ(Day().selectCount, 0);
    EXPECT_EQ(Managers::Game().sequence(), Seq::Open);
    EXPECT_EQ(Managers::UI().popupCount(), 0);
    EXPECT_TRUE(
        Managers::Skill().skillTable.CheckSkillTable(&Managers::Data().InGame_CartSkillData().at(L::Kiosk)));
}

TEST_F(SkillSelectionTest, ASkillPickedToItsMaximumIsNotOfferedAgainThatDay) {
    SetAllCartSkillFields(5, "1");
    Open();
    LevelUp();
    WaitForReveal();
    const CartSkill* first = Boxes()[0]->GetSkill();
    TapBox(0);
    ASSERT_TRUE(Tap("Btn_Select"));
    EXPECT_FALSE(Managers::Skill().skillTable.CheckSkillTable(first));
    for (int redraw = 0; redraw < 10; ++redraw) {
        LevelUp();
        for (SelectBox* box : Boxes()) {
            EXPECT_NE(box->GetSkill(), first);
        }
        WaitForReveal();
        TapBox(0);
        ASSERT_TRUE(Tap("Btn_Select"));
    }
}

// Nothing that a draw could land on (every weight 0 here): the level still counts, no selection
// opens and the clock runs on.
TEST_F(SkillSelectionTest, ALevelUpWithNothingLeftToOfferLetsTheDayGoOn) {
    SetAllCartSkillFields(1, "0");
    Open();
    EXPECT_EQ(Managers::Skill().GetOfferableCount(), 0);
    const int level = Day().cartLv;
    Day().SetCartExp(120);
    Day().SetCartExpMax(100);
    Managers::Cart().isExpUpper = true;
    StepSeconds(1);
    EXPECT_EQ(Day().cartLv, level + 1);
    EXPECT_EQ(Managers::Game().sequence(), Seq::Open);
    EXPECT_EQ(Managers::UI().popupCount(), 0);
    EXPECT_EQ(Day().selectCount, 0);

    // Asked for all the same (the S key of a developer build), the selection leaves at once.
    Managers::UI().ShowPopupUI<Popup_Select>()->Init();
    Step();
    EXPECT_EQ(Managers::UI().popupCount(), 0);
    EXPECT_EQ(Managers::Game().sequence(), Seq::Open);
}

// The repair shop's free picks at the start of a day: each pick takes one, the selection opens
// again until none is left.
TEST_F(SkillSelectionTest, PendingPicksOpenTheSelectionOncePerPick) {
    Open();
    Day().SetSelectCount(2);
    Managers::Game().ChangeSequence(Seq::Open);
    Step();
    for (int left = 2; left > 0; --left) {
        ASSERT_NE(Popup(), nullptr) << left;
        EXPECT_EQ(Day().selectCount, left);
        WaitForReveal();
        TapBox(1);
        ASSERT_TRUE(Tap("Btn_Select"));
        Step();
    }
    EXPECT_EQ(Day().selectCount, 0);
    EXPECT_EQ(Managers::Game().sequence(), Seq::Open);
    EXPECT_EQ(Managers::UI().popupCount(), 0);
}

TEST_F(SkillSelectionTest, AFreeRedrawDrawsAgainAndClearsTheChoice) {
    Open();
    Day().refreshCount = 1;
    LevelUp();
    EXPECT_EQ(Text(Popup_Select::Texts::Text_Refresh), "새로고침 1/1");
    WaitForReveal();
    TapBox(1);
    ASSERT_TRUE(Tap("Btn_Refresh"));
    EXPECT_EQ(Day().refreshCount, 0);
    EXPECT_TRUE(Popup()->IsRevealing());
    EXPECT_FALSE(BodyShown());
    EXPECT_FALSE(Framed(Boxes()[1]));
    EXPECT_FALSE(Popup()->GetButton(Popup_Select::Buttons::Btn_Select)->IsInteractable());
    EXPECT_EQ(Managers::Skill().skillTable.Count() + Boxes().size(), 41u);
    WaitForReveal();
    TapBox(0);
    ASSERT_TRUE(Tap("Btn_Select"));

    // No redraw left: the next selection has no redraw button.
    LevelUp();
    EXPECT_FALSE(Popup()->GetButton(Popup_Select::Buttons::Btn_Refresh)->gameObject()->activeSelf());
}

TEST_F(SkillSelectionTest, TheAdvertRedrawShowsItsCooldown) {
    Open();
    GameData& record = *Managers::Game().GameData();
    record.delay_refresh_check = true;
    record.delay_refresh = 125.7f;
    LevelUp();
    engine::Button* advert = Popup()->GetButton(Popup_Select::Buttons::Btn_RefreshAD);
    ASSERT_TRUE(advert->gameObject()->activeSelf());
    EXPECT_EQ(Text(Popup_Select::Texts::Text_Delay), "02:05");
    EXPECT_TRUE(Popup()->GetText(Popup_Select::Texts::Text_Delay)->gameObject()->activeSelf());
    EXPECT_FALSE(Popup()->GetText(Popup_Select::Texts::Text_Label)->gameObject()->activeSelf());
    WaitForReveal();
    EXPECT_FALSE(advert->IsInteractable());  // the end of the reveal leaves it locked
    record.delay_refresh = 0;
    Step();
    EXPECT_TRUE(advert->IsInteractable());
}

// No redraw advert is ready: the button goes and the player is told. Without advert redraws left,
// or on the tutorial screen, there is no button and nothing to tell.
TEST_F(SkillSelectionTest, AnAdvertThatIsNotReadyHidesItsButton) {
    Open();
    auto alarms = [] {
        std::vector<engine::Text*> texts;
        engine::GameObject* root = Managers::UI().AlarmRoot();
        for (const auto& child : root->children()) {
            if (child->IsAlive() && child->GetComponent<Alarm>()) {
                texts.push_back(child->GetComponentInChildren<engine::Text>());
            }
        }
        return texts;
    };
    LevelUp();
    EXPECT_FALSE(Popup()->GetButton(Popup_Select::Buttons::Btn_RefreshAD)->gameObject()->activeSelf());
    ASSERT_EQ(alarms().size(), 1u);
    EXPECT_EQ(alarms()[0]->text(), Alarm::AlarmText(Define::AlarmType::ADLoadFailed, 0));
    // It goes on real time, while the day's clock stands still behind the selection.
    StepSeconds(Alarm::kShowTime + 0.1f);
    EXPECT_TRUE(alarms().empty());
    EXPECT_EQ(Managers::Game().sequence(), Seq::Levelup);
    TapBox(0);
    ASSERT_TRUE(Tap("Btn_Select"));

    Day().refreshCount_AD = 0;
    LevelUp();
    EXPECT_FALSE(Popup()->GetButton(Popup_Select::Buttons::Btn_RefreshAD)->gameObject()->activeSelf());
    EXPECT_TRUE(alarms().empty());
    WaitForReveal();
    TapBox(0);
    ASSERT_TRUE(Tap("Btn_Select"));

    Day().refreshCount_AD = 1;
    Managers::Backend().nowState = BackendManager::State::Tutorial;
    LevelUp();
    EXPECT_FALSE(Popup()->GetButton(Popup_Select::Buttons::Btn_RefreshAD)->gameObject()->activeSelf());
    EXPECT_TRUE(alarms().empty());
}

}  // namespace

TEST_F(SkillSelectionTest, NumberKeysChooseABoxAndEnterPicksIt) {
    Open();
    LevelUp();
    WaitForReveal();
    // A key presses where a finger would; the press is seen two frames later, as a touch is.
    PressKey(engine::Key::Alpha3);
    Step();
    EXPECT_EQ(Managers::Skill().targetIndex, 2) << "3 is the third box";
    EXPECT_TRUE(Framed(Boxes()[2]));
    PressKey(engine::Key::Alpha1);
    Step();
    EXPECT_EQ(Managers::Skill().targetIndex, 0);
    const int skill = Boxes()[0]->GetSkill()->index;
    PressKey(engine::Key::Return);
    Step();
    EXPECT_EQ(Day().selectSkillDict[skill], 1) << "Enter pressed the choose button";
    EXPECT_EQ(Managers::Game().sequence(), Seq::Open);
}
