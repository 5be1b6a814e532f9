/*
 * Serves HTTP/1.x, with or without TLS, from one epoll loop and a pool of worker threads. The loop
 * accepts connections, feeds their bytes to a request reader, and answers health, version, static
 * and refused requests itself. Other requests are queued for a worker, whose answer comes back
 * through a second queue and an eventfd that wakes the loop. Connections are named by id across
 * threads, so an answer whose connection has gone is dropped. Byte, call and connection budgets,
 * in total and per address, are checked along the way. Bind has to succeed before Run; Stop ends
 * the loop.
 */
#include "service/http/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <spdlog/spdlog.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "service/api/ApiRouter.h"
#include "service/api/Protocol.h"
#include "service/http/HttpRequestReader.h"
#include "service/util/PipeSignalGuard.h"

namespace service {

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// These two ids share the epoll user data with connection ids, which is why `nextId_` starts at 2.
constexpr uint64_t kListenerId = 0;
constexpr uint64_t kWakeId = 1;
// With four reads per wake-up, one connection normally takes at most 256 KiB before the others get
// their turn.
constexpr size_t kReadChunk = 64 * 1024;
/// Reads of one connection per wake-up, so one fast sender cannot keep the others waiting.
constexpr int kReadsPerWake = 4;
/// After an answer that ends a connection, what the client still sends is read and dropped for a
/// while, so the answer is not lost to a reset.
constexpr auto kLingerTime = 2s;
// Bounds lingering by volume as `kLingerTime` does by time: a client that keeps sending is closed
// at whichever comes first.
constexpr size_t kLingerBytes = 4 * 1024 * 1024;
/// Connections past the cap that are still told 503 rather than closed without a word.
constexpr size_t kOverflowAnswers = 256;
// Also the longest wait in epoll_wait, so deadlines are noticed on an otherwise silent server.
constexpr auto kDeadlineCheckEvery = 50ms;
/// Answers this large are counted as given back when they go; past `kTrimAfter` of them the
/// allocator is asked to return its free pages, so memory an attack made the server hold does not
/// stay held after it.
constexpr size_t kLargeAnswer = 256 * 1024;
// For example, 128 answers of 256 KiB reach this mark. CheckDeadlines compares the sum and starts
// again from zero.
constexpr size_t kTrimAfter = 32 * 1024 * 1024;

constexpr const char* kJson = "application/json";

// A status without an entry still gives a valid status line, with "Unknown" as its phrase.
const char* Reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 417:
            return "Expectation Failed";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

/// The status line and headers of an answer whose body has `bodyBytes` bytes.
std::string ResponseHead(int status, std::string_view contentType, size_t bodyBytes, bool keepAlive,
                         std::optional<int64_t> retryAfterSeconds = std::nullopt) {
    std::string out = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n", status,
                                  Reason(status), contentType, bodyBytes);
    // HTTP/1.1 connections persist by default, so only the closing case needs a header.
    if (!keepAlive) {
        out += "Connection: close\r\n";
    }
    if (retryAfterSeconds) {
        out += fmt::format("Retry-After: {}\r\n", *retryAfterSeconds);
    }
    out += "\r\n";
    return out;
}

std::string ResponseBytes(int status, std::string_view contentType, std::string_view body, bool keepAlive,
                          std::optional<int64_t> retryAfterSeconds = std::nullopt) {
    std::string out = ResponseHead(status, contentType, body.size(), keepAlive, retryAfterSeconds);
    out.append(body);
    return out;
}

/// An error answer with the service's error body; `status` when the HTTP status says more than the
/// code's own (408, 431, 501 ...).
std::string ErrorBytes(const Error& error, bool keepAlive, std::optional<int> status = std::nullopt,
                       std::optional<int64_t> retryAfter = std::nullopt) {
    WireResponse answer = Protocol::ErrorResponse(error);
    // The body always comes from the service's error mapping; only the number in the status line
    // can be replaced, as with 408 for a request that came too slowly.
    return ResponseBytes(status.value_or(answer.status), kJson, answer.body, keepAlive, retryAfter);
}

// Returns what follows "Bearer " in an Authorization header, in whatever letter case the scheme is
// written. "BEARER abc" gives "abc"; another scheme, or the scheme with nothing after it, gives an
// empty ticket, the same as no header.
std::string BearerTicket(std::string_view header) {
    static constexpr std::string_view kScheme = "bearer ";
    if (header.size() <= kScheme.size()) {
        return {};
    }
    for (size_t i = 0; i < kScheme.size(); ++i) {
        char c = header[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kScheme[i]) {
            return {};
        }
    }
    return std::string(header.substr(kScheme.size()));
}

/// The key failures are counted under: the IPv4 address, or the /64 network of an IPv6 address
/// (one host usually holds a whole /64).
std::string AddressKey(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        return text;
    }
    if (address.ss_family == AF_INET6) {
        in6_addr network = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        // An IPv4 client reaching an IPv6 socket shows up as a mapped address. Its last four bytes
        // are printed as plain IPv4, so it shares one key with the same client on an IPv4 socket.
        if (IN6_IS_ADDR_V4MAPPED(&network)) {
            inet_ntop(AF_INET, network.s6_addr + 12, text, sizeof text);
            return text;
        }
        // Clears the host half, so addresses that differ only in their last 64 bits produce the
        // same text and share their limits.
        std::memset(network.s6_addr + 8, 0, 8);
        inet_ntop(AF_INET6, &network, text, sizeof text);
        return std::string(text) + "/64";
    }
    return "unknown";
}

// Rounds up, so a client that waits as told does not come back early: 1000 ms gives 1, 1001 ms
// gives 2. The floor of 1 keeps "0 seconds" out of Retry-After.
int64_t CeilSeconds(std::chrono::milliseconds wait) {
    return std::max<int64_t>(1, (wait.count() + 999) / 1000);
}

/// OpenSSL's reasons for the last failure on this thread, oldest first; the queue is left empty.
std::string TlsErrors() {
    std::string text;
    // ERR_get_error removes the entry it returns, and 0 means that the queue is empty.
    while (unsigned long code = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        if (!text.empty()) {
            text += "; ";
        }
        text += reason;
    }
    return text.empty() ? "no reason given" : text;
}

/// The TLS settings every connection shares, from a certificate chain and its key.
SSL_CTX* MakeTlsContext(const std::string& certFile, const std::string& keyFile, std::string& error) {
    // The error queue belongs to the thread, so entries left by earlier work would otherwise turn
    // up in this call's message.
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        error = "cannot set up TLS: " + TlsErrors();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // Writes resume where a full socket stopped them; idle connections give their buffers back.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                                  SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(context, certFile.c_str()) != 1) {
        error = "cannot read the TLS certificate " + certFile + ": " + TlsErrors();
    } else if (SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // With the certificate already loaded, OpenSSL compares the key while loading it, so a
        // wrong pair can fail here rather than in the check below. Peeking leaves the queue intact
        // for TlsErrors in the other branch.
        if (ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH) {
            error = "the TLS key " + keyFile + " does not belong to the certificate " + certFile;
            ERR_clear_error();
        } else {
            error = "cannot read the TLS key " + keyFile + ": " + TlsErrors();
        }
    } else if (SSL_CTX_check_private_key(context) != 1) {
        error = "the TLS key " + keyFile + " does not belong to the certificate " + certFile;
        ERR_clear_error();
    }
    if (!error.empty()) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

