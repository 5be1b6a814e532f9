#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnManager.h"
#include "game/cooking/PenController.h"
#include "game/cooking/ToppingController.h"
#include "game/present/lang/Strings.h"
#include "game/views/effects/TimeBonus.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Popup_PriceTable.h"
#include "game/views/hud/Roof.h"
#include "game/views/hud/Scene_Game.h"
#include "tests/game/screens/ScreensFixture.h"

using engine::GameObject;

namespace {

/// A business day on the shipped game screen, with the chances that would take pastries off on
/// their own switched off.
class GameScreenTest : public SceneTest {
protected:
    // Values in titleData are strings, and they must be in place before StartDay.
    void SetUp() override {
        titleData["BurnSuccess"] = "0";
        titleData["BurnDouble"] = "0";
        titleData["BurnExcellent"] = "0";
    }

    Scene_Game* Screen() const { return Managers::UI().GetSceneUI<Scene_Game>(); }
    BaseArea* Area() const { return Screen()->baseArea; }
    Roof* TopBar() const { return Screen()->roof; }
    GameManager& Game() const { return Managers::Game(); }
    std::string TextOf(const char* name) const { return h.Find(name)->GetComponent<engine::Text>()->text(); }
    std::vector<PenController*> Pans() const { return Managers::Pen().pens; }
    /// The main view's position: 1 the guests, 0 the grill.
    float Scrollbar() const { return h.Find("Scrollbar_Main")->GetComponent<engine::Scrollbar>()->value(); }

    static bool HasDough(const PenController* pan) {
        // The state alone isn't enough: a pan without a pastry has its burn object switched off,
        // whatever state it reports.
        return pan->burn->gameObject()->activeSelf() && pan->burn->State() == BurnManager::BurnState::DOUGH;
    }
    static bool HasTopping(const PenController* pan) {
        return pan->burn->topping->gameObject()->activeSelf();
    }
    /// Which pans are in which step, as a string: "." empty, "d" dough, "t" topping, "b" baking.
    std::string Grill() const {
        // Pans appear in the order of the pen list, so character i is pan i. A topping is only
        // looked at while the pastry is still dough, since 'b' covers every later state.
        std::string out;
        for (const PenController* pan : Pans()) {
            if (!pan->burn->gameObject()->activeSelf()) {
                out += '.';
            } else if (pan->burn->State() != BurnManager::BurnState::DOUGH) {
                out += 'b';
            } else {
                out += HasTopping(pan) ? 't' : 'd';
            }
        }
        return out;
    }
    /// A cart skill's row with another power count (index, weight, texts, max level, plus, minus).
    void SetSkillPower(const char* label, int plusPower) {
        // The row is split at its commas, cell 6 is replaced and the cells are joined again. The
        // label must therefore name an existing row of at least seven cells, and no text in it may
        // contain a comma. The reference makes the change land in titleData itself, so call this
        // before StartDay.
        std::string& row = titleData[label];
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t comma; (comma = row.find(',', start)) != std::string::npos; start = comma + 1) {
            cells.push_back(row.substr(start, comma - start));
        }
        // The last cell has no comma after it, so the loop leaves it over.
        cells.push_back(row.substr(start));
        cells[6] = std::to_string(plusPower);
        row.clear();
        for (size_t i = 0; i < cells.size(); ++i) {
            row += (i ? "," : "") + cells[i];
        }
    }
    // Writes the level into the running day's save data, so unlike SetSkillPower it belongs after
    // StartDay.
    void SetSkillLevel(InGame_CartSkillLabel label, int level) {
        Game().SaveData()->selectSkillDict[static_cast<int>(label)] = level;
    }
};

}  // namespace

