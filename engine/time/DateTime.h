#pragma once

// A local date and time as the player's clock shows it: 100-nanosecond ticks since 0001-01-01
// 00:00 of the proleptic Gregorian calendar (the .NET tick scale) plus the UTC offset in force.
// Differences and comparisons use the instant (local ticks minus the offset), so a value stored in
// one time zone and read in another still subtracts correctly.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DateTime {
public:
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
    /// Ticks of 9999-12-31 23:59:59.9999999, the last representable moment.
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;

    /// 0001-01-01T00:00:00 at offset 0.
    DateTime() = default;

    /// Local ticks clamped into 0 … MaxTicks; the offset is clamped to ±14:00.
    static DateTime FromTicks(int64_t localTicks, int offsetMinutes = 0);
    /// None for a date or time that does not exist (month 13, 30 February, hour 24 …).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int64_t fractionTicks = 0,
                                             int offsetMinutes = 0);
    /// Reads yyyy-MM-ddTHH:mm:ss[.f…] with up to seven fraction digits and an optional "Z" or ±hh:mm
    /// offset (none means offset 0). Anything else gives none.
    static std::optional<DateTime> Parse(std::string_view text);

    int64_t Ticks() const { return ticks; }
    int OffsetMinutes() const { return offsetMinutes; }
    /// The instant in UTC ticks.
    int64_t UtcTicks() const { return ticks - offsetMinutes * TicksPerMinute; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    /// 0 Sunday … 6 Saturday.
    int DayOfWeek() const;

    /// Midnight of the same local day, same offset.
    DateTime Date() const;
    DateTime AddTicks(int64_t delta) const;
    /// Rounded to the nearest tick.
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const;

    /// Seconds from `earlier` to this moment (negative when `earlier` is later).
    double SecondsSince(const DateTime& earlier) const;

    /// yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm (always seven fraction digits and the offset).
    std::string ToIso() const;

    /// Same instant.
    bool operator==(const DateTime& other) const { return UtcTicks() == other.UtcTicks(); }
    std::strong_ordering operator<=>(const DateTime& other) const { return UtcTicks() <=> other.UtcTicks(); }
    /// Same local ticks and same offset: the same text.
    bool Identical(const DateTime& other) const {
        return ticks == other.ticks && offsetMinutes == other.offsetMinutes;
    }

private:
    DateTime(int64_t localTicks, int offset) : ticks(localTicks), offsetMinutes(offset) {}

    void Civil(int& year, int& month, int& day) const;

    int64_t ticks = 0;
    int offsetMinutes = 0;
};

}  // namespace engine
