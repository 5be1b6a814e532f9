/*
 * Checks the day record and the daily record themselves: what a change of opening time announces,
 * what CheckDate does to counters and cooldowns, and how both records pass through JSON. The two
 * fixtures borrow a pointer to the record held by the game, so tests set its fields directly and
 * then call one method on it. Moving the clock changes nothing by itself; the daily record reacts
 * when CheckDate is called. The JSON tests need no game and mostly compare whole texts, so member
 * order and number format are part of what they protect.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/log/Log.h"
#include "game/state/GameData.h"
#include "game/state/SaveData.h"

namespace {

using engine::DateTime;

class OpenTimeWarnings : public CoreFixture {
protected:
    // The base SetUp has to come first, since Load parses the map it fills, and InitSaveData needs
    // the daily record Load creates.
    void SetUp() override {
        CoreFixture::SetUp();
        Load();
        game.InitSaveData();
        day = game.SaveData();
    }
    // Borrowed from the game; not to be used once the game drops or replaces its day record.
    SaveData* day = nullptr;
};

TEST_F(OpenTimeWarnings, ThirtySecondsShowsOnceUntilTheWarningCloses) {
    calls.roof.Attach(roof);
    const int& timerRefreshes = roof.timerRefreshes;
    // 30.51 rounds to 31, and one step of 0.016 brings it to 30.494, which rounds to 30, so the
    // warning falls on exactly this step.
    day->openTime = 30.51f;
    day->AddOpenTime(-0.016f);
    EXPECT_NEAR(day->openTime, 30.494f, 1e-4);
    EXPECT_EQ(warnings, std::vector<Define::TimeLimit>{Define::TimeLimit::Thirty});
    EXPECT_EQ(sounds, std::vector<std::string>{"SFX/HurryUp"});
    EXPECT_TRUE(day->isTimeCheck);
    // Ten more steps end near 30.334, which still rounds to 30. It is therefore isTimeCheck, not
    // the time, that holds back a second warning.
    for (int i = 0; i < 10; ++i) {
        day->AddOpenTime(-0.016f);
    }
    EXPECT_EQ(warnings.size(), 1u);
    // The timer is redrawn on each call, the first one and the ten after it, whether or not a
    // warning is shown.
    EXPECT_EQ(timerRefreshes, 11);
    day->isTimeCheck = false;  // the warning closed
    // 5.3 - 0.016 = 5.284 rounds to 5, which belongs to the countdown.
    day->openTime = 5.3f;
    day->AddOpenTime(-0.016f);
    EXPECT_EQ(warnings.back(), Define::TimeLimit::Counting);
    EXPECT_EQ(sounds.size(), 1u);  // the countdown has no hurry-up sound
}

TEST_F(OpenTimeWarnings, RushAtAMultipleOfTwentyFiveBringsGuests) {
    // The rush rows fit n = 3 + capacity - active - waiting. The first gives 3 + 3 - 2 - 1 = 3, a
    // capacity of -1 gives 3 + 0 = 3, four active guests with no capacity give -1 and so no calls,
    // and the last gives 3 + 3 = 6. Here r is the rounded time after the 10 added below.
    const struct {
        float from;
        int waitMax;
        int active;
        int waiting;
        bool rush;
        int calls;
    } cases[] = {
        {40, 3, 2, 1, true, 3},   // r = 50
        {40, -1, 0, 0, true, 3},  // a negative capacity counts as 0
        {40, 0, 4, 0, true, 0},   // n ≤ 0 calls nothing
        {41, 3, 0, 0, false, 0},  // r = 51
        {65, 3, 0, 0, true, 6},   // r = 75
    };
    for (const auto& c : cases) {
        warnings.clear();
        waitOrVisitCalls = 0;
        // Still set from an earlier row's warning; left on, it would silence this one.
        day->isTimeCheck = false;
        day->openTime = c.from;
        // The game offers only relative changes, so the difference to the present value is added:
        // going from 3 to -1 adds -4.
        game.AddGuestWaitMax(c.waitMax - game.guestWaitMax(), true);
        game.AddGuestWait(c.waiting - game.guestWait(), true);
        activeGuests = c.active;
        day->AddOpenTime(10);
        EXPECT_EQ(!warnings.empty(), c.rush) << c.from;
        if (c.rush) {
            EXPECT_EQ(warnings.back(), Define::TimeLimit::Wave);
        }
        EXPECT_EQ(waitOrVisitCalls, c.calls) << c.from << " " << c.waitMax;
    }
}

TEST_F(OpenTimeWarnings, RoundingIsToTheEvenNeighbour) {
    day->openTime = 29.5f + 1.0f;  // 30.5 rounds to 30
    // Adding zero leaves the time alone but still runs the warning check on it.
    day->AddOpenTime(0);
    // Rounding halves upward would give 31 here and no warning.
    EXPECT_EQ(warnings, std::vector<Define::TimeLimit>{Define::TimeLimit::Thirty});
    warnings.clear();
    // Cleared so that the silence that follows can come only from the rounded value.
    day->isTimeCheck = false;
    day->openTime = 31.5f;  // rounds to 32
    day->AddOpenTime(0);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(OpenTimeWarnings, DayCountersAndLogs) {
    engine::log::Capture cap;
    day->AddBurnGold(25);
    day->AddTotalOpenTime(3);
    EXPECT_TRUE(cap.Contains("## 붕어금화 입금 ##"));
    EXPECT_TRUE(cap.Contains("입금 : 25"));
    EXPECT_TRUE(cap.Contains("== 총 영업시간 =="));
    day->UpperSkillCount(7);
    day->UpperSkillCount(7);
    // The count begins at 0 in a new day record, and each call raises it by one.
    EXPECT_EQ(day->selectSkillDict[7], 2);
    // Attached only now, so the single level refresh below belongs to AddCartLevel.
    calls.roof.Attach(roof);
    const int& levelRefreshes = roof.levelRefreshes;
    day->AddCartLevel(1);
    EXPECT_EQ(day->cartLv, 2);
    EXPECT_EQ(levelRefreshes, 1);
}

class DailyRecord : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Load();
        record = game.GameData();
    }
    // Sets the clock and nothing more; CheckDate has to follow. The date must be a real one,
    // because the result of FromParts is dereferenced unchecked.
    void MoveClockTo(int y, int mo, int d, int h = 12) {
        engine::LocalClock::SetFixed(*DateTime::FromParts(y, mo, d, h, 0, 0, 0, 540));
    }
    float TitleValue(Label_TitleData label) const { return data.TitleValue(label); }
    GameData* record = nullptr;
};

// No CheckDate call is needed here: building the record in Load already stamps today's date and
// fills the counters.
TEST_F(DailyRecord, NewRecordIsRolledOverForToday) {
    EXPECT_EQ(record->repairSkillDict.size(), 16u);
    EXPECT_EQ(record->attendance_count, 1);
    EXPECT_EQ(record->log_year, 2024);
    EXPECT_EQ(record->log_month, 5);
    EXPECT_EQ(record->log_day, 10);
    EXPECT_EQ(record->gasChargeCount_Gold,
              static_cast<int>(TitleValue(Label_TitleData::FireGasCharge_Gold_Count)));
    EXPECT_EQ(record->freeGoldCount_AD, 1);
    // Each kind starts with its own cooldown length, the one its running cooldown ends with.
    const struct {
        float GameData::*left;
        Label_TitleData length;
    } cooldowns[] = {
        {&GameData::delay_receipt, Label_TitleData::Receipt_AD_Delay},
        {&GameData::delay_refresh, Label_TitleData::Refresh_AD_Delay},
        {&GameData::delay_free_gold, Label_TitleData::BurnGem_AD_Delay},
        {&GameData::delay_free_gem, Label_TitleData::BurnGem_AD_Delay},
        {&GameData::delay_free_gas, Label_TitleData::FireGasCharge_AD_Delay},
    };
    for (const auto& c : cooldowns) {
        EXPECT_FLOAT_EQ(record->*c.left, TitleValue(c.length)) << static_cast<int>(c.length);
    }
    EXPECT_EQ(record->freeGemCount_AD, GameData::FreeAdvertDailyMax(Define::ADType::Rewarded_Burngem, data));
}

TEST_F(DailyRecord, SameDayOnlyCatchesUpTheCooldowns) {
    // Zero charges and a taken gift serve as markers: a rollover would refill the first and clear
    // the second, so both must survive a check on the same day.
    record->gasChargeCount_Gold = 0;
    record->attendance_check = true;
    record->delay_receipt_check = true;
    record->delay_receipt = 100;
    record->delay_refresh_check = true;
    record->delay_refresh = 30;
    // Takes 40 seconds off both cooldowns: 100 becomes 60 and keeps running, while 30 runs out,
    // which clears its flag and puts its full length back.
    engine::LocalClock::Advance(40);
    record->CheckDate(data, calls.later);
    EXPECT_FLOAT_EQ(record->delay_receipt, 60);
    EXPECT_TRUE(record->delay_receipt_check);
    EXPECT_FLOAT_EQ(record->delay_refresh, TitleValue(Label_TitleData::Refresh_AD_Delay));
    EXPECT_FALSE(record->delay_refresh_check);
    EXPECT_EQ(record->gasChargeCount_Gold, 0);
    EXPECT_TRUE(record->attendance_check);
    EXPECT_EQ(record->attendance_count, 1);
}

TEST_F(DailyRecord, CooldownThatRanOutWhileAwayEnds) {
    record->delay_receipt_check = true;
    record->delay_receipt = 100;
    // The 50 seconds beyond the end are dropped; the cooldown returns to its full length, not to a
    // remainder.
    engine::LocalClock::Advance(150);
    record->CheckDate(data, calls.later);
    EXPECT_FALSE(record->delay_receipt_check);
    EXPECT_FLOAT_EQ(record->delay_receipt, TitleValue(Label_TitleData::Receipt_AD_Delay));
}

TEST_F(DailyRecord, NextDayRefillsAndAdvancesAttendance) {
    record->gasChargeCount_Gold = 0;
    record->gasChargeCount_AD = 0;
    record->delay_daily_check = true;
    record->delay_free_gem_check = true;
    record->delay_free_gem = 1;
    // The gift counts as taken, which is what lets attendance move from 1 to 2 at the rollover.
    record->attendance_check = true;
    // Eight in the morning is only 20 hours after the record was made, so a new day goes by the
    // calendar date and not by 24 elapsed hours.
    MoveClockTo(2024, 5, 11, 8);
    record->CheckDate(data, calls.later);
    EXPECT_EQ(record->log_day, 11);
    EXPECT_EQ(record->gasChargeCount_Gold,
              static_cast<int>(TitleValue(Label_TitleData::FireGasCharge_Gold_Count)));
    EXPECT_EQ(record->gasChargeCount_AD,
              static_cast<int>(TitleValue(Label_TitleData::FireGasCharge_AD_Count)));
    EXPECT_FALSE(record->delay_daily_check);
    EXPECT_FALSE(record->delay_free_gem_check);
    EXPECT_EQ(record->attendance_count, 2);
    EXPECT_FALSE(record->attendance_check);
    // Stamped with the present time, so the next cooldown catch-up starts from here and does not
    // count the same seconds twice.
    EXPECT_TRUE(record->laterDate.Identical(engine::LocalClock::Now()));

    // A day whose gift was not taken keeps the cycle day.
    MoveClockTo(2024, 5, 12);
    // The previous rollover cleared attendance_check and nobody set it since, so the count stays
    // at 2.
    record->CheckDate(data, calls.later);
    EXPECT_EQ(record->attendance_count, 2);
}

TEST_F(DailyRecord, AfterDaySevenComesDayOne) {
    // The last day of the cycle: the next step wraps to 1 instead of reaching 8.
    record->attendance_count = 7;
    record->attendance_check = true;
    // The day number drops from 10 to 1 while the month goes up, and this must still count as a
    // new day.
    MoveClockTo(2024, 6, 1);
    record->CheckDate(data, calls.later);
    EXPECT_EQ(record->attendance_count, 1);
}

TEST_F(DailyRecord, ClockSetBackWithinTheMonthDoesNotRollOver) {
    record->log_year = 2024;
    record->log_month = 5;
    record->log_day = 20;
    // Zero again marks whether a refill happened.
    record->gasChargeCount_Gold = 0;
    record->CheckDate(data, calls.later);  // today is the 10th
    EXPECT_EQ(record->gasChargeCount_Gold, 0);
    EXPECT_EQ(record->log_day, 20);

    // Year, month and day are compared each on its own: the 20th of last year's December is
    // "before" today although its day and month are larger.
    record->log_year = 2023;
    record->log_month = 12;
    record->CheckDate(data, calls.later);
    // The rollover writes today's date even though the stored day number, 20, was larger.
    EXPECT_EQ(record->log_day, 10);
}

TEST_F(DailyRecord, StoredLevelsAreClampedToALoweredMaximum) {
    // The sixth field, 10, is the highest level this row allows, so a stored 12 is cut to 10 and a
    // 3 under another skill stays.
    titleData["TitleSkill_0"] = "0,1.0,이름,인내시간 +{0}초,1.0,10,p";
    DataManager fresh;
    ASSERT_TRUE(fresh.OnSetData(titleData));
    record->repairSkillDict[0] = 12;
    record->repairSkillDict[1] = 3;
    record->CheckDate(fresh, calls.later);
    EXPECT_EQ(record->repairSkillDict[0], 10);
    EXPECT_EQ(record->repairSkillDict[1], 3);

    // Without the title-skill table the clamp waits for it.
    DataManager empty;
    record->repairSkillDict[0] = 12;
    record->CheckDate(empty, calls.later);
    EXPECT_EQ(record->repairSkillDict[0], 12);
    // Exactly one entry: the checks that had the table, in Load and with `fresh`, left nothing
    // waiting.
    ASSERT_EQ(later.waiting.size(), 1u);
    // The entry's condition is still false because `empty` never receives the table.
    EXPECT_FALSE(later.waiting[0].first());
}

// --- JSON form ---

const char* kGoldenSaveData =
    R"({"selectSkillDict":{"0":0,"1":2,"2":0,"3":0,"4":0,"5":0,"6":0,"7":1,"8":0,"9":0,"10":0,"11":0,"12":0,"13":0,)"
    R"("14":0,"15":0,"16":0,"17":0,"18":0,"19":0,"20":0,"21":0,"22":0,"23":0,"24":1,"25":1,"26":1,"27":1,"28":0,)"
    R"("29":0,"30":3,"31":0,"32":0,"33":0,"34":0,"35":0,"36":0,"37":0,"38":0,"39":0,"40":0,"41":0,"42":0,"43":0,)"
    R"("44":0},"cartLvMax":0,"cartLv":4,"cartExpMax":195.0,"cartExp":0.1,"openTime":60.0,)"
    R"("guestTotalVisitCount":12,"guestSuccessCount":9,"guestFailCount":2,"burnTotalSellCount":27,"burnGold":311,)"
    R"("refreshCount":0,"pickCount":1,"selectCount":1,"totalOpenTime":183.25,"refreshCount_AD":1,"boostMod":true,)"
    R"("isTimeCheck":false})";

// ToJson has to reproduce this text exactly, so the member order, the ".0" on whole floats, the
// seven-digit fraction of a second and the written-out offset are all fixed by it.
const char* kGoldenGameData =
    R"({"repairSkillDict":{"0":3,"1":0,"2":0,"3":1,"4":0,"5":2,"6":0,"7":0,"8":0,"9":0,"10":0,"11":0,"12":0,"13":0,)"
    R"("14":5,"15":0},"log_year":2024,"log_month":5,"log_day":10,"laterDate":"2024-05-10T21:15:30.1234567+09:00",)"
    R"("freeGoldCount_AD":1,"freeGemCount_AD":3,"gasChargeCount_Gold":2,"gasChargeCount_Gem":2,"gasChargeCount_AD":0,)"
    R"("delay_receipt_check":true,"delay_refresh_check":false,"delay_free_gold_check":false,)"
    R"("delay_free_gem_check":false,"delay_free_gas_check":true,"delay_receipt":240.0,"delay_refresh":180.0,)"
    R"("delay_free_gold":0.5,"delay_free_gem":180.0,"delay_free_gas":12.75,"delay_daily_check":true,)"
    R"("attendance_check":false,"attendance_count":4})";

TEST(RecordJson, GoldenSaveDataReadsAndWritesBack) {
    std::string error;
    auto record = SaveData::FromJson(kGoldenSaveData, error);
    ASSERT_TRUE(record.has_value()) << error;
    EXPECT_EQ(record->selectSkillDict.size(), 45u);
    EXPECT_EQ(record->selectSkillDict[1], 2);
    EXPECT_EQ(record->selectSkillDict[30], 3);
    EXPECT_EQ(record->cartLv, 4);
    EXPECT_FLOAT_EQ(record->cartExpMax, 195);
    // Compared exactly, not approximately: the short text 0.1 must read back as the very same
    // float.
    EXPECT_EQ(record->cartExp, 0.1f);
    EXPECT_EQ(record->openTime, 60.0f);
    EXPECT_EQ(record->burnGold, 311);
    EXPECT_EQ(record->totalOpenTime, 183.25f);
    EXPECT_TRUE(record->boostMod);
    EXPECT_FALSE(record->isTimeCheck);
    EXPECT_EQ(record->ToJson(), kGoldenSaveData);
}

TEST(RecordJson, GoldenGameDataReadsAndWritesBack) {
    std::string error;
    auto record = GameData::FromJson(kGoldenGameData, error);
    ASSERT_TRUE(record.has_value()) << error;
    EXPECT_EQ(record->repairSkillDict.size(), 16u);
    EXPECT_EQ(record->repairSkillDict[14], 5);
    // The hour is the local one as written; in UTC it would be 12.
    EXPECT_EQ(record->laterDate.Hour(), 21);
    EXPECT_EQ(record->laterDate.OffsetMinutes(), 540);
    EXPECT_TRUE(record->delay_receipt_check);
    EXPECT_EQ(record->delay_free_gold, 0.5f);
    EXPECT_EQ(record->attendance_count, 4);
    EXPECT_EQ(record->ToJson(), kGoldenGameData);
}

TEST(RecordJson, RecordsRoundTripToIdenticalText) {
    SaveData day;
    // Gives all 45 skills a value from 0 to 2, so a lost or swapped entry would mostly show in the
    // text.
    for (int i = 0; i < 45; ++i)
        day.selectSkillDict[i] = i % 3;
    // One third has no short decimal form, so too few written digits would change the value. The
    // next lines add a negative number, 2^24 with its eight digits, and one small enough for an
    // exponent.
    day.cartExp = 1.0f / 3.0f;
    day.openTime = -0.016f;
    day.totalOpenTime = 16777216.0f;
    day.cartExpMax = 1e-7f;
    std::string error;
    std::string first = day.ToJson();
    auto back = SaveData::FromJson(first, error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->ToJson(), first);
    EXPECT_EQ(back->cartExp, day.cartExp);

    GameData daily;
    // The last 100-nanosecond tick of a year, with an offset of -330 minutes that must be written
    // as -05:30.
    daily.laterDate = *DateTime::FromParts(2023, 12, 31, 23, 59, 59, 9'999'999, -330);
    daily.delay_refresh = 179.99f;
    daily.repairSkillDict = {{0, 1}, {15, 10}};
    first = daily.ToJson();
    auto backDaily = GameData::FromJson(first, error);
    ASSERT_TRUE(backDaily.has_value()) << error;
    EXPECT_EQ(backDaily->ToJson(), first);
    EXPECT_NE(first.find("\"laterDate\":\"2023-12-31T23:59:59.9999999-05:30\""), std::string::npos);
}

TEST(RecordJson, FloatsKeepAFractionalPart) {
    SaveData day;
    day.openTime = 60;
    day.cartExp = 0.1f;
    // Large values switch to exponent form, 1E+07, which gets no ".0".
    day.totalOpenTime = 1e7f;
    std::string text = day.ToJson();
    EXPECT_NE(text.find("\"openTime\":60.0,"), std::string::npos);
    EXPECT_NE(text.find("\"cartExp\":0.1,"), std::string::npos);
    EXPECT_NE(text.find("\"totalOpenTime\":1E+07,"), std::string::npos);
    // An empty map is still written, as {}, and not left out.
    EXPECT_NE(text.find("\"selectSkillDict\":{},"), std::string::npos);
}

TEST(RecordJson, ReadingIsTolerantOfOrderUnknownAndMissingMembers) {
    std::string error;
    // An unknown member is skipped together with its array, "CARTLV" matches cartLv regardless of
    // case, and the whole number 5 is accepted for a float.
    auto day = SaveData::FromJson(R"({"isTimeCheck":true,"future":[1,2],"CARTLV":3,"cartExp":5})", error);
    ASSERT_TRUE(day.has_value()) << error;
    EXPECT_TRUE(day->isTimeCheck);
    EXPECT_EQ(day->cartLv, 3);
    EXPECT_EQ(day->cartExp, 5.0f);
    EXPECT_TRUE(day->selectSkillDict.empty());
    EXPECT_EQ(day->openTime, 0.0f);

    auto daily = GameData::FromJson("{}", error);
    ASSERT_TRUE(daily.has_value()) << error;
    // A missing member keeps the record's default, which is 1 for the attendance day and not 0.
    EXPECT_EQ(daily->attendance_count, 1);
    EXPECT_TRUE(daily->repairSkillDict.empty());
}

TEST(RecordJson, UnsoundTextIsAReportedFailure) {
    // The cases cover text that breaks off, roots that are not objects, values of the wrong type,
    // a map key that is not a number, and 1e300, which lies beyond the float range of about
    // 3.4e38.
    const char* bad[] = {
        "{\"cartLv\":",
        "[1,2]",
        "\"text\"",
        R"({"cartLv":"4"})",
        R"({"cartLv":4.5})",
        R"({"boostMod":1})",
        R"({"selectSkillDict":{"a":1}})",
        R"({"selectSkillDict":{"1":true}})",
        R"({"cartExp":1e300})",
    };
    for (const char* text : bad) {
        // Declared inside the loop, so a message can come only from the text being read.
        std::string error;
        EXPECT_FALSE(SaveData::FromJson(text, error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    EXPECT_FALSE(GameData::FromJson(R"({"laterDate":"yesterday"})", error).has_value());
    // The message has to name the member that failed.
    EXPECT_NE(error.find("laterDate"), std::string::npos);

    // null is the stored form of "no record", not an error.
    EXPECT_FALSE(SaveData::FromJson("null", error).has_value());
    // `error` still held the laterDate message, so finding it empty shows that reading clears it.
    EXPECT_TRUE(error.empty());
}

}  // namespace