TEST_F(GameScreenTest, TheGameSceneShowsItsScreenAndOpensTheDay) {
    StartDay();
    ASSERT_NE(Screen(), nullptr);
    ASSERT_NE(Area(), nullptr);
    ASSERT_NE(TopBar(), nullptr);
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Open);
    EXPECT_EQ(Pans().size(), 12u);
    // Bindings and loads are reported in the log, so a name missing from a prefab shows up here
    // even if no check below touches it.
    EXPECT_FALSE(h.log().Contains("Failed to bind"));
    EXPECT_TRUE(h.log().Contains("Failed to load") == false) << h.log().Text();

    // The objects other parts of the game find by name, path and tag.
    GameObject* guests = Area()->gameObject()->Find("Layers/GuestLayers");
    ASSERT_NE(guests, nullptr);
    // One child of the layer is no guest slot, and it must stay last, since slots are addressed by
    // index from 0.
    const int slots = guests->childCount() - 1;
    EXPECT_GE(slots, 1);
    EXPECT_LE(slots, 5);  // the guest-kind draw needs at most five
    for (int i = 0; i < slots; ++i) {
        EXPECT_NE(guests->GetChild(i)->Find("Guest"), nullptr);
        EXPECT_EQ(guests->GetChild(i)->layer(), engine::LayerMask::NameToLayer("Guest"));
    }
    EXPECT_EQ(guests->GetChild(slots)->Find("Guest"), nullptr);  // the last child is not a slot
    EXPECT_NE(h.Find("SpeechLayer"), nullptr);
    for (const char* tag : {"BurnCreator", "BurnPurpose", "GoldCreator", "GoldPurpose"}) {
        // Looked up by tag, so losing a tag in the prefab would fail here.
        EXPECT_NE(engine::World::Get().FindWithTag(tag), nullptr) << tag;
    }
    EXPECT_EQ(Screen()->GetBurnShelf()->gameObject()->name(), "BurnShelf");
    EXPECT_EQ(Screen()->GetOutlineShelf()->gameObject()->name(), "OutlineShelf");
    // The order markers are drawn behind the shelf pastries.
    EXPECT_LT(Screen()->GetOutlineShelf()->gameObject()->GetSiblingIndex(),
              Screen()->GetBurnShelf()->gameObject()->GetSiblingIndex());
}

TEST_F(GameScreenTest, HeatIsClampedToTheSliderThenHeldOnItsFloor) {
    StartDay();
    struct Case {
        const char* name;
        float heat, push, floorPercent;
        float expected;
        const char* shown;
    };
    const Case cases[] = {
        {"a press past the top stops at the maximum", 0.95f, 0.2f, 0, 1.0f, "화력 100.0%"},
        {"a press below the top adds its amount", 0.5f, 0.2f, 0, 0.7f, "화력 70.0%"},
        {"the floor lifts a heat below it", 0.2f, 0, 30, 0.3f, "화력 30.0%"},
        {"without a floor the heat stops at the minimum", 0.0f, 0, 0, 0.01f, "화력 1.0%"},
        {"a floor above the maximum wins", 0.5f, 0, 150, 1.5f, "화력 100.0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().SetCartHeatLimit(c.floorPercent);
        Game().SetCartHeat(c.heat);
        Area()->TakeHeat(c.push);
        EXPECT_FLOAT_EQ(Game().cartHeat(), c.expected);
        EXPECT_EQ(TextOf("Text_GasValue"), c.shown);
        const float slider = h.Find("Slider_Gas")->GetComponent<engine::Slider>()->value();
        // A floor the skills hold shows as a mark at its height; none without one.
        GameObject* mark = h.Find("Slider_Gas")->Find("FloorMark");
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->activeSelf(), c.floorPercent > 0);
        if (c.floorPercent > 0) {
            EXPECT_NEAR(mark->transform()->anchorMin().y,
                        std::min(1.f, (c.floorPercent / 100 - 0.01f) / 0.99f), 1e-4f);
        }
        for (engine::Image* flame : Area()->fires) {
            EXPECT_FLOAT_EQ(flame->color().a, slider);
        }
    }
    EXPECT_EQ(Area()->fires.size(), 12u);
}

