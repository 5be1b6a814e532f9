// bungeo-server under abuse, measured from outside: its peak memory while ten clients without a
// ticket each send a 200 MiB chunked body, and while 200 connections ask for a player's whole
// data and never read it; how fast /health answers with a thousand slow connections open, and from
// another address while one address opens 2,300; and how long SIGTERM takes while connections
// trickle, idle and write.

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

/// A figure of /proc/PID/status in MiB: "VmHWM:" the peak resident memory so far, "VmRSS:" now.
double StatusMb(pid_t pid, const char* field) {
    // The kernel writes lines such as "VmRSS:   20480 kB". std::stod skips the blanks after the
    // name and stops at the unit, so 20480 becomes 20.0 MiB.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string name = field;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) {
            return std::stod(line.substr(name.size())) / 1024.0;
        }
    }
    // Reached when the file cannot be opened or has no such field, so a figure has to be read
    // while the process still runs.
    return -1;
}

// The kernel keeps this high-water mark for the whole life of the process, so one reading after a
// load also catches a peak that has already passed.
double PeakRssMb(pid_t pid) {
    return StatusMb(pid, "VmHWM:");
}

/// One request on a connection of its own from `from`; its whole answer.
std::string CallFrom(int port, const char* from, const std::string& request) {
    RawConnection connection(port, from);
    connection.Send(request);
    return connection.Receive(10s);
}

// An empty ticket leaves the Authorization header out, as a login needs. `close` false leaves the
// connection open after the answer, which `UnreadAnswers` uses.
std::string Post(const char* path, const std::string& ticket, const std::string& body, bool close = true) {
    std::string request = fmt::format("POST {} HTTP/1.1\r\nHost: b\r\n", path);
    if (close) {
        request += "Connection: close\r\n";
    }
    if (!ticket.empty()) {
        request += "Authorization: Bearer " + ticket + "\r\n";
    }
    return request + fmt::format("Content-Length: {}\r\n\r\n", body.size()) + body;
}

std::string TicketOf(const std::string& answer) {
    // Without a blank line, find gives npos and adding 4 wraps round to 3; std::min then keeps
    // substr from throwing on a shorter answer. Text that is not JSON parses to a discarded value
    // instead of an exception, and the ticket comes back empty.
    auto body = nlohmann::json::parse(answer.substr(std::min(answer.size(), answer.find("\r\n\r\n") + 4)),
                                      nullptr, false);
    return body.is_object() && body.contains("ticket") ? body["ticket"].get<std::string>() : std::string();
}

/// A player stores as much as one player may (1 MiB by default), then `connections` connections ask
/// for all of it and read nothing until the answer deadline has closed them; the server's peak
/// memory over that, next to its memory before.
void UnreadAnswers(int port, pid_t pid, int connections, double& idleMb, double& peakMb) {
    const std::string ticket =
        TicketOf(CallFrom(port, "127.0.0.1",
                          Post(service::Protocol::kLogin, "",
                               service::Protocol::LoginRequest("hoarder", std::string(64, 'b'), true))));
    // Two batches of two values make 4 x 250 KiB = 1000 KiB, just under 1 MiB. The batch number in
    // the keys keeps the second update from overwriting the first.
    const std::string value(250 * 1024, 'v');
    for (int batch = 0; batch < 2; ++batch) {
        service::PlayerDataMap data{{fmt::format("Slot{}a", batch), value},
                                    {fmt::format("Slot{}b", batch), value}};
        CallFrom(port, "127.0.0.1",
                 Post(service::Protocol::kPlayerDataUpdate, ticket,
                      service::Protocol::PlayerDataUpdateRequest(data).value));
    }
    // Read after the data are stored, so what the login and the updates left in memory counts as
    // "before" and not as growth.
    idleMb = StatusMb(pid, "VmRSS:");
    // Holds the connections open until this function returns, past the reading of the peak. With
    // 200 of them, answers held whole would come to about 195 MiB.
    std::vector<RawConnection> unread;
    for (int i = 0; i < connections; ++i) {
        unread.emplace_back(port, "127.0.0.1");
        unread.back().Send(Post(service::Protocol::kPlayerDataGet, ticket, "{}", false));
    }
    std::this_thread::sleep_for(2s);
    peakMb = PeakRssMb(pid);
}

