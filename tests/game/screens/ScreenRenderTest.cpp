#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/resource/Resources.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnManager.h"
#include "game/cooking/PenController.h"
#include "game/cooking/ToppingController.h"
#include "game/present/lang/ReadingPrefs.h"
#include "game/present/lang/Strings.h"
#include "game/views/effects/Alarm.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Roof.h"
#include "game/views/hud/Scene_Game.h"
#include "game/views/lobby/Scene_Lobby.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/ReferenceScreen.h"

// The screens drawn by the software renderer at the reference size. With BUNGEO_SCREENSHOT_DIR
// set, every picture is also written there as PNG (the series a person looks at).
namespace {

using engine::GameObject;
using State = BurnManager::BurnState;

using test::Pixel;

class ScreenRenderTest : public SceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen.Open("screens"));
        titleData["BurnSuccess"] = "0";
        titleData["BurnDouble"] = "0";
        titleData["BurnExcellent"] = "0";
    }
    void TearDown() override {
        engine::World::Get().Reset();
        screen.Close();
    }

    void Draw(const char* name) { screen.Draw(name); }
    Pixel At(engine::Vector2 p) const { return screen.At(p); }

    Scene_Game* Screen() const { return Managers::UI().GetSceneUI<Scene_Game>(); }
    PenController* Pan(int i) const { return Managers::Pen().pens[static_cast<size_t>(i)]; }

    /// A day under way: pans in every step, pastries on the shelf, gold and experience gathered.
    void StageMidDay() {
        GameManager& game = Managers::Game();
        h.StepSeconds(2.5f);    // the day's first wave warning fades
        Pan(1)->ActiveTouch();  // dough
        Pan(3)->ActiveTouch();
        Pan(3)->burn->ActiveTouch();  // dough with its topping
        const State baking[] = {State::VLOW,   State::LOW,       State::GOOD, State::BURNT,
                                State::VBURNT, State::EXCELLENT, State::GOOD, State::LOW};
        const int pans[] = {0, 2, 4, 5, 7, 8, 9, 11};
        for (int i : pans) {
            Pan(i)->ActiveTouch();
            Pan(i)->burn->ActiveTouch();
            Pan(i)->burn->topping->ActiveTouch();
        }
        h.StepSeconds(0.6f);  // the flips
        for (size_t k = 0; k < std::size(pans); ++k) {
            Pan(pans[k])->burn->SetState(baking[k]);
        }
        for (State s : {State::GOOD, State::LOW, State::EXCELLENT, State::GOOD, State::BURNT, State::VLOW,
                        State::GOOD}) {
            game.InputCreate(s);
        }
        game.SaveData()->AddBurnGold(1280);
        Screen()->roof->RefreshBurnGoldUI();
        Screen()->roof->SetExpValue(0.5f);
        game.SaveData()->AddOpenTime(-34);
        game.AddGuestWait(2, false);
        game.SetCartHeat(0.86f);
        Screen()->baseArea->TakeHeat(0);
        engine::Time::SetTimeScale(0);  // hold the picture still
        h.Step();
    }

    /// Guests at the order zone as their views show them: pictures in three slots, the middle one
    /// selected (enlarged, with its give button), the bars and buttons of the others hidden.
    void StageGuests() {
        GameObject* slots = Screen()->baseArea->gameObject()->Find("Layers/GuestLayers");
        const int kinds[] = {2, 7, 0, 5};
        for (int i = 0; i < slots->childCount() - 1; ++i) {
            GameObject* slot = slots->GetChild(i);
            GameObject* figure = slot->Find("Guest");
            const bool here = i != 3;
            const bool selected = i == 1;
            auto* image = figure->GetComponent<engine::Image>();
            image->SetSprite(
                engine::Resources::LoadSprite("Sprites/Guest/Guest_" + std::to_string(kinds[i]) + ":0"));
            image->SetColor(selected || !here ? engine::Color{1, 1, 1, 1}
                                              : engine::Color{1, 1, 1, 0.43137255f});
            figure->SetActive(here);
            figure->transform()->SetLocalScale(selected ? engine::Vector3{1.15f, 1.15f, 1}
                                                        : engine::Vector3{1, 1, 1});
            slot->Find("Btn_Give")->SetActive(selected);
            slot->Find("Slider_Patient")->SetActive(here);
            slot->Find("Slider_Patient")->GetComponent<engine::Slider>()->SetValue(0.2f + 0.25f * i);
        }
        h.Step();
    }

    test::ReferenceScreen screen;
};

}  // namespace

