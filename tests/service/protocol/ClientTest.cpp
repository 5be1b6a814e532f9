/*
 * Drives the game's client end to end, mostly over an in-process service on a scratch directory
 * and once over HTTP against a dead port. Calls are issued with a continuation, and that
 * continuation runs inside Poll on the test's own thread. Tests on default options poll in a loop
 * until the answer lands, while those passing {true} use Await, which polls exactly once. Together
 * they cover persistence across clients, start-up and connection failures, and the order and
 * timing of answers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/service/protocol/ProtocolFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using ::testing::HasSubstr;

// Nothing in these tests creates player/saves, so opening the service also has to cope with a
// database path whose folders are missing.
ServiceOptions GameOptions(const ScratchDir& dir) {
    ServiceOptions options;
    options.databasePath = dir / "player" / "saves" / "backend.sqlite";
    options.titleDataDir = dir / "td";
    return options;
}

/// Polls like a frame loop until `done` or the bound on frames runs out.
void PollUntil(BackendClient& client, const std::function<bool()>& done) {
    // The sleeps alone bound the wait at about 10 seconds (5000 × 2 ms). Running out is not
    // reported, so callers check their condition again afterwards.
    for (int frame = 0; frame < 5000 && !done(); ++frame) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(BackendClientTest, InProcessServiceKeepsThePlayersDataBetweenRuns) {
    ScratchDir dir;
    WriteFixtureTitleData(dir / "td");
    {
        // The inner scope destroys this client before the second one opens the same database.
        auto client = BackendClient::InProcess(GameOptions(dir));
        bool loggedIn = false;
        client->LoginWithCustomId("player-1", TestSecretFor("player-1"), true,
                                  [&](const Result<LoginAnswer>& r) {
                                      // A fatal assertion in a lambda leaves only the lambda.
                                      // loggedIn then stays false, and the assertion after the
                                      // polling stops the test itself.
                                      ASSERT_TRUE(r.ok) << r.error.Report();
                                      loggedIn = true;
                                      // A save made just before the client goes away is still written.
                                      client->UpdatePlayerData({{"Notes", "{\"day\":3}"}}, {});
                                      client->StartDay("day-1", false, {});
                                  });
        PollUntil(*client, [&] { return loggedIn; });
        ASSERT_TRUE(loggedIn);
    }
    // Await polls once, so this client needs the mode that has the answer ready at the next Poll.
    auto client = BackendClient::InProcess(GameOptions(dir), {true});
    auto login = Await<LoginAnswer>(*client, [&](auto done) {
        client->LoginWithCustomId("player-1", TestSecretFor("player-1"), true, done);
    });
    ASSERT_TRUE(login.ok);
    // Finding the existing account shows that the second run reads the first run's database.
    EXPECT_FALSE(login.value.newlyCreated);
    auto data = Await<PlayerDataMap>(*client, [&](auto done) { client->GetPlayerData({"Notes"}, done); });
    EXPECT_EQ(data.value, (PlayerDataMap{{"Notes", "{\"day\":3}"}}));
    // The day started just before is still open (the player's first, so it cost no gas).
    auto current = Await<CurrentDay>(*client, [&](auto done) { client->GetOpenDay(done); });
    ASSERT_TRUE(current.ok) << current.error.Report();
    EXPECT_TRUE(current.value.day);
    auto inventory = Await<Inventory>(*client, [&](auto done) { client->GetInventory(done); });
    // An ordinary fixture day costs 5, so a charged start would have lowered this balance.
    EXPECT_EQ(inventory.value.currencies["FG"].balance, 30);
}

TEST(BackendClientTest, SaysWhenAnAnswerIsReadyWithoutBeingPolled) {
    ScratchDir dir;
    WriteFixtureTitleData(dir / "td");
    std::promise<void> ready;
    BackendClient::Options options;
    // A promise accepts one value and throws on a second, so this test issues a single call.
    options.onAnswer = [&ready] { ready.set_value(); };
    auto client = BackendClient::InProcess(GameOptions(dir), options);
    bool loggedIn = false;
    client->LoginWithCustomId("player-1", TestSecretFor("player-1"), true,
                              [&](const Result<LoginAnswer>& r) { loggedIn = r.ok; });
    // The 60 seconds are only an upper limit; the wait ends as soon as the hook fires.
    ASSERT_EQ(ready.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(loggedIn);  // the continuation waits for the poll
    client->Poll();
    EXPECT_TRUE(loggedIn);
}

TEST(BackendClientTest, InProcessServiceThatCannotStartAnswersEveryCallWithItsReasons) {
    ScratchDir dir;
    WriteFixtureTitleData(dir / "td");
    ServiceOptions options = GameOptions(dir);
    // Any problem the validator returns keeps the service from starting. Two are returned to check
    // that the error carries them all, not just the first.
    options.validator = [](const TitleDataMap&) {
        return std::vector<std::string>{"Burn_Good has 2 fields, needs 4", "OrderMax is missing"};
    };
    auto client = BackendClient::InProcess(options, {true});
    auto login = Await<LoginAnswer>(
        *client, [&](auto done) { client->LoginWithCustomId("p", TestSecretFor("p"), true, done); });
    ASSERT_FALSE(login.ok);
    EXPECT_EQ(login.error.code, errc::kUnavailable);
    EXPECT_THAT(login.error.message, HasSubstr("Burn_Good has 2 fields, needs 4"));
    EXPECT_THAT(login.error.message, HasSubstr("OrderMax is missing"));
    // No login succeeded, yet the code is still kUnavailable: the start-up failure decides the
    // answer.
    auto titleData = Await<TitleDataMap>(*client, [&](auto done) { client->GetTitleData(done); });
    EXPECT_EQ(titleData.error.code, errc::kUnavailable);
}

TEST(BackendClientTest, HttpClientReportsAnUnreachableServer) {
    // Bind and stop a server to get a loopback port that nothing listens on.
    int port = 0;
    {
        ScratchDir dir;
        WriteFixtureTitleData(dir / "td");
        auto opened = Service::Open(GameOptions(dir));
        ASSERT_TRUE(opened.service);
        // Port 0 lets the system pick a free port, which is known only after Bind. The server is
        // declared after the service it refers to, so it is destroyed first.
        HttpServer server(*opened.service, HttpServerOptions{"127.0.0.1", 0, 2, ""});
        std::string error;
        ASSERT_TRUE(server.Bind(error)) << error;
        port = server.Port();
    }
    auto client =
        BackendClient::Http(HttpTransportOptions{"http://127.0.0.1:" + std::to_string(port)}, {true});
    auto login = Await<LoginAnswer>(
        *client, [&](auto done) { client->LoginWithCustomId("p", TestSecretFor("p"), true, done); });
    ASSERT_FALSE(login.ok);
    EXPECT_EQ(login.error.code, errc::kUnreachable);
    EXPECT_THAT(login.error.Report(), HasSubstr(std::to_string(port)));
}

TEST(BackendClientTest, WithoutTheTestModeAnswersArriveInALaterPoll) {
    ScratchDir dir;
    WriteFixtureTitleData(dir / "td");
    auto client = BackendClient::InProcess(GameOptions(dir));
    std::vector<int> answered;
    for (int i = 0; i < 5; ++i) {
        // The index is captured by value because the continuations run after the loop variable is
        // gone.
        client->LoginWithCustomId("p", TestSecretFor("p"), true, [&, i](const Result<LoginAnswer>& r) {
            EXPECT_TRUE(r.ok);
            answered.push_back(i);
        });
    }
    EXPECT_TRUE(answered.empty());
    PollUntil(*client, [&] { return answered.size() == 5; });
    // Answers must come back in the order the calls were issued.
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(client->PendingCount(), 0u);
}

}  // namespace
}  // namespace service::testing