/// The slowest of `probes` /health calls from `from`, each on a connection of its own; -1 when one
/// was not answered 200.
double WorstHealthFromMs(int port, const char* from, int probes) {
    double worst = 0;
    for (int i = 0; i < probes; ++i) {
        // The clock starts before the connection is made, so time spent waiting to be accepted
        // counts too.
        auto start = SteadyClock::now();
        std::string answer =
            CallFrom(port, from, "GET /health HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n");
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        if (RawConnection::Status(answer) != 200) {
            return -1;
        }
        worst = std::max(worst, ms);
    }
    return worst;
}

// Runs one server on a free port with a scratch folder of its own for the database and the title
// data. Each scenario makes a new one, so neither stored data nor a memory peak carries over into
// the next figure. `Start` has to succeed before `Port` means anything.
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
    // Declared before `server_` so that it is destroyed after it: the folder outlasts the process
    // object that uses it.
    service::testing::ScratchDir dir_;
    ServerProcess server_;
    int port_ = 0;
};

// Ten threads send up to 200 MiB each, 2,000 MiB together, and read no answer. Returns once every
// thread has sent its share or had a send fail.
void ChunkedAttack(int port) {
    constexpr int kAttackers = 10;
    constexpr size_t kBodyBytes = size_t{200} * 1024 * 1024;
    std::vector<std::thread> attackers;
    for (int a = 0; a < kAttackers; ++a) {
        attackers.emplace_back([port, a] {
            RawConnection attack(port);
            // Even threads post to the login path and odd ones to the data update, five each, both
            // without an Authorization header.
            const char* path = a % 2 == 0 ? service::Protocol::kLogin : service::Protocol::kPlayerDataUpdate;
            std::string head =
                fmt::format("POST {} HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n", path);
            if (!attack.Send(head)) {
                return;
            }
            // One chunk of 1 MiB: its length in hex (100000), the data and a line end. It is built
            // once per thread and sent up to 200 times; the zero-length chunk that would end the
            // body is never sent.
            std::string chunk = fmt::format("{:x}\r\n{}\r\n", 1024 * 1024, std::string(1024 * 1024, 'x'));
            for (size_t sent = 0; sent < kBodyBytes && attack.Send(chunk); sent += 1024 * 1024) {
            }
        });
    }
    for (auto& attacker : attackers) {
        attacker.join();
    }
}

// Like `WorstHealthFromMs`, but through httplib and without a choice of source address. A new
// client per probe makes each one pay for its own connection, and the first failure ends the run
// with -1.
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
    SlowCrowd(int port, int count, const char* from = nullptr) {
        // Each connection takes a descriptor, and a common soft limit of 1024 would not hold 2,300
        // of them.
        RawConnection::RaiseDescriptorLimit();
        for (int i = 0; i < count; ++i) {
            connections_.emplace_back(port, from);
            // The blank line that ends a head is missing, so the request stays incomplete; each
            // later "X" only lengthens an unfinished header line.
            connections_.back().Send("POST /v1/login HTTP/1.1\r\nHost: b\r\n");
        }
        // Started only after the vector is full: the thread walks `connections_` without a lock,
        // so nothing may add to it from here on.
        trickler_ = std::thread([this] {
            while (running_) {
                for (auto& connection : connections_) {
                    connection.Send("X");
                }
                // The one-second pause is cut into ten steps so that the destructor need not wait
                // it out before the thread sees `running_` change.
                for (int i = 0; i < 10 && running_; ++i) {
                    std::this_thread::sleep_for(100ms);
                }
            }
        });
    }
    ~SlowCrowd() {
        // The flag has to fall before the join, or the loop would never end. The join comes before
        // the members go, since the thread still uses the connections.
        running_ = false;
        trickler_.join();
    }

