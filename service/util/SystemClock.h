/*
 * Declares the Clock that follows the machine's real time.
 */
#pragma once

#include "service/util/Clock.h"

namespace service {

class SystemClock : public Clock {
public:
    std::chrono::milliseconds Now() const override;
};

}  // namespace service
