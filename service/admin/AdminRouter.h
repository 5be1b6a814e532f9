#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "service/api/CallHandler.h"
#include "service/api/Service.h"
#include "service/util/Digest.h"

namespace service {

/// The operator's interface: looking players up, correcting balances, ending sessions, exporting
/// and deleting a player's data, and GET /metrics. Served on its own listener; every call needs
/// the operator's key as its bearer, so a player's ticket is refused here like any wrong key (and
/// the players' listener knows none of these paths). docs/operations.md lists the calls.
class AdminRouter : public CallHandler {
public:
    static constexpr const char* kFindPlayer = "/admin/v1/player/find";
    static constexpr const char* kPlayer = "/admin/v1/player";
    static constexpr const char* kLedger = "/admin/v1/ledger";
    static constexpr const char* kGrant = "/admin/v1/grant";
    static constexpr const char* kTakeBack = "/admin/v1/take-back";
    static constexpr const char* kRevoke = "/admin/v1/revoke";
    static constexpr const char* kExport = "/admin/v1/export";
    static constexpr const char* kDelete = "/admin/v1/delete";
    static constexpr const char* kMetrics = "/metrics";

    /// The fewest characters an operator's key may have.
    static constexpr size_t kMinKeyBytes = 24;
    /// Why `key` cannot be an operator's key, or nothing.
    static std::optional<std::string> CheckKey(std::string_view key);

    /// `key` must pass CheckKey; only its digest is kept. `metrics` renders GET /metrics.
    AdminRouter(Service& service, std::string_view key, std::function<std::string()> metrics);

    Admission Admit(const std::string& method, const std::string& path, std::string_view bearer,
                    std::optional<uint64_t> bodyBytes) const override;
    WireResponse Handle(const WireRequest& request, CallNotes* notes, CallerGate* gate = nullptr) override;
    bool IdentityRefused(const std::string& path, const WireResponse& response) const override;
    std::string_view RouteLabel(const std::string& path) const override;

private:
    bool KeyMatches(std::string_view bearer) const;

    Service& service_;
    Digest keyDigest_;
    std::function<std::string()> metrics_;
};

}  // namespace service
