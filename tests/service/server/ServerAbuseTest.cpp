// bungeo-server under clients that misbehave: bodies without end, connections that never finish
// a request, more connections than it serves, signals while all that goes on, guessed tickets,
// and a disk that fills up.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/service/server/RawConnection.h"
#include "tests/service/server/ServerFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr auto kPatience = 10s;

std::string ChunkedHead(const char* path, const std::string& ticket = "") {
    std::string head = std::string("POST ") + path + " HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n";
    if (!ticket.empty()) {
        head += "Authorization: Bearer " + ticket + "\r\n";
    }
    return head + "\r\n";
}

std::string Chunk(size_t size) {
    char line[32];
    std::snprintf(line, sizeof line, "%zx\r\n", size);
    return line + std::string(size, 'x') + "\r\n";
}

class ServerAbuseTest : public ServerProcessTest {
protected:
    int LaunchWithTitleData(ServerProcess& server, std::vector<std::string> extra = {}) {
        extra.push_back("--title-data");
        extra.push_back((dir_ / "td").string());
        return Launch(server, extra);
    }

    static bool HealthAnswers(int port) {
        httplib::Client client(TestUrl(port));
        TrustTestAuthority(client);
        client.set_connection_timeout(kPatience);
        client.set_read_timeout(kPatience);
        auto answer = client.Get("/health");
        return answer && answer->status == 200 && answer->body == "ok\n";
    }
};

// The limit holds whatever the framing, while the body is still arriving: a chunked body is refused
// as soon as it passes the limit, a declared one from its length, and a call without a ticket
// before any of its body is read.
TEST_F(ServerAbuseTest, BodiesOverTheLimitAreRefusedWhileTheyArrive) {
    ServerProcess server;
    int port = LaunchWithTitleData(server, {"--max-body-bytes", "65536"});
    ASSERT_GT(port, 0);

    {
        RawConnection chunked(port);
        ASSERT_TRUE(chunked.Send(ChunkedHead(Protocol::kLogin)));
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(chunked.Send(Chunk(16 * 1024)));
        }
        // The body never ends, yet the answer comes.
        std::string answer = chunked.Receive(kPatience);
        EXPECT_EQ(RawConnection::Status(answer), 413) << answer;
        EXPECT_THAT(answer, HasSubstr("payload_too_large"));
        EXPECT_TRUE(chunked.ClosedWithin(kPatience));
    }
    {
        RawConnection declared(port);
        ASSERT_TRUE(declared.Send("POST /v1/login HTTP/1.1\r\nHost: t\r\nContent-Length: 200000000\r\n\r\n"));
        EXPECT_EQ(RawConnection::Status(declared.Receive(kPatience)), 413);
    }
    {
        RawConnection noTicket(port);
        ASSERT_TRUE(noTicket.Send(ChunkedHead(Protocol::kPlayerDataUpdate)));
        std::string answer = noTicket.Receive(kPatience);
        EXPECT_EQ(RawConnection::Status(answer), 401) << answer;
    }

    // Many at once, each far over the limit: every one is refused and the server carries on.
    std::vector<std::thread> attackers;
    std::atomic<int> refused{0};
    for (int a = 0; a < 10; ++a) {
        attackers.emplace_back([&, a] {
            RawConnection attack(port);
            const char* path = a % 2 == 0 ? Protocol::kLogin : Protocol::kPlayerDataUpdate;
            if (!attack.Send(ChunkedHead(path))) {
                return;
            }
            std::string chunk = Chunk(64 * 1024);
            for (int i = 0; i < 320 && attack.Send(chunk); ++i) {
            }
            int status = RawConnection::Status(attack.Receive(kPatience));
            if (status == 413 || status == 401) {
                ++refused;
            }
        });
    }
    for (auto& attacker : attackers) {
        attacker.join();
    }
    EXPECT_EQ(refused.load(), 10);
    EXPECT_TRUE(HealthAnswers(port));
    HttpTransport transport(ClientOptions(Url(port)));
    EXPECT_FALSE(Login(transport, "after", true).empty());
}

