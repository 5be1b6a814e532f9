#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/state/RoutineRunner.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/Tutorial_Speech.h"
#include "game/views/tutorial/Scene_Tutorial.h"
#include "tests/game/cooking/GameScreenFixture.h"

/// The tutorial screen as the loading screen opens it for a new player: the game screen's title
/// data (chances at 0) at full heat, fresh records, the root with its routine runner, the backend
/// state `Tutorial` and the scene "Tutorial".
class TutorialFixture : public GameScreenFixture {
protected:
    using Step_ = TutorialManager::Sequence;

    void SetUp() override {
        GameScreenFixture::SetUp();
        titleData["HeatDefault"] = "1";
        // The tutorial's clock stands still: the day's own open time, as a new player sees it.
        std::map<std::string, std::string> shipped;
        std::string error;
        ASSERT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      shipped, error));
        titleData["OpenTimeMax"] = shipped["OpenTimeMax"];
    }

    void TearDown() override {
        engine::World::Get().Reset();
        GameScreenFixture::TearDown();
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
        tutorialScreen = Managers::UI().GetSceneUI<Scene_Tutorial>();
        ASSERT_NE(tutorialScreen, nullptr);
        screen = tutorialScreen;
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
    /// Steps until `done` holds, at most `seconds`; answers whether it came true.
    template <class Done>
    bool StepUntil(Done done, float seconds) {
        for (int frames = static_cast<int>(seconds / step()); frames > 0 && !done(); --frames) {
            Step();
        }
        return done();
    }

    Scene_Tutorial* tutorialScreen = nullptr;
};
