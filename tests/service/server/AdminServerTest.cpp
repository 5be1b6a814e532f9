// The operator's side of a real bungeo-server: its own listener and key, the metrics page, the
// request log, the operator's client, and backups taken while players write.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "service/admin/AdminRouter.h"
#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "tests/service/PrometheusText.h"
#include "tests/service/server/ServerFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// Adds the operator's listener and the operator's command-line client to the server process
// fixture. Tests start the server with LaunchWithAdmin, then pass the admin port it fills in to
// Admin or to Call.
class AdminServerTest : public ServerProcessTest {
protected:
    /// Starts `server` with the operator's interface; fills `adminPort`.
    int LaunchWithAdmin(ServerProcess& server, int& adminPort, std::vector<std::string> extra = {}) {
        // Appended after the caller's own flags; `extra` is a by-value copy, so the caller's list
        // stays as it was.
        for (auto& arg : ServerProcess::AdminArgs()) {
            extra.push_back(arg);
        }
        extra.push_back("--title-data");
        extra.push_back((dir_ / "td").string());
        int port = Launch(server, extra);
        adminPort = server.WaitForAdminPort();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // Callers therefore check the ports themselves before they use them.
        EXPECT_GT(adminPort, 0) << server.Stderr();
        return port;
    }

    /// bungeo-admin against the operator's listener on `adminPort`, with the key from a file.
    int Admin(int adminPort, std::vector<std::string> args, std::string* out, std::string* err,
              const std::string& key = ServerProcess::kAdminKey) {
        const auto keyFile = dir_ / "operator.key";
        // Rewritten on every call, so a test can pass a wrong key once and the next call is back
        // to the right one. The line end is not part of the key; the client has to drop it.
        WriteFile(keyFile, key + "\n");
        // The common flags come first and the command with its own arguments last. The operator
        // name "mina" is what the tests later look for in ledger reasons and in the server's log.
        std::vector<std::string> full = {"--server",       Url(adminPort), "--key-file",
                                         keyFile.string(), "--operator",   "mina"};
        // In a TLS run the client needs the test CA to accept the server's certificate.
        if (TlsTestMode::On()) {
            full.push_back("--ca-file");
            full.push_back(TlsTestMode::Get().caFile);
        }
        full.insert(full.end(), args.begin(), args.end());
        return ServerProcess::RunAdmin(full, out, err);
    }
};

// Sends one request over a transport of its own, so no connection is carried over from one call to
// the next. The bearer is sent as given, which lets tests offer a ticket where a key belongs and
// the other way round.
WireResponse Call(int port, const char* method, const std::string& path, const std::string& bearer,
                  const std::string& body) {
    HttpTransport transport(ClientOptions(TestUrl(port)));
    return transport.Send({method, path, bearer, body});
}