TEST_F(ScreenRenderTest, LobbyDrawsItsButtonsOverTheStall) {
    Boot();
    ASSERT_TRUE(h.LoadScene("Lobby"));
    Managers::Game().SetFireGasMax(30);
    Managers::Game().SetFireGas(12);
    Managers::Game().SetFireGasTimer(187);
    Managers::Game().SetBurnGold(12480);
    Managers::Game().SetBurnGem(35);
    h.Step(2);
    Managers::UI().GetSceneUI<Scene_Lobby>()->ShowGain(Define::GoodsType::Burngold, 1430);
    h.Step();
    Draw("lobby");
    // The start button is lantern orange, the boost row cream.
    Pixel start = At(test::Harness::CanvasCentre(*h.Find("Btn_GameStart")) + engine::Vector2{-420, 40});
    EXPECT_GT(start.r, 200);
    EXPECT_LT(start.b, 140);
    Pixel boost = At(test::Harness::CanvasCentre(*h.Find("Toggle_Boost")) + engine::Vector2{200, -40});
    EXPECT_GT(boost.Brightness(), 600);
}

TEST_F(ScreenRenderTest, GrillMidDayWithFlamesThatFollowTheHeat) {
    StartDay();
    StageMidDay();
    Draw("game_grill");
    // Under a pan, where its flame shows: bright at high heat, dark at the minimum.
    GameObject* flame = h.Find("Flame_10");
    const engine::Vector2 spot = test::Harness::CanvasCentre(*flame) + engine::Vector2{0, -55};
    const Pixel hot = At(spot);
    Managers::Game().SetCartHeat(0.01f);
    Screen()->baseArea->TakeHeat(0);
    h.Step();
    Draw("game_grill_cold");
    const Pixel cold = At(spot);
    EXPECT_GT(hot.Brightness(), cold.Brightness() + 150);
}

TEST_F(ScreenRenderTest, BakeStatesKeepMarksThatDifferInGreyscale) {
    StartDay();
    h.StepSeconds(2.5f);  // the day's first wave warning fades
    const State states[] = {State::VLOW,  State::LOW,    State::GOOD,
                            State::BURNT, State::VBURNT, State::EXCELLENT};
    for (bool highContrast : {false, true}) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        reading::ChooseHighContrast(highContrast);
        for (int i = 0; i < 6; ++i) {
            if (!Pan(i)->burn->gameObject()->activeSelf()) {
                Pan(i)->ActiveTouch();
                Pan(i)->burn->ActiveTouch();
                Pan(i)->burn->topping->ActiveTouch();
            }
        }
        h.StepSeconds(0.6f);            // the flips
        engine::Time::SetTimeScale(0);  // the states hold while they are drawn
        const auto& windows = Managers::Burn().cookMinTimeDict;
        for (int i = 0; i < 6; ++i) {
            Pan(i)->burn->SetState(states[i]);
            Pan(i)->burn->burnTime = windows.count(states[i]) ? windows.at(states[i]) : 0;
        }
        h.Step();
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(Pan(i)->burn->State(), states[i]) << "pan " << i;
        }
        Draw(highContrast ? "bake_cues_high_contrast" : "bake_cues");
        screen.SaveGrey(highContrast ? "bake_cues_high_contrast_grey" : "bake_cues_grey");
        // Without colour, every two states' marks still differ in many of their cells.
        std::vector<std::vector<int>> marks;
        for (int i = 0; i < 6; ++i) {
            GameObject* cue = Pan(i)->gameObject()->Find("BakeCue");
            ASSERT_NE(cue, nullptr);
            ASSERT_TRUE(cue->activeInHierarchy()) << "pan " << i << " shows no mark";
            marks.push_back(screen.GreyCells(test::Area::Of(*cue), 8));
        }
        for (int a = 0; a < 6; ++a) {
            for (int b = a + 1; b < 6; ++b) {
                int differing = 0;
                for (size_t c = 0; c < marks[static_cast<size_t>(a)].size(); ++c) {
                    differing +=
                        std::abs(marks[static_cast<size_t>(a)][c] - marks[static_cast<size_t>(b)][c]) > 40;
                }
                EXPECT_GE(differing, 6) << "states " << a + 1 << " and " << b + 1 << " look alike in grey";
            }
        }
        engine::Time::SetTimeScale(1);
    }
    // A pan without a pastry shows no mark, nor does dough.
    Pan(11)->ActiveTouch();
    h.Step();
    EXPECT_FALSE(Pan(11)->gameObject()->Find("BakeCue")->activeSelf()) << "dough has no mark";
}

