#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/platform/SignIn.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/LocalClock.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/backend/NetworkManager.h"
#include "game/data/DataManager.h"
#include "game/present/PlayerErrorText.h"
#include "game/present/UIManager.h"
#include "game/present/UI_Popup.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/views/loading/Scene_LoadingTitle.h"
#include "game/views/popups/Popup_Internet.h"
#include "tests/game/startup/ServiceStore.h"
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
    static std::string ReadProfile() {
        std::ifstream in(engine::SignIn::ProfilePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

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
    // Each step went through once (the bar moved to each step's target once, above): signed in,
    // and the title data, the player data and the currencies all loaded.
    EXPECT_FALSE(Network()->account().empty());
    EXPECT_TRUE(Network()->isTitleDataSuccess);
    EXPECT_TRUE(Network()->isUserDataSuccess);
    EXPECT_TRUE(Network()->isVirtualCurrenciesSuccess);
    EXPECT_TRUE(Managers::Backend().isLoad_TitleData());
    EXPECT_TRUE(Managers::Backend().isLoad_UserData());
    EXPECT_TRUE(Managers::Backend().isLoad_VirtualCurrencieData());

    // The touch screen comes with the player-data probe; the touch itself once the data are in.
    ASSERT_GE(seen.firstBaseGroupFrame, 0);
    ASSERT_GE(seen.firstTouchFrame, 0);
    EXPECT_LT(seen.firstBaseGroupFrame, seen.firstTouchFrame);
    EXPECT_LE(seen.userDataFrame, seen.firstTouchFrame);
    EXPECT_EQ(Find("LoadingGroup"), nullptr);

    // A new account: a fresh daily record (the service's, which the game's equals), no stored run,
    // and the save wrote the run.
    GameManager& game = Managers::Game();
    ASSERT_NE(game.GameData(), nullptr);
    EXPECT_EQ(game.SaveData(), nullptr);
    service::PlayerDataMap stored = StoredPlayerData();
    EXPECT_EQ(stored["SaveData"], "null");
    auto withoutTime = [](std::string json) {
        const size_t at = json.find("\"laterDate\"");
        return json.erase(at, json.find(',', at) - at);
    };
    EXPECT_EQ(withoutTime(stored["GameData"]), withoutTime(game.GameData()->ToJson()));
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
    EXPECT_EQ(Find("Scene_LoadingTitle"), nullptr) << "the loading screen has gone with its scene";
}

TEST_F(StartupRoadTest, SecondLaunchSignsInByItselfToTheSameAccountAndRecords) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    const std::string account = Network()->account();
    const std::string profile = ReadProfile();
    // Progress made during the first run: a title-skill level and gold, both through the backend.
    Managers::Game().GameData()->repairSkillDict[0] = 3;
    gametest::PushRecordToService(*Managers::Game().GameData());
    Managers::Backend().Save();
    gametest::GrantOnService("BG", 250);
    Managers::Backend().GetVirtualCurrencies();
    StepUntil([] { return Managers::Backend().pendingCalls() == 0; });
    ASSERT_EQ(Managers::Game().burnGold(), 250);

    Relaunch();
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    // The profile is known: no button to press, the game signs in by itself.
    EXPECT_EQ(Find("Popup_Account"), nullptr);
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    EXPECT_EQ(log().Count("Signed in by itself with the local profile"), 1);
    EXPECT_EQ(Network()->account(), account);
    ASSERT_NE(Managers::Game().GameData(), nullptr);
    EXPECT_EQ(Managers::Game().GameData()->repairSkillDict[0], 3);
    EXPECT_EQ(Managers::Game().burnGold(), 250);
    EXPECT_EQ(ReadProfile(), profile) << "the second sign-in kept the first profile";
}

