/*
 * Implements a local date and time held as a tick count from 0001-01-01 plus an offset in minutes.
 * Parse reads ISO text and passes the fields to FromParts, which checks ranges and builds the
 * ticks; the getters and ToIso take the ticks apart again, using CivilFromDays for the date.
 * Arithmetic goes through AddTicks, which stops at the ends of the range instead of overflowing.
 * Each operation returns a new value and keeps the offset.
 */
#include "engine/time/DateTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// FromTicks clamps an offset to this limit in both directions, while FromParts refuses one beyond
// it.
constexpr int MaxOffsetMinutes = 14 * 60;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t EpochDays = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-date algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last. 1970-01-01 becomes y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    // The inverse of DaysFromCivil, with the same shift to a March-based count. Day 0 gives era 4,
    // doe 135080, yoe 369, doy 306 and mp 10, which is 1 January, and the last step moves the year
    // from 1969 to 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        // Century years are leap only when divisible by 400: 1900 has 28 days in February, 2000
        // has 29.
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

// Accepts digits only, so signs and spaces fail. On failure out may hold a partial number and must
// not be used.
bool ReadFixed(std::string_view text, size_t pos, size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

// Out-of-range input is moved to the nearest limit, whereas FromParts rejects it.
DateTime DateTime::FromTicks(int64_t localTicks, int offset) {
    return DateTime(std::clamp<int64_t>(localTicks, 0, MaxTicks),
                    std::clamp(offset, -MaxOffsetMinutes, MaxOffsetMinutes));
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int64_t fractionTicks, int offset) {
    // The month is tested before DaysInMonth is called, which relies on the short-circuit order.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        fractionTicks < 0 || fractionTicks >= TicksPerSecond || offset < -MaxOffsetMinutes ||
        offset > MaxOffsetMinutes) {
        return std::nullopt;
    }
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + EpochDays;
    const int64_t t =
        days * TicksPerDay + (hour * 3600LL + minute * 60LL + second) * TicksPerSecond + fractionTicks;
    return DateTime(t, offset);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    int year, month, day, hour, minute, second;
    // The order matters: the length test precedes the direct character accesses, so a short text
    // fails without reading past its end.
    if (!ReadFixed(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !ReadFixed(text, 5, 2, month) ||
        text[7] != '-' || !ReadFixed(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') ||
        !ReadFixed(text, 11, 2, hour) || text[13] != ':' || !ReadFixed(text, 14, 2, minute) ||
        text[16] != ':' || !ReadFixed(text, 17, 2, second)) {
        return std::nullopt;
    }
    size_t pos = 19;
    int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Seven digits are the full tick resolution; an eighth is refused, not rounded.
            if (digits == 7) {
                return std::nullopt;
            }
            fraction = fraction * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        // Scales a short fraction to ticks: ".5" is read as 5 and becomes 5,000,000.
        for (size_t i = digits; i < 7; ++i) {
            fraction *= 10;
        }
    }
    // Text without a zone suffix gets offset 0, the same as 'Z'.
    int offset = 0;
    if (pos < text.size()) {
        char c = text[pos];
        if ((c == 'Z' || c == 'z') && pos + 1 == text.size()) {
            offset = 0;
        } else if ((c == '+' || c == '-') && pos + 6 == text.size() && text[pos + 3] == ':') {
            int oh, om;
            // Only the minutes are bounded here; FromParts refuses totals beyond 14 hours.
            if (!ReadFixed(text, pos + 1, 2, oh) || !ReadFixed(text, pos + 4, 2, om) || om > 59) {
                return std::nullopt;
            }
            // The sign covers hours and minutes together: "-05:30" gives -330.
            offset = (oh * 60 + om) * (c == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    return FromParts(year, month, day, hour, minute, second, fraction, offset);
}

void DateTime::Civil(int& year, int& month, int& day) const {
    // Whole days since 0001-01-01, shifted to the 1970 origin that CivilFromDays expects.
    CivilFromDays(ticks / TicksPerDay - EpochDays, year, month, day);
}

// Year, Month and Day each repeat the full conversion; code that needs several of them can call
// Civil once, as ToIso does.
int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}

int DateTime::Hour() const {
    return static_cast<int>((ticks % TicksPerDay) / (3600 * TicksPerSecond));
}

int DateTime::Minute() const {
    // The remainder within the hour, divided by a minute; Hour and Second follow the same scheme.
    return static_cast<int>((ticks % (3600 * TicksPerSecond)) / TicksPerMinute);
}

int DateTime::Second() const {
    return static_cast<int>((ticks % TicksPerMinute) / TicksPerSecond);
}

int DateTime::Millisecond() const {
    return static_cast<int>((ticks % TicksPerSecond) / 10'000);
}

// Sunday is 0 and Saturday 6: day 0 gives (0 + 1) % 7 = 1, a Monday.
int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((ticks / TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
    // Midnight of the local day, since ticks hold local time.
    return DateTime(ticks - ticks % TicksPerDay, offsetMinutes);
}

DateTime DateTime::AddTicks(int64_t delta) const {
    // Compares against MaxTicks - delta because ticks + delta could overflow before it was tested.
    if (delta > 0 && ticks > MaxTicks - delta) {
        return DateTime(MaxTicks, offsetMinutes);
    }
    if (delta < 0 && ticks < -delta) {
        return DateTime(0, offsetMinutes);
    }
    return DateTime(ticks + delta, offsetMinutes);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Rounds to the nearest tick, so 1.5 seconds is exactly 15,000,000 ticks.
    double delta = std::round(seconds * static_cast<double>(TicksPerSecond));
    if (std::isnan(delta)) {
        return *this;
    }
    // Keeps huge or infinite values within what the cast to int64_t can hold; AddTicks then
    // applies the real limit.
    delta = std::clamp(delta, -static_cast<double>(MaxTicks), static_cast<double>(MaxTicks));
    return AddTicks(static_cast<int64_t>(delta));
}

DateTime DateTime::AddDays(double days) const {
    // A day is 24 hours here, and fractions work: 0.5 adds 43,200 seconds.
    return AddSeconds(days * 86'400.0);
}

double DateTime::SecondsSince(const DateTime& earlier) const {
    // The difference is taken in integers and only then converted, so close times keep tick
    // precision.
    return static_cast<double>(UtcTicks() - earlier.UtcTicks()) / static_cast<double>(TicksPerSecond);
}

std::string DateTime::ToIso() const {
    int y, m, d;
    Civil(y, m, d);
    // The sign is printed separately because -30 minutes has 0 whole hours and would lose it; it
    // gives "-00:30". Seven fraction digits let Parse restore the same ticks.
    const int off = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buf[96];  // room for any int the compiler cannot rule out
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld%c%02d:%02d", y, m, d, Hour(),
                  Minute(), Second(), static_cast<long long>(ticks % TicksPerSecond),
                  offsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
    return buf;
}

}  // namespace engine
