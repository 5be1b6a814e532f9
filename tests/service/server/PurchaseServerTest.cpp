#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>

#include <atomic>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/service/StoreHelpers.h"
#include "tests/service/TlsTestMode.h"
#include "tests/service/server/ServerProcess.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using nlohmann::json;

// Purchases against the real bungeo-server over HTTP, on the shipped title data (a gold trade costs
// 300 gold and gives 5 fire gas).
class PurchaseServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(ServerProcess::Binary()))
            << ServerProcess::Binary() << " is missing; build the bungeo-server target first";
        CopyShippedTitleData(dir_ / "td");
    }

    // Port 0 lets the system pick a free port, which is then read back from the server. Title data
    // is passed only when `seed` is set; later starts on the same database go without it. Failures
    // here are only EXPECTs because the method returns a value, so callers must assert that the
    // port is positive.
    int Launch(ServerProcess& server, bool seed) {
        std::vector<std::string> args = {"--db",        db_.Location(), "--listen",
                                         "127.0.0.1:0", "--threads",    "32"};
        if (seed) {
            args.insert(args.end(), {"--title-data", (dir_ / "td").string()});
        }
        EXPECT_TRUE(server.Start(args));
        int port = server.WaitForPort();
        EXPECT_GT(port, 0) << server.Stderr();
        return port;
    }

    static std::string Url(int port) { return TestUrl(port); }

    static std::string Login(HttpTransport& t, bool create) {
        auto answer = Protocol::DecodeLogin(
            t.Send({"POST", Protocol::kLogin, "", Protocol::LoginRequest("p", TestSecretFor("p"), create)}));
        EXPECT_TRUE(answer.ok) << answer.error.Report();
        return answer.value.ticket;
    }

    /// The id of the fixture's player "p".
    int64_t PlayerId() {
        auto db = OpenConnection(db_.Location(), Connection::Access::ReadOnly);
        auto query = db->Prepare("SELECT id FROM players WHERE custom_id = 'p'");
        EXPECT_TRUE(query.Step());
        return query.ColumnInt(0);
    }

    static int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    /// The player gets `gold` more gold and `trades` gold trades left today (at most the day's 3).
    void Prepare(int64_t gold, int trades) {
        if (gold > 0) {
            ASSERT_TRUE(GrantCurrency(db_.Location(), PlayerId(), "BG", gold, NowMs()).ok);
        }
        EditState(db_.Location(), PlayerId(), NowMs(),
                  [&](PlayerState& state) { state.tradeGoldLeft = trades; });
    }

    struct State {
        int64_t gold = 0;
        int64_t gas = 0;
        int64_t tradesLeft = 0;
    };

    // The state comes from two separate calls, not one snapshot, so it is meaningful only while no
    // purchase is running. Both tests join their buyer threads before reading.
    static State Read(HttpTransport& t, const std::string& ticket) {
        State state;
        auto inventory = Protocol::DecodeInventory(t.Send({"GET", Protocol::kInventory, ticket, ""}));
        EXPECT_TRUE(inventory.ok) << inventory.error.Report();
        state.gold = inventory.value.currencies["BG"].balance;
        state.gas = inventory.value.currencies["FG"].balance;
        auto data = Protocol::DecodePlayerData(t.Send({"POST", Protocol::kPlayerDataGet, ticket, "{}"}));
        EXPECT_TRUE(data.ok);
        state.tradesLeft = json::parse(data.value.at("GameData")).at("gasChargeCount_Gold").get<int64_t>();
        return state;
    }

    // `id` identifies the purchase: sending the same one again is a retry, a new one is another
    // trade.
    static Result<PurchaseAnswer> Trade(HttpTransport& t, const std::string& ticket, const std::string& id) {
        return Protocol::DecodePurchase(
            t.Send({"POST", Protocol::kPurchase, ticket,
                    Protocol::Encode(PurchaseRequest{id, PurchaseKind::TradeGold})}));
    }

    /// Whether the operation `id` of `player` has been committed.
    bool Applied(int64_t player, const std::string& id) {
        auto db = OpenConnection(db_.Location(), Connection::Access::ReadOnly);
        auto query =
            db->Prepare("SELECT 1 FROM applied_operations WHERE player_id = ?1 AND operation_id = ?2");
        query.Bind(1, player).Bind(2, id);
        return query.Step();
    }

    bool AuditClean() {
        std::string out;
        return ServerProcess::Run({"--db", db_.Location(), "--audit"}, &out) == 0 &&
               out.find("0 balance(s) differ") != std::string::npos;
    }

    // Must stay declared before `db_`, which is built from its path and destroyed first.
    ScratchDir dir_;
    TestDatabase db_{dir_.Path()};
};