TEST_F(GameScreenTest, FireButtonAddsTheHeatPushAndDecayStopsOnTheFloor) {
    StartDay();
    Game().SetCartHeatLimit(0);
    Game().SetCartHeat(0.95f);
    Game().heatPushIncrease = 0.2f;
    Game().heatPerDecrease = 0.04f;  // a frame of cooling shows in the first decimal
    const int sounds0 = SoundCount("SFX/LightFire");
    ASSERT_TRUE(h.Tap("Btn_Gas"));
    EXPECT_EQ(SoundCount("SFX/LightFire"), sounds0 + 1);
    EXPECT_NEAR(Game().cartHeat(), 1.0f, 0.01f);  // two frames of decay after the press
    EXPECT_EQ(TextOf("Text_GasValue").substr(0, std::string("화력 99").size()), "화력 99");

    // The stand's decay goes through the same clamp: with a floor of 30 it settles on 0.3.
    Game().SetCartHeatLimit(30);
    Game().SetCartHeat(0.35f);
    Game().heatPerDecrease = 0.5f;
    h.StepSeconds(1);
    EXPECT_FLOAT_EQ(Game().cartHeat(), 0.3f);
    EXPECT_EQ(TextOf("Text_GasValue"), "화력 30.0%");
}

TEST_F(GameScreenTest, SpecialButtonsServeAsManyPansAsTheirSkillsCountInChildOrder) {
    // Set before the day starts, with different counts so that the sums below tell which skills
    // were added up.
    SetSkillPower("GodOfDough", 2);
    SetSkillPower("LordOfDough", 3);
    SetSkillPower("GodOfTopping", 3);
    SetSkillPower("GodOfFlippers", 2);
    StartDay();
    // The god skills come with every day and show their buttons from the start.
    for (const char* name : {"Btn_Dough", "Btn_Topping", "Btn_Pan"}) {
        EXPECT_NE(h.Find(name), nullptr) << name;
    }
    SetSkillLevel(InGame_CartSkillLabel::GodOfDough, 1);
    SetSkillLevel(InGame_CartSkillLabel::LordOfDough, 0);  // a skill not taken counts nothing
    Area()->ActiveSpecialButton(BaseArea::Dough);
    // If the second call bound the button again, one tap would serve four pans instead of two.
    Area()->ActiveSpecialButton(BaseArea::Dough);  // shown already: bound once
    Pans()[1]->ActiveTouch();                      // pan 1 holds dough already
    ASSERT_TRUE(h.Tap("Btn_Dough"));
    // Two pans are served, and pan 1 is skipped without using up the count, so pans 0 and 2 get
    // dough.
    EXPECT_EQ(Grill(), "ddd.........");

    // Level 2 still adds 3 and not 6: the level only tells whether the skill is taken.
    SetSkillLevel(InGame_CartSkillLabel::LordOfDough, 2);
    ASSERT_TRUE(h.Tap("Btn_Dough"));
    EXPECT_EQ(Grill(), "dddddddd....");  // 2 + 3 more

    SetSkillLevel(InGame_CartSkillLabel::GodOfTopping, 1);
    Area()->ActiveSpecialButton(BaseArea::Topping);
    Pans()[0]->burn->ActiveTouch();  // pan 0 has its topping already
    ASSERT_TRUE(h.Tap("Btn_Topping"));
    // Three pans with plain dough are topped, 1 to 3, because pan 0 was passed over. Empty pans
    // would get nothing either way.
    EXPECT_EQ(Grill(), "ttttdddd....");

    SetSkillLevel(InGame_CartSkillLabel::GodOfFlippers, 1);
    Area()->ActiveSpecialButton(BaseArea::Pan);
    ASSERT_TRUE(h.Tap("Btn_Pan"));
    h.StepSeconds(0.6f);  // the turn runs half a second of real time
    // Two of the topped pans are turned, starting from the first.
    EXPECT_EQ(Grill(), "bbttdddd....");

    // A button whose skills count nothing only plays its sound.
    SetSkillLevel(InGame_CartSkillLabel::GodOfFlippers, 0);
    const int clicks = SoundCount("SFX/NormalButtonDown");
    ASSERT_TRUE(h.Tap("Btn_Pan"));
    // The same wait as before, so a turn that had been started by mistake would be visible by now.
    h.StepSeconds(0.6f);
    EXPECT_EQ(Grill(), "bbttdddd....");
    EXPECT_EQ(SoundCount("SFX/NormalButtonDown"), clicks + 1);
}

