#pragma once

#include "service/api/Service.h"
#include "service/api/Wire.h"

namespace service {

/// Turns one wire request into a service call and its answer into a wire response. Stateless; may
/// be called from many threads at once.
class ApiRouter {
public:
    explicit ApiRouter(Service& service) : service_(service) {}

    WireResponse Handle(const WireRequest& request);

private:
    Service& service_;
};

}  // namespace service