TEST_F(PurchaseServerTest, ShortFundsChangeNothingARepeatAppliesOnceAndConcurrentBuyersNeverOverdraw) {
    ServerProcess server;
    int port = Launch(server, true);
    ASSERT_GT(port, 0);
    HttpTransport t(ClientOptions(Url(port)));
    std::string ticket = Login(t, true);
    Prepare(299, 3);

    State before = Read(t, ticket);
    auto short_ = Trade(t, ticket, "short");
    ASSERT_FALSE(short_.ok);
    EXPECT_EQ(short_.error.code, errc::kInsufficientFunds);
    State after = Read(t, ticket);
    EXPECT_EQ(after.gold, before.gold);
    EXPECT_EQ(after.gas, before.gas);
    EXPECT_EQ(after.tradesLeft, before.tradesLeft);

    Prepare(1, 3);
    ASSERT_TRUE(Trade(t, ticket, "once").ok);
    auto repeat = Trade(t, ticket, "once");
    ASSERT_TRUE(repeat.ok);
    EXPECT_TRUE(repeat.value.repeated);
    State once = Read(t, ticket);
    EXPECT_EQ(once.gold, 0);
    EXPECT_EQ(once.tradesLeft, 2);
    EXPECT_EQ(once.gas, before.gas + 5);

    // Gold for one trade of the two left, sixteen buyers at once, each on its own connection.
    Prepare(300 + 10, 2);
    std::atomic<int> accepted{0};
    std::vector<std::thread> buyers;
    for (int b = 0; b < 16; ++b) {
        buyers.emplace_back([&, b] {
            HttpTransport own(ClientOptions(Url(port)));
            if (Trade(own, ticket, "rush-" + std::to_string(b)).ok) {
                ++accepted;
            }
        });
    }
    for (auto& buyer : buyers) {
        buyer.join();
    }
    EXPECT_EQ(accepted, 1);
    State rushed = Read(t, ticket);
    EXPECT_EQ(rushed.gold, 10);
    EXPECT_EQ(rushed.tradesLeft, 1);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_TRUE(AuditClean());
}

// The server is killed without warning while a purchase is on its way or being answered. After a
// restart the purchase is there whole or not at all, and sending it again by its id settles it
// exactly once. Some rounds pin the kill on either side of the commit, so that both outcomes are
// seen on every run; the others kill at a random moment in between.
TEST_F(PurchaseServerTest, KillingTheServerMidPurchaseLeavesAllOrNothing) {
    enum class Kill { BeforeTheRequest, AfterTheCommit, AtRandom };
    const Kill rounds[] = {Kill::BeforeTheRequest, Kill::AfterTheCommit, Kill::AtRandom, Kill::AtRandom,
                           Kill::AtRandom,         Kill::AtRandom,       Kill::AtRandom, Kill::AtRandom};
    constexpr int kRounds = static_cast<int>(std::size(rounds));
    {
        ServerProcess server;
        int port = Launch(server, true);
        ASSERT_GT(port, 0);
        HttpTransport t(ClientOptions(Url(port)));
        Login(t, true);
        Prepare(kRounds * 300, 3);
        server.Signal(SIGTERM);
        ASSERT_EQ(server.Wait(), 0);
    }
    std::mt19937 random(7);
    int wholeBeforeRetry = 0;
    int noneBeforeRetry = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const Kill kill = rounds[round];
        const std::string id = "kill-" + std::to_string(round);
        Prepare(0, 3);  // the day allows 3 trades; each round buys one
        State before;
        {
            ServerProcess server;
            int port = Launch(server, false);
            ASSERT_GT(port, 0);
            HttpTransport t(ClientOptions(Url(port)));
            std::string ticket = Login(t, false);
            before = Read(t, ticket);
            if (kill == Kill::BeforeTheRequest) {
                server.Signal(SIGKILL);
                server.Wait();
                EXPECT_FALSE(Trade(t, ticket, id).ok) << "nobody is left to answer";
            } else {
                std::thread buyer([&] { Trade(t, ticket, id); });
                if (kill == Kill::AfterTheCommit) {
                    // The operation's row is written in the purchase's own transaction: once it can
                    // be read, the commit is behind us, whether or not the answer went out.
                    const int64_t player = PlayerId();
                    for (int wait = 0; wait < 5000 && !Applied(player, id); ++wait) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    ASSERT_TRUE(Applied(player, id));
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
                }
                server.Signal(SIGKILL);
                buyer.join();
                server.Wait();
            }
        }
        ServerProcess server;
        int port = Launch(server, false);
        ASSERT_GT(port, 0);
        HttpTransport t(ClientOptions(Url(port)));
        std::string ticket = Login(t, false);
        State landed = Read(t, ticket);
        const bool whole = landed.gold == before.gold - 300 && landed.gas == before.gas + 5 &&
                           landed.tradesLeft == before.tradesLeft - 1;
        const bool none =
            landed.gold == before.gold && landed.gas == before.gas && landed.tradesLeft == before.tradesLeft;
        EXPECT_TRUE(whole || none) << "gold " << before.gold << " -> " << landed.gold << ", trades "
                                   << before.tradesLeft << " -> " << landed.tradesLeft;
        if (kill == Kill::BeforeTheRequest) {
            EXPECT_TRUE(none);
        } else if (kill == Kill::AfterTheCommit) {
            EXPECT_TRUE(whole) << "a committed purchase survives the kill";
        }
        wholeBeforeRetry += whole ? 1 : 0;
        noneBeforeRetry += none ? 1 : 0;

        auto retried = Trade(t, ticket, id);
        ASSERT_TRUE(retried.ok) << retried.error.Report();
        EXPECT_EQ(retried.value.repeated, whole);
        State settled = Read(t, ticket);
        EXPECT_EQ(settled.gold, before.gold - 300);
        EXPECT_EQ(settled.gas, before.gas + 5);
        EXPECT_EQ(settled.tradesLeft, before.tradesLeft - 1);
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
    RecordProperty("landed_before_retry", wholeBeforeRetry);
    // Both branches of "whole or none" were taken, and so was the retry's repeat and its first apply.
    EXPECT_GE(wholeBeforeRetry, 1);
    EXPECT_GE(noneBeforeRetry, 1);
    EXPECT_TRUE(AuditClean());
}

}  // namespace
}  // namespace service::testing
