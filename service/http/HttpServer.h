#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "service/api/CallHandler.h"
#include "service/api/Service.h"
#include "service/util/AddressLimiter.h"
#include "service/http/StaticFiles.h"

namespace service {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    /// 0 picks a free port (tests); `Port()` tells which.
    int port = 8470;
    /// Threads that run calls. Connections do not hold one while they send or wait, only while
    /// their call runs, so this bounds the calls served at once, not the clients.
    size_t workerThreads = 128;
    /// Body of GET /version: the published version document, one line of tab-separated text.
    std::string versionDocument;
    /// Open connections served at once; one past it is answered 503 and closed.
    size_t maxConnections = 2048;
    /// A request's head must arrive within this of its first byte (of the connection's opening
    /// for the first request), and its body within `bodyTimeout` of the head.
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{30000};
    /// A kept-alive connection waiting for its next request is closed after this.
    std::chrono::milliseconds idleTimeout{2000};
    /// An answer the client does not read within this ends its connection.
    std::chrono::milliseconds writeTimeout{10000};
    /// After Stop, answers of calls under way still go out for this long.
    std::chrono::milliseconds shutdownGrace{1500};
    /// Bytes held across all connections, requests being read and answers not yet taken by the
    /// client alike; a request that would pass it is answered 503.
    size_t maxBufferedBytes = 256 * 1024 * 1024;
    /// Each address's share, so that one address cannot take everyone's capacity: open
    /// connections (one past it is answered 503 and closed), bytes held for its connections (a
    /// request past it is answered 503), and calls of its running or waiting to be read (a call
    /// past it is answered 503; this also bounds the answers it can make the server hold at once).
    /// An IPv4 address, or the /64 of an IPv6 one.
    size_t maxConnectionsPerAddress = 256;
    size_t maxBufferedBytesPerAddress = 32 * 1024 * 1024;
    size_t maxCallsPerAddress = 6;
    /// Refused logins and tickets per address before it is answered 429.
    AddressLimits identityFailures;
    /// Rate limits per address (429 past them): accounts created, logins, day settlements and
    /// advert loads. Generous for a household or a shared address; far below an attack.
    AddressLimits newAccountsPerAddress{30, 30};
    AddressLimits loginsPerAddress{300, 300};
    AddressLimits settlementsPerAddress{300, 300};
    AddressLimits advertLoadsPerAddress{600, 600};
    /// With both set, every connection speaks TLS (1.2 or later): the certificate chain (PEM, the
    /// server's certificate first) and its private key (PEM). Read once, by Bind.
    std::string tlsCertFile;
    std::string tlsKeyFile;
    /// The calls served; null serves the players' protocol on the service. Must outlive the server.
    CallHandler* handler = nullptr;
    /// Told of every answered call when set (metrics, the request log). Must outlive the server.
    CallObserver* observer = nullptr;
    /// The name the observer is told this listener's calls under.
    std::string listenerName = "player";
    /// Files served at "/" beside the API (`--web DIR`); none when null.
    std::shared_ptr<const StaticFiles> staticFiles;
};

/// The service over HTTP/1.1, in the clear or over TLS: JSON bodies, bearer tickets, keep-alive, plus GET
/// /health and GET /version. One thread reads and writes every connection without blocking, under deadlines
/// and size limits; whole requests go to the worker threads. docs/backend.md lists the endpoints.
class HttpServer {
public:
    HttpServer(Service& service, HttpServerOptions options);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    /// Binds the listening socket; false with `error` filled when the address is unusable.
    bool Bind(std::string& error);
    int Port() const;
    /// Whether connections speak TLS (after a successful `Bind` with a certificate).
    bool Tls() const;
    /// Serves until `Stop`; call after a successful `Bind`. Answers empty after a stop that was asked
    /// for, or why the server could not go on serving (the listening socket or the loop failed).
    std::string Run();
    /// Stops accepting, lets the calls in progress finish and answer, and makes `Run` return soon.
    /// Any thread, any time (also before `Run`).
    void Stop();

    /// Connections open now, and request bytes held across them (for the metrics; any thread).
    size_t OpenConnections() const;
    size_t HeldBytes() const;

    /// Binds and serves on a thread of its own (tests, benchmarks); the destructor stops it.
    bool Start(std::string& error);

    /// What the connection loop holds, for reports (any thread; each figure read on its own).
    struct Counters {
        /// Connections open now, those being served and those being told 503.
        size_t openConnections = 0;
        /// Bytes held for connections now: requests being read, answers not yet sent.
        size_t heldBytes = 0;
        /// Since the start: connections and calls answered 503 for a cap (all connections, one
        /// address's connections, bytes held, one address's bytes or calls), and calls answered
        /// 429 for a rate limit or refused identities.
        uint64_t refusedForCapacity = 0;
        uint64_t refusedForAddressShare = 0;
        uint64_t refusedForRate = 0;
        /// Connections closed because their client did not read the answer in time.
        uint64_t unreadAnswersClosed = 0;
    };
    Counters Count() const;

private:
    class Loop;

    std::unique_ptr<Loop> loop_;
    std::thread background_;
};

}  // namespace service
