#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/api/CallHandler.h"
#include "service/api/Service.h"
#include "service/api/Wire.h"

namespace service {

/// Turns one wire request into a service call and its answer into a wire response. Stateless; may
/// be called from many threads at once.
class ApiRouter : public CallHandler {
public:
    explicit ApiRouter(Service& service) : service_(service) {}

    WireResponse Handle(const WireRequest& request) { return Handle(request, nullptr, nullptr); }
    WireResponse Handle(const WireRequest& request, CallNotes* notes, CallerGate* gate = nullptr) override;

    Admission Admit(const std::string& method, const std::string& path, std::string_view ticket,
                    std::optional<uint64_t> bodyBytes) const override;

    /// True when `response` to a call at `path` is a refused login or a refused ticket.
    static bool FailedIdentityCheck(const std::string& path, const WireResponse& response);
    bool IdentityRefused(const std::string& path, const WireResponse& response) const override {
        return FailedIdentityCheck(path, response);
    }
    std::string_view RouteLabel(const std::string& path) const override;

private:
    WireResponse Login(const std::string& body, CallerGate* gate);

    Service& service_;
};

}  // namespace service