// The connection loop and all its state. The thread in Run alone works on `connections_`,
// `shares_` and the plain counters, so they have no lock; workers touch only the two queues, the
// atomics and the limiters. Work on one connection can close it and destroy the object, so code
// that goes on afterwards looks its id up again.
class HttpServer::Loop {
public:
    // The initialisers depend on the member order: the handler is read from `options` before
    // `options` is moved into `options_`, and the limiters then read `options_`. A router is built
    // only when no handler was given. Set-up failures are kept for Bind to report, as a
    // constructor has no result.
    Loop(Service& service, HttpServerOptions options)
        : ownRouter_(options.handler == nullptr ? std::make_unique<ApiRouter>(service) : nullptr),
          router_(options.handler != nullptr ? *options.handler : *ownRouter_),
          options_(std::move(options)),
          limiter_(options_.identityFailures),
          newAccounts_(options_.newAccountsPerAddress),
          logins_(options_.loginsPerAddress),
          settlements_(options_.settlementsPerAddress),
          advertLoads_(options_.advertLoadsPerAddress),
          readLimits_{16 * 1024, 64, service.Limits().maxBodyBytes} {
        epollFd_ = epoll_create1(EPOLL_CLOEXEC);
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        spareFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (epollFd_ >= 0 && wakeFd_ >= 0) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = kWakeId;
            if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &event) != 0) {
                setupError_ = errno;
            }
        }
    }

    // Needs Run to have returned, since workers use this object until they are joined there.
    // Connections are left here only if Run did not close them.
    ~Loop() {
        for (auto& [id, connection] : connections_) {
            if (connection->tls != nullptr) {
                SSL_free(connection->tls);
            }
            close(connection->fd);
        }
        if (tlsContext_ != nullptr) {
            SSL_CTX_free(tlsContext_);
        }
        CloseListener();
        for (int fd : {epollFd_, wakeFd_, spareFd_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // Prepares TLS and the listening socket, and fails with a text in `error`. Clients can queue
    // in the backlog from here on, but are not accepted until Run.
    bool Bind(std::string& error) {
        std::string where = options_.host + ":" + std::to_string(options_.port);
        if (epollFd_ < 0 || wakeFd_ < 0 || setupError_ != 0) {
            error = "cannot set up the connection loop: " +
                    std::string(std::strerror(setupError_ != 0 ? setupError_ : errno));
            return false;
        }
        if (!options_.tlsCertFile.empty() || !options_.tlsKeyFile.empty()) {
            // One of the two files alone is an error rather than a fall back to plain HTTP.
            if (options_.tlsCertFile.empty() || options_.tlsKeyFile.empty()) {
                error = "TLS needs both a certificate and its key";
                return false;
            }
            // A context made by an earlier Bind is kept, so trying again after a failed listen
            // does not load the files twice.
            if (tlsContext_ == nullptr) {
                tlsContext_ = MakeTlsContext(options_.tlsCertFile, options_.tlsKeyFile, error);
                if (tlsContext_ == nullptr) {
                    return false;
                }
            }
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        std::string port = std::to_string(options_.port);
        if (getaddrinfo(options_.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
            error = "cannot listen on " + where + " (address in use or not available)";
            return false;
        }
        // A host name can resolve to several addresses. The first that can be bound and listened
        // on is used, and the rest are not tried.
        for (addrinfo* at = found; at != nullptr && listenFd_ < 0; at = at->ai_next) {
            int fd = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
            if (fd < 0) {
                continue;
            }
            int yes = 1;
            // Lets a restarted server bind while old connections on the port are still in
            // TIME_WAIT.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (bind(fd, at->ai_addr, at->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
                close(fd);
                continue;
            }
            listenFd_ = fd;
        }
        freeaddrinfo(found);
        if (listenFd_ < 0) {
            error = options_.port == 0 ? "cannot listen on " + options_.host + " at any port"
                                       : "cannot listen on " + where + " (address in use or not available)";
            return false;
        }
        // With port 0 the system picks the port, so the real one is read back from the socket.
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                  : reinterpret_cast<sockaddr_in&>(bound).sin_port);
        // Without EPOLLET the watch is level-triggered: a socket with something left to accept or
        // read is reported again on the next wait. AcceptAll, ReadFrom and Linger can therefore
        // stop early without losing a wake-up.
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kListenerId;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event) != 0) {
            error = "cannot watch the listening socket on " + where + ": " + std::strerror(errno);
            close(listenFd_);
            // Run refuses to start on -1, and the destructor does not close the same descriptor
            // twice.
            listenFd_ = -1;
            return false;
        }
        return true;
    }

    int Port() const { return port_; }
    bool Tls() const { return tlsContext_ != nullptr; }

    // Only sets the flag and wakes the loop, so it can be called from another thread and more than
    // once. The flag is set before the write, so the turn that the write causes sees it.
    void Stop() {
        stopRequested_ = true;
        if (wakeFd_ >= 0) {
            uint64_t one = 1;
            [[maybe_unused]] ssize_t ignored = write(wakeFd_, &one, sizeof one);
        }
    }

    /// Empty after a requested stop; otherwise why the loop could not go on.
    std::string Run();

    // Each value is read on its own, so together they are no exact snapshot. The first two are
    // refreshed once per turn of the loop.
    HttpServer::Counters Count() const {
        HttpServer::Counters counters;
        counters.openConnections = openCount_.load();
        counters.heldBytes = heldCount_.load();
        counters.refusedForCapacity = refusedCapacity_.load();
        counters.refusedForAddressShare = refusedShare_.load();
        counters.refusedForRate = refusedRate_.load();
        counters.unreadAnswersClosed = unreadClosed_.load();
        return counters;
    }

private:
    enum class Phase {
        Reading,    // waiting for or reading a request
        Working,    // the request is with a worker
        Writing,    // sending the answer
        Lingering,  // answered and closing: reading what still comes and dropping it
    };

    // Owned by `connections_` and moved through the phases by the loop thread. A worker gets
    // copies in a Task instead of a pointer, so the connection can be closed while its call runs.
    struct Connection {
        uint64_t id = 0;
        int fd = -1;
        std::string address;
        HttpRequestReader reader;
        Phase phase = Phase::Reading;
        // What it limits depends on the phase: the head, the body, the idle wait, the sending or
        // the lingering. It is ignored while Working.
        SteadyClock::time_point deadline;
        /// The request's head arrived: the head deadline is replaced by the body deadline.
        bool headSeen = false;
        SteadyClock::time_point headAt{};  // when the current request's head arrived
        bool keepAlive = true;
        // The router's verdict on the head, carried to the worker, which counts a refused identity
        // against the address.
        bool checksIdentity = false;
        // Accepted past a limit just to be told 503. It is counted in `overflow_` and not in
        // `served_`, and this flag tells Close which one to lower.
        bool overflow = false;
        /// A call of this connection is running or its answer is unsent: it counts against the
        /// address's calls.
        bool callOpen = false;
        /// Bytes after a whole request (pipelined), read before the next wait.
        std::string pending;
        /// What is being sent: `out`, then `outBody`; `sent` counts across both.
        std::string out;
        std::string outBody;
        size_t sent = 0;
        // The bytes last counted for this connection in `heldBytes_` and in its address's share.
        // UpdateHeld and Close subtract exactly this, so the sums stay in step.
        size_t held = 0;
        size_t lingered = 0;
        // The epoll mask in force, which lets Watch skip a system call when nothing changes.
        uint32_t events = 0;
        /// The connection's TLS session; null for plain HTTP. The handshake runs inside the first
        /// reads (or the first write, for an answer sent at once) under the head deadline.
        SSL* tls = nullptr;
        /// A TLS failure or a close without close_notify: the session may not be shut down cleanly.
        bool tlsBroken = false;

        explicit Connection(HttpReadLimits limits) : reader(limits) {}
    };

    // Everything a worker needs for one call, by value, because the connection may be gone before
    // the call ends.
    struct Task {
        uint64_t connection;
        WireRequest request;
        std::string address;
        bool checksIdentity;
        bool keepAlive;
        SteadyClock::time_point received;
    };

    struct Answer {
        uint64_t connection;
        std::string head;
        /// Kept apart from the head, so a large answer is never copied to be sent.
        std::string body;
        bool keepAlive;
    };

    /// What one read or write on a connection did.
    struct Io {
        // Under TLS a read may have to wait for room to send, and a write for bytes to arrive, so
        // either direction can report either wait. `bytes` is set only with Moved.
        enum State { Moved, WantRead, WantWrite, Closed } state;
        size_t bytes = 0;
    };
    Io ReceiveSome(Connection& connection, char* buffer, size_t size);
    Io SendSome(Connection& connection, const char* data, size_t size);
    /// Sends `bytes` without waiting, as far as the socket takes them; true when all went.
    bool SendNow(Connection& connection, std::string_view bytes);

    void AcceptAll(SteadyClock::time_point now);
    void OnEvent(Connection& connection, uint32_t events, SteadyClock::time_point now);
    void ReadFrom(Connection& connection, SteadyClock::time_point now);
    void Consume(Connection& connection, const char* data, size_t size, SteadyClock::time_point now);
    void Admit(Connection& connection, SteadyClock::time_point now);
    void Dispatch(Connection& connection, SteadyClock::time_point now);
    void Respond(Connection& connection, std::string bytes, bool keepAlive, SteadyClock::time_point now,
                 std::string body = {});
    void Flush(Connection& connection, SteadyClock::time_point now);
    void NextRequest(Connection& connection, SteadyClock::time_point now);
    void StartLinger(Connection& connection, SteadyClock::time_point now);
    void Linger(Connection& connection);
    void Watch(Connection& connection, uint32_t events);
    void Close(uint64_t id);
    void UpdateHeld(Connection& connection);
    void CheckDeadlines(SteadyClock::time_point now);
    /// Refuses the connection's request with 503 and closes it; `why` is said to the client.
    void RefuseBusy(Connection& connection, const char* why, SteadyClock::time_point now);
    void EndCall(Connection& connection);
    void DeliverAnswers(SteadyClock::time_point now);
    void BeginStop(SteadyClock::time_point now);
    void CloseListener();
    void WorkerLoop();
    /// Tells the observer of a call answered before it reached a worker.
    void Observe(const std::string& path, int status, bool rateLimited);

    /// One address's share of the server: its connections (served and told 503), the bytes held
    /// for them and their open calls.
    struct Share {
        // Just the served connections; those being told 503 are in `overflowing`. The entry is
        // dropped when both reach zero.
        size_t connections = 0;
        size_t overflowing = 0;
        size_t held = 0;
        size_t calls = 0;
    };
    // Creates the entry if there is none, so it is meant for connections that are counted or about
    // to be.
    Share& ShareOf(const Connection& connection) { return shares_[connection.address]; }
    void ForgetShareIfEmpty(const std::string& address);

    /// The rate limits per address, asked by the router for the calls they limit.
    class Gate : public CallerGate {
    public:
        Gate(Loop& loop, const std::string& address) : loop_(loop), address_(address) {}
        std::optional<Error> Admit(CallKind kind) override;
        void Refund(CallKind kind) override;

    private:
        Loop& loop_;
        // A reference, so the address has to outlive the gate; in WorkerLoop it belongs to the
        // task of the same round.
        const std::string& address_;
    };
    AddressLimiter& RateLimiter(CallKind kind);

    // Null when a handler was passed in. It is declared before `router_`, which may refer to it.
    std::unique_ptr<ApiRouter> ownRouter_;
    CallHandler& router_;
    HttpServerOptions options_;
    AddressLimiter limiter_;
    AddressLimiter newAccounts_;
    AddressLimiter logins_;
    AddressLimiter settlements_;
    AddressLimiter advertLoads_;
    HttpReadLimits readLimits_;

    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    /// Held open so that when the process runs out of descriptors one can be given back to accept
    /// and close the connection that is waiting, instead of it spinning in the queue.
    int spareFd_ = -1;
    SSL_CTX* tlsContext_ = nullptr;
    int setupError_ = 0;                 // errno of a failed set-up in the constructor, reported by Bind
    std::string failure_;                // why the loop stopped on its own, answered by Run
    std::vector<uint64_t> unwatchable_;  // connections epoll refused to watch, closed after the batch
    int port_ = 0;
    // The request to stop, set from any thread. `stopping_` is the loop's own note that it has
    // acted on it, so BeginStop runs once.
    std::atomic<bool> stopRequested_{false};
    bool stopping_ = false;
    SteadyClock::time_point stopDeadline_;

    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
    // Counts up and is not reused, so a late answer or event cannot reach a newer connection that
    // got the same descriptor.
    uint64_t nextId_ = 2;
    size_t served_ = 0;
    size_t overflow_ = 0;
    // The sum of `held` over the open connections, compared with `maxBufferedBytes`.
    size_t heldBytes_ = 0;
    std::unordered_map<std::string, Share> shares_;
    /// Bytes of large answers sent or dropped since the allocator last returned its free pages.
    size_t releasedSinceTrim_ = 0;
    // The counters that Count reads are atomic because it may be called while the loop, or a
    // worker in the case of `refusedRate_`, changes them.
    std::atomic<size_t> openCount_{0};
    std::atomic<size_t> heldCount_{0};
    std::atomic<uint64_t> refusedCapacity_{0};
    std::atomic<uint64_t> refusedShare_{0};
    std::atomic<uint64_t> refusedRate_{0};
    std::atomic<uint64_t> unreadClosed_{0};

public:
    // Copies of the connection count and the held bytes for other threads (the metrics).
    std::atomic<size_t> openGauge_{0};
    // Stored at each change, where `heldCount_` is stored once per turn.
    std::atomic<size_t> heldGauge_{0};

private:
    // Guards `tasks_` and `workersStopping_`, the two things a waiting worker tests.
    // `answerMutex_` guards `answers_` in the same way.
    std::mutex taskMutex_;
    std::condition_variable taskReady_;
    std::deque<Task> tasks_;
    bool workersStopping_ = false;
    std::vector<std::thread> workers_;
    std::mutex answerMutex_;
    std::vector<Answer> answers_;
};

