/*
 * Opens a Service in this process and answers calls by handing them straight to an ApiRouter, or
 * with the collected problems when opening gave no service.
 */
#include "service/client/InProcessTransport.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "service/api/Protocol.h"

namespace service {

InProcessTransport::InProcessTransport(ServiceOptions options) {
    auto opened = Service::Open(std::move(options));
    service_ = std::move(opened.service);
    problems_ = std::move(opened.problems);
    if (service_) {
        // Built only when there is a service, so Send needs to test the router alone.
        router_ = std::make_unique<ApiRouter>(*service_);
    }
}

InProcessTransport::~InProcessTransport() = default;

WireResponse InProcessTransport::Send(const WireRequest& request) {
    if (!router_) {
        return Protocol::ErrorResponse(
            {errc::kUnavailable, fmt::format("the backend did not start: {}", fmt::join(problems_, "; "))});
    }
    return router_->Handle(request);
}

}  // namespace service