TEST_F(ScreenRenderTest, GuestAreaAndThePriceTableOverIt) {
    StartDay();
    StageMidDay();
    Screen()->SetScrollView(1);
    StageGuests();
    h.Step();
    Draw("game_guests");

    // A good pastry about to burn while the guests show: the way down pulses, the band says why.
    const float burnsAt = Managers::Burn().cookMaxTimeDict.at(State::GOOD);
    BurnController* burn = Pan(2)->burn;
    const State was = burn->State();
    const float baked = burn->burnTime;
    burn->SetState(State::GOOD);
    burn->burnTime = burnsAt - 1;
    h.Step(3);
    Draw("game_guests_burn_warning");
    EXPECT_EQ(Screen()->WarningText(), Tr(Scene_Game::kBurnWarning));
    burn->SetState(was);
    burn->burnTime = baked;
    h.Step();

    // Two guest notices at once: in rows of their own under the roof, clear of every patience bar
    // and give button.
    for (Define::AlarmType notice : {Define::AlarmType::Guest_Visit, Define::AlarmType::Guest_Exit}) {
        Managers::UI().MakeAlarm()->Init(notice);
    }
    h.Step();
    Draw("game_guests_notices");
    engine::Vector2 corners[4];
    std::vector<std::pair<float, float>> bands;  // the notices' bottom and top
    for (int k = 0; k < Managers::UI().AlarmRoot()->childCount(); ++k) {
        Managers::UI().AlarmRoot()->GetChild(k)->transform()->GetRootCorners(corners);
        bands.emplace_back(corners[0].y, corners[1].y);
    }
    ASSERT_EQ(bands.size(), 2u);
    GameObject* slots = Screen()->baseArea->gameObject()->Find("Layers/GuestLayers");
    for (int i = 0; i < slots->childCount(); ++i) {
        for (const char* part : {"Btn_Give", "Slider_Patient"}) {
            GameObject* target = slots->GetChild(i)->Find(part);
            if (!target) {
                continue;
            }
            target->transform()->GetRootCorners(corners);
            for (const auto& [bottom, top] : bands) {
                EXPECT_TRUE(corners[1].y < bottom || corners[0].y > top)
                    << part << " of slot " << i << " under a notice";
            }
        }
    }
    for (int k = 0; k < Managers::UI().AlarmRoot()->childCount(); ++k) {
        engine::GameObject::Destroy(Managers::UI().AlarmRoot()->GetChild(k));
    }
    h.Step();

    // Beside the popup's panel, on the price-table button of the top bar.
    const engine::Vector2 beside{480, 850};
    const Pixel open = At(beside);
    engine::Time::SetTimeScale(1);
    ASSERT_TRUE(h.Tap("Btn_Table"));
    h.StepSeconds(0.4f);  // the scale-in
    Draw("game_price_table");
    // The dimmed backdrop darkens what lies under the popup.
    const Pixel dimmed = At(beside);
    EXPECT_LT(dimmed.Brightness(), open.Brightness() * 4 / 5);
}

// The day's end: the receipt paper slides in over the stopped day, its rows arrive with digits
// still scrambling, then the totals and the two cash-up buttons (the triple one cooling down).
TEST_F(ScreenRenderTest, ReceiptMidRevealAndComplete) {
    StartDay();
    StageMidDay();
    GameManager& game = Managers::Game();
    game.finallyResult = 12.5f;
    game.SaveData()->guestTotalVisitCount = 23;
    game.SaveData()->guestSuccessCount = 19;
    game.SaveData()->guestFailCount = 4;
    game.SaveData()->burnTotalSellCount = 57;
    game.GameData()->delay_receipt_check = true;
    game.GameData()->delay_receipt = 95;
    game.SaveData()->openTime = 0;
    engine::Time::SetTimeScale(1);
    h.Step();
    ASSERT_EQ(game.sequence(), GameManager::GameSequence::Close);
    GameObject* paper = h.Find("Popup_Receipt_Background");
    ASSERT_NE(paper, nullptr);
    h.StepSeconds(2.3f);
    Draw("receipt_reveal");
    const Pixel middle = At(test::Harness::CanvasCentre(*paper));
    EXPECT_GT(middle.Brightness(), 600);  // cream paper, not the dimmed day
    EXPECT_EQ(h.Find("Btn_NormalCashUp"), nullptr);

    h.StepSeconds(2.5f);
    Draw("receipt_complete");
    GameObject* normal = h.Find("Btn_NormalCashUp");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(h.Find("Btn_TripleCashUp"), nullptr);
    EXPECT_GT(At(test::Harness::CanvasCentre(*normal) + engine::Vector2{0, -40}).Brightness(), 500);

    // Nobody has logged in here, so the service refuses the settlement: the notice and its retry.
    ASSERT_TRUE(h.Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(StepUntil([this] { return h.Find("Btn_Retry") != nullptr; }, 30));
    h.Step(2);
    Draw("receipt_retry");
    EXPECT_EQ(h.Find("Btn_NormalCashUp"), nullptr);
}