// Each listener serves only its own calls, the operator's only with the key; /metrics is a page a
// strict reader accepts, counting the calls of both; and the request log has one JSON line per call
// with its route, status, latency, player and id, and never a ticket or the key.
TEST_F(AdminServerTest, ListenersAreApartMetricsParseAndTheLogHasALinePerCall) {
    ServerProcess server;
    int adminPort = 0;
    int port = LaunchWithAdmin(server, adminPort, {"--log-format", "json"});
    ASSERT_GT(port, 0);
    ASSERT_GT(adminPort, 0);

    HttpTransport player(ClientOptions(Url(port)));
    std::string ticket = Login(player, "alice", true);
    const std::string playerId = PlayerIdOf("alice");
    const json lookup = {{"playerId", playerId}};
    // Starts at 1 for the login above. The ten calls through `expect` bring it to 11, the number
    // of log lines wanted at the end, so any further request in this test must be counted too.
    int calls = 1;
    // Counts the call before sending it, and uses EXPECT so that one wrong status does not hide
    // the later ones.
    auto expect = [&](int wanted, int listenerPort, const char* method, const std::string& path,
                      const std::string& bearer, const std::string& body) {
        ++calls;
        WireResponse answer = Call(listenerPort, method, path, bearer, body);
        EXPECT_EQ(answer.status, wanted)
            << method << " " << path << " on port " << listenerPort << ": " << answer.body;
        return answer;
    };
    // The right key is used on the players' port, so the 404 shows that the route does not exist
    // there, not that access was denied.
    expect(404, port, "GET", AdminRouter::kMetrics, ServerProcess::kAdminKey, "");
    expect(404, port, "POST", AdminRouter::kPlayer, ServerProcess::kAdminKey, lookup.dump());
    // The reverse: a well-formed login and a valid ticket still find no player route on the
    // operator's port.
    expect(404, adminPort, "POST", Protocol::kLogin, "",
           Protocol::LoginRequest("bob", TestSecretFor("bob"), true));
    expect(404, adminPort, "GET", Protocol::kInventory, ticket, "");
    // On a route that does exist there, a player's ticket counts for no more than a wrong key.
    expect(401, adminPort, "POST", AdminRouter::kPlayer, ticket, lookup.dump());
    expect(401, adminPort, "POST", AdminRouter::kPlayer, "not-the-operators-key-at-all-0000", lookup.dump());
    expect(401, adminPort, "GET", AdminRouter::kMetrics, "", "");
    expect(200, adminPort, "POST", AdminRouter::kPlayer, ServerProcess::kAdminKey, lookup.dump());
    expect(200, port, "POST", Protocol::kDayStart, ticket, Protocol::DayStartRequest("logged-start", false));
    // Has to be the last call before the counts are compared, because the page can only show what
    // was served before it.
    WireResponse page = expect(200, adminPort, "GET", AdminRouter::kMetrics, ServerProcess::kAdminKey, "");

    MetricsPage metrics;
    // ParseMetrics returns the problems it found, so an empty list means the page was accepted.
    // The page itself is printed on failure.
    EXPECT_THAT(ParseMetrics(page.body, metrics), ::testing::IsEmpty()) << page.body;
    EXPECT_EQ(metrics.types["bungeo_requests_total"], "counter");
    EXPECT_EQ(metrics.types["bungeo_request_duration_seconds"], "histogram");
    auto count = [&](const char* listener, const char* route, const char* status) {
        return metrics.Value("bungeo_requests_total",
                             {{"listener", listener}, {"route", route}, {"status", status}});
    };
    EXPECT_EQ(count("player", Protocol::kLogin, "200"), 1);
    EXPECT_EQ(count("player", Protocol::kDayStart, "200"), 1);
    // These are the two operator paths tried on the players' port. Sharing the label "other" keeps
    // made-up paths from adding a new series each.
    EXPECT_EQ(count("player", "other", "404"), 2) << "unknown paths share one label";
    // The ticket and the wrong key, both sent to kPlayer. The 401 without any key went to kMetrics
    // and is counted under that route.
    EXPECT_EQ(count("admin", AdminRouter::kPlayer, "401"), 2);
    EXPECT_EQ(count("admin", AdminRouter::kPlayer, "200"), 1);
    EXPECT_EQ(metrics.Value("bungeo_request_duration_seconds_count",
                            {{"listener", "player"}, {"route", Protocol::kDayStart}}),
              1);
    // At least 1, because the call that fetches the page is itself on an open connection.
    EXPECT_GE(metrics.Value("bungeo_open_connections", {{"listener", "admin"}}).value_or(0), 1);
    // Checks only that the series is present; its value may well be 0 at this moment. The retries
    // check below works the same way.
    EXPECT_TRUE(metrics.Value("bungeo_held_request_bytes", {{"listener", "player"}}));
    EXPECT_GT(metrics.Value("bungeo_write_batch_jobs_count", {}).value_or(0), 0);
    EXPECT_TRUE(metrics.Value("bungeo_write_retries_total", {{"cause", "commit"}}));

    // The log is read only after a clean exit, so every line has been written out and the last one
    // is whole.
    server.Signal(SIGTERM);
    ASSERT_EQ(server.Wait(), 0) << server.Stderr();
    std::istringstream out(server.Stdout());
    std::string line;
    int lines = 0;
    bool sawStart = false;
    while (std::getline(out, line)) {
        // Standard output also carries plain messages; only lines that open a JSON object are
        // request log entries.
        if (line.empty() || line[0] != '{') {
            continue;
        }
        ++lines;
        EXPECT_THAT(line, Not(HasSubstr(ticket)));
        EXPECT_THAT(line, Not(HasSubstr(ServerProcess::kAdminKey)));
        // Throws on a line that is not valid JSON, which fails the test.
        json entry = json::parse(line);
        for (const char* member : {"time", "listener", "route", "status", "latencyMs"}) {
            EXPECT_TRUE(entry.contains(member)) << member << " missing from " << line;
        }
        if (entry["route"] == Protocol::kDayStart) {
            sawStart = true;
            EXPECT_EQ(entry["playerId"], playerId);
            EXPECT_EQ(entry["operationId"], "logged-start");
            EXPECT_EQ(entry["status"], 200);
        }
    }
    EXPECT_EQ(lines, calls);
    // Without this, a log that lacked the day start would skip the checks inside the `if` and
    // still pass.
    EXPECT_TRUE(sawStart);
    EXPECT_THAT(server.Stdout() + server.Stderr(), Not(HasSubstr(ServerProcess::kAdminKey)));
}

