#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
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
#include "game/state/GameLinks.h"
#include "game/state/GameManager.h"
#include "game/state/HudLinks.h"
#include "game/state/Managers.h"
#include "game/state/RoutineRunner.h"
#include "game/state/SaveData.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/Tutorial_Speech.h"
#include "game/views/tutorial/Scene_Tutorial.h"
#include "tests/support/Harness.h"

/// The tutorial screen as the loading screen opens it for a new player: the shipped title data
/// (chances at 0, full heat), fresh records, the backend state `Tutorial` and the scene "Tutorial".
/// Frames are 1/64 s.
class TutorialFixture : public ::testing::Test, public test::Harness {
protected:
    using Step_ = TutorialManager::Sequence;

    static Options Opts() {
        Options o;
        o.step = 1.f / 64;
        return o;
    }
    TutorialFixture() : Harness(Opts()) {}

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
    }

    void TearDown() override {
        engine::World::Get().Reset();
        GameLinks::Reset();
        HudLinks::Reset();
        BackendManager::refreshLobbyGasTimer = nullptr;
        BackendManager::showRewardAlarm = nullptr;
        engine::log::SetConsoleEnabled(true);
    }

    void OpenTutorial() {
        // The root as the loading scene makes it: the tutorial's waits run on its routine runner.
        engine::GameObject* root = engine::GameObject::Create("@Managers");
        root->AddComponent<Managers>();
        root->AddComponent<RoutineRunner>();
        ASSERT_TRUE(Managers::Data().OnSetData(titleData));
        GameManager& game = Managers::Game();
        game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        game.InitSaveData();
        Managers::Backend().nowState = BackendManager::State::Tutorial;
        ASSERT_TRUE(LoadScene("Tutorial"));
        screen = Managers::UI().GetSceneUI<Scene_Tutorial>();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(game.sequence(), GameManager::GameSequence::Open);
        ASSERT_EQ(Managers::Pen().pens.size(), 12u);
        Step();
    }

    TutorialManager& Tutorial() { return Managers::Tutorial(); }
    Step_ Current() { return Tutorial().curSequence(); }
    /// The speech panel on show, or none.
    Tutorial_Speech* Panel() const {
        engine::GameObject* go = Find("Tutorial_Speech");
        return go ? go->GetComponent<Tutorial_Speech>() : nullptr;
    }
    /// Waits out the typing and taps the line away, as a player does.
    void ReadLine() {
        ASSERT_NE(Panel(), nullptr) << "no line at step " << static_cast<int>(Current());
        StepSeconds(Tutorial_Speech::kTypingSeconds + 0.05f);
        ASSERT_TRUE(Tap("Btn_Speech"));
    }
    /// Moves the tutorial on to `step` the quick way, each earlier step counting as done.
    void PassTo(Step_ step) {
        while (Current() < step) {
            Tutorial().Pass();
        }
        Step();
    }

    PenController* Pen(int i) const { return Managers::Pen().pens[static_cast<size_t>(i)]; }
    BurnController* Burn(int i) const { return Pen(i)->burn; }
    void TouchPan(int i) { TapAt(CanvasCentre(*Pen(i)->gameObject())); }
    /// Steps until `done` holds, at most `seconds`; answers whether it came true.
    template <class Done>
    bool StepUntil(Done done, float seconds) {
        for (int frames = static_cast<int>(seconds / step()); frames > 0 && !done(); --frames) {
            Step();
        }
        return done();
    }

    std::map<std::string, std::string> titleData;
    Scene_Tutorial* screen = nullptr;
};
