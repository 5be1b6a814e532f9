/*
 * Serves local time either from the realtime system clock or from one fixed moment that all
 * callers share under clockMutex; while a moment is fixed, Now returns it without reading the
 * system clock.
 */
#include "engine/time/LocalClock.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace engine {
namespace {

std::mutex clockMutex;
std::optional<DateTime> fixedMoment;

// 1970-01-01 in .NET ticks.
constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

}  // namespace

DateTime LocalClock::SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);
    const int offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    // A tick is 100 ns, so the division drops the last two digits: 1,234,567 ns gives 12,345
    // ticks.
    const int64_t utcTicks = UnixEpochTicks + static_cast<int64_t>(ts.tv_sec) * DateTime::TicksPerSecond +
                             static_cast<int64_t>(ts.tv_nsec) / 100;
    return DateTime::FromTicks(utcTicks + offsetMinutes * DateTime::TicksPerMinute, offsetMinutes);
}

DateTime LocalClock::Now() {
    {
        std::lock_guard lock(clockMutex);
        if (fixedMoment) {
            return *fixedMoment;
        }
    }
    return SystemNow();
}

void LocalClock::SetFixed(const DateTime& moment) {
    std::lock_guard lock(clockMutex);
    fixedMoment = moment;
}

void LocalClock::Advance(double seconds) {
    // Now locks clockMutex itself and std::mutex is not recursive, so this call must come before
    // the lock. fixedMoment is tested again below because another thread may have changed it in
    // between.
    DateTime base = Now();
    std::lock_guard lock(clockMutex);
    fixedMoment = (fixedMoment ? *fixedMoment : base).AddSeconds(seconds);
}

void LocalClock::UseSystem() {
    std::lock_guard lock(clockMutex);
    fixedMoment.reset();
}

bool LocalClock::IsFixed() {
    std::lock_guard lock(clockMutex);
    return fixedMoment.has_value();
}

}  // namespace engine