// A player from a build before account secrets: the profile holds only the id and the account has
// no secret. The next launch gives the profile a secret, the account takes it at that login, and
// nothing of the progress is lost; from then on the id alone opens nothing.
TEST_F(StartupRoadTest, AProfileAndAnAccountFromBeforeSecretsKeepTheirProgress) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    const std::string account = Network()->account();
    gametest::GrantOnService("BG", 250);
    StepUntil([] { return Managers::Backend().pendingCalls() == 0; });
    {
        // What the earlier build left: a profile of the id alone, an account without a secret.
        std::ofstream(engine::SignIn::ProfilePath(), std::ios::trunc)
            << nlohmann::json{{"playerId", account}}.dump(2) << "\n";
        auto db =
            service::OpenConnection(gametest::ServiceDatabase(), service::Connection::Access::ReadWrite);
        db->Prepare("UPDATE players SET secret_hash = NULL").Run();
    }

    Relaunch();
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    EXPECT_EQ(Network()->account(), account);
    EXPECT_EQ(Managers::Game().burnGold(), 250);
    const auto profile = nlohmann::json::parse(ReadProfile());
    ASSERT_TRUE(profile.contains("secret")) << profile.dump();
    const std::string secret = profile["secret"].get<std::string>();
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(Network()->secret(), secret);

    // The account now holds that secret: another one is refused.
    auto stranger = Ask<service::LoginAnswer>([&](service::BackendClient& client, auto done) {
        client.LoginWithCustomId(account, std::string(64, '0'), false, done);
    });
    ASSERT_FALSE(stranger.ok);
    EXPECT_EQ(stranger.error.code, "unauthorized");
    auto owner = Ask<service::LoginAnswer>([&](service::BackendClient& client, auto done) {
        client.LoginWithCustomId(account, secret, false, done);
    });
    EXPECT_TRUE(owner.ok) << owner.error.Report();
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
    EXPECT_EQ(StoredPlayerData()["SaveData"], "null") << "the load's save went through";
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
    EXPECT_EQ(dynamic_cast<Popup_Internet*>(popup)->message(), Tr(Popup_Internet::kDefaultMessage));
    // The road stops at the first step: no login, so no title data asked for.
    EXPECT_FALSE(Network()->isTitleDataSuccess);
    EXPECT_FALSE(Managers::Backend().isLoad_TitleData());
    float bar = title->GetSlider(Scene_LoadingTitle::Sliders::Slider_Loading)->value();
    EXPECT_GT(bar, 0);
    EXPECT_LE(bar, 5);

    // Still offline: the retry closes the popup, probes again, fails again and opens another one.
    engine::Weak<UI_Popup> first(popup);
    ASSERT_TRUE(Tap("Btn_Retry"));
    Step(3);
    EXPECT_FALSE(first) << "the first popup closed";
    EXPECT_EQ(Managers::UI().popupCount(), 1);
    EXPECT_NE(dynamic_cast<Popup_Internet*>(Managers::UI().TopPopup()), nullptr);
    EXPECT_FALSE(Managers::Backend().isLoad_TitleData());

    engine::net::Http::SetOffline(false);
    ASSERT_TRUE(Tap("Btn_Retry"));
    RunRoad();
    EXPECT_TRUE(LoadFinished()) << log().Text();
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Loading);
    EXPECT_EQ(StoredPlayerData()["SaveData"], "null") << "the load's save went through";
}

TEST_F(StartupRoadTest, OfflineAtALaterStepRetriesThatStep) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    // The network drops while the title-data probe is out (its answer still comes: the probe was
    // made online), so the player-data probe after it fails.
    ASSERT_TRUE(StepUntil([&] {
        return Title()->GetText(Scene_LoadingTitle::Texts::Text_Loading)->text() == "재료 손질중...";
    }));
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
    // The retry ran the player-data step (not the road from its start) and it went through.
    EXPECT_TRUE(Network()->isUserDataSuccess);
    EXPECT_TRUE(Managers::Backend().isLoad_UserData());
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
    // The player reads what it means; what kept the service from starting is in the log.
    EXPECT_EQ(popup->message(), PlayerErrorText(service::Error{service::errc::kUnavailable, ""}));
    EXPECT_NE(log().Text().find("The backend answered HTTP 503"), std::string::npos);
    EXPECT_NE(log().Text().find("게임 서버를 시작하지 못했습니다."), std::string::npos);
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::None);
}

