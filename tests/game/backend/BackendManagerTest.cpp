#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/time/LocalClock.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/state/GameCalls.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/SaveData.h"
#include "tests/game/startup/StartupFixture.h"
#include "tests/support/FakeCalls.h"

namespace {

/// The backend manager of a bare root, logged in to the in-process service as a player of its own,
/// with the title data loaded, as after the start-up's login and title-data steps.
class BackendManagerTest : public StartupTest {
protected:
    void SetUp() override { Prepare("edge-player"); }

    void Prepare(const std::string& player) {
        auto login = Ask<service::LoginAnswer>(
            [&](service::BackendClient& c, auto done) { c.LoginWithCustomId(player, true, done); });
        ASSERT_TRUE(login.ok) << login.error.Report();
        backend().GetTitleData();
        ASSERT_TRUE(StepUntil([&] { return backend().isLoad_TitleData(); }, 10)) << log().Text();
    }

    static BackendManager& backend() { return Managers::Backend(); }
    static GameManager& game() { return Managers::Game(); }

    void Store(service::PlayerDataMap data) {
        auto done =
            Ask<service::Done>([&](service::BackendClient& c, auto cb) { c.UpdatePlayerData(data, cb); });
        ASSERT_TRUE(done.ok) << done.error.Report();
    }
    void LoadUserData() {
        backend().GetUserData();
        StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    }
    /// A sound progress record of a day in play.
    std::string StoredRun() {
        SaveData run(true, Managers::Data(), game());
        run.selectCount = 1;
        return run.ToJson();
    }

    test::RecordingSounds fakeSounds;
    test::RecordingRewards fakeRewards;
    test::CountingLobby fakeLobby;
};

}  // namespace

