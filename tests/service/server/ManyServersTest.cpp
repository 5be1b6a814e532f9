// Several bungeo-server processes on one PostgreSQL database, as behind a load balancer: they
// share every player, every ticket and every balance, and losing one loses nothing it acknowledged.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "tests/service/StoreHelpers.h"
#include "tests/service/server/ServerFixture.h"

namespace service::testing {
namespace {

constexpr int kServers = 3;
constexpr int kClients = 64;
constexpr int kAddsPerClient = 50;

class ManyServersTest : public ServerProcessTest {
protected:
    void SetUp() override {
        ServerProcessTest::SetUp();
        if (!db_.Postgres()) {
            GTEST_SKIP() << "servers share a database only on PostgreSQL (the service/server-postgres run)";
        }
        // All at once, each replacing the title data: the schema and the seed race, and every
        // server must still come up. The URL carries a password (the test cluster does not ask
        // for one), which no server may show.
        for (auto& server : servers_) {
            server = std::make_unique<ServerProcess>();
            // The 64 clients all come from one address, and one player's settlement is sent a
            // dozen times a round: both are allowed here.
            std::vector<std::string> args = {"--db",
                                             Db() + "&password=" + kPassword,
                                             "--listen",
                                             "127.0.0.1:0",
                                             "--threads",
                                             "32",
                                             "--max-calls-per-address",
                                             "128",
                                             "--settlements-per-account-burst",
                                             "1000",
                                             "--title-data",
                                             (dir_ / "td").string()};
            for (auto& arg : ServerProcess::AdminArgs()) {
                args.push_back(arg);
            }
            ASSERT_TRUE(server->Start(args));
        }
        for (int s = 0; s < kServers; ++s) {
            ports_[s] = servers_[s]->WaitForPort();
            ASSERT_GT(ports_[s], 0) << "server " << s << ": " << servers_[s]->Stderr();
            adminPorts_[s] = servers_[s]->WaitForAdminPort();
            ASSERT_GT(adminPorts_[s], 0) << "server " << s << ": " << servers_[s]->Stderr();
        }
    }

    /// One gold taken back from the player through the operator's listener `admin` reaches, under
    /// an id of its own: each lands once, with its ledger row.
    Result<CurrencyChange> SpendGold(HttpTransport& admin, const std::string& playerId,
                                     const std::string& operationId = {}) {
        return OperatorChange(admin, playerId, "BG", 1,
                              operationId.empty() ? "spend-" + std::to_string(++spends_) : operationId);
    }

    /// The player's gold as server `s` answers it.
    int64_t GoldOn(int s, const std::string& ticket) {
        HttpTransport transport(ClientOptions(Url(ports_[s])));
        auto inventory = Protocol::DecodeInventory(transport.Send({"GET", Protocol::kInventory, ticket, ""}));
        EXPECT_TRUE(inventory.ok) << "server " << s << ": " << inventory.error.Report();
        return inventory.value.currencies["BG"].balance;
    }

    bool AuditClean() {
        std::string out;
        return ServerProcess::Run({"--db", Db(), "--audit"}, &out) == 0 &&
               out.find("0 balance(s) differ") != std::string::npos;
    }

