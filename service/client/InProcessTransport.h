#pragma once

#include <memory>
#include <string>
#include <vector>

#include "service/api/ApiRouter.h"
#include "service/api/Service.h"
#include "service/client/Transport.h"

namespace service {

/// The service inside the calling process, reached through the same router as the HTTP server. When
/// the service refuses to start, every call is answered "unavailable" with the reasons.
class InProcessTransport : public Transport {
public:
    explicit InProcessTransport(ServiceOptions options);
    ~InProcessTransport() override;

    WireResponse Send(const WireRequest& request) override;

    /// Why the service did not start (empty when it runs).
    const std::vector<std::string>& Problems() const { return problems_; }
    /// The running service, or null.
    Service* GetService() { return service_.get(); }

private:
    std::unique_ptr<Service> service_;
    std::unique_ptr<ApiRouter> router_;
    std::vector<std::string> problems_;
};

}  // namespace service
