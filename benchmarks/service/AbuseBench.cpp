// bungeo-server under abuse, measured from outside: its peak memory while ten clients without a
// ticket each send a 200 MiB chunked body, how fast /health answers with a thousand slow
// connections open, and how long SIGTERM takes while connections trickle, idle and write.

#include "benchmarks/service/AbuseBench.h"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "benchmarks/support/Summary.h"
#include "service/api/Protocol.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/service/server/RawConnection.h"
#include "tests/service/server/ServerProcess.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using service::testing::RawConnection;
using service::testing::ServerProcess;
using namespace std::chrono_literals;

/// The peak resident memory of a process so far, in MiB.
double PeakRssMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1;
}

class BenchServer {
public:
    bool Start(const std::vector<std::string>& extra = {}) {
        service::testing::CopyShippedTitleData(dir_ / "td");
        std::vector<std::string> args = {"--db",         (dir_ / "abuse.sqlite").string(),
                                         "--title-data", (dir_ / "td").string(),
                                         "--listen",     "127.0.0.1:0"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!server_.Start(args)) {
            return false;
        }
        port_ = server_.WaitForPort();
        if (port_ <= 0) {
            std::fprintf(stderr, "bench_service: the server did not start:\n%s\n", server_.Stderr().c_str());
        }
        return port_ > 0;
    }
    int Port() const { return port_; }
    ServerProcess& Process() { return server_; }

private:
    service::testing::ScratchDir dir_;
    ServerProcess server_;
    int port_ = 0;
};

void ChunkedAttack(int port) {
    constexpr int kAttackers = 10;
    constexpr size_t kBodyBytes = size_t{200} * 1024 * 1024;
    std::vector<std::thread> attackers;
    for (int a = 0; a < kAttackers; ++a) {
        attackers.emplace_back([port, a] {
            RawConnection attack(port);
            const char* path = a % 2 == 0 ? service::Protocol::kLogin : service::Protocol::kPlayerDataUpdate;
            std::string head =
                fmt::format("POST {} HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n", path);
            if (!attack.Send(head)) {
                return;
            }
            std::string chunk = fmt::format("{:x}\r\n{}\r\n", 1024 * 1024, std::string(1024 * 1024, 'x'));
            for (size_t sent = 0; sent < kBodyBytes && attack.Send(chunk); sent += 1024 * 1024) {
            }
        });
    }
    for (auto& attacker : attackers) {
        attacker.join();
    }
}

double WorstHealthMs(int port, int probes) {
    double worst = 0;
    for (int i = 0; i < probes; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10s);
        auto start = SteadyClock::now();
        auto answer = client.Get("/health");
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        if (!answer || answer->status != 200) {
            return -1;
        }
        worst = std::max(worst, ms);
    }
    return worst;
}

/// A thousand connections that each sent part of a head and then one byte a second.
class SlowCrowd {
public:
    SlowCrowd(int port, int count) {
        RawConnection::RaiseDescriptorLimit();
        for (int i = 0; i < count; ++i) {
            connections_.emplace_back(port);
            connections_.back().Send("POST /v1/login HTTP/1.1\r\nHost: b\r\n");
        }
        trickler_ = std::thread([this] {
            while (running_) {
                for (auto& connection : connections_) {
                    connection.Send("X");
                }
                for (int i = 0; i < 10 && running_; ++i) {
                    std::this_thread::sleep_for(100ms);
                }
            }
        });
    }
    ~SlowCrowd() {
        running_ = false;
        trickler_.join();
    }

private:
    std::vector<RawConnection> connections_;
    std::atomic<bool> running_{true};
    std::thread trickler_;
};

}  // namespace

bool RunAbuseFigures() {
    {
        BenchServer server;
        if (!server.Start()) {
            return false;
        }
        ChunkedAttack(server.Port());
        bench::Summary("server_rss_chunked_attack_mb", PeakRssMb(server.Process().Pid()), "MiB");
        server.Process().Signal(SIGTERM);
        server.Process().Wait();
    }
    {
        BenchServer server;
        if (!server.Start()) {
            return false;
        }
        SlowCrowd crowd(server.Port(), 1000);
        bench::Summary("server_health_ms_slow1000", WorstHealthMs(server.Port(), 50), "ms");
        server.Process().Signal(SIGTERM);
        server.Process().Wait();
    }
    {
        BenchServer server;
        if (!server.Start()) {
            return false;
        }
        int port = server.Port();
        SlowCrowd crowd(port, 100);
        RawConnection idle(port);
        idle.Send("GET /health HTTP/1.1\r\nHost: b\r\n\r\n");
        idle.Receive(5s);
        std::atomic<bool> writing{true};
        std::vector<std::thread> writers;
        for (int w = 0; w < 8; ++w) {
            writers.emplace_back([&, w] {
                httplib::Client client("127.0.0.1", port);
                auto login = client.Post(
                    service::Protocol::kLogin,
                    service::Protocol::LoginRequest("stop-" + std::to_string(w), std::string(64, 'b'), true),
                    "application/json");
                if (!login || login->status != 200) {
                    return;
                }
                httplib::Headers headers{
                    {"Authorization",
                     "Bearer " + nlohmann::json::parse(login->body).at("ticket").get<std::string>()}};
                while (writing) {
                    if (!client.Post(service::Protocol::kPlayerDataUpdate, headers,
                                     R"({"data":{"Notes":"1"}})", "application/json")) {
                        return;
                    }
                }
            });
        }
        std::this_thread::sleep_for(500ms);
        auto start = SteadyClock::now();
        server.Process().Signal(SIGTERM);
        auto code = server.Process().WaitFor(30s);
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        writing = false;
        for (auto& writer : writers) {
            writer.join();
        }
        bench::Summary("server_sigterm_ms", code ? ms : -1, "ms");
    }
    return true;
}