TEST_F(GameScreenTest, SetButtonIconShowsTheSkillIconAndTheHighlight) {
    StartDay();
    // The topping god, granted with the day, has put its icon and highlight on its button.
    GameObject* button = h.Find("Btn_Topping");
    // Stops here if the button is hidden, as the lines below reach into its children.
    ASSERT_NE(button, nullptr);
    GameObject* glow = button->Find("EffectGroup");
    EXPECT_TRUE(glow->activeSelf());
    auto* icon = button->Find("Img_Icon")->GetComponent<engine::Image>();
    ASSERT_NE(icon->sprite(), nullptr);
    EXPECT_EQ(icon->sprite()->name, "GodOfTopping");
    EXPECT_EQ(icon->transform()->sizeDelta(), engine::Vector2(112, 112));
    // A second call must swap the icon in place and leave the highlight on.
    Area()->SetButtonIcon(BaseArea::Topping, InGame_CartSkillLabel::LordOfTopping);
    EXPECT_EQ(icon->sprite()->name, "LordOfTopping");
    EXPECT_TRUE(glow->activeSelf());
}

TEST_F(GameScreenTest, ATouchOnAPanActsOnlyWhenNoPopupCoversIt) {
    StartDay();
    PenController* pan = Pans()[4];
    const engine::Vector2 at = test::Harness::CanvasCentre(*pan->gameObject());

    ASSERT_TRUE(h.Tap("Btn_Table"));
    ASSERT_NE(h.Find("Popup_PriceTable"), nullptr);
    h.TapAt(at);
    EXPECT_FALSE(HasDough(pan));

    ASSERT_TRUE(h.Tap("Btn_Exit"));
    h.Step();
    EXPECT_EQ(h.Find("Popup_PriceTable"), nullptr);
    h.TapAt(at);
    EXPECT_TRUE(HasDough(pan));
}

TEST_F(GameScreenTest, ThePriceTableStopsTheClockWhileItIsOpenAndOnlyThen) {
    StartDay();
    ASSERT_TRUE(h.Tap("Btn_Table"));
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Pause);
    const float before = Game().SaveData()->openTime;
    h.StepSeconds(3);
    EXPECT_FLOAT_EQ(Game().SaveData()->openTime, before) << "the day's clock stood still";
    ASSERT_TRUE(h.Tap("Btn_Exit"));
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Open);
    h.StepSeconds(1);
    EXPECT_LT(Game().SaveData()->openTime, before) << "and runs again once it closed";

    // Opened while the day already stood still (the pause menu up), closing it leaves it standing.
    Game().ChangeSequence(GameManager::GameSequence::Pause);
    ASSERT_TRUE(h.Tap("Btn_Table"));
    ASSERT_TRUE(h.Tap("Btn_Exit"));
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Pause);
}

TEST_F(GameScreenTest, ViewButtonsMoveBetweenTheGuestAreaAndTheGrill) {
    StartDay();
    auto* bar = h.Find("Scrollbar_Main")->GetComponent<engine::Scrollbar>();
    GameObject* pan = Pans()[0]->gameObject();
    GameObject* slot = Area()->gameObject()->Find("Layers/GuestLayers")->GetChild(0);
    // Between the top bar and the bar of the view buttons.
    auto onScreen = [](GameObject* o) {
        const float y = test::Harness::CanvasCentre(*o).y;
        return y > -780 && y < 660;
    };
    EXPECT_EQ(bar->value(), 0);  // the day starts at the grill
    EXPECT_TRUE(onScreen(pan));
    EXPECT_FALSE(onScreen(slot));

    ASSERT_TRUE(h.Tap("Btn_TopView"));
    EXPECT_EQ(bar->value(), 1);
    // The last pan is checked here and the first above, so both ends of the grill are covered.
    EXPECT_FALSE(onScreen(Pans()[11]->gameObject()));
    EXPECT_TRUE(onScreen(slot));

    ASSERT_TRUE(h.Tap("Btn_BottomView"));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(onScreen(Pans()[11]->gameObject()));
    EXPECT_EQ(SoundCount("SFX/NormalButtonDown"), 2);
}

