#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/platform/SignIn.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/backend/NetworkManager.h"
#include "game/present/UIManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/views/loading/Scene_LoadingTitle.h"
#include "game/views/popups/Popup_Internet.h"
#include "tests/game/startup/StartupFixture.h"

namespace {

/// What the title screen showed at the end of each frame, each value once, in order.
struct Observed {
    std::vector<std::string> texts;
    std::vector<float> barTargets;
    std::vector<int> handleStates;
    int firstBaseGroupFrame = -1;
    int firstTouchFrame = -1;
    int userDataFrame = -1;

    template <class T>
    static void Add(std::vector<T>& list, const T& value) {
        if (list.empty() || list.back() != value) {
            list.push_back(value);
        }
    }
};

class StartupRoadTest : public StartupTest {
protected:
    Scene_LoadingTitle* Title() { return Managers::UI().GetSceneUI<Scene_LoadingTitle>(); }
    NetworkManager* Network() { return Find("@Managers")->GetComponent<NetworkManager>(); }

    /// Runs the frames after the sign-in until the load has finished, recording the title screen.
    Observed RunRoad(int limit = 300) {
        Observed seen;
        for (int frame = 0; frame < limit; ++frame) {
            if (frame > 0) {
                Step();
            }
            Scene_LoadingTitle* title = Title();
            if (!title) {
                break;
            }
            if (engine::Text* text = title->GetText(Scene_LoadingTitle::Texts::Text_Loading)) {
                Observed::Add(seen.texts, text->text());
            }
            if (title->lastBarTarget() >= 0) {
                Observed::Add(seen.barTargets, title->lastBarTarget());
            }
            if (engine::Animator* handle =
                    title->GetAnimator(Scene_LoadingTitle::Animators::Animator_Handle)) {
                Observed::Add(seen.handleStates, handle->GetInteger("State"));
            }
            if (seen.firstBaseGroupFrame < 0 && Find("BaseGroup")) {
                seen.firstBaseGroupFrame = frame;
            }
            if (seen.firstTouchFrame < 0 && Find("Btn_Continue")) {
                seen.firstTouchFrame = frame;
            }
            if (seen.userDataFrame < 0 && Managers::Backend().isLoad_UserData()) {
                seen.userDataFrame = frame;
            }
            if (LoadFinished() && Managers::Backend().nowState == BackendManager::State::Loading &&
                Managers::Backend().pendingCalls() == 0 && engine::net::Http::pendingCount() == 0) {
                break;
            }
        }
        return seen;
    }
};

}  // namespace

TEST_F(StartupRoadTest, FirstLaunchSignsInLoadsInOrderAndSavesFreshRecords) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    EXPECT_NE(Find("@Managers"), nullptr);
    EXPECT_NE(Find("@EventSystem"), nullptr);
    ASSERT_NE(Find("Popup_Account"), nullptr);
    EXPECT_EQ(Find("Btn_Guest"), nullptr) << "the guest button has no action and is hidden";
    EXPECT_EQ(Find("BaseGroup"), nullptr);
    engine::Text* version = Title()->GetText(Scene_LoadingTitle::Texts::Text_AppVersion);
    EXPECT_EQ(version->text(), "v." + std::string(BUNGEO_VERSION));

    ASSERT_TRUE(Tap("Btn_SignIn"));
    EXPECT_EQ(Find("Popup_Account"), nullptr);
    const std::string account = Network()->account();
    EXPECT_EQ(account, engine::SignIn::Authenticate().playerId) << "the account is the local profile";

    Observed seen = RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Loading);

    // The status line follows the steps in order. Answers arrive a frame after their request here,
    // so a step may write over the one before it within a frame; what the player sees from frame
    // to frame is then a part of the whole list, in its order.
    const std::vector<std::string> steps = {
        "인터넷 연결 확인중...",
        "인터넷 연결 성공!",
        "로그인 시도중...",
        "환영합니다.\n" + account + "님",
        "재료 손질중...",
        "재료 준비 완료!",
        "사업자 등록증 불러오는 중...",
        "사업자 등록증 가져오기 성공!",
    };
    ASSERT_GE(seen.texts.size(), 4u);
    EXPECT_EQ(seen.texts.front(), "인터넷 연결 확인중...");
    EXPECT_EQ(seen.texts[1], "인터넷 연결 성공!");
    EXPECT_EQ(seen.texts.back(), "사업자 등록증 가져오기 성공!");
    size_t next = 0;
    for (const std::string& text : seen.texts) {
        while (next < steps.size() && steps[next] != text) {
            ++next;
        }
        EXPECT_LT(next, steps.size()) << "out of order: " << text;
    }
    // "로그인 시도중..." is written and overwritten by "인터넷 연결 성공!" in the same frame.
    EXPECT_EQ(std::count(seen.texts.begin(), seen.texts.end(), "로그인 시도중..."), 0);
    EXPECT_EQ(seen.barTargets, (std::vector<float>{5, 20, 50, 100}));
    EXPECT_EQ(seen.handleStates, (std::vector<int>{0, 1, 2, 5}));  // DOUGH, VLOW, LOW, VBURNT
    for (const char* line :
         {"인터넷1", "로그인2", "Successful login/account create!", "타이틀3", "타이틀 데이터 로드 성공",
          "유저4", "Recieved user data!", "유저 데이터 로드 성공", "재화5", "유저 재화 로드 성공",
          "Successful user data send!"}) {
        EXPECT_EQ(log().Count(line), 1) << line;
    }

    // The touch screen comes with the player-data probe; the touch itself once the data are in.
    ASSERT_GE(seen.firstBaseGroupFrame, 0);
    ASSERT_GE(seen.firstTouchFrame, 0);
    EXPECT_LT(seen.firstBaseGroupFrame, seen.firstTouchFrame);
    EXPECT_LE(seen.userDataFrame, seen.firstTouchFrame);
    EXPECT_EQ(Find("LoadingGroup"), nullptr);

    // A new account: a fresh daily record, no stored run, and the save wrote both.
    GameManager& game = Managers::Game();
    ASSERT_NE(game.GameData(), nullptr);
    EXPECT_EQ(game.SaveData(), nullptr);
    service::PlayerDataMap stored = StoredPlayerData();
    EXPECT_EQ(stored["SaveData"], "null");
    EXPECT_EQ(stored["GameData"], game.GameData()->ToJson());
    EXPECT_GT(game.fireGasMax, 0);
    EXPECT_GT(game.fireGas(), 0);

    // No "Tutorial" preference: the touch starts a day on the service and goes to the tutorial
    // with that day's record once the service has answered.
    CloseUpdateNotes();
    ASSERT_TRUE(Tap("Btn_Continue"));
    StepUntil([] { return engine::World::Get().activeSceneName() == "Tutorial"; }, 10);
    EXPECT_EQ(engine::World::Get().activeSceneName(), "Tutorial");
    ASSERT_NE(game.SaveData(), nullptr);
    EXPECT_EQ(game.SaveData()->dayId.size(), 32u);
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Tutorial);
    EXPECT_EQ(log().Count("Loading Scene Clear."), 1);
}

