// Backend throughput and latency: a load generator of our own against a real bungeo-server on the
// loopback (update player data and the operator's grant at 1, 8 and 64 keep-alive clients, a purchase and
// the business day's calls at 8, updates at 8 over TLS; updates on PostgreSQL with one server beside
// pgbench on the same cluster, and with three servers on one database), and the cost of one update
// through the in-process client. Summary lines go to $BUNGEO_BENCH_SUMMARY.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "benchmarks/service/AbuseBench.h"
#include "service/admin/AdminRouter.h"
#include "service/api/Protocol.h"
#include "service/client/BackendClient.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/service/server/ServerProcess.h"
#include "tests/support/TestCertificates.h"

namespace {

using Clock = std::chrono::steady_clock;
using service::testing::ScratchDir;

constexpr const char* kAdminKey = service::testing::ServerProcess::kAdminKey;

// Each load run stops at whichever comes first, so the whole suite stays well under a minute.
constexpr auto kRunTime = std::chrono::milliseconds(1500);
constexpr int64_t kMaxRequestsPerRun = 300'000;

void Summary(const std::string& name, double value, const char* unit) {
    std::string line = fmt::format("{}: {:.2f} {}\n", name, value, unit);
    std::fputs(line.c_str(), stdout);
    if (const char* path = std::getenv("BUNGEO_BENCH_SUMMARY"); path != nullptr && *path != '\0') {
        if (FILE* file = std::fopen(path, "a")) {
            std::fputs(line.c_str(), file);
            std::fclose(file);
        }
    }
}

double Percentile(std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    size_t index =
        std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
    return sorted[index];
}

/// Every bench account has the same secret: the accounts are made and used by one run only.
std::string BenchSecret() {
    return std::string(64, 'b');
}

/// The ticket of a login (made with its account), and the player's id in `playerId` when given.
std::string LoginOver(httplib::Client& client, const std::string& customId, std::string* playerId = nullptr) {
    auto answer =
        client.Post(service::Protocol::kLogin, service::Protocol::LoginRequest(customId, BenchSecret(), true),
                    "application/json");
    if (!answer || answer->status != 200) {
        return {};
    }
    auto parsed = nlohmann::json::parse(answer->body);
    if (playerId != nullptr) {
        *playerId = parsed.at("playerId").get<std::string>();
    }
    return parsed.at("ticket").get<std::string>();
}

struct LoadResult {
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    int64_t failures = 0;
};

/// The calls a load run sends: a save of the day and one other record, an operator's grant of one
/// gold on the operator's listener (a balance change with its ledger row and its id kept, as a
/// payout is), or a gold trade for fire gas (a new operation id every time, by a player rich enough
/// for the whole run). Business days have a load of their own (`RunDayLoad`).
enum class Call { Update, Grant, Purchase };

struct CallRow {
    const char* name;
    const char* path;
};

// By Call.
const CallRow kCalls[] = {
    {"update", service::Protocol::kPlayerDataUpdate},
    {"grant", service::AdminRouter::kGrant},
    {"purchase", service::Protocol::kPurchase},
};

const CallRow& RowOf(Call call) {
    return kCalls[static_cast<int>(call)];
}

std::string CallBody(Call call, int client, int64_t n, const std::string& playerId) {
    if (call == Call::Update) {
        return fmt::format(R"({{"data":{{"Notes":"{{\"day\":{}}}","SaveData":"null"}}}})", n);
    }
    if (call == Call::Grant) {
        return nlohmann::json{{"playerId", playerId}, {"code", "BG"},
                              {"amount", 1},          {"operationId", fmt::format("grant-{}-{}", client, n)},
                              {"operator", "bench"},  {"reason", "load"}}
            .dump();
    }
    return service::Protocol::Encode(
        service::PurchaseRequest{fmt::format("buy-{}-{}", client, n), service::PurchaseKind::TradeGold});
}

