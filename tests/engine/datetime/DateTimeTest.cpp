/*
 * Checks date values and the replaceable clock. A value counts ticks of 100 ns from the start of
 * year 1 and carries a UTC offset in minutes. Comparison and differences go by the instant, while
 * Identical also asks for the same offset. The clock is global, so its test returns it to system
 * time after fixing it.
 */
#include "engine/time/DateTime.h"
#include "engine/time/LocalClock.h"

#include <gtest/gtest.h>

namespace {

using engine::DateTime;

// For dates that exist; the tests of invalid parts call FromParts directly. The fraction is in
// ticks, up to 9,999,999, and the offset is positive east of UTC, so 540 means +09:00.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t frac = 0, int offset = 0) {
    auto value = DateTime::FromParts(y, mo, d, h, mi, s, frac, offset);
    EXPECT_TRUE(value.has_value());
    return *value;
}

TEST(DateTime, TicksMatchTheDotNetScale) {
    EXPECT_EQ(At(1970, 1, 1).Ticks(), 621'355'968'000'000'000);
    EXPECT_EQ(At(1, 1, 1).Ticks(), 0);
    // A second has ten million ticks, so the fraction shows up unchanged as the last seven digits.
    EXPECT_EQ(At(2024, 2, 29, 13, 45, 30, 1234567).Ticks(), 638'448'111'301'234'567);
    EXPECT_EQ(At(9999, 12, 31, 23, 59, 59, 9'999'999).Ticks(), DateTime::MaxTicks);
}

TEST(DateTime, PartsReadBack) {
    DateTime t = At(2024, 2, 29, 13, 45, 30, 1'234'567, 540);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 2);
    EXPECT_EQ(t.Day(), 29);
    EXPECT_EQ(t.Hour(), 13);
    EXPECT_EQ(t.Minute(), 45);
    EXPECT_EQ(t.Second(), 30);
    // 1,234,567 ticks at 10,000 to the millisecond, rounded down.
    EXPECT_EQ(t.Millisecond(), 123);
    EXPECT_EQ(t.DayOfWeek(), 4);  // a Thursday
    EXPECT_EQ(t.OffsetMinutes(), 540);
    // Cutting off the time of day must keep the offset, which a plain comparison would not reveal.
    EXPECT_TRUE(t.Date().Identical(At(2024, 2, 29, 0, 0, 0, 0, 540)));
}

TEST(DateTime, RejectsDatesThatDoNotExist) {
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29).has_value());
    EXPECT_FALSE(DateTime::FromParts(2024, 13, 1).has_value());
    EXPECT_FALSE(DateTime::FromParts(2024, 4, 31).has_value());
    EXPECT_FALSE(DateTime::FromParts(2024, 1, 1, 24).has_value());
    EXPECT_FALSE(DateTime::FromParts(0, 1, 1).has_value());
    EXPECT_FALSE(DateTime::FromParts(2024, 1, 1, 0, 0, 0, 0, 15 * 60).has_value());
    // A century is a leap year only when 400 divides it: 2000 is, 1900 is not.
    EXPECT_TRUE(DateTime::FromParts(2000, 2, 29).has_value());
    EXPECT_FALSE(DateTime::FromParts(1900, 2, 29).has_value());
}

TEST(DateTime, Arithmetic) {
    DateTime t = At(2023, 12, 31, 23, 59, 30);
    // Half a minute reaches midnight, so the result is 15.5 s into the new year and every part
    // rolls over.
    DateTime later = t.AddSeconds(45.5);
    EXPECT_EQ(later.Year(), 2024);
    EXPECT_EQ(later.Month(), 1);
    EXPECT_EQ(later.Day(), 1);
    EXPECT_EQ(later.Second(), 15);
    EXPECT_EQ(later.Millisecond(), 500);
    EXPECT_DOUBLE_EQ(later.SecondsSince(t), 45.5);
    EXPECT_DOUBLE_EQ(t.SecondsSince(later), -45.5);
    // 31 days lead to 31 January and the other 29 to the leap day.
    EXPECT_EQ(t.AddDays(60).Month(), 2);
    EXPECT_EQ(t.AddDays(60).Day(), 29);
    EXPECT_EQ(t.AddDays(-365).Year(), 2022);
    // Going below year 1 stops at tick zero instead of wrapping to a negative count.
    EXPECT_EQ(At(1, 1, 1).AddSeconds(-10).Ticks(), 0);
}

