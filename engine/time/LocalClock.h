#pragma once

#include "engine/time/DateTime.h"

namespace engine {

/// The local wall clock. Reads the system clock with the system's UTC offset, unless a test has
/// fixed it; a fixed clock stays put until advanced or released.
class LocalClock {
public:
    static DateTime Now();

    /// Fixes the clock at `moment`.
    static void SetFixed(const DateTime& moment);
    /// Moves a fixed clock by `seconds`; a system clock becomes fixed at now + `seconds`.
    static void Advance(double seconds);
    /// Back to the system clock.
    static void UseSystem();
    static bool IsFixed();

    /// The system clock's local time, ignoring any fixed time.
    static DateTime SystemNow();
};

}  // namespace engine