TEST_F(StartupRoadTest, SecondLaunchFindsTheSameAccountAndRecords) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    const std::string account = Network()->account();
    // Progress made during the first run: a title-skill level and gold, both through the backend.
    Managers::Game().GameData()->repairSkillDict[0] = 3;
    Managers::Backend().Save();
    Managers::Backend().AccumlateGold(250);
    StepUntil([] { return Managers::Backend().pendingCalls() == 0; });
    ASSERT_EQ(Managers::Game().burnGold(), 250);

    Relaunch();
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    EXPECT_EQ(Network()->account(), account);
    ASSERT_NE(Managers::Game().GameData(), nullptr);
    EXPECT_EQ(Managers::Game().GameData()->repairSkillDict[0], 3);
    EXPECT_EQ(Managers::Game().burnGold(), 250);
    EXPECT_EQ(log().Count("New local profile"), 1);
}

TEST_F(StartupRoadTest, WithTheTutorialDoneTheTouchGoesToTheLobbyAndTheLoadEndLeavesItsState) {
    engine::PlayerPrefs::SetInt("Tutorial", 1);
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    // The player touches as soon as the player data are in, before the currencies have arrived.
    ASSERT_TRUE(StepUntil([] { return Managers::Backend().isLoad_UserData(); }));
    ASSERT_FALSE(Managers::Backend().isLoad_VirtualCurrencieData());
    Managers::Game().ChangeScene(Define::Scene::Lobby);
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Lobby);
    ASSERT_TRUE(StepUntil([] { return LoadFinished(); }));
    Step(5);
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Lobby)
        << "the end of the load took the state back";
    EXPECT_EQ(engine::World::Get().activeSceneName(), "Lobby");
    EXPECT_EQ(Managers::Game().SaveData(), nullptr) << "the lobby makes the day's record itself";
    EXPECT_EQ(log().Count("Successful user data send!"), 1);
}

TEST_F(StartupRoadTest, OfflineStopsAtTheFirstStepAndRetryAfterGoingOnlineContinues) {
    engine::net::Http::SetOffline(true);
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    Step(20);
    Scene_LoadingTitle* title = Title();
    EXPECT_EQ(title->GetText(Scene_LoadingTitle::Texts::Text_Loading)->text(), "인터넷 연결 실패!");
    auto* popup = Managers::UI().TopPopup();
    ASSERT_NE(dynamic_cast<Popup_Internet*>(popup), nullptr);
    EXPECT_EQ(dynamic_cast<Popup_Internet*>(popup)->message(), Popup_Internet::kDefaultMessage);
    EXPECT_EQ(log().Count("로그인2"), 0) << "the road stops at the first step";
    float bar = title->GetSlider(Scene_LoadingTitle::Sliders::Slider_Loading)->value();
    EXPECT_GT(bar, 0);
    EXPECT_LE(bar, 5);

    // Still offline: the retry fails again and opens another popup.
    ASSERT_TRUE(Tap("Btn_Retry"));
    Step(3);
    EXPECT_EQ(Managers::UI().popupCount(), 1);
    EXPECT_EQ(log().Count("인터넷1"), 2);

    engine::net::Http::SetOffline(false);
    ASSERT_TRUE(Tap("Btn_Retry"));
    RunRoad();
    EXPECT_TRUE(LoadFinished()) << log().Text();
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Loading);
    EXPECT_EQ(log().Count("Successful user data send!"), 1);
}

