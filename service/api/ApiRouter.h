#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/api/Service.h"
#include "service/api/Wire.h"

namespace service {

/// Turns one wire request into a service call and its answer into a wire response. Stateless; may
/// be called from many threads at once.
class ApiRouter {
public:
    explicit ApiRouter(Service& service) : service_(service) {}

    WireResponse Handle(const WireRequest& request);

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
    Service& service_;
};

}  // namespace service
