/*
 * Pins the exact text and numbers that the formatting and rounding helpers return. Many cases sit
 * in tables of input and expected result, so a new case is usually one more row. Format takes its
 * arguments directly and FormatArgs takes them as a span, with the same placeholder syntax.
 * CheckFormat judges a format string without arguments to print, while formatting leaves a faulty
 * placeholder in the output as it stands. The tests share no state and can run in any order.
 */
#include "engine/text/NetFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::Format;

struct FloatCase {
    float value;
    const char* text;
};

TEST(NetFormat, FloatDefaultFormIsShortestRoundTrip) {
    const FloatCase cases[] = {
        {10.0f, "10"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {60.0f, "60"},
        {-3.25f, "-3.25"},
        {1.0f / 3.0f, "0.33333334"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1234567.0f, "1234567"},
        {1e7f, "1E+07"},
        {16777216.0f, "16777216"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {1.5e-7f, "1.5E-07"},
        {3.4028235e38f, "3.4028235E+38"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const auto& c : cases) {
        // Both routes must agree: a bare {0} on a float gives the same text as FloatText.
        EXPECT_EQ(engine::FloatText(c.value), c.text) << c.text;
        EXPECT_EQ(Format("{0}", c.value), c.text) << c.text;
    }
    EXPECT_EQ(engine::FloatText(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

// Doubles stay plain for longer than floats: fifteen digits are written out, and 1e15 switches to
// an exponent.
TEST(NetFormat, DoubleDefaultForm) {
    EXPECT_EQ(Format("{0}", 0.1), "0.1");
    EXPECT_EQ(Format("{0}", 0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(Format("{0}", 1e15), "1E+15");
    EXPECT_EQ(Format("{0}", 123456789012345.0), "123456789012345");
    EXPECT_EQ(Format("{0}", 1234567.0), "1234567");
    // A float widened to double keeps its binary value, so its double text is long.
    EXPECT_EQ(Format("{0}", static_cast<double>(0.1f)), "0.10000000149011612");
}

struct SpecCase {
    const char* format;
    engine::FormatArg arg;
    const char* text;
};

// D pads the digits and leaves the sign out of the count, so -5 with D2 is -05. F and N round the
// exact binary value with halves away from zero, and show two decimals when no count is given. X
// prints a negative int as its 32-bit pattern, so -1 gives eight F digits. A # prints nothing for
// a missing digit, so zero under #,### is an empty string, while a 0 in the pattern forces a
// digit.
TEST(NetFormat, StandardSpecifiers) {
    const SpecCase cases[] = {
        {"{0:D2}", 5, "05"},
        {"{0:D2}", -5, "-05"},
        {"{0:D2}", 123, "123"},
        {"{0:D}", 7, "7"},
        {"{0:F1}", 30.25f, "30.3"},  // 30.25 is exact: halves go away from zero
        {"{0:F1}", -30.25, "-30.3"},
        {"{0:F1}", 0.05, "0.1"},    // 0.05 is a little above the half
        {"{0:F1}", 0.15f, "0.2"},   // 0.15f is 0.1500000059…
        {"{0:F2}", 1.005, "1.00"},  // 1.005 is 1.00499999…
        {"{0:F0}", 2.5, "3"},
        {"{0:F0}", 0.4, "0"},
        {"{0:F1}", -0.04, "-0.0"},
        {"{0:F}", 3.0, "3.00"},
        {"{0:F3}", 12, "12.000"},
        {"{0:F1}", 99.96f, "100.0"},
        {"{0:N0}", 1234567, "1,234,567"},
        {"{0:N0}", -1234.5, "-1,235"},
        {"{0:N2}", 1234.5f, "1,234.50"},
        {"{0:N}", 0, "0.00"},
        {"{0:X}", 255, "FF"},
        {"{0:x4}", 255, "00ff"},
        {"{0:X}", -1, "FFFFFFFF"},
        {"{0:G}", 0.5f, "0.5"},
        {"{0:#,###}", 1234567, "1,234,567"},
        {"{0:#,###}", 0, ""},
        {"{0:#,##0}", 0, "0"},
        {"{0:0.0}", 2.25, "2.3"},
        {"{0:00}", 7, "07"},
        {"{0:0.##}", 1.5, "1.5"},
        {"{0:0.0%}", 12.34, "12.3%"},
        {"{0:D2}", "text", "text"},
    };
    for (const auto& c : cases) {
        // The span views the single argument inside the table row, which outlives the call.
        EXPECT_EQ(engine::FormatArgs(c.format, std::span<const engine::FormatArg>(&c.arg, 1)), c.text)
            << c.format;
    }
}

TEST(NetFormat, CompositeFormatting) {
    EXPECT_EQ(Format("{0:D2}:{1:D2}", 2, 5), "02:05");
    EXPECT_EQ(Format("{0} / {1:D2}", std::string("Lv."), 3), "Lv. / 03");
    // Arguments are picked by index, so they can be used out of order and more than once.
    EXPECT_EQ(Format("{1}{0}{1}", "a", std::string_view("b")), "bab");
    EXPECT_EQ(Format("{{0}} = {0}", 1), "{0} = 1");
    EXPECT_EQ(Format("}}{{"), "}{");
    // A positive width pads on the left and a negative one on the right.
    EXPECT_EQ(Format("[{0,5}]", 42), "[   42]");
    EXPECT_EQ(Format("[{0,-4}]", "ab"), "[ab  ]");
    // Width counts characters, not bytes: the two syllables take six bytes in UTF-8 but still get
    // one space to fill three places.
    EXPECT_EQ(Format("[{0,3}]", "화력"), "[ 화력]");
    EXPECT_EQ(Format("{0} {1} {2}", 1L, 2LL, true), "1 2 True");
    EXPECT_EQ(Format("적용값 : {0}%", 2.5f), "적용값 : 2.5%");
}

// A placeholder that cannot be resolved is copied to the output unchanged, and valid ones in the
// same string are still replaced.
TEST(NetFormat, FaultyFormatsAreShownNotFatal) {
    EXPECT_EQ(Format("{1} and {0}", 7), "{1} and 7");
    EXPECT_EQ(Format("open {0", 7), "open {0");
    EXPECT_EQ(Format("{x} {0}", 7), "{x} 7");
    EXPECT_EQ(Format("lone } brace {0}", 7), "lone } brace 7");
}

// An empty result means the format is valid for that number of arguments. Indices start at zero,
// so {1} with one argument is an error.
TEST(NetFormat, CheckFormat) {
    EXPECT_EQ(engine::CheckFormat("+{0}% and -{1}", 2), "");
    EXPECT_EQ(engine::CheckFormat("{{literal}} {0:D2}", 1), "");
    EXPECT_NE(engine::CheckFormat("{1}", 1), "");
    EXPECT_NE(engine::CheckFormat("{0", 1), "");
    EXPECT_NE(engine::CheckFormat("a } b", 1), "");
    EXPECT_NE(engine::CheckFormat("{a}", 1), "");
    // The highest index counts, not the last one, and the escaped {{5}} is literal text. A string
    // without placeholders gives -1, so the result plus one is the number of arguments needed.
    EXPECT_EQ(engine::MaxPlaceholderIndex("x {1} {0:F1} {{5}}"), 1);
    EXPECT_EQ(engine::MaxPlaceholderIndex("none"), -1);
}

TEST(NetFormat, ThousandsText) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {1234567, "1,234,567"},
        {-2147483648LL, "-2,147,483,648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(engine::ThousandsText(value), text);
    }
    EXPECT_EQ(engine::ThousandsText(1234), "1,234");
}

// Halves go to the even neighbour, so 29.5 and 30.5 both give 30, unlike the F specifiers above.
// The comparison treats 0 and -0 as equal, so the sign of a zero result is not checked.
TEST(NetFormat, RoundBankers) {
    const std::pair<double, double> cases[] = {
        {29.5, 30}, {30.5, 30}, {31.5, 32},   {0.5, 0},    {1.5, 2},    {-0.5, -0},
        {-1.5, -2}, {-2.5, -2}, {30.494, 30}, {30.51, 31}, {2.4999, 2}, {-3.7, -4},
    };
    for (const auto& [value, rounded] : cases) {
        EXPECT_EQ(engine::RoundBankers(value), rounded) << value;
    }
}

// The fraction is dropped towards zero. Values outside the int range stop at its limits and NaN
// gives 0, cases where a plain C++ cast has undefined behaviour.
TEST(NetFormat, TruncateToInt) {
    const std::pair<float, int> cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.99f, 0},
        {-0.5f, 0},
        {100.0f, 100},
        {3e9f, 2147483647},
        {-3e9f, -2147483647 - 1},
    };
    for (const auto& [value, truncated] : cases) {
        EXPECT_EQ(engine::TruncateToInt(value), truncated) << value;
    }
    EXPECT_EQ(engine::TruncateToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