// Connections that never finish their request hold no worker: the server answers others while a
// thousand of them are open, refuses connections past its cap with 503, and closes the slow ones
// at their deadline, however they trickle. (All from one address here, allowed the whole cap;
// FairShareTest has the share per address.)
TEST_F(ServerAbuseTest, SlowConnectionsCannotStarveTheServer) {
    RawConnection::RaiseDescriptorLimit();
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    if (descriptors.rlim_cur < 2200) {
        GTEST_SKIP() << "this system allows only " << descriptors.rlim_cur
                     << " open files; a thousand connections need more";
    }
    ServerProcess server;
    // The thousand connections must all be open before the first one's head deadline. Over TLS
    // each handshake takes this build several milliseconds (OpenSSL's many allocations under the
    // sanitizers), one after another.
    const std::string headerTimeout = TlsTestMode::On() ? "20000" : "3000";
    int port = LaunchWithTitleData(server, {"--max-connections", "1004", "--max-connections-per-address",
                                            "1004", "--header-timeout-ms", headerTimeout});
    ASSERT_GT(port, 0);

    std::vector<RawConnection> slow;
    for (int i = 0; i < 1000; ++i) {
        slow.emplace_back(port);
        ASSERT_TRUE(slow.back().Connected()) << i;
        ASSERT_TRUE(slow.back().Send("POST /v1/login HTTP/1.1\r\nHost: t\r\n"));
    }
    EXPECT_TRUE(HealthAnswers(port));
    {
        RawConnection login(port);
        std::string body = Protocol::LoginRequest("patient", TestSecretFor("patient"), true);
        ASSERT_TRUE(login.Send("POST /v1/login HTTP/1.1\r\nHost: t\r\nConnection: close\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body));
        EXPECT_EQ(RawConnection::Status(login.Receive(kPatience)), 200);
    }

    // Fill the cap, then one more.
    std::vector<RawConnection> filling;
    for (int i = 0; i < 4; ++i) {
        filling.emplace_back(port);
        ASSERT_TRUE(filling.back().Send("GET /hea"));
    }
    RawConnection tooMany(port);
    std::string refusal = tooMany.Receive(kPatience);
    EXPECT_EQ(RawConnection::Status(refusal), 503) << refusal;
    EXPECT_THAT(refusal, HasSubstr("Retry-After:"));
    filling.clear();
    tooMany.Close();
    std::this_thread::sleep_for(200ms);

    // A byte every 200 ms keeps resetting a per-read timeout, not the request's deadline.
    RawConnection trickle(port);
    std::string answer;
    bool closed = false;
    auto until = std::chrono::steady_clock::now() + 3 * kPatience;
    const std::string request = "GET /health HTTP/1.1\r\nHost: t\r\nX-Padding: " + std::string(500, 'p');
    for (size_t i = 0; !closed && std::chrono::steady_clock::now() < until; ++i) {
        trickle.Send(request.substr(i % request.size(), 1));
        answer += trickle.Receive(200ms, &closed);
    }
    EXPECT_TRUE(closed) << "a trickling connection is never cut off";
    EXPECT_EQ(RawConnection::Status(answer), 408) << answer;
    for (auto& connection : slow) {
        std::string said;
        EXPECT_TRUE(connection.ClosedWithin(kPatience, &said));
        if (!said.empty()) {
            EXPECT_EQ(RawConnection::Status(said), 408) << said;
        }
    }
    slow.clear();
    EXPECT_TRUE(HealthAnswers(port));
}

// SIGTERM ends the server promptly whatever its connections are doing, and the calls it was
// running finish first: every acknowledged write is there afterwards.
TEST_F(ServerAbuseTest, StopEndsPromptlyAndFinishesTheCallsUnderWay) {
    constexpr int kWriters = 4;
    std::vector<std::atomic<int64_t>> acked(kWriters);
    {
        ServerProcess server;
        int port = LaunchWithTitleData(server);
        ASSERT_GT(port, 0);
        std::atomic<bool> trickling{true};
        std::thread trickler([&] {
            RawConnection connection(port);
            connection.Send("POST /v1/login HTTP/1.1\r\n");
            while (trickling && connection.Send("X")) {
                std::this_thread::sleep_for(100ms);
            }
        });
        RawConnection midBody(port);
        ASSERT_TRUE(midBody.Send("POST /v1/login HTTP/1.1\r\nHost: t\r\nContent-Length: 1000\r\n\r\n{\"cus"));
        RawConnection idle(port);
        ASSERT_TRUE(idle.Send("GET /health HTTP/1.1\r\nHost: t\r\n\r\n"));
        ASSERT_EQ(RawConnection::Status(idle.Receive(kPatience)), 200);

        std::vector<std::thread> writers;
        std::atomic<int64_t> total{0};
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                HttpTransport transport(ClientOptions(Url(port)));
                std::string ticket = Login(transport, "writer-" + std::to_string(w), true);
                for (int64_t n = 1;; ++n) {
                    auto body = Protocol::PlayerDataUpdateRequest({{"Count", std::to_string(n)}});
                    auto saved = Protocol::DecodeUpdate(
                        transport.Send({"POST", Protocol::kPlayerDataUpdate, ticket, body.value}));
                    if (!saved.ok) {
                        return;
                    }
                    acked[w] = n;
                    ++total;
                }
            });
        }
        for (int wait = 0; wait < 2000 && total < 200; ++wait) {
            std::this_thread::sleep_for(5ms);
        }
        server.Signal(SIGTERM);
        auto code = server.WaitFor(3 * kPatience);
        trickling = false;
        trickler.join();
        for (auto& writer : writers) {
            writer.join();
        }
        ASSERT_TRUE(code) << "the server did not stop";
        EXPECT_EQ(*code, 0) << server.Stderr();
        EXPECT_THAT(server.Stdout(), HasSubstr("bungeo-server stopped"));
    }
    ServerProcess restarted;
    int port = Launch(restarted);
    ASSERT_GT(port, 0);
    HttpTransport transport(ClientOptions(Url(port)));
    for (int w = 0; w < kWriters; ++w) {
        std::string ticket = Login(transport, "writer-" + std::to_string(w), false);
        auto stored = Protocol::DecodePlayerData(transport.Send(
            {"POST", Protocol::kPlayerDataGet, ticket, Protocol::PlayerDataGetRequest({"Count"})}));
        ASSERT_TRUE(stored.ok);
        const int64_t count = stored.value.count("Count") ? std::stoll(stored.value.at("Count")) : 0;
        EXPECT_GE(count, acked[w].load()) << "writer " << w;
        EXPECT_LE(count, acked[w].load() + 1) << "writer " << w;
    }
    restarted.Signal(SIGTERM);
    EXPECT_EQ(restarted.Wait(), 0);
    std::string out;
    EXPECT_EQ(ServerProcess::Run({"--db", Db(), "--audit"}, &out), 0) << out;
}

