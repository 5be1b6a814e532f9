// The advert redraw of the level-up selection with the real advert front: a refresh advert watched
// to its end redraws the offer once, uses one advert redraw and locks the button for the cooldown.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/present/UIManager.h"
#include "game/skills/SkillManager.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/SelectBox.h"
#include "tests/game/economy/AdvertFixture.h"

namespace {

using Kind = Define::ADType;

class AdvertRedrawTest : public AdvertTest {
protected:
    /// A new day on the game screen with its level-up selection open.
    Popup_Select* OpenSelection(int advertRedraws) {
        Managers::Game().InitSaveData();
        Managers::Game().SaveData()->refreshCount_AD = advertRedraws;
        Managers::Backend().nowState = BackendManager::State::Game;
        EXPECT_TRUE(LoadScene("Game"));
        Step();
        Managers::Game().ChangeSequence(GameManager::GameSequence::Levelup);
        Step();
        StepSeconds(2);  // the reveal
        return dynamic_cast<Popup_Select*>(Managers::UI().TopPopup());
    }
    static std::set<const CartSkill*> Offer(Popup_Select* popup) {
        std::set<const CartSkill*> skills;
        for (SelectBox* box : popup->Boxes()) {
            skills.insert(box->GetSkill());
        }
        return skills;
    }
};

TEST_P(AdvertRedrawTest, AWatchedAdvertRedrawsOnceAndStartsTheCooldown) {
    ASSERT_TRUE(ad().rewarded.CheckLoaded(Kind::Rewarded_Refresh)) << log().Text();
    Popup_Select* popup = OpenSelection(2);
    ASSERT_NE(popup, nullptr);
    engine::Button* advert = popup->GetButton(Popup_Select::Buttons::Btn_RefreshAD);
    ASSERT_TRUE(advert->gameObject()->activeSelf());
    ASSERT_TRUE(advert->IsInteractable());
    EXPECT_TRUE(popup->GetText(Popup_Select::Texts::Text_Label)->gameObject()->activeSelf());
    const int tableBefore = static_cast<int>(Managers::Skill().skillTable.Count());

    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
    ASSERT_TRUE(Tap("Btn_RefreshAD"));
    EXPECT_EQ(ad().RewardedEvent_Refresh.Count(), 1u);
    ASSERT_TRUE(StepUntil([] { return Managers::Game().SaveData()->refreshCount_AD == 1; }, 600))
        << log().Text();
    EXPECT_TRUE(popup->IsRevealing());
    EXPECT_TRUE(record().delay_refresh_check);
    // Still one offer of different skills, and no skill lost from the draw.
    EXPECT_EQ(Offer(popup).size(), popup->Boxes().size());
    EXPECT_EQ(static_cast<int>(Managers::Skill().skillTable.Count()), tableBefore);

    // The button now counts the cooldown down and stays locked through the reveal.
    EXPECT_TRUE(popup->GetText(Popup_Select::Texts::Text_Delay)->gameObject()->activeSelf());
    EXPECT_FALSE(popup->GetText(Popup_Select::Texts::Text_Label)->gameObject()->activeSelf());
    StepSeconds(2);
    EXPECT_FALSE(advert->IsInteractable());
    // The countdown shows the seconds left as this frame or the one before left them.
    auto shown = [](float left) {
        const auto t = GameManager::GetTimes(left);
        return engine::Format("{0:D2}:{1:D2}", t[0], t[1]);
    };
    const std::string text = popup->GetText(Popup_Select::Texts::Text_Delay)->text();
    EXPECT_TRUE(text == shown(record().delay_refresh) || text == shown(record().delay_refresh + step()))
        << text;
    EXPECT_EQ(Managers::Game().SaveData()->refreshCount_AD, 1);
}

TEST_P(AdvertRedrawTest, ClosingTheSelectionForgetsItsRewardHandler) {
    Popup_Select* popup = OpenSelection(1);
    ASSERT_NE(popup, nullptr);
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::ClosedEarly);
    ASSERT_TRUE(Tap("Btn_RefreshAD"));
    EXPECT_EQ(ad().RewardedEvent_Refresh.Count(), 1u);
    StepSeconds(1);
    Managers::UI().CloseAllPopupUI();
    Step(2);
    EXPECT_EQ(ad().RewardedEvent_Refresh.Count(), 0u);
    EXPECT_EQ(Managers::Game().SaveData()->refreshCount_AD, 1);
}

INSTANTIATE_TEST_SUITE_P(Adverts, AdvertRedrawTest, ::testing::Values(AdTransport::InProcess),
                         AdTransportName);

}  // namespace
