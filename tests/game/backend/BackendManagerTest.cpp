#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/time/LocalClock.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/data/Labels.h"
#include "game/state/GameCalls.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/SaveData.h"
#include "service/api/Purchase.h"
#include "tests/game/startup/ServiceStore.h"
#include "tests/game/startup/StartupFixture.h"
#include "tests/support/FakeCalls.h"
#include "tests/support/TestSecrets.h"

namespace {

/// The backend manager of a bare root, logged in to the in-process service as a player of its own,
/// with the title data loaded, as after the start-up's login and title-data steps.
class BackendManagerTest : public StartupTest {
protected:
    // A fatal assertion in Prepare returns from Prepare alone; nothing follows it here, so
    // GoogleTest sees the failure and skips the test body.
    void SetUp() override { Prepare("edge-player"); }

    void Prepare(const std::string& player) {
        auto login = Ask<service::LoginAnswer>([&](service::BackendClient& c, auto done) {
            c.LoginWithCustomId(player, service::testing::TestSecretFor(player), true, done);
        });
        ASSERT_TRUE(login.ok) << login.error.Report();
        backend().GetTitleData();
        ASSERT_TRUE(StepUntil([&] { return backend().isLoad_TitleData(); }, 10)) << log().Text();
    }

    static BackendManager& backend() { return Managers::Backend(); }
    static GameManager& game() { return Managers::Game(); }

    void Store(service::PlayerDataMap data) {
        // The daily record is the service's now; one stored by an earlier build goes into the store.
        if (auto record = data.find("GameData"); record != data.end()) {
            gametest::PutInStore("GameData", record->second);
            data.erase(record);
        }
        if (data.empty()) {
            return;
        }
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
    const engine::DateTime now = engine::LocalClock::Now();
    constexpr int kRefilled = -1;  // the day's fresh count from the title data
    // A daily record with today's gas charges spent, on day 3 of attendance with today's check done.
    auto spentOn = [](int year, int month, int day) {
        return [=](GameData& d) {
            d.log_year = year;
            d.log_month = month;
            d.log_day = day;
            d.gasChargeCount_Gold = 0;
            d.attendance_count = 3;
            d.attendance_check = true;
        };
    };
    struct Case {
        const char* name;
        service::PlayerDataMap stored;
        std::function<void(GameData&)> daily;  // a daily record to store, made from a fresh one
        bool runLoaded;
        int gasChargeCount_Gold;
        int attendance_count;
        bool attendance_check;  // today's attendance already taken
    };
    const std::vector<Case> cases = {
        {"nothing stored (a new account)", {}, nullptr, false, kRefilled, 1, false},
        {"the run stored as the text null", {{"SaveData", "null"}}, nullptr, false, kRefilled, 1, false},
        {"the daily record stored as the literal null",
         {{"GameData", "null"}, {"SaveData", "null"}},
         nullptr,
         false,
         kRefilled,
         1,
         false},
        // The day in progress is the service's open day; a record an earlier build stored under
        // "SaveData" is not taken for it.
        {"a run stored by an earlier build", {{"SaveData", "<run>"}}, nullptr, false, kRefilled, 1, false},
        // The day rolled over since: the counts refill and attendance moves to the next day.
        {"a daily record of an earlier day", {}, spentOn(2020, 1, 1), false, kRefilled, 4, false},
        // Still the same day: what was spent stays spent.
        {"a daily record of today", {}, spentOn(now.Year(), now.Month(), now.Day()), false, 0, 3, true},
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
        if (c.daily) {
            GameData daily(true, Managers::Data());
            c.daily(daily);
            stored["GameData"] = daily.ToJson();
        }
        if (!stored.empty()) {
            Store(stored);
        }
        LoadUserData();
        ASSERT_TRUE(backend().isLoad_UserData());
        const GameData* daily = game().GameData();
        ASSERT_NE(daily, nullptr) << "a fresh daily record where none could be read";
        EXPECT_EQ(std::vector<int>({daily->log_year, daily->log_month, daily->log_day}),
                  std::vector<int>({now.Year(), now.Month(), now.Day()}));
        const int refilled =
            static_cast<int>(Managers::Data().TitleValue(Label_TitleData::FireGasCharge_Gold_Count));
        ASSERT_GT(refilled, 0) << "the title data grants gas charges, so a refill shows";
        EXPECT_EQ(daily->gasChargeCount_Gold,
                  c.gasChargeCount_Gold == kRefilled ? refilled : c.gasChargeCount_Gold);
        EXPECT_EQ(daily->attendance_count, c.attendance_count);
        EXPECT_EQ(daily->attendance_check, c.attendance_check);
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
    EXPECT_EQ(gametest::StoredValue("GameData"), "{\"repairSkillDict\": \"broken\"");
}

TEST_F(BackendManagerTest, SavingWritesTheDayExceptInTheTutorial) {
    LoadUserData();
    game().InitSaveData();
    backend().nowState = BackendManager::State::Tutorial;
    backend().Save();
    EXPECT_EQ(backend().pendingCalls(), 0u) << "nothing may be sent during the tutorial";
    EXPECT_EQ(StoredPlayerData().count("SaveData"), 0u);

    // The day is the game's to save; the daily record is the service's, whatever the game holds.
    backend().nowState = BackendManager::State::Lobby;
    game().GameData()->repairSkillDict[0] = 5;
    backend().Save();
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);
    service::PlayerDataMap stored = StoredPlayerData();
    EXPECT_EQ(stored["SaveData"], game().SaveData()->ToJson());
    EXPECT_EQ(nlohmann::json::parse(stored["GameData"])["repairSkillDict"]["0"], 0);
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
    const int gold = game().burnGold();

    // A grant the service decides (the daily box: 300 gold, 5 gems, 10 gas) reaches the wallet with
    // its banners once answered.
    backend().Purchase(service::PurchaseRequest{.kind = service::PurchaseKind::DailyBox}, nullptr, nullptr);
    EXPECT_EQ(game().fireGas(), gas) << "the wallet changes only when the service has answered";
    StepUntil([] { return backend().purchasesInFlight() == 0; }, 10);
    EXPECT_EQ(game().fireGas(), gas + 10);
    EXPECT_EQ(game().burnGold(), gold + 300);
    EXPECT_EQ(alarms,
              (std::vector<std::pair<Define::AlarmType, int>>{{Define::AlarmType::GetReward_Gem, 5},
                                                              {Define::AlarmType::GetReward_Gold, 300},
                                                              {Define::AlarmType::GetReward_Gas, 10}}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"SFX/BuyPriceSuccess"}));
    StepUntil([] { return backend().pendingCalls() == 0; }, 10);

    // A spend the service prices (a day's start) reaches the wallet from its answer, with no banner;
    // the player's first day is the free guided one, so it is given up first.
    bool guided = false;
    backend().client().StartDay("guided", false, [&](const service::Result<service::DayStarted>& r) {
        ASSERT_TRUE(r.ok && r.value.tutorial) << r.error.Report();
        backend().client().AbandonDay(r.value.dayId,
                                      [&](const service::Result<service::DayAbandoned>&) { guided = true; });
    });
    StepUntil([&] { return guided; }, 10);
    ASSERT_TRUE(guided);
    bool started = false;
    backend().StartDay(false, [&](const BackendManager::DayOutcome& outcome) {
        EXPECT_EQ(outcome.error, nullptr) << outcome.message;
        started = true;
    });
    EXPECT_EQ(game().fireGas(), gas + 10);
    StepUntil([&] { return started; }, 10);
    EXPECT_EQ(game().fireGas(), gas + 10 - 5);
    EXPECT_EQ(alarms.size(), 3u);
}