TEST_F(StartupRoadTest, OfflineAtALaterStepRetriesThatStep) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    // The network drops while the title-data probe is out (its answer still comes: the probe was
    // made online), so the player-data probe after it fails.
    ASSERT_TRUE(StepUntil([&] { return log().Count("Successful login/account create!") == 1; }));
    engine::net::Http::SetOffline(true);
    ASSERT_TRUE(StepUntil([&] { return Find("Popup_Internet") != nullptr; }));
    EXPECT_EQ(Title()->GetText(Scene_LoadingTitle::Texts::Text_Loading)->text(), "사업자 등록증이 없습니다!");
    EXPECT_FALSE(Network()->isUserDataSuccess);
    EXPECT_EQ(Find("BaseGroup"), nullptr) << "the touch screen waits for the player-data step";
    EXPECT_EQ(Find("Popup_Update"), nullptr);
    engine::net::Http::SetOffline(false);
    ASSERT_TRUE(Tap("Btn_Retry"));
    RunRoad();
    EXPECT_TRUE(LoadFinished()) << log().Text();
    EXPECT_EQ(log().Count("유저4"), 2);
    EXPECT_EQ(log().Count("Successful login/account create!"), 1);
    EXPECT_EQ(Managers::UI().popupCount(), 1) << "the update notes open once";
}

TEST_F(StartupRoadTest, AServiceThatCannotStartIsExplainedOnThePopup) {
    // A database path inside a regular file cannot be opened.
    const std::filesystem::path blocker = dataDir() / "not-a-folder";
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    BackendSettings::Current().databasePath = blocker / "backend.sqlite";
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    ASSERT_TRUE(StepUntil([&] { return Find("Popup_Internet") != nullptr; }));
    auto* popup = dynamic_cast<Popup_Internet*>(Managers::UI().TopPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->message().find("게임 서버를 시작하지 못했습니다."), std::string::npos)
        << popup->message();
    EXPECT_NE(log().Text().find("The backend answered HTTP 503"), std::string::npos);
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::None);
}

TEST_F(StartupRoadTest, ABackendCallFailingAfterItsProbeShowsTheServiceMessageAndRetries) {
    // The probe answers, but the backend is a server that is not there.
    engine::net::Http::SetLocalHost("probe", [](const std::string&) {
        return engine::net::HttpResponse{true, 200, "ok", {}};
    });
    BackendSettings::Current().probeUrl = "local://probe/";
    BackendSettings::Current().transport = BackendSettings::Transport::Http;
    BackendSettings::Current().httpUrl = "http://127.0.0.1:1";
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    ASSERT_TRUE(StepUntil([&] { return Find("Popup_Internet") != nullptr; }));
    EXPECT_EQ(log().Count("Login Error"), 1);
    auto* popup = dynamic_cast<Popup_Internet*>(Managers::UI().TopPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->message().find("서버와 통신하지 못했습니다."), std::string::npos);
    EXPECT_NE(popup->message().find("cannot reach the backend"), std::string::npos) << popup->message();
    // "다시 시도" runs the login step again: its probe, then the login, which fails the same way.
    ASSERT_TRUE(Tap("Btn_Retry"));
    ASSERT_TRUE(StepUntil([&] { return log().Count("Login Error") == 2; }));
    EXPECT_EQ(log().Count("로그인2"), 2);
}

TEST_F(StartupRoadTest, PausingAndQuittingSaveThroughTheProbe) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    GameData* record = Managers::Game().GameData();
    record->freeGoldCount_AD = 2;

    engine::Input::InjectPause(true);
    ASSERT_TRUE(StepUntil([&] { return log().Count("Successful user data send!") == 2; }, 20));
    EXPECT_EQ(log().Count("어플 잠깐 내림"), 1);
    EXPECT_EQ(StoredPlayerData()["GameData"], record->ToJson());
    engine::Input::InjectPause(false);
    Step(2);
    EXPECT_EQ(log().Count("어플 잠깐 내렸다가 다시 복귀함"), 1);

    // Offline at the quit: nothing is written and the player is told.
    engine::net::Http::SetOffline(true);
    record->freeGoldCount_AD = 3;
    engine::Input::InjectQuit();
    Step(3);
    EXPECT_EQ(log().Count("어플 강제 종료함"), 1);
    EXPECT_EQ(log().Count("Successful user data send!"), 2);
    EXPECT_NE(Find("Popup_Internet"), nullptr);
    EXPECT_NE(StoredPlayerData()["GameData"], record->ToJson());
}
