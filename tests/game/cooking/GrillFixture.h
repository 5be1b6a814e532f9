#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnCreator.h"
#include "game/cooking/GoldCreator.h"
#include "game/cooking/PenController.h"
#include "game/cooking/ShelfCarpcake.h"
#include "game/cooking/ToppingController.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "tests/support/FakeCalls.h"
#include "tests/support/Harness.h"

/// A business day on a grill screen of our own: the shipped title data (with per-test
/// overrides, chances at 0, full heat and a long day unless a test says otherwise), a new day's record,
/// twelve pans from "UI/SubItem/Pan" in the 3 × 4 layout of the title data, the shelf rows, the flying goods'
/// sources and targets, and an experience bar. Fakes of the HUD's parts on show hand these out, as the game
/// screen's views do.
/// Frames are 1/64 s, which sums exactly, so bake times can be compared.
class GrillFixture : public ::testing::Test, protected test::RootFakes, public test::Harness {
protected:
    static Options Opts() {
        Options o;
        o.step = 1.f / 64;
        return o;
    }
    GrillFixture() : Harness(Opts()) {}
    explicit GrillFixture(Options options) : Harness(options) {}

    void SetUp() override {
        engine::log::SetConsoleEnabled(false);
        std::string error;
        ASSERT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      titleData, error))
            << error;
        titleData["BurnSuccess"] = "0";
        titleData["BurnDouble"] = "0";
        titleData["BurnExcellent"] = "0";
        titleData["HeatDefault"] = "1";
        // Far from the open-time warnings (every 25 s, 30 s and the last 5 s), which would add their
        // sound and complete every running tween when they close.
        titleData["OpenTimeMax"] = "2049";
    }

    void TearDown() override { engine::log::SetConsoleEnabled(true); }

    /// Parses the title data, builds the screen and opens the day (Managers.Game_Init).
    void StartDay() {
        ASSERT_TRUE(Managers::Data().OnSetData(titleData));
        GameManager& game = Managers::Game();
        game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
        RecordSoundsAndPopups();
        BuildScreen();
        Managers::Game_Init();
        ASSERT_EQ(game.sequence(), GameManager::GameSequence::Open);
        Step();  // the canvas takes its size
    }

    void BuildScreen() {
        using engine::GameObject;
        screen = GameObject::Create("Screen");
        screen->AddComponent<engine::Canvas>();
        GameObject* pans = GameObject::Create("Pans", screen->transform());
        pans->transform()->SetSizeDelta({1000, 1500});
        pans->transform()->SetAnchoredPosition({0, -150});
        for (int i = 0; i < 12; ++i) {
            GameObject* pan = Instantiate("UI/SubItem/Pan", pans);
            ASSERT_NE(pan, nullptr);
            pan->SetName("Pan_" + std::to_string(i));
            const int column = i % 3;
            const int row = i / 3;
            pan->transform()->SetAnchoredPosition({(column - 1) * 330.f, 555 - row * 370.f});
            panObjects.push_back(pan);
        }
        burnShelf = GameObject::Create("BurnShelf", screen->transform());
        burnShelf->transform()->SetAnchoredPosition({0, 800});
        outlineShelf = GameObject::Create("OutlineShelf", screen->transform());
        outlineShelf->transform()->SetAnchoredPosition({0, 800});
        outlineShelf->transform()->SetSiblingIndex(burnShelf->GetSiblingIndex());

        GameObject* burnPurpose = GameObject::Create("BurnPurpose", screen->transform());
        burnPurpose->SetTag("BurnPurpose");
        burnPurpose->transform()->SetAnchoredPosition({0, 800});
        GameObject* creator = GameObject::Create("BurnCreator", screen->transform());
        creator->SetTag("BurnCreator");
        creator->AddComponent<BurnCreator>();
        GameObject* goldPurpose = GameObject::Create("GoldPurpose", screen->transform());
        goldPurpose->SetTag("GoldPurpose");
        goldPurpose->transform()->SetAnchoredPosition({-400, 900});
        GameObject* goldCreator = GameObject::Create("GoldCreator", screen->transform());
        goldCreator->SetTag("GoldCreator");
        goldCreator->transform()->SetAnchoredPosition({200, 300});
        gold = goldCreator->AddComponent<GoldCreator>();
        GameObject* goldText = GameObject::Create("Text_BurnGold", screen->transform());
        goldLabel = goldText->AddComponent<engine::Text>();
        goldLabel->SetRaycastTarget(false);
        GameObject* bar = GameObject::Create("Img_Exp", screen->transform());
        expBar = bar->AddComponent<engine::Image>();
        expBar->SetType(engine::Image::Type::Filled);
        expBar->SetRaycastTarget(false);
        expBar->SetFillAmount(0);

        fakeShelves.burn = burnShelf->transform();
        fakeShelves.outline = outlineShelf->transform();
        fakeRoof.expBar = expBar;
        fakeRoof.goldText = goldLabel;
        GameCalls& calls = Managers::Calls();
        calls.shelves.Attach(fakeShelves);
        calls.roof.Attach(fakeRoof);
        calls.baseArea.Attach(fakeArea);
    }

    engine::GameObject* PanObject(int i) const { return panObjects[static_cast<size_t>(i)]; }
    PenController* Pen(int i) const { return PanObject(i)->GetComponent<PenController>(); }
    BurnController* Burn(int i) const { return Pen(i)->burn; }
    ToppingController* Topping(int i) const { return Burn(i)->topping; }
    BurnManager::BurnState StateOf(int i) const { return Burn(i)->State(); }

    /// A finger down and up on pan `i`, one frame each, where the player sees it.
    void TouchPan(int i, int finger = 0) { TapAt(CanvasCentre(*PanObject(i)), finger); }
    /// A finger down on pan `i` (released by the test).
    void Down(int i, int finger = 0) { engine::Input::InjectTouchDown(finger, CanvasCentre(*PanObject(i))); }
    /// Dough, topping and flip by touches, then the half second of the turn.
    void FlipPan(int i) {
        TouchPan(i);
        TouchPan(i);
        TouchPan(i);
        StepSeconds(0.5f);
    }
    /// Runs frames until pan `i` shows `s` (at most `limit` seconds); false when it never does.
    bool BakeUntil(int i, BurnManager::BurnState s, float limit = 30) {
        for (int f = 0; f < static_cast<int>(limit * 64) && StateOf(i) != s; ++f) {
            Step();
        }
        return StateOf(i) == s;
    }

    int ShelfCount() const { return static_cast<int>(Managers::Game().burnBag.size()); }
    std::vector<BurnManager::BurnState> ShelfStates() const {
        std::vector<BurnManager::BurnState> out;
        for (ShelfCarpcake* c : Managers::Game().burnBag) {
            out.push_back(c->GetBurnState());
        }
        return out;
    }
    int Price(const char* grade) const {
        return std::stoi(titleData.at(grade).substr(titleData.at(grade).find(',') + 1));
    }

    std::map<std::string, std::string> titleData;
    std::vector<std::string>& sounds = fakeSounds.sounds;
    /// Popups the day asked for (Popup_Receipt, Popup_Select), which other parts of the game show.
    std::vector<std::string>& popups = fakeScreens.popups;
    std::vector<engine::GameObject*> panObjects;
    engine::GameObject* screen = nullptr;
    engine::GameObject* burnShelf = nullptr;
    engine::GameObject* outlineShelf = nullptr;
    GoldCreator* gold = nullptr;
    engine::Text* goldLabel = nullptr;
    engine::Image* expBar = nullptr;
    int& shownCount = fakeRoof.shownCount;
};
