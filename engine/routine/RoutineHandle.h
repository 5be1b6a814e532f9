#pragma once

#include <cstdint>

namespace engine {

/// Names one started routine. Safe to keep after the routine ended: it then simply reports not
/// running, and stopping it does nothing (slots are reused under a new generation).
struct RoutineHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;

    /// True while the routine has neither finished nor been stopped.
    bool IsRunning() const;
    /// Stops the routine (see StopRoutine).
    void Stop() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
