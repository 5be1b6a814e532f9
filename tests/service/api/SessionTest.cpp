/*
 * Runs a Service over a scratch SQLite file to check how many sessions a player keeps and when
 * expired ones are deleted. Session ages follow a manual clock that the tests advance, while the
 * scheduled sweep is waited for in real time. Rows are counted over a separate connection, so a
 * session that is merely refused but still stored would show.
 */
#include <gtest/gtest.h>

#include <thread>

#include "service/api/Service.h"
#include "service/store/Database.h"
#include "service/util/ManualClock.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestSecrets.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using testing::TestSecretFor;

class SessionTest : public ::testing::Test {
protected:
    std::unique_ptr<Service> Open(size_t maxSessions, std::chrono::milliseconds sweep) {
        testing::WriteFixtureTitleData(dir_ / "td");
        ServiceOptions options;
        options.databasePath = dir_ / "backend.sqlite";
        options.titleDataDir = dir_ / "td";
        options.limits.maxSessionsPerPlayer = maxSessions;
        options.sessionSweepInterval = sweep;
        options.clock = clock_;
        auto opened = Service::Open(options);
        // The message is evaluated only when the check fails, so a good open with an empty problem
        // list never reaches at(0).
        EXPECT_TRUE(opened.service) << opened.problems.at(0);
        return std::move(opened.service);
    }

    // Counts the rows of all players together, expired but unswept ones included. COUNT(*) yields
    // exactly one row, so a single Step is enough.
    int64_t SessionRows() {
        Database db(dir_ / "backend.sqlite", Database::Access::ReadOnly);
        auto query = db.Prepare("SELECT COUNT(*) FROM sessions");
        query.Step();
        return query.ColumnInt(0);
    }

    testing::ScratchDir dir_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
};

// Each login adds a session; past the bound the oldest ones end, whichever order the logins came
// in, and another player's sessions are untouched.
TEST_F(SessionTest, APlayerKeepsOnlyItsNewestSessions) {
    auto service = Open(3, 0ms);
    std::vector<std::string> tickets;
    for (int i = 0; i < 5; ++i) {
        // Gives the logins distinct times, so that newest and oldest are well defined.
        clock_->Advance(1s);
        tickets.push_back(service->Login("alice", TestSecretFor("alice"), true).value.ticket);
    }
    std::string bob = service->Login("bob", TestSecretFor("bob"), true).value.ticket;
    for (int i = 0; i < 5; ++i) {
        // With a bound of 3 and five logins, 0 and 1 have ended and 2 to 4 still work.
        EXPECT_EQ(service->Authenticate(tickets[static_cast<size_t>(i)]).ok, i >= 2) << "login " << i;
    }
    EXPECT_TRUE(service->Authenticate(bob).ok);
    EXPECT_EQ(SessionRows(), 4);

    // Logins within the same millisecond still keep the one just issued.
    std::string last;
    // The clock stands still here, so time alone cannot tell these sessions apart. The ticket is
    // checked inside the loop because a later login may end it.
    for (int i = 0; i < 4; ++i) {
        last = service->Login("alice", TestSecretFor("alice"), true).value.ticket;
        EXPECT_TRUE(service->Authenticate(last).ok) << i;
    }
    EXPECT_EQ(SessionRows(), 4);
}

// Expired sessions of players who never log in again are deleted on the schedule.
TEST_F(SessionTest, ExpiredSessionsAreSweptOnASchedule) {
    auto service = Open(10, 20ms);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(
            service->Login("player" + std::to_string(i), TestSecretFor("player" + std::to_string(i)), true)
                .ok);
    }
    // The five sessions are now 29 days old and must survive; two days later, at 31, they must be
    // gone while the fresh one is 2 days old.
    clock_->Advance(std::chrono::hours(24 * 29));
    std::string fresh = service->Login("fresh", TestSecretFor("fresh"), true).value.ticket;
    // Spans five sweep intervals, enough for a sweep that deletes too early to show.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(SessionRows(), 6) << "nothing has expired yet";

    clock_->Advance(std::chrono::hours(24 * 2));
    // Polls for up to about 5 s (500 x 10 ms) and stops as soon as one row is left, so a slow
    // machine does not fail the test.
    for (int wait = 0; wait < 500 && SessionRows() > 1; ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(SessionRows(), 1);
    EXPECT_TRUE(service->Authenticate(fresh).ok);
    EXPECT_EQ(service->SweepExpiredSessions().value, 0);
}

}  // namespace
}  // namespace service
