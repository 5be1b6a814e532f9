#pragma once

#include <atomic>

#include "service/util/Clock.h"

namespace service {

/// A clock that moves only when told to; shared between a test and the service it drives.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::chrono::milliseconds start = std::chrono::milliseconds{1'700'000'000'000});

    std::chrono::milliseconds Now() const override;
    void Advance(std::chrono::milliseconds by);
    void Set(std::chrono::milliseconds to);

private:
    std::atomic<int64_t> nowMs_;
};

}  // namespace service