TEST_F(StartupRoadTest, ABackendCallFailingAfterItsProbeExplainsItToThePlayerAndRetries) {
    // The probe answers, but the backend is a server that is not there.
    int probes = 0;
    engine::net::Http::SetLocalHost("probe", [&probes](const std::string&) {
        ++probes;
        return engine::net::HttpResponse{true, 200, "ok", {}};
    });
    BackendSettings::Current().probeUrl = "local://probe/";
    BackendSettings::Current().transport = BackendSettings::Transport::Http;
    BackendSettings::Current().httpUrl = "http://127.0.0.1:1";
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    ASSERT_TRUE(StepUntil([&] { return Find("Popup_Internet") != nullptr; }));
    EXPECT_EQ(probes, 2) << "the connection step's probe and the login step's";
    auto* popup = dynamic_cast<Popup_Internet*>(Managers::UI().TopPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->message(), PlayerErrorText(service::Error{service::errc::kUnreachable, ""}));
    EXPECT_EQ(popup->message().find("cannot reach"), std::string::npos) << popup->message();
    EXPECT_NE(log().Text().find("cannot reach the backend"), std::string::npos)
        << "the detail goes to the log";
    // "다시 시도" runs the login step again: its probe, then the login, which fails the same way.
    engine::Weak<UI_Popup> first(popup);
    ASSERT_TRUE(Tap("Btn_Retry"));
    ASSERT_TRUE(StepUntil([&] { return !first && Find("Popup_Internet") != nullptr; }));
    EXPECT_EQ(probes, 3) << "only the login step ran again";
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::None);
    EXPECT_FALSE(Managers::Backend().isLoad_TitleData());
}

// A backend that would not be safe to reach is not reached, and the popup says why instead of
// blaming the player's internet: plain http to another machine without --insecure-http.
TEST_F(StartupRoadTest, AnInsecureBackendAddressIsRefusedAndExplained) {
    BackendSettings::Current().transport = BackendSettings::Transport::Http;
    BackendSettings::Current().httpUrl = "http://shop.bungeo.invalid:8470";
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    ASSERT_TRUE(StepUntil([&] { return Find("Popup_Internet") != nullptr; }));
    auto* popup = dynamic_cast<Popup_Internet*>(Managers::UI().TopPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->message().find("암호화되지 않은 주소"), std::string::npos) << popup->message();
    EXPECT_NE(log().Text().find("use https://"), std::string::npos) << log().Text();
}

TEST_F(StartupRoadTest, PausingAndQuittingSaveThroughTheProbe) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    RunRoad();
    ASSERT_TRUE(LoadFinished()) << log().Text();
    GameData* record = Managers::Game().GameData();
    record->freeGoldCount_AD = 2;
    const engine::DateTime longAgo = engine::LocalClock::Now().AddSeconds(-3600);
    record->laterDate = longAgo;

    // The pause notes when the player left and stores the record.
    engine::Input::InjectPause(true);
    ASSERT_TRUE(StepUntil([&] { return record->laterDate.SecondsSince(longAgo) > 3000; }, 20))
        << "the time of leaving";
    ASSERT_TRUE(StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 20));
    // The pause saves the day; the daily record stays the service's, whatever the game changed.
    EXPECT_EQ(nlohmann::json::parse(StoredPlayerData()["GameData"])["freeGoldCount_AD"], 1);
    EXPECT_EQ(record->freeGoldCount_AD, 2);
    // Back on another day: the daily counts roll over.
    record->log_year = 2020;
    engine::Input::InjectPause(false);
    Step(2);
    EXPECT_EQ(record->log_year, engine::LocalClock::Now().Year());
    EXPECT_EQ(record->freeGoldCount_AD,
              GameData::FreeAdvertDailyMax(Define::ADType::Rewarded_Burngold, Managers::Data()));

    // Offline at the quit: nothing is written and the player is told.
    // (The service renders the record's time of leaving as it answers, so that one field differs.)
    auto storedRecord = [this] {
        auto record = nlohmann::json::parse(StoredPlayerData()["GameData"]);
        record.erase("laterDate");
        return record;
    };
    const nlohmann::json stored = storedRecord();
    engine::net::Http::SetOffline(true);
    record->freeGoldCount_AD = 3;
    engine::Input::InjectQuit();
    Step(3);
    EXPECT_NE(Find("Popup_Internet"), nullptr);
    EXPECT_EQ(storedRecord(), stored);
    EXPECT_EQ(storedRecord()["freeGoldCount_AD"], 1);
}
