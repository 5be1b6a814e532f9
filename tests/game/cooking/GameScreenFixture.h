/*
 * Opens one playable day on the loaded game scene for tests that press its buttons and pans. SetUp
 * reads the title data into a map, and OpenDay later parses that map and builds the game data, the
 * save data and the scene from it. A test therefore makes its overrides between the two, because a
 * change to the map after OpenDay reaches nothing. The helpers then read the pans through the
 * managers and send touches by canvas position.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "game/backend/BackendManager.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/cooking/ToppingController.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/present/UIManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Roof.h"
#include "game/views/hud/Scene_Game.h"
#include "tests/support/FakeCalls.h"
#include "tests/support/Harness.h"

/// The real game screen: the scene "Game" loaded as the lobby would load it, with the shipped title
/// data (overrides per test, chances at 0 unless a test says otherwise), a new day's record and the
/// effect sounds recorded instead of played.
class GameScreenFixture : public ::testing::Test, protected test::RootFakes, public test::Harness {
protected:
    static Options Opts() {
        Options o;
        // A power of two adds up without rounding error, so half a second is exactly 32 frames.
        o.step = 1.f / 64;
        return o;
    }
    GameScreenFixture() : Harness(Opts()) {}

    void SetUp() override {
        // The console switch is global to the process, so TearDown turns it back on for the tests
        // that follow.
        engine::log::SetConsoleEnabled(false);
        std::string error;
        ASSERT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      titleData, error))
            << error;
        titleData["BurnSuccess"] = "0";
        titleData["BurnDouble"] = "0";
        titleData["BurnExcellent"] = "0";
        titleData["OpenTimeMax"] = "2049";  // far from the open-time warnings
    }

    void TearDown() override { engine::log::SetConsoleEnabled(true); }

    // Must return void, because the ASSERT macros leave the function with a plain return.
    void OpenDay() {
        ASSERT_TRUE(Managers::Data().OnSetData(titleData));
        GameManager& game = Managers::Game();
        // Both records are built from the parsed title data, and the save data also takes the
        // game, so this order has to stay.
        game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
        Managers::Backend().nowState = BackendManager::State::Game;
        ASSERT_TRUE(LoadScene("Game"));
        RecordSoundsAndPopups();
        screen = Managers::UI().GetSceneUI<Scene_Game>();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(game.sequence(), GameManager::GameSequence::Open);
        // Pen(i) indexes this list without a range check, and tests loop over pans 0 to 11.
        ASSERT_EQ(Managers::Pen().pens.size(), 12u);
        Step();
    }

    PenController* Pen(int i) const { return Managers::Pen().pens[static_cast<size_t>(i)]; }
    BurnController* Burn(int i) const { return Pen(i)->burn; }
    // Pastry and topping are judged by whether their objects are active, so raw dough counts as a
    // pastry too.
    bool HasPastry(int i) const { return Burn(i)->gameObject()->activeSelf(); }
    bool ToppingShown(int i) const { return Burn(i)->topping->gameObject()->activeSelf(); }
    void TouchPan(int i) { TapAt(CanvasCentre(*Pen(i)->gameObject())); }
    /// The view button to the grill, as the player presses it.
    void ShowGrill() {
        ASSERT_TRUE(Tap("Btn_BottomView"));
        Step();
    }
    SaveData& Day() { return *Managers::Game().SaveData(); }
    Roof& TheRoof() { return *screen->roof; }

    std::map<std::string, std::string> titleData;
    // These two refer to lists owned by the fakes in a base class, which is constructed before
    // them.
    std::vector<std::string>& sounds = fakeSounds.sounds;
    std::vector<std::string>& popups = fakeScreens.popups;
    Scene_Game* screen = nullptr;
};