TEST_F(AdminServerTest, TheOperatorsInterfaceNeedsAUsableKey) {
    std::string out, err;
    // Port 0 lets the system pick a free port, so a busy port cannot be the cause of the exit code
    // 1.
    EXPECT_EQ(ServerProcess::Run({"--db", Db(), "--listen", "127.0.0.1:0", "--admin-listen", "127.0.0.1:0"},
                                 &out, &err),
              1);
    EXPECT_THAT(err, HasSubstr("needs the operator's key"));
    EXPECT_EQ(ServerProcess::Run({"--db", Db(), "--listen", "127.0.0.1:0", "--admin-listen", "127.0.0.1:0",
                                  "--admin-key", "short-secret"},
                                 &out, &err),
              1);
    EXPECT_THAT(err, HasSubstr("24 to 512 characters"));
    // The rejected key has 12 characters, below the minimum of 24, and must not be echoed in the
    // error that refuses it.
    EXPECT_THAT(out + err, Not(HasSubstr("short-secret")));
}

// The operator's client end to end: a lookup, a grant retried under its id, an export to a file, a
// deletion that wants --yes, and a wrong key refused.
TEST_F(AdminServerTest, TheOperatorsClientCorrectsExportsAndDeletes) {
    ServerProcess server;
    int adminPort = 0;
    int port = LaunchWithAdmin(server, adminPort);
    ASSERT_GT(port, 0);
    HttpTransport player(ClientOptions(Url(port)));
    std::string ticket = Login(player, "alice", true);

    std::string out, err;
    ASSERT_EQ(Admin(adminPort, {"find", "alice"}, &out, &err), 0) << err;
    const std::string id = json::parse(out)["playerId"];
    // The same operation id both times. The first grant takes the balance from 10 to 35; applying
    // it again would answer 60.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_EQ(Admin(adminPort,
                        {"grant", id, "BD", "25", "--reason", "lost gems", "--operation-id", "ticket-881"},
                        &out, &err),
                  0)
            << err;
        EXPECT_EQ(json::parse(out)["balance"], 35) << "the retry applies nothing";
    }
    // A limit of 1 returns the newest row, which is the grant. Its reason joins the operator name
    // set in Admin with the text given here.
    ASSERT_EQ(Admin(adminPort, {"ledger", id, "--limit", "1"}, &out, &err), 0) << err;
    EXPECT_EQ(json::parse(out)["ledger"][0]["reason"], "grant by mina: lost gems");

    ASSERT_EQ(Admin(adminPort, {"player", id}, &out, &err), 0) << err;
    EXPECT_EQ(json::parse(out)["customId"], "alice");
    const auto file = dir_ / "alice.json";
    ASSERT_EQ(
        Admin(adminPort, {"export", id, "--reason", "asked for a copy", "--out", file.string()}, &out, &err),
        0)
        << err;
    std::ifstream in(file);
    json document = json::parse(in);
    EXPECT_EQ(document["player"]["customId"], "alice");

    // Exit code 2 marks a command refused for its arguments, apart from the 1 that a refusal by
    // the server gives below.
    EXPECT_EQ(Admin(adminPort, {"delete", id, "--reason", "asked to be forgotten"}, &out, &err), 2);
    EXPECT_EQ(Call(port, "GET", Protocol::kInventory, ticket, "").status, 200)
        << "nothing deleted without --yes";
    // 32 characters, so the key meets the length rule and is refused for being wrong, not for
    // being short.
    EXPECT_EQ(Admin(adminPort, {"player", id}, &out, &err, "a-wrong-key-of-enough-length-000"), 1);
    EXPECT_THAT(err, HasSubstr("401"));
    ASSERT_EQ(Admin(adminPort, {"delete", id, "--reason", "asked to be forgotten", "--yes"}, &out, &err), 0)
        << err;
    // The ticket was issued before the deletion and answered 200 above; it must stop working
    // together with the player.
    EXPECT_EQ(Call(port, "GET", Protocol::kInventory, ticket, "").status, 401);

    // Stopped first so that the whole log can be read from standard output.
    server.Signal(SIGTERM);
    ASSERT_EQ(server.Wait(), 0);
    // Who and why, in the server's log.
    EXPECT_THAT(server.Stdout(), HasSubstr("player " + id + " exported by mina: asked for a copy"));
    EXPECT_THAT(server.Stdout(), HasSubstr("deleted"));
    EXPECT_THAT(server.Stdout(), HasSubstr("by mina: asked to be forgotten"));
}