// Starts the workers, then repeats one turn: wait, handle events, deliver answers, close what
// could not be watched, act on a stop, check deadlines. Deadlines and answers are thus handled
// even when no socket is ready.
std::string HttpServer::Loop::Run() {
    if (listenFd_ < 0) {
        return "the server is not listening";
    }
    // TLS writes with write(): a client that went away must fail the write, not end the server.
    PipeSignalGuard pipeGuard;
    // Buffers of a large answer's size are mapped and unmapped on their own rather than kept in
    // the workers' arenas (where the allocator would otherwise learn to keep them once one was
    // freed), so the memory of large answers goes back to the system once they have been sent.
    // A setting of the process, which is the server's.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeAnswer));
    // With no worker, queued calls would never be answered, so 0 is raised to 1.
    size_t threads = std::max<size_t>(1, options_.workerThreads);
    for (size_t i = 0; i < threads; ++i) {
        workers_.emplace_back([this] { WorkerLoop(); });
    }
    std::vector<epoll_event> events(256);
    auto lastCheck = SteadyClock::now();
    for (;;) {
        int ready = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()),
                               static_cast<int>(kDeadlineCheckEvery.count()));
        auto now = SteadyClock::now();
        if (ready < 0) {
            // A signal is a normal interruption. Another error is kept as the reason and leads
            // into the ordinary stop, so running calls still get their grace.
            if (errno != EINTR && failure_.empty()) {
                failure_ = std::string("the connection loop failed: ") + std::strerror(errno);
                Stop();
            }
            ready = 0;
        }
        for (int i = 0; i < ready; ++i) {
            uint64_t id = events[static_cast<size_t>(i)].data.u64;
            // Events carry ids, not pointers: an earlier event of the same batch may have closed
            // the connection, and the lookup then finds nothing.
            if (id == kListenerId) {
                AcceptAll(now);
            } else if (id == kWakeId) {
                uint64_t count = 0;
                // Reading resets the eventfd to zero, without which it would stay readable and the
                // loop would spin. Several answers may share one wake-up, as DeliverAnswers takes
                // all that are there.
                [[maybe_unused]] ssize_t ignored = read(wakeFd_, &count, sizeof count);
            } else if (auto found = connections_.find(id); found != connections_.end()) {
                OnEvent(*found->second, events[static_cast<size_t>(i)].events, now);
            }
        }
        DeliverAnswers(now);
        for (uint64_t id : unwatchable_) {
            // An id may be listed twice or be closed already; Close ignores one it does not find.
            Close(id);
        }
        unwatchable_.clear();
        if (stopRequested_ && !stopping_) {
            BeginStop(now);
        }
        if (now - lastCheck >= kDeadlineCheckEvery) {
            CheckDeadlines(now);
            lastCheck = now;
        }
        openCount_ = connections_.size();
        heldCount_ = heldBytes_;
        // The loop ends when the last connection is gone or when the grace runs out, whichever is
        // first.
        if (stopping_ && (connections_.empty() || now >= stopDeadline_)) {
            break;
        }
    }
    while (!connections_.empty()) {
        // Close erases the entry, so the loop takes the first one anew each time instead of
        // iterating.
        Close(connections_.begin()->first);
    }
    {
        // The flag changes under the mutex, so a worker cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(taskMutex_);
        workersStopping_ = true;
    }
    taskReady_.notify_all();
    // Calls already handed to a worker run to the end: their writes are committed, not cut off.
    for (auto& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    return failure_;
}

