/*
 * Checks how the game manager turns title data, repair-shop levels and a day record into the stats
 * and sequence of a running day. Most tests run StartDay, adjust the day record, and then call
 * Init, which derives the stats and picks the first sequence. Expected stats are read from the
 * loaded table through Base, so they follow the shipped data. Effects outside the manager are seen
 * in the engine's time scale and in the fixture's recorders. A last suite reads the new day record
 * as JSON.
 */
#include "game/state/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "CoreFixture.h"
#include "engine/log/Log.h"
#include "game/state/ISkillHandler.h"

namespace {

using Seq = GameManager::GameSequence;
using B = InGame_BaseLabel;

TEST(GameManagerTimes, GetTimes) {
    // Both parts are cut toward zero: 125.9 is 2 minutes and 5.9 seconds, shown as 5, and -3.5
    // stays at 0 minutes and -3 seconds instead of borrowing a minute.
    const struct {
        float t;
        int minutes;
        int seconds;
    } cases[] = {{125.9f, 2, 5}, {59.99f, 0, 59}, {-3.5f, 0, -3},
                 {60.0f, 1, 0},  {0.0f, 0, 0},    {3599.5f, 59, 59}};
    for (const auto& c : cases) {
        auto t = GameManager::GetTimes(c.t);
        EXPECT_EQ(t[0], c.minutes) << c.t;
        EXPECT_EQ(t[1], c.seconds) << c.t;
    }
}

class GameManagerTest : public CoreFixture {
protected:
    // The order is fixed: Load creates the record that ApplyLevels writes to, and InitSaveData
    // reads those levels while building the day. Init is left to the caller, so a test can change
    // the day record first.
    void StartDay() {
        Load();
        ApplyLevels();
        game.InitSaveData();
        ASSERT_NE(game.SaveData(), nullptr);
    }
};

TEST_F(GameManagerTest, InitWithoutTitleSkillLevelsGivesTheBaseStats) {
    StartDay();
    ASSERT_TRUE(game.Init());
    EXPECT_FLOAT_EQ(game.heatPushIncrease, Base(B::HeatIncrease));
    EXPECT_FLOAT_EQ(game.heatPerDecrease, Base(B::HeatPerSecond));
    EXPECT_EQ(game.guestWaitMax(), static_cast<int>(Base(B::GuestWaitCount)));
    EXPECT_FLOAT_EQ(game.guestPatientMax, Base(B::GuestPatientBonus));
    EXPECT_FLOAT_EQ(game.guestVisitDelay, Base(B::GuestVisitDelay));
    EXPECT_FLOAT_EQ(game.burnPriceBonus(), Base(B::BurnPriceBonus));
    EXPECT_FLOAT_EQ(game.burnCookTimeBonus, Base(B::BurnTimeBonus));
    EXPECT_FLOAT_EQ(game.burnExcellent(), Base(B::BurnExcellent));
    EXPECT_FLOAT_EQ(game.cartExpBonus, Base(B::CartExpBonus));
    EXPECT_FLOAT_EQ(game.burnDouble, Base(B::BurnDouble));
    EXPECT_FLOAT_EQ(game.burnSuccess, Base(B::BurnSuccess));
    EXPECT_FLOAT_EQ(game.guestPatientPerDecrease, Base(B::GuestPatientPerSecond));
    EXPECT_FLOAT_EQ(game.cartHeat(), Base(B::HeatDefault));
    EXPECT_FLOAT_EQ(game.successTime, Base(B::OrderSuccess));
    EXPECT_FLOAT_EQ(game.failedTime, Base(B::OrderFailed));
    EXPECT_EQ(game.cleanerPrice(), static_cast<int>(Base(B::CleanerSale)));
    EXPECT_FLOAT_EQ(game.finallyResult, 0);
    EXPECT_FLOAT_EQ(game.cartHeatLimit(), 0);
    EXPECT_EQ(game.sequence(), Seq::Open);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(GameManagerTest, TitleSkillsRaiseTheirStats) {
    // Power times level is 0.03 here, yet the stat rises by 3: this bonus is counted in percent.
    // Skill 1 below works the same way, 0.02 × 5 = 0.1 giving a result of 10.
    SetTitleSkill(4, 0.01f, 3);
    SetTitleSkill(7, 0.5f, 2);
    // A base of 0.9 tells truncation from rounding, which would give 3.
    titleData["BurnPriceBonus"] = "0.9";
    SetTitleSkill(14, 1.0f, 2);  // 0.9 + 2 = 2.9, truncated to 2
    SetTitleSkill(1, 0.02f, 5);
    // Comes to 1, as skill 7 does with 0.5 × 2; the visit delay and the cook time each go down by
    // that amount.
    SetTitleSkill(13, 0.2f, 5);
    StartDay();
    ASSERT_TRUE(game.Init());
    EXPECT_FLOAT_EQ(game.burnExcellent(), Base(B::BurnExcellent) + 3);
    EXPECT_FLOAT_EQ(game.guestVisitDelay, Base(B::GuestVisitDelay) - 1);
    EXPECT_FLOAT_EQ(game.burnPriceBonus(), 2);
    EXPECT_FLOAT_EQ(game.finallyResult, 10);
    EXPECT_FLOAT_EQ(game.burnCookTimeBonus, Base(B::BurnTimeBonus) - 1);
}

TEST_F(GameManagerTest, TitleSkillEightShortensThePenaltyOfAFailedOrder) {
    // 0.5 × 4 levels takes 2 off the base value.
    SetTitleSkill(8, 0.5f, 4);
    StartDay();
    ASSERT_TRUE(game.Init());
    EXPECT_FLOAT_EQ(game.failedTime, Base(B::OrderFailed) - 2);
}

TEST_F(GameManagerTest, NewDayRecordTakesTheRepairShopLevels) {
    // 5.0 × 4 levels is the 20 expected on top of the base opening time.
    SetTitleSkill(5, 5.0f, 4);
    SetTitleSkill(3, 1.0f, 1);
    SetTitleSkill(15, 1.0f, 1);
    SetTitleSkill(11, 0.6f, 1);  // truncated to no free selection
    Load();
    ApplyLevels();
    game.InitSaveData();
    const SaveData& day = *game.SaveData();
    EXPECT_EQ(day.selectSkillDict.size(), 45u);
    EXPECT_EQ(day.cartLv, 1);
    EXPECT_FLOAT_EQ(day.cartExpMax, 15);
    EXPECT_FLOAT_EQ(day.openTime, Base(B::OpenTimeMax) + 20);
    // The total starts equal to the remaining time, but it is a separate field: closing the day
    // compares the total with the advert delay.
    EXPECT_FLOAT_EQ(day.totalOpenTime, day.openTime);
    EXPECT_EQ(day.refreshCount, 1);
    EXPECT_EQ(day.pickCount, 1);
    EXPECT_EQ(day.selectCount, 0);
    EXPECT_EQ(day.refreshCount_AD, 1);

    // A stored day being continued is kept.
    game.SaveData()->cartLv = 4;
    game.InitSaveData();
    EXPECT_EQ(game.SaveData()->cartLv, 4);
}

// The pending picks (three here) are kept: the selection opens once for each of them.
TEST_F(GameManagerTest, ContinuedDayWithAPendingSelectionOpensLevelUpAfterOpen) {
    StartDay();
    // Must be set before Init, which looks at the pending picks when it chooses the sequence.
    game.SaveData()->selectCount = 3;
    ASSERT_TRUE(game.Init());
    EXPECT_EQ(game.sequence(), Seq::Levelup);
    EXPECT_EQ(game.SaveData()->selectCount, 3);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    // One request although three picks are pending: the selections are not all opened at once.
    EXPECT_EQ(popups, std::vector<std::string>{"Popup_Select"});
}

TEST_F(GameManagerTest, CloseShowsTheReceiptAndAnInterstitialOnlyForALongDay) {
    StartDay();
    ASSERT_TRUE(game.Init());
    const float adDelay = data.TitleValue(Label_TitleData::Receipt_AD_Delay);

    // The largest float below the delay. Together with the exact delay further down it pins the
    // limit: equal already counts as a long day.
    game.SaveData()->totalOpenTime = std::nextafter(adDelay, 0.0f);
    game.ChangeSequence(Seq::Close);
    EXPECT_TRUE(adverts.empty());
    EXPECT_EQ(popups, std::vector<std::string>{"Popup_Receipt"});
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);

    game.SaveData()->totalOpenTime = adDelay;
    // The sequence is already Close, and the advert still appears, so entering the same sequence
    // again runs its effects again.
    game.ChangeSequence(Seq::Close);
    EXPECT_EQ(adverts, std::vector<Define::ADType>{Define::ADType::Interstitial});

    game.ChangeSequence(Seq::Pause);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    game.ChangeSequence(Seq::Server);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(GameManagerTest, InitReappliesTheDaysCartSkillsWithTheirRecords) {
    // Neither this handler nor the factory below fills `data`, so a correct index in `applied`
    // shows that the skill's record was assigned before AllActivate ran. Activate records nothing,
    // so a call to it in place of AllActivate would leave the list empty.
    struct Handler : ISkillHandler {
        explicit Handler(std::vector<int>* applied) : applied(applied) {}
        void AllActivate() override { applied->push_back(data.index); }
        void Activate() override {}
        std::vector<int>* applied;
    };
    std::vector<int> applied;
    dayServices.makeHandler = [&](int label) -> std::unique_ptr<ISkillHandler> {
        return label >= 0 && label < 45 ? std::make_unique<Handler>(&applied) : nullptr;
    };
    StartDay();
    game.SaveData()->selectSkillDict[2] = 1;
    game.SaveData()->selectSkillDict[30] = 2;
    ASSERT_TRUE(game.Init());
    // Skills at level 0 are skipped, the order is ascending, and skill 30 appears once although
    // its level is 2: there is one AllActivate for a skill, not one for each level.
    EXPECT_EQ(applied, (std::vector<int>{2, 30}));
}

TEST_F(GameManagerTest, InitRefusesWithoutTheRecordsOrCompleteData) {
    titleData.erase("ClearanceSale");
    // Done by hand because Load asserts that OnSetData succeeds.
    data.OnSetData(titleData);
    game.SetDataManager(&data);
    game.SetGameData(std::make_unique<GameData>(true, data));
    // Both records are present, so the erased key is the remaining reason for Init to refuse.
    game.SetSaveData(std::make_unique<SaveData>());
    engine::log::Capture cap;
    EXPECT_FALSE(game.Init());
    EXPECT_EQ(game.sequence(), Seq::Server);
}

TEST_F(GameManagerTest, WalletAndStatChangesAddUpAndRefreshTheViewsStillListening) {
    Load();
    int refreshed = 0;
    int token = game.AddRefreshUI([&] { ++refreshed; });
    game.SetBurnGold(500);  // a balance the service answered is shown at once
    EXPECT_EQ(refreshed, 1);
    game.SetBurnGold(500);
    EXPECT_EQ(refreshed, 1) << "the same balance again redraws nothing";
    game.AddBurnGold(-100);
    EXPECT_EQ(game.burnGold(), 400);
    EXPECT_EQ(refreshed, 2);
    game.RemoveRefreshUI(token);
    const int64_t gas = game.fireGas();
    game.AddFireGas(5);
    EXPECT_EQ(game.fireGas(), gas + 5);
    EXPECT_EQ(refreshed, 2) << "a view that left is not called";
    // The wallet holds what the service may hold: balances past 2^31 are kept whole.
    game.SetBurnGem(int64_t{5'000'000'000});
    game.AddBurnGem(int64_t{3'000'000'000});
    EXPECT_EQ(game.burnGem(), int64_t{8'000'000'000});

    // Init has not run, so the starting values are read first and the differences checked. The two
    // additions to burnExcellent, 2.5 and 1, must add up to 3.5.
    const float excellent = game.burnExcellent(), push = game.heatPushIncrease, bonus = game.burnPriceBonus();
    game.AddBurnExcellent(2.5f);
    game.AddHeatPushIncrease(0.1f);
    game.AddBurnPriceBonus(3);
    game.AddBurnExcellent(1);
    EXPECT_FLOAT_EQ(game.burnExcellent(), excellent + 3.5f);
    EXPECT_FLOAT_EQ(game.heatPushIncrease, push + 0.1f);
    EXPECT_FLOAT_EQ(game.burnPriceBonus(), bonus + 3);
}

TEST_F(GameManagerTest, WaitingCounterShowsTheLineAgainstItsRoomWithoutTheGuestsAtTheCounter) {
    Load();
    const std::vector<std::pair<int, int>>& counters = roof.waits;
    calls.roof.Attach(roof);
    activeGuests = 2;
    // With true as the second argument the numbers change but the counter is not redrawn, so
    // several changes can end in a single update.
    game.AddGuestWaitMax(3, true);
    game.AddGuestWait(1, true);
    EXPECT_TRUE(counters.empty());
    game.AddGuestWaitMax(1, false);
    ASSERT_EQ(counters.size(), 1u);
    // One guest waits for 3 + 1 = 4 places. The two active guests are in neither number.
    EXPECT_EQ(counters[0], std::make_pair(1, 4));
}

TEST_F(GameManagerTest, ClearGameAndChangeScene) {
    StartDay();
    game.SaveData()->dayId = "0123456789abcdef0123456789abcdef";
    engine::log::Capture cap;
    game.ClearGame();
    EXPECT_EQ(game.SaveData(), nullptr);
    // The service is asked to close the day the record named (the tutorial's, unnamed, is not).
    EXPECT_EQ(dayServices.abandoned, std::vector<std::string>{"0123456789abcdef0123456789abcdef"});
    // This record has no day id, so clearing it must leave the list of abandoned days at one
    // entry.
    game.InitSaveData();
    ASSERT_NE(game.SaveData(), nullptr);
    game.ClearGame();
    EXPECT_EQ(dayServices.abandoned.size(), 1u);
    EXPECT_TRUE(cap.Contains("진행된 데이터가 모두 소멸합니다."));
    game.ChangeScene(Define::Scene::Lobby);
    EXPECT_EQ(dayServices.backendScenes, std::vector<Define::Scene>{Define::Scene::Lobby});
    EXPECT_EQ(screens.scenes, std::vector<Define::Scene>{Define::Scene::Lobby});
}

TEST_F(GameManagerTest, GetDateTimeIsTheTimeSinceLaterDate) {
    Load();
    // Load stamped the daily record at the fixed clock's noon, so the advance is the whole
    // difference.
    engine::LocalClock::Advance(42.5);
    EXPECT_FLOAT_EQ(game.GetDateTime(), 42.5f);
}

}  // namespace

namespace {

class NewDayJson : public CoreFixture {};

TEST_F(NewDayJson, NewDayRecordSerialisesWithEveryCartSkillAtZero) {
    Load();
    game.InitSaveData();
    const std::string text = game.SaveData()->ToJson();
    std::string zeros;
    for (int i = 0; i < 45; ++i) {
        // The inner parentheses make the right side a std::string; without them two character
        // pointers would be added, which does not compile.
        zeros += (i ? "," : "") + ("\"" + std::to_string(i) + "\":0");
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that also pins the member order.
    EXPECT_EQ(
        text.rfind("{\"selectSkillDict\":{" + zeros + "},\"cartLvMax\":0,\"cartLv\":1,\"cartExpMax\":15.0,",
                   0),
        0u)
        << text;
    // No day id until the service names the day, and no resume lists while they are empty: the
    // record reads as an earlier build wrote it.
    EXPECT_NE(text.find("\"boostMod\":false,\"isTimeCheck\":false}"), std::string::npos) << text;
}

TEST_F(NewDayJson, WhatAResumeNeedsReadsBackAndABrokenListIsAClearError) {
    Load();
    game.InitSaveData();
    SaveData& day = *game.SaveData();
    day.dayId = "00ff00ff00ff00ff00ff00ff00ff00ff";
    day.pendingPick = {3, 17, 40};
    day.shelf = {3, 6, 4};
    day.pans = {7, 0, 2, 1250};
    std::string error;
    std::optional<SaveData> back = SaveData::FromJson(day.ToJson(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->dayId, day.dayId);
    EXPECT_EQ(back->pendingPick, day.pendingPick);
    EXPECT_EQ(back->shelf, day.shelf);
    EXPECT_EQ(back->pans, day.pans);
    // Comparing the text also covers the members not checked one by one above.
    EXPECT_EQ(back->ToJson(), day.ToJson());
    // Each text breaks a list differently: an object in place of an array, a string among numbers,
    // and a number that is not whole.
    for (const char* bad : {R"({"shelf":{"0":3}})", R"({"pendingPick":[1,"two"]})", R"({"pans":[1.5]})"}) {
        EXPECT_FALSE(SaveData::FromJson(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
