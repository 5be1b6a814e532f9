#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/skills/SkillManager.h"
#include "game/views/attendance/Popup_Attendance.h"
#include "game/views/options/Popup_Notice.h"
#include "game/views/options/Popup_Option.h"
#include "game/views/repair/Popup_Repair.h"
#include "game/views/shop/Popup_Shop.h"
#include "tests/game/lobby/LobbyFixture.h"
#include "tests/game/startup/ServiceStore.h"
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
    gametest::PushRecordToService(Record());  // the service holds the state
    Managers::Backend().Save();
    Settle();
    Managers::Skill().RefreshTitleTable();
    Popup_Repair* repair = Open<Popup_Repair>("Popup_Repair");
    engine::GameObject* layer = repair->gameObject()->Find("Panel/SkillLayer");
    const test::Area skills = test::Area::Of(*layer);
    engine::GameObject* box = layer->transform()->GetChild(6)->gameObject();
    Picture("repair_before_selection");
    const test::Kept unselected = screen.Keep();
    h.TapAt(test::Harness::CanvasCentre(*box));
    Picture("repair_selected");
    // The mark moves from the first box to the tapped one; a box that was marked neither time
    // stays as it was.
    EXPECT_GT(screen.Changed(unselected, test::Area::Of(*box)), 0.05) << "the selection shows";
    engine::GameObject* other = layer->transform()->GetChild(1)->gameObject();
    EXPECT_LT(screen.Changed(unselected, test::Area::Of(*other)), 0.005);

    TapIn(repair->gameObject(), "Panel/Buttons/Btn_Upgrade_Gold");
    h.Step(4);  // a few flashes of the roulette
    Picture("repair_roulette");
    // Running, the roulette lights a different box from one frame to the next few.
    const test::Kept flash = screen.Keep();
    h.Step(3);
    screen.Draw("repair_roulette_next");
    EXPECT_GT(screen.Changed(flash, skills), 0.01) << "the roulette moves";

    h.StepSeconds(2.5f);
    Picture("repair_levelled");
    // Finished, it stands still on the skill it chose.
    const test::Kept landed = screen.Keep();
    h.Step(3);
    screen.Draw("repair_levelled_next");
    EXPECT_LT(screen.Changed(landed, skills), 0.001) << "the roulette has stopped";

    TapIn(repair->gameObject(), "Panel/StatusLayer/RepairStatusBox/Btn_Head");
    h.StepSeconds(0.3f);
    Picture("repair_status");
    engine::GameObject* status = repair->gameObject()->Find("Panel/StatusLayer");
    ASSERT_NE(status, nullptr);
    EXPECT_GT(screen.Changed(landed, test::Area::Of(*status)), 0.05) << "the status box opened";
}

TEST_F(LobbyPopupRenderTest, ShopOnEveryTab) {
    Record().gasChargeCount_Gem = 0;
    gametest::PushRecordToService(Record());  // the service holds the state
    Popup_Shop* shop = Open<Popup_Shop>("Popup_Shop");
    Picture("shop_goods");
    const test::Kept goods = screen.Keep();
    // Where the tabs' goods are drawn, not the tab bar (whose marker moves with every tab).
    engine::GameObject* goodsLayer = shop->gameObject()->Find("Panel/Layer_Goods");
    ASSERT_NE(goodsLayer, nullptr);
    const test::Area panel = test::Area::Of(*goodsLayer);
    TapIn(shop->gameObject(), "Panel/Tabs/Btn_Free");
    h.StepSeconds(0.4f);
    Picture("shop_free");
    EXPECT_GT(screen.Changed(goods, panel), 0.1) << "the free tab shows other goods";
    const test::Kept free = screen.Keep();
    engine::GameObject* daily = shop->gameObject()->Find("Panel/Layer_Free/DailyBox");
    ASSERT_NE(daily, nullptr);
    const test::Area dailyBox = test::Area::Of(*daily);
    TapIn(shop->gameObject(), "Panel/Layer_Free/DailyBox/Btn_Purchase");
    Settle();
    h.StepSeconds(2);
    Picture("shop_free_taken");
    EXPECT_GT(screen.Changed(free, dailyBox), 0.02) << "the daily gift shows it is taken";
}

TEST_F(LobbyPopupRenderTest, AttendanceMidCycle) {
    Close();
    Record().attendance_count = 4;
    gametest::PushRecordToService(Record());  // the service holds the state
    Open<Popup_Attendance>("Popup_Attendance");
    Picture("attendance_day4");
    const test::Kept day4 = screen.Keep();
    Close();
    Record().attendance_count = 1;
    Open<Popup_Attendance>("Popup_Attendance");
    Picture("attendance_day1");
    // Days two and three are stamped only in the first picture.
    engine::GameObject* popup = h.Find("Popup_Attendance");
    ASSERT_NE(popup, nullptr);
    engine::GameObject* panel = popup->Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(screen.Changed(day4, test::Area::Of(*panel)), 0.01) << "the days passed look different";
}

TEST_F(LobbyPopupRenderTest, OptionsAndNotice) {
    Popup_Option* options = Open<Popup_Option>("Popup_Option");
    // Where the pages are drawn, below the tab bar (whose own colours change with every tab).
    const test::Area panel = test::Area::Of(*options->GetObject(Popup_Option::Groups::GameGroup));
    Picture("options_sound");
    const test::Kept sound = screen.Keep();
    TapIn(options->gameObject(), "Panel/TabBar/Btn_Account");
    Picture("options_account");
    const test::Kept account = screen.Keep();
    EXPECT_GT(screen.Changed(sound, panel), 0.05) << "the account page replaced the sound page";
    TapIn(options->gameObject(), "Panel/TabBar/Btn_Etc");
    Picture("options_etc");
    EXPECT_GT(screen.Changed(account, panel), 0.05) << "the last page replaced the account page";
    EXPECT_GT(screen.Changed(sound, panel), 0.05);
    Close();
    Open<Popup_Notice>("Popup_Notice");
    Picture("notice");
}