TEST_F(BackendManagerTest, PlayerDataAnswersAreAppliedByTheStoredRecords) {
    const int year = engine::LocalClock::Now().Year();
    struct Case {
        const char* name;
        service::PlayerDataMap stored;
        bool runLoaded;
    };
    const std::vector<Case> cases = {
        {"nothing stored (a new account)", {}, false},
        {"the run stored as the text null", {{"SaveData", "null"}}, false},
        {"the daily record stored as the literal null", {{"GameData", "null"}, {"SaveData", "null"}}, false},
        // The day in progress is the service's open day; a record an earlier build stored under
        // "SaveData" is not taken for it.
        {"a run stored by an earlier build", {{"SaveData", "<run>"}}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Relaunch();
        Prepare("case-" + std::to_string(i));
        service::PlayerDataMap stored = c.stored;
        if (stored.count("SaveData") && stored["SaveData"] == "<run>") {
            stored["SaveData"] = StoredRun();
        }
        if (!stored.empty()) {
            Store(stored);
        }
        LoadUserData();
        ASSERT_TRUE(backend().isLoad_UserData());
        ASSERT_NE(game().GameData(), nullptr) << "a fresh daily record where none could be read";
        EXPECT_EQ(game().GameData()->log_year, year) << "the daily roll-over ran";
        EXPECT_EQ(game().GameData()->attendance_count, 1);
        EXPECT_EQ(game().SaveData() != nullptr, c.runLoaded);
    }
}

TEST_F(BackendManagerTest, AnUnreadableStoredRecordStopsTheLoadAndIsNeverOverwritten) {
    Store({{"GameData", "{\"repairSkillDict\": \"broken\""}});
    LoadUserData();
    EXPECT_FALSE(backend().isLoad_UserData());
    EXPECT_EQ(game().GameData(), nullptr);
    EXPECT_EQ(log().Count("Get UserData Error"), 1);
    backend().Save();
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    EXPECT_EQ(StoredPlayerData()["GameData"], "{\"repairSkillDict\": \"broken\"");
}

TEST_F(BackendManagerTest, SavingWritesBothRecordsExceptInTheTutorial) {
    LoadUserData();
    game().InitSaveData();
    backend().nowState = BackendManager::State::Tutorial;
    backend().Save();
    EXPECT_EQ(backend().pendingCalls(), 0u) << "nothing may be sent during the tutorial";
    EXPECT_TRUE(StoredPlayerData().empty());

    backend().nowState = BackendManager::State::Lobby;
    backend().Save();
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    service::PlayerDataMap stored = StoredPlayerData();
    EXPECT_EQ(stored["GameData"], game().GameData()->ToJson());
    EXPECT_EQ(stored["SaveData"], game().SaveData()->ToJson());
    EXPECT_EQ(log().Count("Successful user data send!"), 1);
}

TEST_F(BackendManagerTest, SaveDataClearWritesNullOnlyWhenARunIsStored) {
    LoadUserData();
    backend().nowState = BackendManager::State::Lobby;
    backend().SaveDataClear();
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    EXPECT_EQ(log().Count("SaveData Remove"), 0);
    EXPECT_EQ(StoredPlayerData().count("SaveData"), 0u) << "nothing is written without a stored run";

    Store({{"SaveData", StoredRun()}});
    game().SetSaveData(nullptr);
    backend().SaveDataClear();
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    EXPECT_EQ(log().Count("SaveData Remove"), 1);
    service::PlayerDataMap stored = StoredPlayerData();
    EXPECT_EQ(stored["SaveData"], "null");
    EXPECT_EQ(stored["GameData"], game().GameData()->ToJson());
}

TEST_F(BackendManagerTest, TheLobbyTimerAsksOnceBelowZeroAndNotWhenFull) {
    LoadUserData();
    backend().GetVirtualCurrencies();
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    StepSeconds(1.1f);  // the timer asks at most once a second
    Managers::Calls().lobby.Attach(fakeLobby);
    const int& refreshed = fakeLobby.timerRefreshes;
    backend().nowState = BackendManager::State::Lobby;

    // Full: the timer stands still and nothing is asked.
    game().SetFireGas(game().fireGasMax);
    game().SetFireGasTimer(12);
    backend().OnUpdate();
    EXPECT_EQ(game().fireGasTimer(), 12);
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(backend().pendingCalls(), 0u);

    // Below the maximum with the timer run out: one request, however many frames pass before
    // its answer.
    game().SetFireGas(game().fireGasMax - 5);
    game().SetFireGasTimer(0.001f);
    for (int frame = 1; frame <= 3; ++frame) {
        backend().OnUpdate();
        EXPECT_EQ(backend().pendingCalls(), 1u);
    }
    EXPECT_EQ(refreshed, 3);
    Step();  // the answers arrive: the service's balance and timer replace the local ones
    EXPECT_EQ(game().fireGas(), game().fireGasMax);

    // Outside the lobby the timer does not run.
    backend().nowState = BackendManager::State::Game;
    game().SetFireGas(0);
    backend().OnUpdate();
    EXPECT_EQ(backend().pendingCalls(), 0u);
}

TEST_F(BackendManagerTest, CurrencyChangesFollowTheServiceAnswer) {
    LoadUserData();
    backend().GetVirtualCurrencies();
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    backend().calls().rewards.Bind(fakeRewards);
    Managers::Calls().sounds.Bind(fakeSounds);
    const std::vector<std::pair<Define::AlarmType, int>>& alarms = fakeRewards.alarms;
    const std::vector<std::string>& sounds = fakeSounds.sounds;
    const int gas = game().fireGas();

    backend().AccumlateGas(7);
    EXPECT_EQ(game().fireGas(), gas) << "the wallet changes only when the service has answered";
    Step();
    EXPECT_EQ(game().fireGas(), gas + 7);
    EXPECT_EQ(alarms,
              (std::vector<std::pair<Define::AlarmType, int>>{{Define::AlarmType::GetReward_Gas, 7}}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"SFX/BuyPriceSuccess"}));
    EXPECT_EQ(backend().pendingCalls(), 1u) << "fire gas asks for the currencies again";
    Step();

    backend().AccumlateGold(100);
    Step();
    EXPECT_EQ(game().burnGold(), 100);
    EXPECT_EQ(alarms.size(), 2u);
    EXPECT_EQ(sounds.size(), 2u);
}