private:
    std::vector<RawConnection> connections_;
    std::atomic<bool> running_{true};
    std::thread trickler_;
};

}  // namespace

// The scenarios run one after another, each on a fresh server, and the first server that fails to
// start skips the rest. A probe that fails does not make the result false: it shows as a figure of
// -1.
bool RunAbuseFigures() {
    {
        BenchServer server;
        if (!server.Start()) {
            return false;
        }
        ChunkedAttack(server.Port());
        // Read before the signal, because the process's /proc entry is gone once it has been
        // waited for.
        bench::Summary("server_rss_chunked_attack_mb", PeakRssMb(server.Process().Pid()), "MiB");
        server.Process().Signal(SIGTERM);
        server.Process().Wait();
    }
    {
        // The crowd and the probe share one address here: the figure is the connection loop's
        // under a thousand slow connections, so that address is allowed them all.
        BenchServer server;
        if (!server.Start({"--max-connections-per-address", "2048"})) {
            return false;
        }
        SlowCrowd crowd(server.Port(), 1000);
        bench::Summary("server_health_ms_slow1000", WorstHealthMs(server.Port(), 50), "ms");
        // The crowd is still connected and trickling here; it is destroyed only at the end of the
        // block.
        server.Process().Signal(SIGTERM);
        server.Process().Wait();
    }
    {
        // 2,300 slow connections from one address, the probe from another, default settings.
        BenchServer server;
        if (!server.Start()) {
            return false;
        }
        SlowCrowd crowd(server.Port(), 2300, "127.0.0.1");
        bench::Summary("server_health_ms_one_address_2300", WorstHealthFromMs(server.Port(), "127.0.0.2", 20),
                       "ms");
        server.Process().Signal(SIGTERM);
        server.Process().Wait();
    }
    for (int connections : {50, 200}) {
        BenchServer server;
        if (!server.Start()) {
            return false;
        }
        double idleMb = 0, peakMb = 0;
        UnreadAnswers(server.Port(), server.Process().Pid(), connections, idleMb, peakMb);
        // Only the larger run becomes a summary figure; the run with 50 shows in the printed line
        // how the peak grows with the number of connections.
        if (connections == 200) {
            bench::Summary("server_rss_unread_answers_mb", peakMb, "MiB");
        }
        std::printf(
            "server_rss_unread_answers: %d connections, %.1f MiB before, %.1f MiB at the peak (%.2f x)\n",
            connections, idleMb, peakMb, idleMb > 0 ? peakMb / idleMb : 0.0);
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
        // Taking the answer leaves this connection idle between two requests, unlike the crowd's,
        // which are stuck inside one.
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
                // Only a call without any answer ends the loop early; an answer with an error
                // status does not.
                while (writing) {
                    if (!client.Post(service::Protocol::kPlayerDataUpdate, headers,
                                     R"({"data":{"Notes":"1"}})", "application/json")) {
                        return;
                    }
                }
            });
        }
        // Gives the writers time to log in and be in the middle of their updates when the signal
        // arrives.
        std::this_thread::sleep_for(500ms);
        auto start = SteadyClock::now();
        server.Process().Signal(SIGTERM);
        auto code = server.Process().WaitFor(30s);
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        // Cleared only after the time is taken, so the writers keep calling during the shutdown.
        // They hold references to locals of this block and must be joined before it ends.
        writing = false;
        for (auto& writer : writers) {
            writer.join();
        }
        // `code` is empty when the server has not exited within 30 s, which gives -1; the value of
        // the exit code is not looked at.
        bench::Summary("server_sigterm_ms", code ? ms : -1, "ms");
    }
    return true;
}
