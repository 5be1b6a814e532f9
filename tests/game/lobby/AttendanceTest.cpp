#include <gtest/gtest.h>

#include "engine/time/LocalClock.h"
#include "game/views/attendance/AttendanceBox.h"
#include "game/views/attendance/Popup_Attendance.h"
#include "tests/game/lobby/LobbyFixture.h"
#include "tests/game/startup/ServiceStore.h"

namespace {

class AttendanceTest : public LobbyPopupTest {
protected:
    void SetUp() override {
        engine::LocalClock::SetFixed(engine::LocalClock::Now());
        Enter(false);
    }
    void TearDown() override { engine::LocalClock::UseSystem(); }

    /// The box of `day` (1 to 7) in the open calendar.
    engine::GameObject* Day(int day) {
        engine::GameObject* popup = h.Find("Popup_Attendance");
        if (!popup) {
            return nullptr;
        }
        const char* row = day <= 3 ? "Panel/First" : day <= 6 ? "Panel/Second" : "Panel/Third";
        const int at = day <= 3 ? day - 1 : day <= 6 ? day - 4 : 0;
        return popup->Find(row)->transform()->GetChild(at)->gameObject();
    }
    static bool Shows(engine::GameObject* box, const char* marker) {
        engine::GameObject* found = box ? box->Find(marker) : nullptr;
        return found && found->activeSelf();
    }
    /// Which days are stamped and which one offers its gift, as "SSS.T..." for days 1 to 7.
    std::string Calendar() {
        std::string shown;
        for (int day = 1; day <= 7; ++day) {
            engine::GameObject* box = Day(day);
            shown += Shows(box, "Lock") ? 'S' : Shows(box, "Touch") ? 'T' : '.';
        }
        return shown;
    }
    void Reopen() {
        Managers::UI().CloseAllPopupUI();
        h.Step();
        Open<Popup_Attendance>("Popup_Attendance");
    }
    /// The next calendar day `days` on, with the record rolled over as at a start.
    void Later(int days) {
        Managers::UI().CloseAllPopupUI();
        engine::LocalClock::Advance(days * 24 * 3600.0);
        Record().CheckDate(Managers::Data(), Managers::Calls().later);
        gametest::PushRecordToService(Record());  // the service's day rolled over alike
        Managers::Backend().Save();
        Settle();
    }
    void Take(int day) {
        ASSERT_NE(Day(day), nullptr);
        h.TapAt(test::Harness::CanvasCentre(*Day(day)));
        Settle();
    }
};

}  // namespace

TEST_F(AttendanceTest, TheFirstStartOpensTheCalendarByItselfOnDayOne) {
    EXPECT_EQ(Record().attendance_count, 1);
    ASSERT_NE(h.Find("Popup_Attendance"), nullptr);
    h.StepSeconds(0.3f);
    EXPECT_EQ(Calendar(), "T......");
    EXPECT_EQ(TextIn(Day(1), "DayBand/Text_Day"), "DAY 1");
    EXPECT_EQ(TextIn(Day(1), "Text_Reward"), "200");
    EXPECT_EQ(TextIn(Day(7), "Text_Gem"), "20");
    EXPECT_TRUE(NoMissingAssets()) << h.log().Text();
}

TEST_F(AttendanceTest, DayThreeTakenStaysTakenAndTheLobbyDoesNotAskAgainThatDay) {
    Record().attendance_count = 3;
    gametest::PushRecordToService(Record());  // the service holds the state
    Reopen();
    EXPECT_EQ(Calendar(), "SST....");
    h.TapAt(test::Harness::CanvasCentre(*Day(3)));
    EXPECT_FALSE(Record().attendance_check);  // set with the grant, not before
    Settle();
    EXPECT_TRUE(Record().attendance_check);
    EXPECT_EQ(Calendar(), "SSS....");
    EXPECT_EQ(Managers::Game().burnGem(), 15);  // day 3 gives five gems
    EXPECT_EQ(StoredRecord()["attendance_check"], true);
    Reopen();
    EXPECT_EQ(Calendar(), "SSS....");
    // A tap on the given day asks nothing more.
    Take(3);
    EXPECT_EQ(Managers::Game().burnGem(), 15);

    Managers::UI().CloseAllPopupUI();
    ASSERT_TRUE(h.LoadScene("Lobby"));
    Settle();
    EXPECT_EQ(h.Find("Popup_Attendance"), nullptr);
}

TEST_F(AttendanceTest, ASkippedCalendarDayNeitherSkipsNorRestartsTheCycle) {
    Record().attendance_count = 3;
    gametest::PushRecordToService(Record());  // the service holds the state
    Reopen();
    Take(3);
    Later(2);
    EXPECT_EQ(Record().attendance_count, 4);
    Reopen();
    EXPECT_EQ(Calendar(), "SSST...");
    // A visit without taking it: the next day offers the same day again.
    Later(1);
    Reopen();
    EXPECT_EQ(Calendar(), "SSST...");
}

TEST_F(AttendanceTest, DaySevenGivesAllThreeAndTheNextDayStartsOver) {
    Record().attendance_count = 7;
    gametest::PushRecordToService(Record());  // the service holds the state
    Reopen();
    Take(7);
    EXPECT_EQ(Managers::Game().burnGold(), 1000);
    EXPECT_EQ(Managers::Game().burnGem(), 30);
    EXPECT_EQ(Managers::Game().fireGas(), 45);
    EXPECT_EQ(Calendar(), "SSSSSSS");
    Later(1);
    EXPECT_EQ(Record().attendance_count, 1);
    Reopen();
    EXPECT_EQ(Calendar(), "T......");
}

// The service refuses the gift (the fire gas would pass its ceiling): the day stays open, nothing
// is granted, and it can be taken once there is room.
TEST_F(AttendanceTest, ARefusedGiftLeavesTheDayUntaken) {
    Record().attendance_count = 2;            // five fire gas
    gametest::PushRecordToService(Record());  // the service holds the state
    gametest::GrantOnService("FG", 2'147'483'647 - 30 - 2);
    Managers::Backend().GetVirtualCurrencies();
    Settle();
    Reopen();
    const int gas = Managers::Game().fireGas();
    Take(2);
    EXPECT_FALSE(Record().attendance_check);
    EXPECT_EQ(Calendar(), "ST.....");
    EXPECT_EQ(Managers::Game().fireGas(), gas);
    EXPECT_EQ(StoredRecord()["attendance_check"], false);
    EXPECT_TRUE(h.log().Contains("balance_limit"));
    ASSERT_TRUE(SpendGas(100));
    Take(2);
    EXPECT_TRUE(Record().attendance_check);
    EXPECT_EQ(Calendar(), "SS.....");
}