TEST_F(GameScreenTest, RoofShowsTheDaysRecordAndTheStateWritesToIt) {
    StartDay();
    SaveData* day = Game().SaveData();
    // Adds only the difference, so the total is 125.9 s however long the day has already run. That
    // is 2 minutes and 5.9 seconds, and the fraction is dropped, not rounded up to 06.
    day->AddOpenTime(125.9f - day->openTime);
    EXPECT_EQ(TextOf("Text_OpenTime"), "02:05");
    day->AddCartLevel(2);
    EXPECT_EQ(TextOf("Text_Level"), "Lv." + std::to_string(day->cartLv));
    // Written straight into the field, which doesn't update the screen, so the refresh has to be
    // called by hand.
    day->burnGold = 1234567;
    TopBar()->RefreshBurnGoldUI();
    EXPECT_EQ(TextOf("Text_BurnGold"), "1,234,567");
    Game().AddGuestWaitMax(1, false);
    EXPECT_EQ(TextOf("Text_Wait"), "0/" + std::to_string(Game().guestWaitMax()));
    TopBar()->RefreshCountUI(5);
    EXPECT_EQ(TextOf("Text_BurnCount"), "5");

    // Values outside 0 to 1 are held at the nearest end.
    TopBar()->SetExpValue(1.5f);
    EXPECT_EQ(TopBar()->GetExpValue(), 1);
    TopBar()->SetExpValue(-0.5f);
    EXPECT_EQ(TopBar()->GetExpValue(), 0);
    EXPECT_EQ(TopBar()->GetTimerEffect()->gameObject()->name(), "EffectSpawn");

    TopBar()->AllActiveButton(false);
    // Hidden buttons aren't found by name, so null here means they are off.
    EXPECT_EQ(h.Find("Btn_Pause"), nullptr);
    EXPECT_EQ(h.Find("Btn_Table"), nullptr);
    TopBar()->AllActiveButton(true);
    EXPECT_NE(h.Find("Btn_Pause"), nullptr);
}

TEST_F(GameScreenTest, PriceTableShowsTheGradePricesAndTheDaysChances) {
    StartDay();
    Game().AddBurnExcellent(2.5f);
    Game().AddBurnPriceBonus(2);
    ASSERT_TRUE(h.Tap("Btn_Table"));
    const auto& burns = Managers::Data().InGame_BurnData();
    EXPECT_EQ(TextOf("Text_Price_Worst"), std::to_string(burns.at(InGame_BurnLabel::Burn_Vlow).price));
    EXPECT_EQ(TextOf("Text_Price_NotGood"), std::to_string(burns.at(InGame_BurnLabel::Burn_Low).price));
    EXPECT_EQ(TextOf("Text_Price_Good"), std::to_string(burns.at(InGame_BurnLabel::Burn_Good).price));
    EXPECT_EQ(TextOf("Text_Price_Burnt"), std::to_string(burns.at(InGame_BurnLabel::Burn_Burnt).price));
    EXPECT_EQ(TextOf("Text_Price_VBurnt"), std::to_string(burns.at(InGame_BurnLabel::Burn_Vburnt).price));
    EXPECT_EQ(TextOf("Text_Price_Excellent"),
              std::to_string(burns.at(InGame_BurnLabel::Burn_Excellent).price));
    EXPECT_EQ(TextOf("Text_BurnExcellent"), "대성공 확률: 2.5%");
    EXPECT_EQ(TextOf("Text_BurnDouble"), "2개 생성 확률: 0%");
    EXPECT_EQ(TextOf("Text_BurnSuccess"), "즉시 생성 확률: 0%");
    EXPECT_EQ(TextOf("Text_BurnTotalPrice"), "손님마다 추가 금화: +2");
}

TEST_F(GameScreenTest, PauseButtonAsksForThePausePopup) {
    StartDay();
    ASSERT_TRUE(h.Tap("Btn_Pause"));
    // The count starts with the test, so a single press must give exactly one click sound.
    EXPECT_EQ(SoundCount("SFX/NormalButtonDown"), 1);
    EXPECT_NE(h.Find("Popup_Pause"), nullptr);
    EXPECT_FALSE(h.log().Contains("Failed to load prefab")) << h.log().Text();
}

