#pragma once

#include <chrono>

namespace service {

/// Wall-clock time as the service sees it. Recharge and ticket expiry read only this, so tests move
/// time forward with a `ManualClock` instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds since the Unix epoch. Must be safe to call from any thread.
    virtual std::chrono::milliseconds Now() const = 0;
};

}  // namespace service
