#pragma once

#include "service/api/Wire.h"

namespace service {

/// Carries one call to the service and brings back its answer. Blocking; a client uses it from its
/// worker thread only, one call at a time.
class Transport {
public:
    virtual ~Transport() = default;
    virtual WireResponse Send(const WireRequest& request) = 0;
};

}  // namespace service