// Does nothing when already closed, so a stop and the destructor can both call it.
void HttpServer::Loop::CloseListener() {
    if (listenFd_ >= 0) {
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
        close(listenFd_);
        listenFd_ = -1;
    }
}

// New clients are turned away at once, and connections without a call under way are closed. Those
// Working or Writing may finish until `stopDeadline_`.
void HttpServer::Loop::BeginStop(SteadyClock::time_point now) {
    stopping_ = true;
    stopDeadline_ = now + options_.shutdownGrace;
    CloseListener();
    // Ids are collected first because Close erases from the map being walked.
    std::vector<uint64_t> idle;
    for (auto& [id, connection] : connections_) {
        if (connection->phase == Phase::Working || connection->phase == Phase::Writing) {
            connection->keepAlive = false;
        } else {
            idle.push_back(id);
        }
    }
    for (uint64_t id : idle) {
        Close(id);
    }
}

// Accepts until the queue is empty, then returns on the would-block error. A connection past a
// limit is accepted as well, since a 503 can only be sent on an accepted socket.
void HttpServer::Loop::AcceptAll(SteadyClock::time_point now) {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        int fd =
            accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Either a signal came or this client gave up while queued; the next one may be fine.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK || errno == EOPNOTSUPP ||
                errno == EFAULT) {
                // The listening socket itself is gone: nothing more can be accepted.
                if (failure_.empty()) {
                    failure_ = std::string("the listening socket failed: ") + std::strerror(errno);
                    Stop();
                }
                return;
            }
            if ((errno == EMFILE || errno == ENFILE) && spareFd_ >= 0) {
                // Giving up the spare descriptor makes room to accept one client and close it.
                // Left in the queue, it would make the level-triggered listener report ready again
                // and again. The spare is then reopened for the next time.
                close(spareFd_);
                int dropped = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (dropped >= 0) {
                    close(dropped);
                }
                spareFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
                spdlog::warn("bungeo-server: out of file descriptors; a connection was closed unanswered");
                continue;
            }
            // Usually the queue is empty. After another error, the next wake-up tries again.
            return;
        }
        std::string address = AddressKey(peer);
        // `served_` leaves out connections that are being told 503, so these do not use up the
        // room of normal ones.
        const bool overCap = served_ >= options_.maxConnections;
        const bool overShare = [&] {
            // Uses `find` because looking up with [] would create an entry even for a connection
            // that is closed right below.
            auto found = shares_.find(address);
            return found != shares_.end() && found->second.connections >= options_.maxConnectionsPerAddress;
        }();
        bool overflow = overCap || overShare;
        if (overflow) {
            // Counted under one cause only: when both limits are reached, the server's own cap is
            // named.
            ++(overCap ? refusedCapacity_ : refusedShare_);
        }
        if (overflow && overflow_ >= kOverflowAnswers) {
            close(fd);
            continue;
        }
        int yes = 1;
        // Small answers go out at once instead of waiting for an acknowledgement of earlier data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_unique<Connection>(readLimits_);
        connection->id = nextId_++;
        connection->fd = fd;
        connection->address = std::move(address);
        // Runs from the accept, so a client that connects and stays silent is closed after
        // `headerTimeout`.
        connection->deadline = now + options_.headerTimeout;
        connection->overflow = overflow;
        if (tlsContext_ != nullptr) {
            connection->tls = SSL_new(tlsContext_);
            if (connection->tls == nullptr || SSL_set_fd(connection->tls, fd) != 1) {
                spdlog::warn("bungeo-server: cannot start TLS on a new connection ({}); it was closed",
                             TlsErrors());
                if (connection->tls != nullptr) {
                    SSL_free(connection->tls);
                }
                close(fd);
                continue;
            }
            // Only sets the server role. Nothing is exchanged here, so a slow handshake does not
            // hold up accepting.
            SSL_set_accept_state(connection->tls);
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = connection->id;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) {
            spdlog::warn("bungeo-server: cannot watch a new connection ({}); it was closed unanswered",
                         std::strerror(errno));
            close(fd);
            continue;
        }
        // The object stays where it is when the unique_ptr moves into the map, so this reference
        // remains good.
        Connection& added = *connection;
        connections_.emplace(added.id, std::move(connection));
        openGauge_.store(connections_.size(), std::memory_order_relaxed);
        added.events = event.events;
        Share& share = ShareOf(added);
        if (overflow) {
            // Counted before Respond, because a failed send closes the connection at once and
            // Close lowers these same counters.
            ++overflow_;
            ++share.overflowing;
            Respond(added,
                    ErrorBytes({errc::kUnavailable,
                                overCap ? "the server is serving as many connections as it can; try again "
                                          "shortly"
                                        : "this address has as many connections open as it may; try again "
                                          "shortly"},
                               false, std::nullopt, 1),
                    false, now);
        } else {
            ++served_;
            ++share.connections;
        }
    }
}

