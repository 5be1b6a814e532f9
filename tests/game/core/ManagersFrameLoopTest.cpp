// The root's frame loop as the day's records see it: the stand, guest and touch updates run only
// while the day is open; the backend's update and the notice key (a developer key) work in every sequence.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/backend/BackendManager.h"
#include "game/cooking/InputManager.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/skills/SkillManager.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/RoutineRunner.h"
#include "tests/support/FakeCalls.h"
#include "tests/support/Harness.h"

namespace {

using Seq = GameManager::GameSequence;

class ManagersFrameLoop : public test::GameTest {
protected:
    void SetUp() override {
        engine::GameObject* root = engine::GameObject::Create("@Managers");
        root->AddComponent<RoutineRunner>();
        root->AddComponent<Managers>();
        std::map<std::string, std::string> map;
        std::string error;
        ASSERT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      map, error));
        ASSERT_TRUE(Managers::Data().OnSetData(map));
        GameManager& game = Managers::Game();
        game.SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        game.InitSaveData();
        Managers::Skill().Init();  // the cart skills a level-up draws from
        // The popups of the sequences are other parts' views; record what is asked for.
        game.calls().screens.Bind(screens);
        // The lobby's fire-gas timer is what the backend's update visibly does.
        Managers::Backend().nowState = BackendManager::State::Lobby;
        game.SetFireGasMax(30);
        game.SetFireGas(0);
        game.SetFireGasTimer(1000);
    }

    RootCalls answers;
    test::RecordingScreens screens{&answers};
    std::vector<std::string>& popups = screens.popups;
};

TEST_F(ManagersFrameLoop, DayUpdatesRunOnlyWhileOpen) {
    GameManager& game = Managers::Game();
    const struct {
        Seq sequence;
        bool dayRuns;
    } cases[] = {{Seq::Open, true},
                 {Seq::Levelup, false},
                 {Seq::Pause, false},
                 {Seq::Close, false},
                 {Seq::Server, false}};
    for (const auto& c : cases) {
        game.ChangeSequence(c.sequence);
        const float openTime = game.SaveData()->openTime;
        const float gasTimer = game.fireGasTimer();
        Step(10);
        EXPECT_EQ(game.SaveData()->openTime < openTime, c.dayRuns) << GameManager::SequenceName(c.sequence);
        EXPECT_LT(game.fireGasTimer(), gasTimer) << GameManager::SequenceName(c.sequence);
    }
}

TEST_F(ManagersFrameLoop, KeyNOpensTheNoticeInEverySequenceOnlyWithTheDeveloperKeys) {
    for (bool on : {false, true}) {
        InputManager::debugKeys = on;
        for (Seq s : {Seq::Server, Seq::Open, Seq::Pause, Seq::Levelup, Seq::Close}) {
            Managers::Game().ChangeSequence(s);
            popups.clear();
            PressKey(engine::Key::N);
            EXPECT_EQ(std::find(popups.begin(), popups.end(), "Popup_Notice") != popups.end(), on)
                << GameManager::SequenceName(s) << (on ? " on" : " off");
        }
    }
    InputManager::debugKeys = false;
}

TEST_F(ManagersFrameLoop, StoredLevelsAreClampedOnTheRootRunnerOnceTitleSkillsExist) {
    DataManager later;  // title data not yet in
    GameData daily;
    daily.repairSkillDict = {{0, 12}};
    daily.CheckDate(later, Managers::Calls().later);
    Step();
    EXPECT_EQ(daily.repairSkillDict[0], 12);
    std::map<std::string, std::string> map;
    std::string error;
    ASSERT_TRUE(
        ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json", map, error));
    map["TitleSkill_0"] = "0,1.0,이름,인내시간 +{0}초,1.0,10,p";
    ASSERT_TRUE(later.OnSetData(map));
    Step(2);
    EXPECT_EQ(daily.repairSkillDict[0], 10);
}

}  // namespace