TEST(DateTime, DifferencesUseTheInstantAcrossOffsets) {
    DateTime seoul = At(2024, 5, 1, 9, 0, 0, 0, 540);
    DateTime utc = At(2024, 5, 1, 0, 0, 0, 0, 0);
    // 09:00 at +09:00 is midnight UTC, so the two are equal although their clocks read
    // differently.
    EXPECT_EQ(seoul, utc);
    EXPECT_FALSE(seoul.Identical(utc));
    EXPECT_DOUBLE_EQ(At(2024, 5, 1, 1, 0, 0).SecondsSince(seoul), 3600.0);
    EXPECT_LT(utc, At(2024, 5, 1, 9, 0, 1, 0, 540));
}

TEST(DateTime, IsoTextRoundTrips) {
    const struct {
        DateTime value;
        const char* text;
    } cases[] = {
        {At(2024, 3, 5, 7, 8, 9, 1'234'567, 540), "2024-03-05T07:08:09.1234567+09:00"},
        {At(2024, 3, 5, 7, 8, 9, 0, -330), "2024-03-05T07:08:09.0000000-05:30"},
        {At(1, 1, 1), "0001-01-01T00:00:00.0000000+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToIso(), c.text);
        auto back = DateTime::Parse(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        // Identical is needed here, as equality would still hold if parsing turned the text into
        // UTC and lost the offset.
        EXPECT_TRUE(back->Identical(c.value)) << c.text;
    }
}

TEST(DateTime, ParseAcceptsShortFormsAndRejectsJunk) {
    auto z = DateTime::Parse("2024-03-05T07:08:09Z");
    ASSERT_TRUE(z.has_value());
    EXPECT_EQ(z->OffsetMinutes(), 0);
    EXPECT_EQ(z->Second(), 9);
    auto shortFraction = DateTime::Parse("2024-03-05T07:08:09.5+09:00");
    ASSERT_TRUE(shortFraction.has_value());
    // A short fraction is filled up on the right: .5 means 5,000,000 ticks, not 5.
    EXPECT_EQ(shortFraction->Millisecond(), 500);
    auto noOffset = DateTime::Parse("2024-03-05T07:08:09");
    ASSERT_TRUE(noOffset.has_value());
    EXPECT_EQ(noOffset->OffsetMinutes(), 0);

    // Each text breaks one rule, such as a missing time, a space for the T, a dot without digits,
    // an eighth digit, an offset without its colon or one out of range.
    const char* bad[] = {
        "",
        "2024-03-05",
        "2024-03-05 07:08:09",
        "2024-13-05T07:08:09",
        "2024-02-30T07:08:09",
        "2024-03-05T07:08:09.",
        "2024-03-05T07:08:09.12345678",
        "2024-03-05T07:08:09+0900",
        "2024-03-05T07:08:09+09:00 trailing",
        "2024-03-05T07:61:09",
        "abcd-03-05T07:08:09",
        "2024-03-05T07:08:09+15:00",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(DateTime::Parse(text).has_value()) << text;
    }
}

TEST(LocalClock, FixedAdvanceAndSystem) {
    DateTime start = At(2024, 1, 31, 23, 59, 0, 0, 540);
    engine::LocalClock::SetFixed(start);
    EXPECT_TRUE(engine::LocalClock::IsFixed());
    EXPECT_TRUE(engine::LocalClock::Now().Identical(start));
    engine::LocalClock::Advance(90);
    // 90 s after 23:59:00 is 00:00:30 on 1 February.
    EXPECT_EQ(engine::LocalClock::Now().Month(), 2);
    EXPECT_DOUBLE_EQ(engine::LocalClock::Now().SecondsSince(start), 90.0);
    engine::LocalClock::UseSystem();
    EXPECT_FALSE(engine::LocalClock::IsFixed());

    // The system clock carries the system's offset and reads a plausible year.
    DateTime now = engine::LocalClock::Now();
    EXPECT_GE(now.Year(), 2020);
    tm local{};
    time_t secs = time(nullptr);
    localtime_r(&secs, &local);
    // tm_gmtoff is in seconds east of UTC, the offset in minutes.
    EXPECT_EQ(now.OffsetMinutes(), local.tm_gmtoff / 60);
    // Seconds since 1970 in UTC are Unix time. The tolerance allows for the two clocks being read
    // one after the other.
    EXPECT_NEAR(now.SecondsSince(At(1970, 1, 1)), static_cast<double>(secs), 5.0);
}

}  // namespace