// Escape is the desktop's back key: it presses the top popup's own close button, and with nothing
// open during a day it is the pause button; the pause popup then closes with it too, resuming.
TEST_F(GameScreenTest, EscapeClosesTheTopPopupThenPausesTheDay) {
    StartDay();
    // Press and release fall into separate frames, so each call counts as one new key press and
    // the key is up again before the next.
    auto escape = [&] {
        engine::Input::InjectKeyDown(engine::Key::Escape);
        h.Step();
        engine::Input::InjectKeyUp(engine::Key::Escape);
        h.Step();
    };
    ASSERT_TRUE(h.Tap("Btn_Table"));
    ASSERT_EQ(Managers::UI().popupCount(), 1);
    escape();
    EXPECT_EQ(Managers::UI().popupCount(), 0) << "the price table closes";
    // The first press must not reach the pause button as well; only one thing may react to it.
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Open);

    escape();
    EXPECT_NE(h.Find("Popup_Pause"), nullptr) << h.log().Text();
    // With no popup left, the same key now pauses the day.
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Pause);

    escape();
    EXPECT_EQ(Managers::UI().popupCount(), 0) << "the pause popup resumes the day";
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Open);
}

// The part of the day out of sight calls the player: the button to it pulses red and the band over
// the buttons says why, only while the other part shows and only while it is pressing.
TEST_F(GameScreenTest, AGuestAboutToLeaveOrAPastryAboutToBurnIsWarnedOfFromTheOtherView) {
    StartDay();
    GameObject* slots = Area()->gameObject()->Find("Layers/GuestLayers");
    ASSERT_NE(slots, nullptr);
    engine::Slider* patience = slots->GetChild(0)->Find("Slider_Patient")->GetComponent<engine::Slider>();
    PenController* pan = Pans()[0];
    const float burnsAt = Managers::Burn().cookMaxTimeDict.at(BurnManager::BurnState::GOOD);
    struct Case {
        const char* name;
        float view;           // 1 the guests, 0 the grill
        float patience;       // the first guest's bar; below 0: no guest
        float bake;           // the first pan's good pastry's bake time; below 0: an empty pan
        const char* warning;  // the key of its text; "" none
        const char* pulsing;  // the button that pulses, or none
    };
    const Case cases[] = {
        {"calm, at the grill", 0, 0.3f, -1, "", nullptr},
        {"a guest nearly out, at the grill", 0, 0.9f, -1, Scene_Game::kGuestWarning, "Btn_TopView"},
        {"a guest nearly out, in sight", 1, 0.9f, -1, "", nullptr},
        {"a pastry just good, at the guests", 1, 0.3f, burnsAt - 5, "", nullptr},
        {"a pastry about to burn, at the guests", 1, 0.3f, burnsAt - 1, Scene_Game::kBurnWarning,
         "Btn_BottomView"},
        {"a pastry about to burn, in sight", 0, 0.3f, burnsAt - 1, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen()->SetScrollView(c.view);
        patience->gameObject()->SetActive(c.patience >= 0);
        patience->SetValue(std::max(c.patience, 0.f));
        pan->burn->gameObject()->SetActive(c.bake >= 0);
        if (c.bake >= 0) {
            pan->burn->SetState(BurnManager::BurnState::GOOD);
            pan->burn->burnTime = c.bake;
        }
        Game().ChangeSequence(GameManager::GameSequence::Open);
        engine::Time::SetTimeScale(
            0);  // hold the bake and the guests where they are; the pulse runs on real time
        // A quarter of the pulse's period apart, so one of two frames shows it strongly.
        float strongest[2] = {0, 0};
        for (int k = 0; k < 6; ++k) {
            h.StepSeconds(0.07f);
            int b = 0;
            for (const char* button : {"Btn_TopView", "Btn_BottomView"}) {
                const engine::Color tint = h.Find(button)->GetComponent<engine::Image>()->color();
                strongest[b] = std::max(strongest[b], 1 - tint.g);
                ++b;
            }
        }
        EXPECT_EQ(Screen()->WarningText(), *c.warning ? Tr(c.warning) : std::string());
        const bool top = c.pulsing && std::string(c.pulsing) == "Btn_TopView";
        const bool bottom = c.pulsing && std::string(c.pulsing) == "Btn_BottomView";
        EXPECT_EQ(strongest[0] > 0.2f, top) << strongest[0];
        EXPECT_EQ(strongest[1] > 0.2f, bottom) << strongest[1];
    }
}

TEST_F(GameScreenTest, TimeFloatersShownTogetherStandInAColumnInsteadOfOnEachOther) {
    StartDay();
    for (int i = 0; i < 3; ++i) {
        TopBar()->ShowTimeBonus(1, true);
    }
    h.Step();
    engine::RectTransform* anchor = TopBar()->GetTimerEffect();
    std::vector<float> ys;
    for (int i = 0; i < anchor->childCount(); ++i) {
        if (anchor->GetChild(i)->gameObject()->GetComponent<TimeBonus>()) {
            ys.push_back(anchor->GetChild(i)->localPosition().y);
        }
    }
    ASSERT_EQ(ys.size(), 3u);
    std::sort(ys.begin(), ys.end());
    EXPECT_GE(ys[1] - ys[0], Roof::kTimeBonusStep - 1);
    EXPECT_GE(ys[2] - ys[1], Roof::kTimeBonusStep - 1);
}

TEST_F(GameScreenTest, KeysWorkThePansAsTheyLieAndPressTheFireAndPauseButtons) {
    StartDay();
    h.StepSeconds(2.5f);  // the day's first wave warning fades
    // The block 1 2 3 / Q W E / A S D / Z X C is the grill's three columns by four rows.
    const struct {
        engine::Key key;
        const char* grill;
    } cases[] = {
        {engine::Key::Alpha1, "d..........."},
        {engine::Key::E, "d....d......"},
        {engine::Key::S, "d....d.d...."},
        {engine::Key::C, "d....d.d...d"},
    };
    for (const auto& c : cases) {
        h.PressKey(c.key);
        EXPECT_EQ(Grill(), c.grill);
    }
    Game().SetCartHeatLimit(0);
    Game().SetCartHeat(0.2f);
    const int sounds = SoundCount("SFX/LightFire");
    h.PressKey(engine::Key::Space);
    h.Step();
    EXPECT_EQ(SoundCount("SFX/LightFire"), sounds + 1) << "Space pressed the fire button";
    EXPECT_GT(Game().cartHeat(), 0.2f);
    h.PressKey(engine::Key::Escape);
    h.Step();
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Pause) << "Esc pressed the pause button";
    h.StepSeconds(0.5f);  // the popup has scaled in
    h.PressKey(engine::Key::Escape);
    h.StepSeconds(0.5f);
    EXPECT_EQ(Game().sequence(), GameManager::GameSequence::Open) << "and Esc again resumes the day";
}

TEST_F(GameScreenTest, TabEnterAndThePanKeysPrintedOnceAKeyIsUsed) {
    StartDay();
    h.StepSeconds(2.5f);
    engine::GameObject* cap = Pans()[4]->gameObject()->Find("KeyCap");
    ASSERT_NE(cap, nullptr);
    EXPECT_FALSE(cap->activeSelf()) << "a touch player sees no keys on the pans";
    h.PressKey(engine::Key::W);
    EXPECT_TRUE(cap->activeSelf());
    EXPECT_EQ(cap->GetComponent<engine::Text>()->text(), "W");

    // Tab takes the view to the counter and back, through the bottom bar's buttons.
    EXPECT_LT(Scrollbar(), 0.5f);
    h.PressKey(engine::Key::Tab);
    h.StepSeconds(1);
    EXPECT_GT(Scrollbar(), 0.5f) << "at the guests";
    h.PressKey(engine::Key::Tab);
    h.StepSeconds(1);
    EXPECT_LT(Scrollbar(), 0.5f) << "back at the grill";
}
