/*
 * Puts skill levels in the record or balances in the wallet, opens the repair or shop popup, and
 * compares the exact text that appears, colour tags included. Levels are saved and settled before
 * the popup opens, while balances are set after it, because the price has to be read from its
 * label first. The scrolling test compares the edges of the text and its viewport instead of their
 * contents. Tests open the repair shop through the fixture's helper, which refreshes the title
 * table first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/present/Util.h"
#include "game/skills/SkillManager.h"
#include "game/views/repair/Popup_Repair.h"
#include "game/views/repair/RepairStatusBox.h"
#include "game/views/shop/Popup_Shop.h"
#include "tests/game/lobby/LobbyFixture.h"

// What the repair shop writes about its skills, and the alarms the lobby raises by itself when the
// wallet cannot pay (before anything is asked of the service).
namespace {

class RepairViewsTest : public LobbyPopupTest {
protected:
    // Tests change levels in the record before opening, so the table is refreshed first; otherwise
    // the popup could be built on a table from before those changes.
    Popup_Repair* OpenRepair() {
        Managers::Skill().RefreshTitleTable();
        return Open<Popup_Repair>("Popup_Repair");
    }
    // A box is found by its position among the layer's children, so k is a skill number only while
    // the boxes stand in skill order. The popup must be open and its layer filled, since nothing
    // here checks for null.
    static engine::GameObject* BoxOf(Popup_Repair* repair, int k) {
        return repair->gameObject()->Find("Panel/SkillLayer")->transform()->GetChild(k)->gameObject();
    }
    // A missing label gives a marker such as "<no Text_Name>", so the failed comparison says which
    // label was not found.
    static std::string Shown(engine::GameObject* root, const char* name) {
        auto* text = Util::FindChild<engine::Text>(root, name, true);
        return text ? text->text() : "<no " + std::string(name) + ">";
    }
    // Empty when no alarm is on screen, which the wallet test uses to make sure an earlier alarm
    // has gone.
    std::string AlarmText() {
        engine::GameObject* alarm = h.Find("Text_Alarm");
        return alarm ? alarm->GetComponent<engine::Text>()->text() : std::string();
    }
};

}  // namespace

TEST_F(RepairViewsTest, TheDescriptionNamesTheSelectedSkillWithWhatALevelAndTheMaximumGive) {
    Popup_Repair* repair = OpenRepair();
    ASSERT_NE(repair, nullptr);
    engine::GameObject* layer = repair->gameObject()->Find("Panel/DescriptionLayer");
    ASSERT_NE(layer, nullptr);
    struct Case {
        int box;
        const char* name;
        const char* description;
    };
    // Seconds, a percentage, a fraction of a second: the unit goes after the maximum too.
    const std::vector<Case> cases = {
        {0, "푹신한 대기 의자",
         "손님 인내시간 <color=#527bf4>+1</color>초\n(최대  <color=#527bf4>10</color>초)"},
        {1, "꼼꼼한 장부", "최종 정산 보너스 <color=#527bf4>+2</color>%\n(최대  <color=#527bf4>20</color>%)"},
        {6, "단골 스탬프",
         "주문 성공 시 영업시간 <color=#527bf4>+0.25</color>초\n(최대  <color=#527bf4>1.5</color>초)"},
    };
    // The first skill is described as the popup opens.
    EXPECT_EQ(Shown(layer, "Text_Name"), cases[0].name);
    // The first case taps the box that is already selected, so this also checks that choosing it
    // again keeps its description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        h.TapAt(test::Harness::CanvasCentre(*BoxOf(repair, c.box)));
        EXPECT_EQ(Shown(layer, "Text_Name"), c.name);
        EXPECT_EQ(Shown(layer, "Text_Description"), c.description);
    }
}

TEST_F(RepairViewsTest, TheStatusPopupListsEveryRaisedSkillInOrderAndCloses) {
    for (int k : {1, 4, 7, 9, 12}) {
        // Level 2 tells a total from the gain of one level: skill 1 is described as +2 a level but
        // must be listed as +4. Skill 7 shortens an interval, so its total carries a minus sign.
        Record().repairSkillDict[k] = 2;
    }
    Managers::Backend().Save();
    Settle();
    Popup_Repair* repair = OpenRepair();
    ASSERT_NE(repair, nullptr);
    TapIn(repair->gameObject(), "Panel/StatusLayer/RepairStatusBox/Btn_Head");
    // Gives the status popup time to open before it is looked up by name.
    h.StepSeconds(0.3f);
    engine::GameObject* status = h.Find("Popup_RepairStatus");
    ASSERT_NE(status, nullptr);
    // Its heading, then every raised skill (the status box beneath shows only the first three).
    EXPECT_EQ(TextIn(status, "Panel/Scroll/Viewport/Text_Status"),
              "지금까지 강화한 정비소 스킬\n\n"
              "▶  최종 정산 보너스 <color=#527bf4>+4</color>%\n"
              "▶  대성공 확률 <color=#527bf4>+2</color>%\n"
              "▶  손님 방문 간격 <color=#527bf4>-0.25</color>초\n"
              "▶  즉시 완성 확률 <color=#527bf4>+2</color>%\n"
              "▶  경험치 보너스 <color=#527bf4>+4</color>%\n");
    TapIn(status, "Panel/Btn_Exit");
    h.Step(2);
    EXPECT_EQ(h.Find("Popup_RepairStatus"), nullptr);
    EXPECT_NE(h.Find("Popup_Repair"), nullptr) << "the repair shop stays open beneath";
}

// Every skill raised is more lines than the panel holds: the wheel and a drag reach the last one,
// and stop there.
TEST_F(RepairViewsTest, TheStatusPopupScrollsWithTheWheelAndADragToItsLastLine) {
    // One level is enough, because the list writes a line for each raised skill whatever its
    // level.
    for (const auto& [label, skill] : Managers::Data().Title_SkillData()) {
        Record().repairSkillDict[skill.index] = 1;
    }
    Managers::Backend().Save();
    Settle();
    Popup_Repair* repair = OpenRepair();
    ASSERT_NE(repair, nullptr);
    TapIn(repair->gameObject(), "Panel/StatusLayer/RepairStatusBox/Btn_Head");
    h.StepSeconds(0.3f);
    engine::GameObject* status = h.Find("Popup_RepairStatus");
    ASSERT_NE(status, nullptr);
    engine::GameObject* viewport = status->Find("Panel/Scroll/Viewport");
    engine::GameObject* text = status->Find("Panel/Scroll/Viewport/Text_Status");
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(text, nullptr);
    // Corner 0 is at the bottom and corner 1 at the top, with y growing upwards. Both rectangles
    // are measured in root coordinates, so the text can be compared with the viewport it sits in.
    auto bottoms = [&] {
        engine::Vector2 v[4], t[4];
        viewport->transform()->GetRootCorners(v);
        text->transform()->GetRootCorners(t);
        return std::pair{t[0].y, v[0].y};  // the text's bottom, the viewport's bottom
    };
    auto tops = [&] {
        engine::Vector2 v[4], t[4];
        viewport->transform()->GetRootCorners(v);
        text->transform()->GetRootCorners(t);
        return std::pair{t[1].y, v[1].y};
    };
    {
        const auto [textBottom, viewBottom] = bottoms();
        // Guards the rest of the test: a list that fitted would pass the checks below without
        // scrolling. With the viewport's bottom at 300, the text must end below 200.
        ASSERT_LT(textBottom, viewBottom - 100) << "every skill is more than the panel holds";
    }
    engine::Vector2 corners[4];
    viewport->transform()->GetRootCorners(corners);
    // The midpoint of two opposite corners is the viewport's centre, where the wheel and the
    // finger are sure to be over the list.
    const engine::Vector2 over = (corners[0] + corners[2]) / 2.f;
    // Each notch gets a frame of its own. A hundred are meant to be more than the list needs, so
    // the surplus shows that scrolling stops at the end.
    for (int i = 0; i < 100; ++i) {
        engine::Input::InjectScroll(over, {0, -1});
        h.Step();
    }
    h.Step();
    {
        const auto [textBottom, viewBottom] = bottoms();
        EXPECT_NEAR(textBottom, viewBottom, 2) << "the wheel reaches the last line and stops there";
    }
    // A finger drags the list back down to its head.
    for (int i = 0; i < 6; ++i) {
        // Each drag runs 400 units downwards, from 200 above the centre to 200 below it, which
        // pulls the list towards its heading. The pause after it lets any remaining movement end
        // before the next one.
        h.Drag(over + engine::Vector2{0, 200}, over + engine::Vector2{0, -200}, 8);
        h.StepSeconds(0.5f);
    }
    const auto [textTop, viewTop] = tops();
    EXPECT_NEAR(textTop, viewTop, 20) << "a drag brings the heading back";
}

TEST_F(RepairViewsTest, AWalletThatCannotPayRaisesItsAlarmWithoutAskingTheService) {
    struct Case {
        const char* name;
        const char* popup;
        const char* button;
        const char* price;  // the label showing what the button costs
        bool gems;          // paid in gems (else in gold)
        const char* alarm;
    };
    const std::vector<Case> cases = {
        {"a gas trade for gold", "Popup_Shop", "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gold/Btn_Buy",
         "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gold/Btn_Buy/Text_Price", false,
         "붕어금화가 부족합니다."},
        {"a gas trade for gems", "Popup_Shop", "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gem/Btn_Buy",
         "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gem/Btn_Buy/Text_Price", true,
         "붕어보석이 부족합니다."},
        {"a random repair", "Popup_Repair", "Panel/Buttons/Btn_Upgrade_Gold",
         "Panel/Buttons/Btn_Upgrade_Gold/PriceGroup/Text_UpgradePrice_Gold", false, "붕어금화가 부족합니다."},
        {"a chosen repair", "Popup_Repair", "Panel/Buttons/Btn_Upgrade_Gem",
         "Panel/Buttons/Btn_Upgrade_Gem/PriceGroup/Text_UpgradePrice_Gem", true, "붕어보석이 부족합니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Managers::UI().CloseAllPopupUI();
        // Two cases expect the same gold text and two the same gem text, so an alarm left over
        // from an earlier case could be taken for the new one.
        h.StepSeconds(2);  // the last alarm has gone
        // These are the service's balances, not the wallet's. The wallet is changed below, so only
        // this copy can show that the service was left alone.
        const auto before = StoredBalances();
        engine::GameObject* popup = nullptr;
        // Made into a string so that the characters are compared and not the two pointers.
        if (std::string(c.popup) == "Popup_Shop") {
            popup = Open<Popup_Shop>("Popup_Shop")->gameObject();
        } else {
            popup = OpenRepair()->gameObject();
        }
        // One short of the price shown, with plenty of the other currency.
        std::string digits;
        // Keeps only the digits, because a price may be written with separators: "1,250" becomes
        // 1250, where a direct conversion would stop at the comma and give 1.
        for (char ch : TextIn(popup, c.price)) {
            if (ch >= '0' && ch <= '9') {
                digits += ch;
            }
        }
        ASSERT_FALSE(digits.empty()) << TextIn(popup, c.price);
        const int price = std::stoi(digits);
        ASSERT_GT(price, 0);
        // A price of 150 in gold gives 149 gold and 100000 gems. The other currency is plentiful,
        // so only the one being paid in can raise the alarm.
        const int gold = c.gems ? 100000 : price - 1, gems = c.gems ? price - 1 : 100000;
        Managers::Game().SetBurnGold(gold);
        Managers::Game().SetBurnGem(gems);
        ASSERT_EQ(AlarmText(), "");
        TapIn(popup, c.button);
        EXPECT_EQ(AlarmText(), c.alarm);
        // Checked before settling, while a request would still be under way; afterwards the count
        // could be zero even if one had been sent.
        EXPECT_EQ(Managers::Backend().purchasesInFlight(), 0) << "nothing was asked of the service";
        Settle();
        EXPECT_EQ(StoredBalances(), before);
        // The wallet must keep the amounts set by the test, which differ from the service's, so a
        // refresh from the service would show here too.
        EXPECT_EQ(Managers::Game().burnGold(), gold);
        EXPECT_EQ(Managers::Game().burnGem(), gems);
    }
}