// Guessing is held off per address: past the burst every call that checks an identity is answered
// 429 from that address (a right ticket too, or guessing would go on), while other addresses and
// the health probe are served as before.
TEST_F(ServerAbuseTest, RefusedTicketsAndLoginsAreHeldOffPerAddress) {
    ServerProcess server;
    int port =
        LaunchWithTitleData(server, {"--login-failures-burst", "5", "--login-failures-per-minute", "0.5"});
    ASSERT_GT(port, 0);
    auto call = [&](const char* from, const std::string& method, const char* path, const std::string& ticket,
                    const std::string& body) {
        RawConnection connection(port, from);
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n";
        if (!ticket.empty()) {
            request += "Authorization: Bearer " + ticket + "\r\n";
        }
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        connection.Send(request);
        return connection.Receive(kPatience);
    };
    auto login = [&](const char* from, const std::string& customId, bool create) {
        return call(from, "POST", Protocol::kLogin, "",
                    Protocol::LoginRequest(customId, TestSecretFor(customId), create));
    };
    std::string good = login("127.0.0.1", "alice", true);
    ASSERT_EQ(RawConnection::Status(good), 200) << good;
    std::string ticket = nlohmann::json::parse(good.substr(good.find("\r\n\r\n") + 4)).at("ticket");

    std::string guessed(64, '0');
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RawConnection::Status(call("127.0.0.1", "GET", Protocol::kInventory, guessed, "")), 401);
    }
    EXPECT_EQ(RawConnection::Status(call("127.0.0.1", "GET", Protocol::kInventory, "short", "")), 401);
    EXPECT_EQ(RawConnection::Status(login("127.0.0.1", "nobody", false)), 404);

    std::string held = call("127.0.0.1", "GET", Protocol::kInventory, guessed, "");
    EXPECT_EQ(RawConnection::Status(held), 429) << held;
    EXPECT_THAT(held, HasSubstr("Retry-After:"));
    EXPECT_THAT(held, HasSubstr("too_many_requests"));
    EXPECT_EQ(RawConnection::Status(call("127.0.0.1", "GET", Protocol::kInventory, ticket, "")), 429);
    EXPECT_EQ(RawConnection::Status(login("127.0.0.1", "alice", true)), 429);
    EXPECT_EQ(RawConnection::Status(call("127.0.0.1", "GET", "/health", "", "")), 200);

    // Another address of the loopback network is a caller of its own.
    EXPECT_EQ(RawConnection::Status(call("127.0.0.2", "GET", Protocol::kInventory, ticket, "")), 200);
    EXPECT_EQ(RawConnection::Status(login("127.0.0.2", "bob", true)), 200);
}