/// Requests per second and the latency percentiles of a run that began at `start`, from each
/// client's latencies of the calls that succeeded.
LoadResult Collect(const std::vector<std::vector<double>>& latencies, Clock::time_point start,
                   int64_t failures) {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& mine : latencies) {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    return LoadResult{static_cast<double>(all.size()) / seconds, Percentile(all, 0.50), Percentile(all, 0.99),
                      failures};
}

/// `clients` threads, each its own player on its own keep-alive connection, sending one kind of call
/// back to back. Clients are dealt to the servers on `ports` in turn, as a load balancer would. With
/// `caFile` the servers speak https and the clients trust that authority. Grants go to the operator's
/// listener of the same server (`adminPorts`), with the operator's key, for the client's player.
LoadResult RunLoad(const std::vector<int>& ports, int clients, Call call, const std::string& caFile = {},
                   const std::vector<int>& adminPorts = {}) {
    std::vector<std::unique_ptr<httplib::Client>> connections;
    std::vector<std::string> tickets;
    std::vector<std::string> playerIds;
    auto connect = [&](int port) {
        auto client = std::make_unique<httplib::Client>(
            fmt::format("{}://127.0.0.1:{}", caFile.empty() ? "http" : "https", port));
        if (!caFile.empty()) {
            client->set_ca_cert_path(caFile);
            client->enable_server_certificate_verification(true);
        }
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        return client;
    };
    for (int c = 0; c < clients; ++c) {
        const size_t server = static_cast<size_t>(c) % ports.size();
        auto client = connect(ports[server]);
        std::string playerId;
        tickets.push_back(LoginOver(
            *client, fmt::format("load-{}-{}x{}-{}", RowOf(call).name, clients, ports.size(), c), &playerId));
        playerIds.push_back(playerId);
        if (call == Call::Grant) {
            tickets.back() = kAdminKey;
            client = connect(adminPorts.at(server));
        }
        connections.push_back(std::move(client));
    }
    std::atomic<int64_t> budget{kMaxRequestsPerRun};
    std::atomic<int64_t> failures{0};
    std::vector<std::vector<double>> latencies(clients);
    auto start = Clock::now();
    auto deadline = start + kRunTime;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Headers headers{{"Authorization", "Bearer " + tickets[c]}};
            const char* path = RowOf(call).path;
            auto& mine = latencies[c];
            mine.reserve(100'000);
            for (int64_t n = 0; Clock::now() < deadline && budget.fetch_sub(1) > 0; ++n) {
                std::string body = CallBody(call, c, n, playerIds[c]);
                auto sent = Clock::now();
                auto answer = connections[c]->Post(path, headers, body, "application/json");
                auto took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (!answer || answer->status != 200) {
                    ++failures;
                    continue;
                }
                mine.push_back(took);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return Collect(latencies, start, failures.load());
}

// --- Business days ---

/// The day calls measured at 8 clients: a start (each on a player of its own, since a player has one
/// open day at a time), a checkpoint of one open day per client (a new seq every time), and a
/// settlement of a day the service opened (each on a player of its own with a day started for it).
enum class DayCall { Start, Checkpoint, Settle };

/// Players per client for the calls that need one each; a run ends early when they run out.
constexpr int kDayPlayersPerClient = 3000;

LoadResult RunDayLoad(int port, DayCall call, int clients) {
    const char* name = call == DayCall::Start        ? "start"
                       : call == DayCall::Checkpoint ? "checkpoint"
                                                     : "settle";
    const int players = call == DayCall::Checkpoint ? 1 : kDayPlayersPerClient;
    // A day record of about the size the game keeps: its counters, its skills and its shelf.
    const std::string state = nlohmann::json{
        {"burnGold", 1234},
        {"openTime", 87.5},
        {"totalOpenTime", 190.25},
        {"cartLv", 6},
        {"selectSkillDict", {{"8", 2}, {"28", 1}, {"30", 3}}},
        {"shelf",
         std::vector<int>(40, 3)}}.dump();
    std::vector<std::unique_ptr<httplib::Client>> connections(clients);
    // Per client: each player's ticket and, for the calls after a start, that player's open day.
    std::vector<std::vector<std::pair<std::string, std::string>>> pools(clients);
    std::atomic<int64_t> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        connections[c] = std::make_unique<httplib::Client>("127.0.0.1", port);
        connections[c]->set_keep_alive(true);
        connections[c]->set_tcp_nodelay(true);
        threads.emplace_back([&, c] {
            for (int p = 0; p < players; ++p) {
                std::string ticket = LoginOver(*connections[c], fmt::format("day-{}-{}-{}", name, c, p));
                std::string dayId;
                if (call != DayCall::Start) {
                    auto started = connections[c]->Post(
                        service::Protocol::kDayStart, httplib::Headers{{"Authorization", "Bearer " + ticket}},
                        service::Protocol::DayStartRequest("start", false), "application/json");
                    if (!started || started->status != 200) {
                        ++failures;
                        continue;
                    }
                    dayId = nlohmann::json::parse(started->body).at("dayId").get<std::string>();
                }
                pools[c].emplace_back(std::move(ticket), std::move(dayId));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    threads.clear();
    std::vector<std::vector<double>> latencies(clients);
    auto start = Clock::now();
    auto deadline = start + kRunTime;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            auto& mine = latencies[c];
            mine.reserve(kDayPlayersPerClient);
            const auto& pool = pools[c];
            for (int64_t n = 0;
                 Clock::now() < deadline && (call == DayCall::Checkpoint || n < std::ssize(pool)); ++n) {
                const auto& [ticket, dayId] = pool[call == DayCall::Checkpoint ? 0 : n];
                std::string body;
                const char* path = service::Protocol::kDayStart;
                if (call == DayCall::Start) {
                    body = service::Protocol::DayStartRequest("start", false);
                } else if (call == DayCall::Checkpoint) {
                    path = service::Protocol::kDayCheckpoint;
                    body = service::Protocol::DayCheckpointRequest(dayId, n + 1, state).value;
                } else {
                    path = service::Protocol::kDaySettle;
                    body = service::Protocol::Encode(service::DaySettleRequest{dayId, 10, false, ""});
                }
                auto sent = Clock::now();
                auto answer = connections[c]->Post(
                    path, httplib::Headers{{"Authorization", "Bearer " + ticket}}, body, "application/json");
                auto took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (!answer || answer->status != 200) {
                    ++failures;
                    continue;
                }
                mine.push_back(took);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    if (failures > 0) {
        std::fprintf(stderr, "bench_service: %lld failed day %s calls\n",
                     static_cast<long long>(failures.load()), name);
    }
    return Collect(latencies, start, failures.load());
}

/// Starts a bungeo-server on `db` seeded from `titleData`; its port, or 0 when it did not start.
int Launch(service::testing::ServerProcess& server, const std::string& db,
           const std::filesystem::path& titleData, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--db",     db,           "--title-data", titleData.string(),
                                     "--listen", "127.0.0.1:0"};
    // The load generator is one address making calls as fast as the server answers them, many
    // on accounts of their own: what the shares and rate limits are there to refuse. They are
    // lifted so that the figures measure the server, not its limits.
    for (const char* share : {"--max-connections-per-address", "--max-calls-per-address"}) {
        args.insert(args.end(), {share, "100000"});
    }
    for (const char* rate : {"new-accounts-per-address", "logins-per-address", "settlements-per-address",
                             "advert-loads-per-address", "logins-per-account", "settlements-per-account",
                             "advert-loads-per-account"}) {
        args.insert(args.end(), {std::string("--") + rate + "-burst", "1e9"});
        args.insert(args.end(), {std::string("--") + rate + "-per-minute", "1e9"});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    if (!std::filesystem::exists(service::testing::ServerProcess::Binary()) || !server.Start(args)) {
        std::fprintf(stderr, "bench_service: cannot start %s\n",
                     service::testing::ServerProcess::Binary().c_str());
        return 0;
    }
    int port = server.WaitForPort();
    if (port <= 0) {
        std::fprintf(stderr, "bench_service: the server did not start:\n%s\n", server.Stderr().c_str());
        return 0;
    }
    return port;
}

LoadResult Run(const std::vector<int>& ports, Call call, int clients, const std::string& caFile = {},
               const std::vector<int>& adminPorts = {}) {
    LoadResult result = RunLoad(ports, clients, call, caFile, adminPorts);
    if (result.failures > 0) {
        std::fprintf(stderr, "bench_service: %lld failed %s calls with %d clients on %zu server(s)\n",
                     static_cast<long long>(result.failures), RowOf(call).name, clients, ports.size());
    }
    return result;
}

/// A folder in memory (/dev/shm) where there is one, else under the temporary folder.
class MemoryDir {
public:
    MemoryDir() {
        char pattern[] = "/dev/shm/bungeo-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        } else {
            path_ = fallback_.Path();
        }
    }
    ~MemoryDir() {
        if (path_ != fallback_.Path()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    ScratchDir fallback_;
    std::filesystem::path path_;
};

/// The saves at 8 clients over TLS (the server's own, with a certificate from a throwaway
/// authority) beside the same over plain HTTP. The two servers' databases are in memory, so a
/// commit costs no disk wait and what the transport costs shows in full (on disk, the machine's
/// other writers make the figures swing by ten times); they run in turn three times each and the
/// medians count.
bool RunTlsLoad() {
    MemoryDir dir;
    service::testing::CopyShippedTitleData(dir / "td");
    bungeo::testing::TestCertificates ca(dir / "tls");
    auto cert = ca.Issue("server", "IP:127.0.0.1");
    service::testing::ServerProcess plainServer, tlsServer;
    int plainPort = Launch(plainServer, (dir / "plain.sqlite").string(), dir / "td");
    int tlsPort = Launch(tlsServer, (dir / "tls.sqlite").string(), dir / "td",
                         {"--tls-cert", cert.certFile, "--tls-key", cert.keyFile});
    if (plainPort == 0 || tlsPort == 0) {
        return false;
    }
    std::vector<double> plain, tls, tlsP99;
    int64_t failures = 0;
    for (int round = 0; round < 3; ++round) {
        LoadResult p = Run({plainPort}, Call::Update, 8);
        LoadResult t = Run({tlsPort}, Call::Update, 8, ca.CaFile());
        plain.push_back(p.requestsPerSecond);
        tls.push_back(t.requestsPerSecond);
        tlsP99.push_back(t.p99Ms);
        failures += p.failures + t.failures;
    }
    for (auto* figures : {&plain, &tls, &tlsP99}) {
        std::sort(figures->begin(), figures->end());
    }
    Summary("server_update_rps_c8_mem", plain[1], "rps");
    Summary("server_update_rps_c8_tls", tls[1], "rps");
    Summary("server_update_p99_ms_c8_tls", tlsP99[1], "ms");
    if (plain[1] > 0) {
        Summary("server_update_tls_share_c8", tls[1] / plain[1], "of plain");
    }
    for (auto* server : {&plainServer, &tlsServer}) {
        server->Signal(SIGTERM);
        server->Wait();
    }
    return failures == 0;
}

/// The shipped title data with room for a whole run per player: every player starts with 2e9 gold
/// and the day allows 2e9 gold trades (the service caps uses by what the title data say).
void WriteLoadTitleData(const std::filesystem::path& dir) {
    service::testing::CopyShippedTitleData(dir);
    nlohmann::json currencies = nlohmann::json::parse(std::ifstream(dir / "Currencies.json"));
    currencies["BG"]["initial"] = 2'000'000'000;
    std::ofstream(dir / "Currencies.json") << currencies.dump(2);
    nlohmann::json titleData = nlohmann::json::parse(std::ifstream(dir / "TitleData.json"));
    nlohmann::json& list = titleData["TitleData"];
    nlohmann::json constants = list.is_string() ? nlohmann::json::parse(list.get<std::string>()) : list;
    for (auto& entry : constants) {
        if (entry["index"] == 105) {
            entry["data"] = 2'000'000'000;
        }
    }
    list = constants;
    std::ofstream(dir / "TitleData.json") << titleData.dump(2);
}

bool RunServerLoad() {
    ScratchDir dir;
    WriteLoadTitleData(dir / "td");
    service::testing::ServerProcess server;
    int port = Launch(server, (dir / "bench.sqlite").string(), dir / "td",
                      service::testing::ServerProcess::AdminArgs());
    const int adminPort = port == 0 ? 0 : server.WaitForAdminPort();
    if (port == 0 || adminPort <= 0) {
        return false;
    }
    auto run = [port, adminPort](Call call, int clients) {
        return Run({port}, call, clients, {}, {adminPort});
    };
    for (Call call : {Call::Update, Call::Grant}) {
        for (int clients : {1, 8, 64}) {
            LoadResult result = run(call, clients);
            std::string kind = RowOf(call).name;
            Summary(fmt::format("server_{}_rps_c{}", kind, clients), result.requestsPerSecond, "rps");
            Summary(fmt::format("server_{}_p50_ms_c{}", kind, clients), result.p50Ms, "ms");
            Summary(fmt::format("server_{}_p99_ms_c{}", kind, clients), result.p99Ms, "ms");
        }
    }
    // A purchase reads the player's state, changes two balances with their ledger rows, writes the
    // state back and keeps its id, all in one transaction.
    LoadResult purchase = run(Call::Purchase, 8);
    Summary("purchase_rps_c8", purchase.requestsPerSecond, "rps");
    Summary("purchase_p99_ms_c8", purchase.p99Ms, "ms");
    // Business days: a start spends the gas with its ledger row, reads the repair levels and
    // records the day; a checkpoint is one row update; a settlement checks the ceiling, pays, closes
    // the day, clears the record and keeps its id.
    LoadResult dayStart = RunDayLoad(port, DayCall::Start, 8);
    Summary("day_start_rps_c8", dayStart.requestsPerSecond, "rps");
    Summary("day_start_p99_ms_c8", dayStart.p99Ms, "ms");
    LoadResult checkpoint = RunDayLoad(port, DayCall::Checkpoint, 8);
    Summary("day_checkpoint_rps_c8", checkpoint.requestsPerSecond, "rps");
    Summary("day_checkpoint_p99_ms_c8", checkpoint.p99Ms, "ms");
    LoadResult settleDay = RunDayLoad(port, DayCall::Settle, 8);
    Summary("settle_day_rps_c8", settleDay.requestsPerSecond, "rps");
    Summary("settle_day_p99_ms_c8", settleDay.p99Ms, "ms");
    server.Signal(SIGTERM);
    server.Wait();
    const bool daysOk = dayStart.failures == 0 && checkpoint.failures == 0 && settleDay.failures == 0;
    return RunTlsLoad() && daysOk;
}

/// `clients` players sending updates, each to the three servers in turn, one call to the next
/// (a load balancer that keeps no affinity): every player's writes meet on the database from all
/// servers at once.
LoadResult RunSpreadLoad(const std::vector<int>& ports, int clients) {
    std::vector<std::vector<std::unique_ptr<httplib::Client>>> connections(clients);
    std::vector<std::string> tickets;
    for (int c = 0; c < clients; ++c) {
        for (int port : ports) {
            auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
            client->set_keep_alive(true);
            client->set_tcp_nodelay(true);
            connections[c].push_back(std::move(client));
        }
        tickets.push_back(
            LoginOver(*connections[c][0], fmt::format("load-spread-{}x{}-{}", clients, ports.size(), c)));
    }
    std::atomic<int64_t> budget{kMaxRequestsPerRun};
    std::atomic<int64_t> failures{0};
    std::vector<std::vector<double>> latencies(clients);
    auto start = Clock::now();
    auto deadline = start + kRunTime;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Headers headers{{"Authorization", "Bearer " + tickets[c]}};
            auto& mine = latencies[c];
            mine.reserve(100'000);
            for (int64_t n = 0; Clock::now() < deadline && budget.fetch_sub(1) > 0; ++n) {
                std::string body = CallBody(Call::Update, c, n, std::string());
                auto& connection = *connections[c][static_cast<size_t>(c + n) % ports.size()];
                auto sent = Clock::now();
                auto answer =
                    connection.Post(service::Protocol::kPlayerDataUpdate, headers, body, "application/json");
                auto took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (!answer || answer->status != 200) {
                    ++failures;
                    continue;
                }
                mine.push_back(took);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    LoadResult result = Collect(latencies, start, failures.load());
    if (result.failures > 0) {
        std::fprintf(stderr, "bench_service: %lld failed spread updates with %d clients\n",
                     static_cast<long long>(result.failures), clients);
    }
    return result;
}

/// PostgreSQL's own benchmark on the same cluster: `pgbench -N` (per transaction one account
/// update, one select and one history insert) at `clients` connections for about as long as a load
/// run. Its transactions per second, or 0 when pgbench is missing or failed (said on stderr).
class Pgbench {
public:
    explicit Pgbench(std::string url) : url_(std::move(url)) {
        // The newest PostgreSQL's, as scripts/pg-cluster picks its server.
        std::error_code ignored;
        for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
            auto candidate = version.path() / "bin" / "pgbench";
            if (std::filesystem::exists(candidate) && (binary_.empty() || candidate.string() > binary_)) {
                binary_ = candidate.string();
            }
        }
        if (binary_.empty()) {
            std::fprintf(stderr, "bench_service: pgbench is not installed (run scripts/install-deps)\n");
            return;
        }
        // Four branches of 100,000 accounts: -N changes only accounts, drawn at random.
        std::string out;
        if (!Command({"-i", "-q", "-s", "4"}, out)) {
            std::fprintf(stderr, "bench_service: pgbench -i failed:\n%s\n", out.c_str());
            binary_.clear();
        }
    }

    double Tps(int clients) {
        if (binary_.empty()) {
            return 0;
        }
        std::string out;
        const std::string count = std::to_string(clients);
        if (!Command({"-N", "-n", "-c", count, "-j", count, "-T", "2"}, out)) {
            std::fprintf(stderr, "bench_service: pgbench -N -c %d failed:\n%s\n", clients, out.c_str());
            return 0;
        }
        // "tps = 13044.123456 (without initial connection time)"
        size_t at = out.rfind("tps = ");
        return at == std::string::npos ? 0 : std::strtod(out.c_str() + at + 6, nullptr);
    }

private:
    /// Runs pgbench with `args` and the URL (never through a shell); its output in `out`.
    bool Command(std::vector<std::string> args, std::string& out) {
        args.insert(args.begin(), binary_);
        args.push_back(url_);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return false;
        }
        pid_t child = fork();
        if (child == 0) {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            close(pipeFds[0]);
            close(pipeFds[1]);
            std::vector<char*> argv;
            for (auto& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        char buffer[4096];
        for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            out.append(buffer, static_cast<size_t>(got));
        }
        close(pipeFds[0]);
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) {
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string url_;
    std::string binary_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/// The same saves on PostgreSQL ($BUNGEO_BENCH_PG_URL, a cluster ./bench starts): one server at 8
/// and 64 clients, each beside pgbench -N at as many clients on the same cluster (three rounds in
/// turn, medians), then three servers on the one database, with each client dealt to one of them
/// and with every client's calls spread over all three.
bool RunPostgresLoad() {
    const char* url = std::getenv("BUNGEO_BENCH_PG_URL");
    if (url == nullptr || *url == '\0') {
        std::fprintf(
            stderr,
            "bench_service: BUNGEO_BENCH_PG_URL is not set (./bench sets it); no PostgreSQL figures\n");
        return true;
    }
    ScratchDir dir;
    service::testing::CopyShippedTitleData(dir / "td");
    std::vector<service::testing::ServerProcess> servers(3);
    std::vector<int> ports;
    for (auto& server : servers) {
        ports.push_back(Launch(server, url, dir / "td"));
        if (ports.back() == 0) {
            return false;
        }
    }
    Pgbench pgbench(url);
    int64_t refused = 0;
    for (int clients : {8, 64}) {
        std::vector<double> ours, ourP99, theirs;
        for (int round = 0; round < 3; ++round) {
            LoadResult one = Run({ports[0]}, Call::Update, clients);
            refused += one.failures;
            ours.push_back(one.requestsPerSecond);
            ourP99.push_back(one.p99Ms);
            theirs.push_back(pgbench.Tps(clients));
        }
        Summary(fmt::format("server_update_rps_c{}_pg", clients), Median(ours), "rps");
        Summary(fmt::format("server_update_p99_ms_c{}_pg", clients), Median(ourP99), "ms");
        Summary(fmt::format("pgbench_n_tps_c{}", clients), Median(theirs), "tps");
        if (Median(theirs) > 0) {
            Summary(fmt::format("server_update_vs_pgbench_c{}", clients), Median(ours) / Median(theirs),
                    "of pgbench");
        }
    }
    LoadResult three = Run(ports, Call::Update, 64);
    refused += three.failures;
    Summary("server_update_rps_c64_3srv", three.requestsPerSecond, "rps");
    Summary("server_update_p99_ms_c64_3srv", three.p99Ms, "ms");
    LoadResult spread = RunSpreadLoad(ports, 64);
    refused += spread.failures;
    Summary("server_update_rps_c64_3srv_spread", spread.requestsPerSecond, "rps");
    Summary("server_update_p99_ms_c64_3srv_spread", spread.p99Ms, "ms");
    Summary("server_add_refused_c64_pg", static_cast<double>(refused), "calls");
    for (auto& server : servers) {
        server.Signal(SIGTERM);
        server.Wait();
    }
    return refused == 0;
}

/// One update of the two records through the in-process client, answer delivered by Poll: what a
/// save costs the game.
void BM_InProcessUpdate(benchmark::State& state) {
    ScratchDir dir;
    service::testing::WriteFixtureTitleData(dir / "td");
    service::ServiceOptions options;
    options.databasePath = dir / "bench.sqlite";
    options.titleDataDir = dir / "td";
    auto client = service::BackendClient::InProcess(options, {true});
    bool ok = false;
    client->LoginWithCustomId("bench", BenchSecret(), true, [&](const auto& r) { ok = r.ok; });
    client->Poll();
    if (!ok) {
        state.SkipWithError("login failed");
        return;
    }
    const std::string gameData(2000, 'g');
    int64_t failures = 0;
    for (auto _ : state) {
        client->UpdatePlayerData({{"Notes", gameData}, {"SaveData", "null"}},
                                 [&](const auto& r) { failures += !r.ok; });
        client->Poll();
    }
    if (failures > 0) {
        state.SkipWithError("updates failed");
    }
}
BENCHMARK(BM_InProcessUpdate)->Unit(benchmark::kMicrosecond);

/// Console output as usual, and the in-process figure as a summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.benchmark_name() == "BM_InProcessUpdate" && !run.error_occurred && run.iterations > 0) {
                Summary("inprocess_update_us", run.GetAdjustedRealTime(), "us");
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool loaded = RunServerLoad();
    bool postgres = RunPostgresLoad();
    bool abused = RunAbuseFigures();
    return loaded && postgres && abused ? 0 : 1;
}
