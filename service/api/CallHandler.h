#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/api/Error.h"
#include "service/api/Wire.h"

namespace service {

/// Calls that the HTTP server limits by rate per address (the in-process transport has no address).
enum class CallKind { Login, NewAccount, Settlement, AdvertLoad };

/// What a transport knows of the caller beyond the request: the HTTP server's rate limits per address.
class CallerGate {
public:
    virtual ~CallerGate() = default;
    /// Nothing when the caller may make a call of `kind` now (and it is counted); otherwise the
    /// refusal to answer (too_many_requests).
    virtual std::optional<Error> Admit(CallKind kind) = 0;
    /// Gives back what `Admit` counted for a call that turned out not to be of its kind (a login
    /// that may create its account and found it there).
    virtual void Refund(CallKind kind) = 0;
};

/// What a handler learnt of a call while answering it, for the request log and the metrics: never
/// a ticket, a key or a secret.
struct CallNotes {
    std::optional<int64_t> playerId;
    std::string operationId;
    /// The error code of a refused call ("storage_error", ...); empty for a success.
    std::string errorCode;
};

/// The calls one listener serves: the players' protocol (ApiRouter) or the operator's interface
/// (AdminRouter). The HTTP server asks it whether to read a call's body and then for the answer.
class CallHandler {
public:
    /// What can be told from a call's method, path, bearer text and declared body size alone, so a
    /// server can refuse it before reading its body. `Handle` makes the same checks.
    struct Admission {
        /// Set when the call is refused as it stands.
        std::optional<WireResponse> refusal;
        /// A call that proves who the caller is: a failure of it counts against the caller's address.
        bool checksIdentity = false;
    };

    virtual ~CallHandler() = default;
    virtual Admission Admit(const std::string& method, const std::string& path, std::string_view bearer,
                            std::optional<uint64_t> bodyBytes) const = 0;
    /// `notes`, when given, is told what the log and the metrics keep; `gate`, when given, is asked
    /// before each call it limits.
    virtual WireResponse Handle(const WireRequest& request, CallNotes* notes, CallerGate* gate = nullptr) = 0;
    /// True when `response` to a call at `path` is a refused identity (a login, a ticket, a key).
    virtual bool IdentityRefused(const std::string& path, const WireResponse& response) const = 0;
    /// The name a call is counted and logged under: its path when it is one of ours, so a stranger's
    /// paths cannot grow the metrics without bound.
    virtual std::string_view RouteLabel(const std::string& path) const = 0;
};

/// One answered call, as the server saw it.
struct CallRecord {
    std::string_view listener;  // "player" or "admin"
    std::string_view route;
    int status = 0;
    std::chrono::nanoseconds latency{0};
    const CallNotes* notes = nullptr;
    /// Answered 429 because the address failed too often.
    bool rateLimited = false;
};

/// Told of every call a server answers (from its worker threads and its loop, at once).
class CallObserver {
public:
    virtual ~CallObserver() = default;
    virtual void OnCall(const CallRecord& call) = 0;
};

}  // namespace service