/// A directory on a file system that holds little: a tmpfs of the given size when this process
/// may mount one; otherwise a plain directory, and the server gets a file-size limit instead.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& dir, size_t bytes) : dir_(dir) {
        std::filesystem::create_directories(dir_);
        mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (mounted_) {
            umount2(dir_.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_; }
    /// Gives the file system room again (what an operator does after clearing space).
    bool Grow(size_t bytes) {
        return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, ("size=" + std::to_string(bytes)).c_str()) ==
               0;
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

/// Starts `server` with every file it writes limited to `bytes` (children inherit the limit).
bool StartWithFileSizeLimit(ServerProcess& server, const std::vector<std::string>& args, rlim_t bytes) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    bool started = server.Start(args);
    setrlimit(RLIMIT_FSIZE, &saved);
    return started;
}

// The disk fills while a player saves: writes past that point are refused with an error that says
// so, reads go on, the server stops cleanly, and once there is room again every acknowledged write
// is there and the ledger adds up.
TEST_F(ServerAbuseTest, AFullDiskRefusesWritesAndKeepsEveryAcknowledgedOne) {
    if (db_.Postgres()) {
        GTEST_SKIP() << "the disk that fills is the SQLite file's; PostgreSQL's disk is its server's";
    }
    constexpr size_t kDiskBytes = 3 * 1024 * 1024;
    SmallDisk disk(dir_ / "disk", kDiskBytes);
    std::string db = (dir_ / "disk" / "backend.sqlite").string();
    // The player may hold more than the disk (the default bound per player is below it).
    std::vector<std::string> args = {"--db",
                                     db,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--title-data",
                                     (dir_ / "td").string(),
                                     "--max-stored-bytes",
                                     std::to_string(64 << 20)};
    for (auto& arg : ServerProcess::AdminArgs()) {
        args.push_back(arg);
    }
    std::map<std::string, std::string> acked;
    int64_t ackedGems = 10;
    {
        ServerProcess server;
        ASSERT_TRUE(disk.Mounted() ? server.Start(args) : StartWithFileSizeLimit(server, args, kDiskBytes));
        int port = server.WaitForPort();
        ASSERT_GT(port, 0) << server.Stderr();
        int adminPort = server.WaitForAdminPort();
        ASSERT_GT(adminPort, 0) << server.Stderr();
        HttpTransport transport(ClientOptions(Url(port)));
        HttpTransport admin(ClientOptions(Url(adminPort)));
        std::string ticket = Login(transport, "saver", true);
        const std::string player = PlayerIdOf("saver", db);
        // A player who has made no call yet: its balances are not even stored.
        std::string reader = Login(transport, "reader", true);
        Error refusal;
        for (int i = 0; i < 60 && refusal.code.empty(); ++i) {
            std::string key = "Slot" + std::to_string(i);
            std::string value(200 * 1024, static_cast<char>('a' + i % 26));
            value.replace(0, key.size(), key);
            auto body = Protocol::PlayerDataUpdateRequest({{key, value}});
            auto updated = Protocol::DecodeUpdate(
                transport.Send({"POST", Protocol::kPlayerDataUpdate, ticket, body.value}));
            if (updated.ok) {
                acked[key] = value;
            } else {
                refusal = updated.error;
            }
            auto spent = OperatorChange(admin, player, "BD", 1, "disk-" + std::to_string(i));
            if (spent.ok) {
                ackedGems = spent.value.balance;
            }
        }
        ASSERT_FALSE(refusal.code.empty()) << "the disk never filled";
        EXPECT_EQ(refusal.code, errc::kStorage);
        EXPECT_THAT(refusal.message, HasSubstr("disk is full"));
        EXPECT_GT(acked.size(), 0u);
        // What is stored can still be read while nothing more fits.
        auto stored =
            Protocol::DecodePlayerData(transport.Send({"POST", Protocol::kPlayerDataGet, ticket, "{}"}));
        ASSERT_TRUE(stored.ok) << stored.error.Report();
        EXPECT_EQ(stored.value.size(), acked.size() + 1);  // and the economy record, rendered
        // Every other read too, the inventory included, with nothing written for it.
        for (const std::string* who : {&ticket, &reader}) {
            auto inventory =
                Protocol::DecodeInventory(transport.Send({"GET", Protocol::kInventory, *who, ""}));
            ASSERT_TRUE(inventory.ok) << inventory.error.Report();
            EXPECT_EQ(inventory.value.currencies.size(), 3u);
            auto day = Protocol::DecodeCurrentDay(transport.Send({"GET", Protocol::kDayCurrent, *who, ""}));
            EXPECT_TRUE(day.ok) << day.error.Report();
            auto titleData =
                Protocol::DecodeTitleData(transport.Send({"GET", Protocol::kTitleData, *who, ""}));
            EXPECT_TRUE(titleData.ok) << titleData.error.Report();
        }
        auto fresh = Protocol::DecodeInventory(transport.Send({"GET", Protocol::kInventory, reader, ""}));
        EXPECT_EQ(fresh.value.currencies["BD"].balance, 10) << "a new player's start grant";
        server.Signal(SIGTERM);
        auto code = server.WaitFor(3 * kPatience);
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << server.Stderr();
    }
    if (disk.Mounted()) {
        ASSERT_TRUE(disk.Grow(64 * 1024 * 1024));
    }
    ServerProcess server;
    ASSERT_TRUE(server.Start(
        {"--db", db, "--listen", "127.0.0.1:0", "--max-stored-bytes", std::to_string(64 << 20)}));
    int port = server.WaitForPort();
    ASSERT_GT(port, 0) << server.Stderr();
    HttpTransport transport(ClientOptions(Url(port)));
    std::string ticket = Login(transport, "saver", false);
    auto stored =
        Protocol::DecodePlayerData(transport.Send({"POST", Protocol::kPlayerDataGet, ticket, "{}"}));
    ASSERT_TRUE(stored.ok) << stored.error.Report();
    for (const auto& [key, value] : acked) {
        ASSERT_TRUE(stored.value.count(key)) << key;
        EXPECT_EQ(stored.value.at(key), value) << key;
    }
    auto inventory = Protocol::DecodeInventory(transport.Send({"GET", Protocol::kInventory, ticket, ""}));
    ASSERT_TRUE(inventory.ok);
    EXPECT_LE(inventory.value.currencies["BD"].balance, ackedGems);
    auto body = Protocol::PlayerDataUpdateRequest({{"After", "room again"}});
    EXPECT_TRUE(
        Protocol::DecodeUpdate(transport.Send({"POST", Protocol::kPlayerDataUpdate, ticket, body.value})).ok);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    std::string out;
    EXPECT_EQ(ServerProcess::Run({"--db", db, "--audit"}, &out), 0) << out;
}

}  // namespace
}  // namespace service::testing