// Replaces the events a connection waits for. EPOLLHUP and EPOLLERR are reported whatever the mask
// is, so a mask of 0 still tells of a broken connection.
void HttpServer::Loop::Watch(Connection& connection, uint32_t events) {
    if (connection.events == events) {
        return;
    }
    epoll_event event{};
    event.events = events;
    event.data.u64 = connection.id;
    if (epoll_ctl(epollFd_, EPOLL_CTL_MOD, connection.fd, &event) != 0) {
        // A connection the loop can no longer watch would hang its client until a deadline.
        // Closed by the loop once this event is handled, so no caller is left holding it.
        spdlog::warn("bungeo-server: cannot watch a connection ({}); it is closed", std::strerror(errno));
        unwatchable_.push_back(connection.id);
        return;
    }
    connection.events = events;
}

// The one place where an accepted connection leaves the books: whatever it added to the totals and
// its address's share is taken back, then the object is destroyed. References to it are dead
// afterwards. An unknown id is ignored.
void HttpServer::Loop::Close(uint64_t id) {
    auto found = connections_.find(id);
    if (found == connections_.end()) {
        return;
    }
    Connection& connection = *found->second;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, connection.fd, nullptr);
    if (connection.tls != nullptr) {
        SSL_free(connection.tls);
    }
    close(connection.fd);
    heldBytes_ -= connection.held;
    Share& share = ShareOf(connection);
    share.held -= connection.held;
    // A client that left during its call no longer uses a slot, even though the worker may still
    // be busy with it.
    if (connection.callOpen) {
        --share.calls;
    }
    // An unsent large answer is freed here as well, so it counts toward the next trim.
    if (connection.out.size() + connection.outBody.size() >= kLargeAnswer) {
        releasedSinceTrim_ += connection.out.size() + connection.outBody.size();
    }
    if (connection.overflow) {
        --overflow_;
        --share.overflowing;
    } else {
        --served_;
        --share.connections;
    }
    // A copy, since the original is destroyed by the erase in the next line.
    const std::string address = connection.address;
    connections_.erase(found);
    openGauge_.store(connections_.size(), std::memory_order_relaxed);
    heldGauge_.store(heldBytes_, std::memory_order_relaxed);
    ForgetShareIfEmpty(address);
}

// Keeps the map no larger than the number of addresses with an open connection. Held bytes and
// calls need no test, because Close has already subtracted them with the last connection.
void HttpServer::Loop::ForgetShareIfEmpty(const std::string& address) {
    auto found = shares_.find(address);
    if (found != shares_.end() && found->second.connections == 0 && found->second.overflowing == 0) {
        shares_.erase(found);
    }
}

void HttpServer::Loop::RefuseBusy(Connection& connection, const char* why, SteadyClock::time_point now) {
    Respond(connection, ErrorBytes({errc::kUnavailable, why}, false, std::nullopt, 1), false, now);
}

// Gives the call's slot back once; `callOpen` makes a second call, or the later Close, do nothing.
void HttpServer::Loop::EndCall(Connection& connection) {
    if (connection.callOpen) {
        connection.callOpen = false;
        --ShareOf(connection).calls;
    }
}

AddressLimiter& HttpServer::Loop::RateLimiter(CallKind kind) {
    switch (kind) {
        case CallKind::NewAccount:
            return newAccounts_;
        case CallKind::Login:
            return logins_;
        case CallKind::Settlement:
            return settlements_;
        case CallKind::AdvertLoad:
            // Leaves the switch for the return below, which also gives the function a result on
            // every path.
            break;
    }
    return advertLoads_;
}

// Spends one unit of the address's allowance for this kind of call. A wait of zero means it was
// granted; otherwise the wait becomes the error, so 1500 ms is told as 2 s. It runs on the worker
// that handles the call.
std::optional<Error> HttpServer::Loop::Gate::Admit(CallKind kind) {
    auto wait = loop_.RateLimiter(kind).TrySpend(address_, SteadyClock::now());
    if (wait.count() == 0) {
        return std::nullopt;
    }
    ++loop_.refusedRate_;
    const char* what = kind == CallKind::NewAccount   ? "new accounts"
                       : kind == CallKind::Login      ? "logins"
                       : kind == CallKind::Settlement ? "settlements"
                                                      : "advert loads";
    int64_t seconds = CeilSeconds(wait);
    return Error{errc::kTooManyRequests,
                 fmt::format("too many {} from this address; try again in {} s", what, seconds), seconds};
}

void HttpServer::Loop::Gate::Refund(CallKind kind) {
    loop_.RateLimiter(kind).Refund(address_, SteadyClock::now());
}