/// Writers that keep taking gold back (on the operator's listener) and saving a counter (on the
/// players') while `backUp` runs, and what each had acknowledged before it began.
struct WritesAroundBackup {
    static constexpr int kWriters = 4;
    // Each writer takes 1 per round, so the funds last for a million rounds, and the gold taken
    // can be read back from a balance as kFunds minus that balance.
    static constexpr int64_t kFunds = 1'000'000;
    // The vectors are indexed by writer. Rounds count up from 1, so a round number is also the
    // total taken, or the counter saved, so far.
    std::vector<int64_t> takenBefore = std::vector<int64_t>(kWriters);
    std::vector<int64_t> savedBefore = std::vector<int64_t>(kWriters);
    std::vector<int64_t> takenAll = std::vector<int64_t>(kWriters);
    // Full rounds of all writers together, read just after `backUp` returned; `acknowledged` is
    // the same count once the writers have ended.
    int64_t acknowledgedAtBackup = 0;
    int64_t acknowledged = 0;
};

// Writers keep going while the operator backs the database up; the backup, restored into a new
// database and served by a new server, holds every write acknowledged before the backup began, and
// its ledger adds up.
class BackupTest : public AdminServerTest {
protected:
    // Funds the writers, lets them work, runs `backUp` on the calling thread while they go on,
    // then stops and joins them. The result is a plain copy, complete only because the threads
    // have ended by then.
    WritesAroundBackup Run(int port, int adminPort, const std::function<void()>& backUp) {
        constexpr int kWriters = WritesAroundBackup::kWriters;
        // Atomic because the writer threads store into them while this thread may read.
        std::vector<std::atomic<int64_t>> takenBefore(kWriters), savedBefore(kWriters), takenAll(kWriters);
        std::atomic<bool> backupBegun{false};
        std::atomic<bool> stop{false};
        std::atomic<int64_t> acknowledged{0};
        // All players exist and are funded before a thread starts, so the threads only need to log
        // in again.
        for (int w = 0; w < kWriters; ++w) {
            HttpTransport setup(ClientOptions(Url(port)));
            Login(setup, "writer-" + std::to_string(w), true);
            Fund("writer-" + std::to_string(w), WritesAroundBackup::kFunds);
        }
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            // `w` is captured by value because the loop changes it while the threads run.
            // Everything else is by reference, so the threads must be joined before this function
            // returns.
            writers.emplace_back([&, w] {
                HttpTransport transport(ClientOptions(Url(port)));
                HttpTransport admin(ClientOptions(Url(adminPort)));
                const std::string name = "writer-" + std::to_string(w);
                std::string ticket = Login(transport, name, false);
                const std::string id = PlayerIdOf(name);
                for (int64_t n = 1; !stop; ++n) {
                    // The id differs in each round, such as "w2-7" for writer 2 in round 7, so no
                    // take is treated as a repeat of an earlier one. A failed call ends this
                    // writer only.
                    if (!OperatorChange(admin, id, "BG", 1, fmt::format("w{}-{}", w, n)).ok) {
                        return;
                    }
                    takenAll[w] = n;
                    // Read after the answer: a write seen before the flag was acknowledged before
                    // the backup began.
                    if (!backupBegun) {
                        takenBefore[w] = n;
                    }
                    // Saved only after the take was acknowledged, so within a round the counter
                    // never runs ahead of the gold.
                    auto body = Protocol::PlayerDataUpdateRequest({{"Counter", std::to_string(n)}});
                    if (!Protocol::DecodeUpdate(
                             transport.Send({"POST", Protocol::kPlayerDataUpdate, ticket, body.value}))
                             .ok) {
                        return;
                    }
                    if (!backupBegun) {
                        savedBefore[w] = n;
                    }
                    // Counts a round only when both of its writes were acknowledged.
                    ++acknowledged;
                }
            });
        }
        // Waits at most 6000 times 5 ms, or 30 seconds, for 400 rounds, so the backup starts on a
        // database with real traffic and a stuck writer cannot hang the test.
        for (int wait = 0; wait < 6000 && acknowledged < 400; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Must come before `backUp`. Set later, it would let a writer record a round that the
        // backup was already too late to hold, and the lower bounds would be wrong.
        backupBegun = true;
        backUp();
        WritesAroundBackup result;
        result.acknowledgedAtBackup = acknowledged;
        // Gives the writers up to 10 seconds for 100 more rounds, which shows that they were still
        // able to write once the backup had ended.
        for (int wait = 0; wait < 2000 && acknowledged < result.acknowledgedAtBackup + 100; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Each writer looks at the flag between rounds, so it finishes the round in hand before it
        // ends.
        stop = true;
        for (auto& writer : writers) {
            writer.join();
        }
        result.acknowledged = acknowledged;
        for (int w = 0; w < kWriters; ++w) {
            result.takenBefore[w] = takenBefore[w];
            result.savedBefore[w] = savedBefore[w];
            result.takenAll[w] = takenAll[w];
        }
        return result;
    }

    /// Serves `db` with a new server and checks it holds every write of `writes` acknowledged
    /// before the backup, and no more than was written at all; then audits it.
    void ExpectRestored(const std::string& db, const WritesAroundBackup& writes) {
        // Fails if every writer had already given up by the end of the backup, in which case the
        // bounds below would prove little.
        EXPECT_GT(writes.acknowledged, writes.acknowledgedAtBackup)
            << "the writers kept writing through the backup";
        ServerProcess server;
        ASSERT_TRUE(server.Start({"--db", db, "--listen", "127.0.0.1:0"}));
        int port = server.WaitForPort();
        ASSERT_GT(port, 0) << server.Stderr();
        HttpTransport transport(ClientOptions(Url(port)));
        for (int w = 0; w < WritesAroundBackup::kWriters; ++w) {
            std::string ticket = Login(transport, "writer-" + std::to_string(w), false);
            auto inventory =
                Protocol::DecodeInventory(transport.Send({"GET", Protocol::kInventory, ticket, ""}));
            ASSERT_TRUE(inventory.ok);
            // Works the total out from the balance. A restored balance of 999880 means 120 taken;
            // with 50 acknowledged before the backup and 180 in all, that lies within 50 and 181.
            const int64_t taken = WritesAroundBackup::kFunds - inventory.value.currencies["BG"].balance;
            EXPECT_GE(taken, writes.takenBefore[w]) << "writer " << w;
            // The extra 1 allows for a take that the server applied but whose answer never reached
            // the writer. Each writer has at most one call under way.
            EXPECT_LE(taken, writes.takenAll[w] + 1) << "writer " << w;
            auto data = Protocol::DecodePlayerData(transport.Send(
                {"POST", Protocol::kPlayerDataGet, ticket, Protocol::PlayerDataGetRequest({"Counter"})}));
            ASSERT_TRUE(data.ok);
            // A missing counter reads as 0, which passes only if this writer had saved nothing
            // before the backup.
            const int64_t counter = data.value.count("Counter") ? std::stoll(data.value["Counter"]) : 0;
            EXPECT_GE(counter, writes.savedBefore[w]) << "writer " << w;
        }
        // Stopped before the audit opens the same database.
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
        std::string audit;
        EXPECT_EQ(ServerProcess::Run({"--db", db, "--audit"}, &audit), 0) << audit;
        EXPECT_THAT(audit, HasSubstr("0 balance(s) differ"));
    }
};

// SQLite: `bungeo-admin backup` beside the running server, then `restore` into a new file. A backup
// never overwrites a file, and a restore over a database being served is refused.
TEST_F(BackupTest, AnOnlineBackupRestoresEveryWriteAcknowledgedBeforeIt) {
    if (db_.Postgres()) {
        GTEST_SKIP() << "a PostgreSQL database is backed up with pg_dump (the next test)";
    }
    const auto backup = dir_ / "backup.sqlite";
    ServerProcess server;
    int adminPort = 0;
    int port = LaunchWithAdmin(server, adminPort);
    ASSERT_GT(port, 0);
    std::string out, err;
    // Stays -1 if the callback never runs, so the check for 0 below cannot pass by accident.
    int backedUp = -1;
    WritesAroundBackup writes = Run(port, adminPort, [&] {
        // Opens the database directly with --db while the server and the writers are using it.
        backedUp = ServerProcess::RunAdmin({"backup", "--db", Db(), backup.string()}, &out, &err);
    });
    ASSERT_EQ(backedUp, 0) << err;
    EXPECT_EQ(ServerProcess::RunAdmin({"check-backup", backup.string()}, &out, &err), 0) << err;
    // The same target again: the file now exists, so the command has to fail and leave the first
    // backup alone.
    EXPECT_NE(ServerProcess::RunAdmin({"backup", "--db", Db(), backup.string()}, &out, &err), 0);
    EXPECT_THAT(err, HasSubstr("never overwrites"));
    // Given --replace, so the existing file is no obstacle and the running server is the reason
    // for the refusal.
    EXPECT_EQ(ServerProcess::RunAdmin({"restore", "--db", Db(), "--replace", backup.string()}, &out, &err),
              1);
    EXPECT_THAT(err, HasSubstr("stop it first"));
    server.Signal(SIGTERM);
    ASSERT_EQ(server.Wait(), 0) << server.Stderr();

    const std::string restored = (dir_ / "restored" / "backend.sqlite").string();
    // Made beforehand, so the first restore finds its directory but no database in it.
    std::filesystem::create_directories(dir_ / "restored");
    ASSERT_EQ(ServerProcess::RunAdmin({"restore", "--db", restored, backup.string()}, &out, &err), 0) << err;
    EXPECT_EQ(ServerProcess::RunAdmin({"restore", "--db", restored, backup.string()}, &out, &err), 1)
        << "an existing database is not replaced without --replace";
    // Also stops the server it starts, so the restore tried next is not refused because the
    // database is in use.
    ExpectRestored(restored, writes);

    // A file that is not a backup is refused before anything is moved.
    WriteFile(dir_ / "not-a-backup.sqlite", "hello");
    EXPECT_EQ(
        ServerProcess::RunAdmin(
            {"restore", "--db", restored, "--replace", (dir_ / "not-a-backup.sqlite").string()}, &out, &err),
        1);
    // The database keeps its name and no moved-aside copy appears beside it, so the bad file was
    // noticed before the swap began.
    EXPECT_TRUE(std::filesystem::exists(restored));
    EXPECT_FALSE(std::filesystem::exists(restored + ".before-restore"));
}

// PostgreSQL: pg_dump of the test's schema while the server writes, the schema moved aside, and
// pg_restore bringing it back, as docs/operations.md tells an operator to.
TEST_F(BackupTest, APgDumpRestoresEveryWriteAcknowledgedBeforeIt) {
    if (!db_.Postgres()) {
        GTEST_SKIP() << "pg_dump is for the PostgreSQL run";
    }
    const auto dump = dir_ / "backup.dump";
    ServerProcess server;
    int adminPort = 0;
    int port = LaunchWithAdmin(server, adminPort);
    ASSERT_GT(port, 0);
    std::string out, err;
    int dumped = -1;
    WritesAroundBackup writes = Run(port, adminPort, [&] {
        // Limited to the test's own schema, so other schemas on the same server stay out of the
        // dump.
        dumped = ServerProcess::RunProgram("/usr/bin/pg_dump",
                                           {"--format=custom", "--schema=" + db_.Schema(),
                                            "--file=" + dump.string(), "--dbname=" + db_.Server()},
                                           &out, &err);
    });
    ASSERT_EQ(dumped, 0) << err;
    // The server must be gone before the schema is renamed under it.
    server.Signal(SIGTERM);
    ASSERT_EQ(server.Wait(), 0) << server.Stderr();

    // Renaming frees the name for pg_restore to create again, and it ensures that what is checked
    // next comes from the dump and not from the original tables.
    const std::string aside = db_.Schema() + "_before_restore";
    OpenConnection(db_.Server(), Connection::Access::ReadWrite)
        ->Execute(("ALTER SCHEMA " + db_.Schema() + " RENAME TO " + aside).c_str());
    // The dump carries its schema name, so only the database to restore into is given.
    ASSERT_EQ(ServerProcess::RunProgram("/usr/bin/pg_restore", {"--dbname=" + db_.Server(), dump.string()},
                                        &out, &err),
              0)
        << err;
    // Db() is the same address as before, but it now leads to the restored schema.
    ExpectRestored(Db(), writes);
    // CASCADE drops the old tables along with the schema. If pg_restore fails, the ASSERT above
    // returns first and the old schema stays.
    OpenConnection(db_.Server(), Connection::Access::ReadWrite)
        ->Execute(("DROP SCHEMA " + aside + " CASCADE").c_str());
}

}  // namespace
}  // namespace service::testing
