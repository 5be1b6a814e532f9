#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/api/Service.h"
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

/// Turns one wire request into a service call and its answer into a wire response. Stateless; may
/// be called from many threads at once.
class ApiRouter {
public:
    explicit ApiRouter(Service& service) : service_(service) {}

    /// `gate`, when given, is asked before each call it limits.
    WireResponse Handle(const WireRequest& request, CallerGate* gate = nullptr);

    /// What can be told from a call's method, path, ticket text and declared body size alone, so a
    /// server can refuse it before reading its body. `Handle` makes the same checks.
    struct Admission {
        /// Set when the call is refused as it stands.
        std::optional<WireResponse> refusal;
        /// Login, or a call that needs a ticket: a failure of it counts against the caller.
        bool checksIdentity = false;
    };
    Admission Admit(const std::string& method, const std::string& path, std::string_view ticket,
                    std::optional<uint64_t> bodyBytes) const;

    /// True when `response` to a call at `path` is a refused login or a refused ticket.
    static bool FailedIdentityCheck(const std::string& path, const WireResponse& response);

private:
    WireResponse Login(const std::string& body, CallerGate* gate);

    Service& service_;
};

}  // namespace service