// What an event means depends on the phase. A hang-up while Reading still goes through ReadFrom,
// so bytes that arrived before it are read and the end shows up as a failed read.
void HttpServer::Loop::OnEvent(Connection& connection, uint32_t events, SteadyClock::time_point now) {
    switch (connection.phase) {
        case Phase::Reading:
            // EPOLLOUT only while a TLS handshake waits to send.
            if (events & (EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                ReadFrom(connection, now);
            }
            return;
        case Phase::Working:
            // Not read while its call runs; a connection that broke meanwhile just goes, and the
            // call's answer finds no one to take it.
            if (events & (EPOLLHUP | EPOLLERR)) {
                Close(connection.id);
            }
            return;
        case Phase::Writing:
            if (events & (EPOLLHUP | EPOLLERR)) {
                Close(connection.id);
            } else if (events & (EPOLLOUT | EPOLLIN)) {
                // EPOLLIN only while a TLS handshake waits for the client.
                Flush(connection, now);
            }
            return;
        case Phase::Lingering:
            Linger(connection);
            return;
    }
}

// Reads once and reduces the outcome of plain sockets and TLS to one result, so callers need not
// know which it is. An end of stream counts as Closed, as an error does.
HttpServer::Loop::Io HttpServer::Loop::ReceiveSome(Connection& connection, char* buffer, size_t size) {
    if (connection.tls == nullptr) {
        for (;;) {
            ssize_t got = recv(connection.fd, buffer, size, 0);
            if (got > 0) {
                return {Io::Moved, static_cast<size_t>(got)};
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return {got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Io::WantRead : Io::Closed};
        }
    }
    // SSL_get_error looks at the thread's error queue too, so an entry left by another connection
    // would make this one look broken.
    ERR_clear_error();
    // SSL_read takes an int, so the size is capped. The first calls also carry out the handshake,
    // which is why a read may want to write.
    int got = SSL_read(connection.tls, buffer, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
    if (got > 0) {
        return {Io::Moved, static_cast<size_t>(got)};
    }
    switch (SSL_get_error(connection.tls, got)) {
        case SSL_ERROR_WANT_READ:
            return {Io::WantRead};
        case SSL_ERROR_WANT_WRITE:
            return {Io::WantWrite};
        case SSL_ERROR_ZERO_RETURN:
            // The client sent close_notify, which is an orderly end, so `tlsBroken` stays false.
            return {Io::Closed};
        case SSL_ERROR_SSL:
            // A client that does not trust the certificate, or does not speak TLS at all.
            spdlog::debug("bungeo-server: TLS refused on a connection from {}: {}", connection.address,
                          TlsErrors());
            connection.tlsBroken = true;
            return {Io::Closed};
        default:
            connection.tlsBroken = true;
            ERR_clear_error();
            return {Io::Closed};
    }
}

HttpServer::Loop::Io HttpServer::Loop::SendSome(Connection& connection, const char* data, size_t size) {
    if (connection.tls == nullptr) {
        for (;;) {
            // MSG_NOSIGNAL covers plain sockets only; TLS writes on its own and relies on the
            // guard held by Run.
            ssize_t wrote = send(connection.fd, data, size, MSG_NOSIGNAL);
            if (wrote >= 0) {
                return {Io::Moved, static_cast<size_t>(wrote)};
            }
            if (errno == EINTR) {
                continue;
            }
            return {errno == EAGAIN || errno == EWOULDBLOCK ? Io::WantWrite : Io::Closed};
        }
    }
    ERR_clear_error();
    // May take only part of the data. After a wait, the caller has to offer the same bytes again,
    // which it does because `sent` has not moved.
    int wrote = SSL_write(connection.tls, data, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
    if (wrote > 0) {
        return {Io::Moved, static_cast<size_t>(wrote)};
    }
    switch (SSL_get_error(connection.tls, wrote)) {
        case SSL_ERROR_WANT_READ:
            return {Io::WantRead};
        case SSL_ERROR_WANT_WRITE:
            return {Io::WantWrite};
        default:
            connection.tlsBroken = true;
            ERR_clear_error();
            return {Io::Closed};
    }
}

// For short messages outside the normal answer path. Nothing is kept for later: on false, part of
// the text may have gone out, so the connection should not be used for another request.
bool HttpServer::Loop::SendNow(Connection& connection, std::string_view bytes) {
    while (!bytes.empty()) {
        Io io = SendSome(connection, bytes.data(), bytes.size());
        if (io.state != Io::Moved || io.bytes == 0) {
            return false;
        }
        bytes.remove_prefix(io.bytes);
    }
    return true;
}

void HttpServer::Loop::ReadFrom(Connection& connection, SteadyClock::time_point now) {
    char buffer[kReadChunk];
    // Kept aside because Consume may destroy the connection, after which its own id cannot be
    // read.
    uint64_t id = connection.id;
    // Bytes TLS has already taken off the socket wake no one, so they are read before leaving.
    for (int reads = 0;
         reads < kReadsPerWake || (connection.tls != nullptr && SSL_pending(connection.tls) > 0); ++reads) {
        Io io = ReceiveSome(connection, buffer, sizeof buffer);
        if (io.state == Io::Closed) {
            Close(id);
            return;
        }
        if (io.state == Io::WantRead) {
            // Also takes EPOLLOUT off again after a handshake that had to wait for room.
            Watch(connection, EPOLLIN | EPOLLRDHUP);
            return;
        }
        if (io.state == Io::WantWrite) {
            // A TLS handshake whose answer did not fit in the socket.
            Watch(connection, EPOLLIN | EPOLLOUT | EPOLLRDHUP);
            return;
        }
        Consume(connection, buffer, io.bytes, now);
        // The lookup has to come first: if the connection is gone, testing its phase would read
        // freed memory.
        if (!connections_.count(id) || connection.phase != Phase::Reading) {
            return;
        }
        Watch(connection, EPOLLIN | EPOLLRDHUP);
    }
}

// Recounts one connection and replaces its old figure in both sums: with a total of 1000, going
// from 100 to 300 gives 1200. It has to follow any change to the reader or the buffers, or the
// budgets work with stale numbers.
void HttpServer::Loop::UpdateHeld(Connection& connection) {
    size_t held = connection.reader.HeldBytes() + connection.pending.size() + connection.out.size() +
                  connection.outBody.size();
    heldBytes_ = heldBytes_ - connection.held + held;
    Share& share = ShareOf(connection);
    share.held = share.held - connection.held + held;
    connection.held = held;
    heldGauge_.store(heldBytes_, std::memory_order_relaxed);
}

// Drives the reader over the received bytes. It stops at the end of a head or a request, so each
// round handles one such step and the rest of `data` goes to the next. Budgets are checked after
// each Feed, before more is accepted.
void HttpServer::Loop::Consume(Connection& connection, const char* data, size_t size,
                               SteadyClock::time_point now) {
    using State = HttpRequestReader::State;
    HttpRequestReader& reader = connection.reader;
    const uint64_t id = connection.id;
    while (connection.phase == Phase::Reading) {
        bool started = reader.Started();
        size_t used = reader.Feed(data, size);
        data += used;
        size -= used;
        // The first byte of a request replaces the idle deadline by the head deadline. Later bytes
        // do not extend it, so sending a head slowly gains no time.
        if (!started && reader.Started()) {
            connection.deadline = now + options_.headerTimeout;
        }
        UpdateHeld(connection);
        State state = reader.GetState();
        if (state == State::Failed) {
            const char* code = reader.FailureStatus() == 413 ? errc::kPayloadTooLarge : errc::kBadRequest;
            // After a failure it is unknown where the next request would begin, so the answer
            // closes the connection.
            Respond(connection, ErrorBytes({code, reader.FailureMessage()}, false, reader.FailureStatus()),
                    false, now);
            return;
        }
        if (heldBytes_ > options_.maxBufferedBytes) {
            ++refusedCapacity_;
            RefuseBusy(connection, "the server is holding too many requests; try again shortly", now);
            return;
        }
        if (ShareOf(connection).held > options_.maxBufferedBytesPerAddress) {
            ++refusedShare_;
            RefuseBusy(connection,
                       "this address has as many requests and answers held as it may; try again shortly",
                       now);
            return;
        }
        if (state == State::HeadDone) {
            Admit(connection, now);
            // Answered from the head alone: Respond may have closed the connection, or be waiting
            // to send, in which case what came after the head is the next request.
            if (!connections_.count(id)) {
                return;
            }
            // The answer did not fit in the socket yet. The rest is kept until Flush finishes and
            // NextRequest reads it.
            if (connection.phase == Phase::Writing && connection.keepAlive) {
                connection.pending.append(data, size);
                UpdateHeld(connection);
                return;
            }
            // Goes round even with no bytes left: a request without a body is Complete right after
            // Admit, and only the next round sees that. If the answer closes the connection
            // instead, the phase ends the loop.
            continue;
        }
        if (state == State::Complete) {
            // Stored before Dispatch, which may refuse the request at once; the bytes are then
            // counted or dropped along with the connection.
            connection.pending.assign(data, size);
            UpdateHeld(connection);
            Dispatch(connection, now);
            return;
        }
        if (size == 0) {
            return;
        }
    }
}

// Decides on a request from its head alone. It either answers through Respond or starts reading
// the body, and Consume tells which by the phase. The order is probe, static file, hold-off,
// router refusal, body.
void HttpServer::Loop::Admit(Connection& connection, SteadyClock::time_point now) {
    HttpRequest& request = connection.reader.Request();
    connection.headSeen = true;
    connection.headAt = now;
    connection.deadline = now + options_.bodyTimeout;
    // A refusal that leaves a body unread ends the connection: what follows cannot be told apart.
    bool keepAlive = request.keepAlive && !request.HasBody() && !stopping_;
    if (request.method == "GET" && (request.path == "/health" || request.path == "/version") &&
        !request.HasBody()) {
        // Answered here, without a worker, so a probe gets through however busy the workers are.
        if (request.path == "/health") {
            Respond(connection, ResponseBytes(200, "text/plain", "ok\n", keepAlive), keepAlive, now);
        } else {
            Respond(connection,
                    ResponseBytes(200, "text/tab-separated-values; charset=utf-8", options_.versionDocument,
                                  keepAlive),
                    keepAlive, now);
        }
        return;
    }
    if (options_.staticFiles && !request.HasBody()) {
        // No result means that there is no such page, and the request goes on to the router.
        if (auto page =
                options_.staticFiles->Answer({request.method, request.path, request.Header("accept-encoding"),
                                              request.Header("if-none-match"), keepAlive})) {
            Respond(connection, std::move(*page), keepAlive, now);
            return;
        }
    }
    std::string ticket = BearerTicket(request.Header("authorization"));
    // Left empty for chunked bodies, whose length is unknown before they end, rather than passed
    // on as 0.
    std::optional<uint64_t> declared;
    if (!request.chunked) {
        declared = request.contentLength;
    }
    CallHandler::Admission admission = router_.Admit(request.method, request.path, ticket, declared);
    connection.checksIdentity = admission.checksIdentity;
    if (admission.checksIdentity) {
        // Tested before the router's refusal is used, so a held-off address gets 429 whether or
        // not its ticket would have been accepted, and the attempt adds no new failure.
        auto wait = limiter_.HeldOff(connection.address, now);
        if (wait.count() > 0) {
            Observe(request.path, Protocol::StatusFor(errc::kTooManyRequests), true);
            Respond(connection,
                    ErrorBytes({errc::kTooManyRequests,
                                "too many refused logins or tickets from this address; try again later"},
                               keepAlive, std::nullopt, CeilSeconds(wait)),
                    keepAlive, now);
            return;
        }
    }
    if (admission.refusal) {
        // Only a refusal of the identity counts toward the hold-off; a wrong path or method does
        // not.
        if (admission.checksIdentity && router_.IdentityRefused(request.path, *admission.refusal)) {
            limiter_.Failed(connection.address, now);
        }
        Observe(request.path, admission.refusal->status, false);
        Respond(connection,
                ResponseBytes(admission.refusal->status, kJson, admission.refusal->body, keepAlive),
                keepAlive, now);
        return;
    }
    // Too large a declared length makes the reader fail here. That is not handled on the spot: the
    // next round in Consume sees the state and answers 413.
    connection.reader.ReadBody();
    // A client that asked first is told to go on only now that the head is accepted and a body is
    // still to come; a failed or complete reader needs no such reply.
    if (connection.reader.GetState() == HttpRequestReader::State::Body && request.expectContinue) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        if (!SendNow(connection, kContinue)) {
            // A partly sent interim reply would garble what follows, so the connection ends after
            // this request. Dispatch reads this flag.
            connection.keepAlive = false;
        }
    }
}

void HttpServer::Loop::Observe(const std::string& path, int status, bool rateLimited) {
    if (options_.observer != nullptr) {
        // The call has no duration and no notes, because it did not reach a worker.
        CallRecord call{options_.listenerName,
                        router_.RouteLabel(path),
                        status,
                        std::chrono::nanoseconds(0),
                        nullptr,
                        rateLimited};
        options_.observer->OnCall(call);
    }
}

// Hands a whole request to the workers, if the budgets allow it. From here the loop only waits for
// the answer, which comes through DeliverAnswers.
void HttpServer::Loop::Dispatch(Connection& connection, SteadyClock::time_point now) {
    // Answers count against the budgets too: an address whose answers are not being read, or that
    // has as many calls running as it may, waits for them before it is given another.
    Share& share = ShareOf(connection);
    if (heldBytes_ > options_.maxBufferedBytes) {
        ++refusedCapacity_;
        RefuseBusy(connection, "the server is holding too many answers; try again shortly", now);
        return;
    }
    if (share.calls >= options_.maxCallsPerAddress || share.held > options_.maxBufferedBytesPerAddress) {
        ++refusedShare_;
        RefuseBusy(connection, "this address has as many calls under way as it may; try again shortly", now);
        return;
    }
    // Raised together with `callOpen`, through which EndCall or Close lowers it exactly once.
    ++share.calls;
    connection.callOpen = true;
    HttpRequest& request = connection.reader.Request();
    // The body is moved, not copied, and the strings the reader still owns are copied, so the task
    // has to be built before the reader is reset below.
    Task task{connection.id,
              WireRequest{request.method, request.path, BearerTicket(request.Header("authorization")),
                          std::move(request.body)},
              connection.address,
              connection.checksIdentity,
              request.keepAlive && connection.keepAlive,
              connection.headAt};
    connection.reader.Reset();
    UpdateHeld(connection);
    connection.phase = Phase::Working;
    // Stops reading while the call runs, so further requests wait in the socket and the client
    // cannot fill the server's memory.
    Watch(connection, 0);
    {
        std::lock_guard lock(taskMutex_);
        tasks_.push_back(std::move(task));
    }
    // One task needs one worker, and the lock is already free when that worker wakes.
    taskReady_.notify_one();
}

// Takes one task at a time and runs it without holding a lock, so calls run side by side. The
// finished answer is queued for the loop, as only the loop writes to sockets.
void HttpServer::Loop::WorkerLoop() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(taskMutex_);
            taskReady_.wait(lock, [&] { return workersStopping_ || !tasks_.empty(); });
            // The wait also ends on a stop, but the worker leaves only when the queue is empty, so
            // calls still queued at a stop are run too.
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        CallNotes notes;
        Gate gate(*this, task.address);
        WireResponse response = router_.Handle(task.request, &notes, &gate);
        // Whether the identity was refused may be known only after the call, for instance with a
        // wrong login, so failures are counted here as well as in Admit.
        if (task.checksIdentity && router_.IdentityRefused(task.request.path, response)) {
            limiter_.Failed(task.address, SteadyClock::now());
        }
        if (options_.observer != nullptr) {
            // The time runs from the arrival of the head, so it includes the body and the wait for
            // a worker.
            CallRecord call{options_.listenerName, router_.RouteLabel(task.request.path), response.status,
                            SteadyClock::now() - task.received, &notes};
            options_.observer->OnCall(call);
        }
        std::optional<int64_t> retryAfter;
        if (response.retryAfterSeconds > 0) {
            retryAfter = response.retryAfterSeconds;
        }
        const std::string_view type =
            response.contentType.empty() ? std::string_view(kJson) : std::string_view(response.contentType);
        // Braced initialisers are evaluated from left to right, so the head takes the body's size
        // before the body is moved away.
        Answer answer{task.connection,
                      ResponseHead(response.status, type, response.body.size(), task.keepAlive, retryAfter),
                      std::move(response.body), task.keepAlive};
        {
            std::lock_guard lock(answerMutex_);
            answers_.push_back(std::move(answer));
        }
        // Written after the answer is queued: the loop woken by it is certain to find the answer.
        uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(wakeFd_, &one, sizeof one);
    }
}

// Swapping the list out keeps the lock short, so workers are not held up while answers are sent.
void HttpServer::Loop::DeliverAnswers(SteadyClock::time_point now) {
    std::vector<Answer> answers;
    {
        std::lock_guard lock(answerMutex_);
        answers.swap(answers_);
    }
    for (auto& answer : answers) {
        auto found = connections_.find(answer.connection);
        if (found == connections_.end()) {
            // The client left while its call ran. The call has taken effect, only its answer has
            // no receiver.
            continue;
        }
        // A stop since the call was handed out still closes the connection after its answer.
        Respond(*found->second, std::move(answer.head), answer.keepAlive && !stopping_, now,
                std::move(answer.body));
    }
}

// Starts an answer from any phase and tries to send it at once. The connection may be sent,
// reading its next request or destroyed on return, so callers look it up again before using it.
void HttpServer::Loop::Respond(Connection& connection, std::string bytes, bool keepAlive,
                               SteadyClock::time_point now, std::string body) {
    connection.out = std::move(bytes);
    connection.outBody = std::move(body);
    connection.sent = 0;
    connection.keepAlive = keepAlive;
    connection.phase = Phase::Writing;
    connection.deadline = now + options_.writeTimeout;
    UpdateHeld(connection);
    Flush(connection, now);
}

// Sends as much as the socket takes and picks up at `sent` on the next event. When all is out, it
// frees the buffers, ends the call and chooses between the next request, closing and lingering.
void HttpServer::Loop::Flush(Connection& connection, SteadyClock::time_point now) {
    const size_t total = connection.out.size() + connection.outBody.size();
    while (connection.sent < total) {
        // Head and body are sent as one stream. With a head of 120 bytes, `sent` at 50120 means
        // offset 50000 in the body.
        const bool inHead = connection.sent < connection.out.size();
        const std::string& part = inHead ? connection.out : connection.outBody;
        const size_t offset = inHead ? connection.sent : connection.sent - connection.out.size();
        Io io = SendSome(connection, part.data() + offset, part.size() - offset);
        if (io.state == Io::WantWrite) {
            // Only now is writability watched; on a socket with room it would wake the loop
            // constantly.
            Watch(connection, EPOLLOUT);
            return;
        }
        if (io.state == Io::WantRead) {
            // TLS: the handshake of a connection answered at once waits for the client.
            Watch(connection, EPOLLIN | EPOLLRDHUP);
            return;
        }
        if (io.state == Io::Closed) {
            Close(connection.id);
            return;
        }
        connection.sent += io.bytes;
    }
    if (total >= kLargeAnswer) {
        releasedSinceTrim_ += total;
    }
    connection.out.clear();
    // Clearing keeps the capacity, so the memory of a large answer would stay with an idle
    // connection.
    connection.out.shrink_to_fit();
    connection.outBody.clear();
    connection.outBody.shrink_to_fit();
    UpdateHeld(connection);
    // Has to come before NextRequest: a pipelined request is dispatched from there, and this
    // finished call would still count against its address.
    EndCall(connection);
    if (connection.keepAlive && !stopping_) {
        NextRequest(connection, now);
    } else if (stopping_) {
        // During a stop nothing lingers, so the shutdown does not wait for clients.
        Close(connection.id);
    } else {
        StartLinger(connection, now);
    }
}

// Gets a kept connection ready for its next request and starts on bytes that are already here,
// since epoll would not report those.
void HttpServer::Loop::NextRequest(Connection& connection, SteadyClock::time_point now) {
    const uint64_t id = connection.id;
    connection.reader.Reset();
    connection.headSeen = false;
    connection.phase = Phase::Reading;
    connection.deadline = now + options_.idleTimeout;
    Watch(connection, EPOLLIN | EPOLLRDHUP);
    if (!connection.pending.empty()) {
        // Moved to a local first, because Consume may store new leftovers in `pending` while it is
        // still reading these bytes.
        std::string pending = std::move(connection.pending);
        connection.pending.clear();
        UpdateHeld(connection);
        Consume(connection, pending.data(), pending.size(), now);
    }
    // TLS may have decrypted more than was read. The socket looks empty then, so without this read
    // the request would wait for the client to send again.
    if (connections_.count(id) && connection.phase == Phase::Reading && connection.tls != nullptr &&
        SSL_pending(connection.tls) > 0) {
        ReadFrom(connection, now);
    }
}

// Ends the sending side but keeps the socket open for a while. Closing it with unread input would
// make the system send a reset, which can wipe out the answer on the client's side.
void HttpServer::Loop::StartLinger(Connection& connection, SteadyClock::time_point now) {
    connection.reader.Reset();
    connection.pending.clear();
    connection.pending.shrink_to_fit();
    UpdateHeld(connection);
    if (connection.tls != nullptr && !connection.tlsBroken) {
        // close_notify, so the client can tell the end of the answer from a cut connection.
        ERR_clear_error();
        // Sends the notice without waiting for the client's own. It is skipped after a TLS
        // failure, when the session may not be used any more.
        SSL_shutdown(connection.tls);
        ERR_clear_error();
    }
    shutdown(connection.fd, SHUT_WR);
    connection.phase = Phase::Lingering;
    connection.deadline = now + kLingerTime;
    connection.lingered = 0;
    Watch(connection, EPOLLIN | EPOLLRDHUP);
    Linger(connection);
}

// Reads straight from the socket even under TLS, as the bytes are dropped and need no decrypting.
// After four reads it returns, and epoll calls it again if more is there.
void HttpServer::Loop::Linger(Connection& connection) {
    char buffer[kReadChunk];
    for (int reads = 0; reads < kReadsPerWake; ++reads) {
        ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // Zero means that the client has finished too, which is the normal end. Going over the
        // byte limit ends it as well.
        if (got <= 0 || (connection.lingered += static_cast<size_t>(got)) > kLingerBytes) {
            Close(connection.id);
            return;
        }
    }
}

// Closes connections whose time is up. Those Working are exempt, since their call runs on a worker
// and cannot be cut off from here.
void HttpServer::Loop::CheckDeadlines(SteadyClock::time_point now) {
    std::vector<uint64_t> expired;
    for (auto& [id, connection] : connections_) {
        if (connection->phase != Phase::Working && now >= connection->deadline) {
            expired.push_back(id);
        }
    }
    for (uint64_t id : expired) {
        // The id is still present: each is listed once, and closing one connection removes no
        // other.
        Connection& connection = *connections_.at(id);
        // Counts answers that clients did not take in time, leaving out the 503s sent past the
        // limits.
        if (connection.phase == Phase::Writing && !connection.overflow) {
            ++unreadClosed_;
        }
        // A client that has begun a request is told 408. One that was merely idle gets no message,
        // as it asked for nothing.
        if (connection.phase == Phase::Reading && connection.reader.Started()) {
            // Said once, without waiting: a client this slow may not read it either.
            std::string bytes =
                ErrorBytes({errc::kBadRequest, "the request did not arrive in time"}, false, 408);
            SendNow(connection, bytes);
        }
        Close(id);
    }
    if (releasedSinceTrim_ >= kTrimAfter) {
        // Runs on the loop thread and can take a moment, so it is done once per `kTrimAfter` of
        // released answers rather than for each.
        malloc_trim(0);
        releasedSinceTrim_ = 0;
    }
}

HttpServer::HttpServer(Service& service, HttpServerOptions options)
    : loop_(std::make_unique<Loop>(service, std::move(options))) {}

// A server started in the background is stopped and joined before `loop_` is destroyed. One whose
// Run was called directly needs that call to have returned first.
HttpServer::~HttpServer() {
    Stop();
    if (background_.joinable()) {
        background_.join();
    }
}

bool HttpServer::Bind(std::string& error) {
    return loop_->Bind(error);
}

HttpServer::Counters HttpServer::Count() const {
    return loop_->Count();
}

int HttpServer::Port() const {
    return loop_->Port();
}

// Can be asked from another thread at any time. It and HeldBytes read gauges kept at each change,
// so they may be slightly ahead of Count.
size_t HttpServer::OpenConnections() const {
    return loop_->openGauge_.load(std::memory_order_relaxed);
}

size_t HttpServer::HeldBytes() const {
    return loop_->heldGauge_.load(std::memory_order_relaxed);
}

bool HttpServer::Tls() const {
    return loop_->Tls();
}

std::string HttpServer::Run() {
    return loop_->Run();
}

void HttpServer::Stop() {
    loop_->Stop();
}

// Binds on the caller's thread, so a bad address or certificate is reported here and Port is known
// on return. A failure later, inside Run, can only be logged.
bool HttpServer::Start(std::string& error) {
    if (!Bind(error)) {
        return false;
    }
    background_ = std::thread([this] {
        std::string failure = Run();
        if (!failure.empty()) {
            spdlog::error("bungeo-server: {}", failure);
        }
    });
    return true;
}

}  // namespace service
