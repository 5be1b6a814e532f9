#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/skills/SkillManager.h"
#include "game/views/attendance/Popup_Attendance.h"
#include "game/views/options/Popup_Notice.h"
#include "game/views/options/Popup_Option.h"
#include "game/views/repair/Popup_Repair.h"
#include "game/views/shop/Popup_Shop.h"
#include "tests/game/lobby/LobbyFixture.h"
#include "tests/support/ReferenceScreen.h"

// The lobby's popups drawn over the lobby by the software renderer, in the states a player sees
// them (BUNGEO_SCREENSHOT_DIR collects the pictures). Each picture is checked where a broken
// template would show: the dimmed backdrop, the cream panel, the art that must be there.
namespace {

class LobbyPopupRenderTest : public LobbyPopupTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen.Open("lobby popups"));
        LobbyPopupTest::SetUp();
        Give(12345, 240);
        h.StepSeconds(1.6f);  // the reward banners have gone
    }
    void TearDown() override {
        engine::World::Get().Reset();
        screen.Close();
    }

    void Picture(const char* name) {
        h.Step();
        screen.Draw(name);
        // The panel's cream at its middle band (where no banner stands: a refused random upgrade
        // puts its dark one there), the backdrop dimmed beside it.
        const engine::Vector2 middle =
            BannerAt({0, -40}) ? engine::Vector2{0, -230} : engine::Vector2{0, -40};
        EXPECT_GT(screen.At(middle).Brightness(), 200) << name;
        EXPECT_LT(screen.At({530, 950}).Brightness(), 400) << name;
        EXPECT_TRUE(NoMissingAssets()) << name << "\n" << h.log().Text();
    }
    /// Whether a banner on show covers canvas point `p`.
    static bool BannerAt(engine::Vector2 p) {
        engine::GameObject* root = Managers::UI().AlarmRoot();
        for (int i = 0; root && i < root->childCount(); ++i) {
            engine::Vector2 corners[4];
            root->GetChild(i)->transform()->GetRootCorners(corners);
            if (p.y >= corners[0].y && p.y <= corners[1].y) {
                return true;
            }
        }
        return false;
    }
    void Close() {
        Managers::UI().CloseAllPopupUI();
        h.Step();
    }

    test::ReferenceScreen screen;
};

}  // namespace

TEST_F(LobbyPopupRenderTest, RepairWithASkillSelectedAndTheRouletteRunning) {
    Record().repairSkillDict[2] = 3;
    Record().repairSkillDict[5] = 10;
    Record().repairSkillDict[9] = 1;
    Managers::Backend().Save();
    Settle();
    Managers::Skill().RefreshTitleTable();
    Popup_Repair* repair = Open<Popup_Repair>("Popup_Repair");
    engine::GameObject* box =
        repair->gameObject()->Find("Panel/SkillLayer")->transform()->GetChild(6)->gameObject();
    h.TapAt(test::Harness::CanvasCentre(*box));
    Picture("repair_selected");
    TapIn(repair->gameObject(), "Panel/Buttons/Btn_Upgrade_Gold");
    h.Step(4);  // a few flashes of the roulette
    Picture("repair_roulette");
    h.StepSeconds(2.5f);
    Picture("repair_levelled");
    TapIn(repair->gameObject(), "Panel/StatusLayer/RepairStatusBox/Btn_Head");
    h.StepSeconds(0.3f);
    Picture("repair_status");
}

TEST_F(LobbyPopupRenderTest, ShopOnEveryTab) {
    Record().gasChargeCount_Gem = 0;
    Popup_Shop* shop = Open<Popup_Shop>("Popup_Shop");
    Picture("shop_goods");
    TapIn(shop->gameObject(), "Panel/Tabs/Btn_Free");
    h.StepSeconds(0.4f);
    Picture("shop_free");
    TapIn(shop->gameObject(), "Panel/Layer_Free/DailyBox/Btn_Purchase");
    Settle();
    h.StepSeconds(2);
    Picture("shop_free_taken");
}

TEST_F(LobbyPopupRenderTest, AttendanceMidCycle) {
    Close();
    Record().attendance_count = 4;
    Open<Popup_Attendance>("Popup_Attendance");
    Picture("attendance_day4");
}

TEST_F(LobbyPopupRenderTest, OptionsAndNotice) {
    Popup_Option* options = Open<Popup_Option>("Popup_Option");
    Picture("options_sound");
    TapIn(options->gameObject(), "Panel/TabBar/Btn_Account");
    Picture("options_account");
    TapIn(options->gameObject(), "Panel/TabBar/Btn_Etc");
    Picture("options_etc");
    Close();
    Open<Popup_Notice>("Popup_Notice");
    Picture("notice");
}