    static constexpr const char* kPassword = "pw-n0t-for-logs";
    std::array<std::unique_ptr<ServerProcess>, kServers> servers_;
    std::array<int, kServers> ports_{};
    std::array<int, kServers> adminPorts_{};
    std::atomic<int64_t> spends_{0};
};

// One player, whose ticket from the first server every server honours, and 64 operator clients spread
// over the three taking 1 gold back 50 times each: every take-back lands once, with one ledger row.
TEST_F(ManyServersTest, ClientsOnEveryServerSpendFromOneBalanceAndEachSpendLandsOnce) {
    HttpTransport first(ClientOptions(Url(ports_[0])));
    std::string ticket = Login(first, "shared", true);
    Fund("shared", 1'000'000);
    int64_t before = GoldOn(0, ticket);
    for (int s = 1; s < kServers; ++s) {
        EXPECT_EQ(GoldOn(s, ticket), before) << "the ticket from server 0 is honoured by server " << s;
    }
    int64_t ledgerBefore = db_.Rows("ledger");
    const std::string player = PlayerIdOf("shared");

    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            HttpTransport admin(ClientOptions(Url(adminPorts_[c % kServers])));
            for (int n = 0; n < kAddsPerClient; ++n) {
                auto added = SpendGold(admin, player);
                if (!added.ok) {
                    ADD_FAILURE() << "client " << c << " on server " << c % kServers << ": "
                                  << added.error.Report();
                    ++failed;
                    return;
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    ASSERT_EQ(failed.load(), 0);

    const int64_t total = int64_t{kClients} * kAddsPerClient;
    for (int s = 0; s < kServers; ++s) {
        EXPECT_EQ(GoldOn(s, ticket), before - total) << "server " << s;
    }
    EXPECT_EQ(db_.Rows("ledger"), ledgerBefore + total);
    EXPECT_TRUE(AuditClean());
}

// Each server names its database, with the password masked, and shows the password nowhere, even
// when its writes race the others'.
TEST_F(ManyServersTest, NoServerShowsTheDatabasePassword) {
    HttpTransport first(ClientOptions(Url(ports_[0])));
    std::string ticket = Login(first, "shared", true);
    Fund("shared", 1'000'000);
    const std::string player = PlayerIdOf("shared");
    std::vector<std::thread> clients;
    for (int c = 0; c < kServers * 4; ++c) {
        clients.emplace_back([&, c] {
            HttpTransport admin(ClientOptions(Url(adminPorts_[c % kServers])));
            for (int n = 0; n < 20; ++n) {
                EXPECT_TRUE(SpendGold(admin, player).ok);
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    for (int s = 0; s < kServers; ++s) {
        servers_[s]->Signal(SIGTERM);
        EXPECT_EQ(servers_[s]->Wait(), 0) << servers_[s]->Stderr();
        EXPECT_THAT(servers_[s]->Stdout(), ::testing::HasSubstr("&password=***"));
        EXPECT_THAT(servers_[s]->Stdout() + servers_[s]->Stderr(),
                    ::testing::Not(::testing::HasSubstr(kPassword)));
        EXPECT_THAT(servers_[s]->Stdout() + servers_[s]->Stderr(),
                    ::testing::Not(::testing::HasSubstr(ServerProcess::kAdminKey)));
    }
}

// A settlement whose answer was lost is sent again, and a load balancer may send each copy to a
// different server: copies racing on all three at once still pay once, and all answer the same.
TEST_F(ManyServersTest, ASettlementSentToEveryServerAtOncePaysOnce) {
    constexpr int kRounds = 8;
    constexpr int kCopiesPerServer = 4;
    constexpr int64_t kPayout = 100;
    HttpTransport first(ClientOptions(Url(ports_[0])));
    std::string ticket = Login(first, "settler", true);
    Fund("settler", 5 * kRounds, "FG");  // each round starts a day
    int64_t before = GoldOn(0, ticket);

    for (int round = 0; round < kRounds; ++round) {
        auto started = Protocol::DecodeDayStarted(
            first.Send({"POST", Protocol::kDayStart, ticket,
                        Protocol::DayStartRequest("start-" + std::to_string(round), false)}));
        ASSERT_TRUE(started.ok) << started.error.Report();
        const std::string id = started.value.dayId;
        std::atomic<bool> go{false};
        std::atomic<int> firstAnswers{0};
        std::vector<std::thread> copies;
        std::vector<int64_t> balances(kServers * kCopiesPerServer, -1);
        for (int c = 0; c < kServers * kCopiesPerServer; ++c) {
            copies.emplace_back([&, c] {
                HttpTransport transport(ClientOptions(Url(ports_[c % kServers])));
                while (!go) {
                    std::this_thread::yield();
                }
                auto settled = Protocol::DecodeDaySettled(
                    transport.Send({"POST", Protocol::kDaySettle, ticket,
                                    Protocol::Encode(DaySettleRequest{id, kPayout, false, ""})}));
                ASSERT_TRUE(settled.ok) << settled.error.Report();
                balances[c] = settled.value.balance;
                firstAnswers += settled.value.repeated ? 0 : 1;
            });
        }
        go = true;
        for (auto& copy : copies) {
            copy.join();
        }
        EXPECT_EQ(firstAnswers.load(), 1) << id;
        EXPECT_THAT(balances, ::testing::Each(before + kPayout * (round + 1))) << id;
    }
    EXPECT_EQ(GoldOn(2, ticket), before + kPayout * kRounds);
    // Each round: its start and its settlement, each applied once.
    EXPECT_EQ(db_.Rows("applied_operations"), 2 * kRounds);
    EXPECT_TRUE(AuditClean());
}

// A server dies without warning in the middle of the run; its clients move on to the next server,
// as a load balancer would send them, and send the take-back that got no answer again under its id.
// Every take-back lands exactly once: the balance is what was acknowledged, and so is the ledger.
TEST_F(ManyServersTest, KillingOneServerMidRunLosesNoAcknowledgedWrite) {
    HttpTransport first(ClientOptions(Url(ports_[0])));
    std::string ticket = Login(first, "shared", true);
    Fund("shared", 1'000'000);
    const std::string player = PlayerIdOf("shared");
    int64_t before = GoldOn(1, ticket);
    int64_t ledgerBefore = db_.Rows("ledger");

    std::atomic<int64_t> acknowledged{0};
    std::atomic<int> unanswered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            int server = c % kServers;
            auto admin = std::make_unique<HttpTransport>(ClientOptions(Url(adminPorts_[server])));
            for (int n = 0; n < kAddsPerClient;) {
                const std::string id = "kill-" + std::to_string(c) + "-" + std::to_string(n);
                if (SpendGold(*admin, player, id).ok) {
                    ++acknowledged;
                    ++n;
                    continue;
                }
                // Only the killed server fails a call; the take-back in flight may or may not have
                // landed, and its id decides on the next server.
                ++unanswered;
                if (server != 0) {
                    ADD_FAILURE() << "client " << c << " refused by a live server " << server;
                    return;
                }
                server = 1 + c % (kServers - 1);
                admin = std::make_unique<HttpTransport>(ClientOptions(Url(adminPorts_[server])));
            }
        });
    }
    for (int wait = 0; wait < 6000 && acknowledged < 1000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    servers_[0]->Signal(SIGKILL);
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(servers_[0]->Wait(), 128 + SIGKILL);

    const int64_t total = int64_t{kClients} * kAddsPerClient;
    EXPECT_EQ(acknowledged.load(), total);
    EXPECT_GT(unanswered.load(), 0) << "the kill cut some calls off";
    EXPECT_EQ(before - GoldOn(1, ticket), total);
    EXPECT_EQ(before - GoldOn(2, ticket), total);
    EXPECT_EQ(db_.Rows("ledger") - ledgerBefore, total);
    EXPECT_TRUE(AuditClean());
}

}  // namespace
}  // namespace service::testing
