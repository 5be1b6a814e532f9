// The browser build's floating-point <charconv> (web/compat/FloatCharconv.h) must write and read
// exactly what the standard's does, or numbers the service stores and the game shows would come
// out differently in a page. Checked against this compiler's own <charconv>.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "web/compat/FloatCharconv.h"

namespace {

// Builds one list from hand-picked edge values, random bit patterns and money-like amounts. The
// generator's seed is fixed, so a failing value comes up again on the next run. NaN is kept out of
// the list, and the two infinities come from the hand-picked part.
template <typename T>
std::vector<T> Samples() {
    // The f suffix matters in the double run: 0.1f widens to 0.10000000149011612, which needs many
    // more digits than 0.1 does. Negative zero is listed apart from zero because its sign has to
    // be written.
    std::vector<T> values = {0,
                             -0.0f,
                             1,
                             -1,
                             0.1f,
                             0.5,
                             1.5,
                             2.5,
                             100,
                             1234.5,
                             1e-10f,
                             3.0e7f,
                             std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::denorm_min(),
                             std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::lowest(),
                             std::numeric_limits<T>::epsilon(),
                             std::numeric_limits<T>::infinity(),
                             -std::numeric_limits<T>::infinity()};
    // Random bit patterns reach every exponent and the long mantissas whose shortest form is hardest.
    std::mt19937_64 random(20270103);
    for (int i = 0; i < 3000; ++i) {
        T value;
        if constexpr (sizeof(T) == sizeof(double)) {
            // Copying the bytes keeps the pattern as drawn, where a cast would convert the
            // integer's value and reach just a narrow band of exponents.
            uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        } else {
            // A float takes the low 32 bits of the 64-bit draw.
            uint32_t bits = static_cast<uint32_t>(random());
            std::memcpy(&value, &bits, sizeof value);
        }
        // A pattern whose exponent bits are all set is an infinity or a NaN, about 1 in 256 floats
        // and 1 in 2048 doubles. Those are dropped.
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    // Everyday amounts: money, percentages, seconds.
    for (int i = 0; i < 500; ++i) {
        // Gives 0.00 to 19999.99 in steps of a hundredth: a remainder of 1234567 becomes 12345.67.
        // The division is done in double and then rounded to T.
        values.push_back(static_cast<T>(static_cast<double>(random() % 2000000) / 100.0));
    }
    return values;
}

// Writes each sample with both implementations and compares the text. ASSERT leaves this function
// at the first mismatch, so one bad value does not flood the log with thousands more.
template <typename T>
void WritesAsTheStandardDoes() {
    for (T value : Samples<T>()) {
        for (auto fmt :
             {std::chars_format::scientific, std::chars_format::fixed, std::chars_format::general}) {
            // The longest texts are a few hundred characters: the lowest double has a sign and 309
            // digits, and 60 decimals bring it to 371. Running out of room is therefore not part
            // of this comparison.
            char want[1600];
            char got[1600];
            auto w = std::to_chars(want, want + sizeof want, value, fmt);
            auto g = bungeo_float_chars::Shortest(got, got + sizeof got, value, fmt);
            ASSERT_EQ(g.ec, w.ec);
            // to_chars writes no terminating zero, so the text ends at the returned pointer.
            ASSERT_EQ(std::string(got, g.ptr), std::string(want, w.ptr))
                << "shortest of " << value << " in format " << static_cast<int>(fmt);
        }
        {
            // With no format given, the standard picks fixed or scientific, whichever is shorter,
            // so this checks the choice as well as the digits.
            char want[1600];
            char got[1600];
            auto w = std::to_chars(want, want + sizeof want, value);
            auto g = bungeo_float_chars::ShortestPlain(got, got + sizeof got, value);
            ASSERT_EQ(std::string(got, g.ptr), std::string(want, w.ptr)) << "shortest of " << value;
        }
        // At precision 0 the samples 0.5, 1.5 and 2.5 lie exactly between two integers and so test
        // the tie rule. At 60 the output runs far past the shortest digits into the exact binary
        // value.
        for (int precision : {0, 3, 17, 60}) {
            char want[1600];
            char got[1600];
            auto w = std::to_chars(want, want + sizeof want, value, std::chars_format::fixed, precision);
            auto g =
                bungeo_float_chars::Write(got, got + sizeof got, value, std::chars_format::fixed, precision);
            ASSERT_EQ(std::string(got, g.ptr), std::string(want, w.ptr))
                << value << " at precision " << precision;
        }
    }
    // Too little room: the standard's error, nothing claimed written.
    char small[3];
    // 1234.5 needs six characters and the buffer holds three.
    auto r = bungeo_float_chars::Shortest(small, small + sizeof small, T(1234.5), std::chars_format::fixed);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

TEST(FloatCharconvTest, WritesDoublesAsTheStandardDoes) {
    WritesAsTheStandardDoes<double>();
}

// Floats need their own run because the shortest digits depend on the type: 0.1f is written 0.1 as
// a float but 0.10000000149011612 as a double.
TEST(FloatCharconvTest, WritesFloatsAsTheStandardDoes) {
    WritesAsTheStandardDoes<float>();
}

TEST(FloatCharconvTest, ReadsAsTheStandardDoes) {
    // Besides plain numbers these hold input that stops early or fails. from_chars takes no
    // leading plus or space and no hex prefix, so 0x1p3 reads as 0 and stops at the x, while 1e+
    // reads as 1 and stops at the e.
    const char* texts[] = {"0",      "-0",    "1",     "-2.5",   "3.14159",
                           ".5",     "5.",    "1e10",  "1E-5",   "1e",
                           "1e+",    "12abc", "+1",    " 1",     "",
                           "-",      ".",     "0x1p3", "-0x10",  "inf",
                           "-INF",   "nan",   "1e400", "1e-400", "123456789012345678901234567890",
                           "0.1e1x", "e5",    "-.25e2"};
    for (const char* text : texts) {
        const char* end = text + std::strlen(text);
        // The code reads in these two forms.
        for (auto fmt : {std::chars_format::general, std::chars_format::fixed}) {
            // The values are compared after a successful read and not for NaN, which is unequal
            // even to itself.
            double want = -7, got = -7;
            auto w = std::from_chars(text, end, want, fmt);
            auto g = bungeo_float_chars::Parse(text, end, got, fmt);
            EXPECT_EQ(g.ec, w.ec) << '"' << text << '"';
            // Equal offsets mean both consumed the same text. For 1e10 the general form takes all
            // four characters, and the fixed form stops after the 1.
            EXPECT_EQ(g.ptr - text, w.ptr - text) << '"' << text << '"';
            if (w.ec == std::errc() && !std::isnan(want)) {
                EXPECT_EQ(got, want) << '"' << text << '"';
            }
            // Read straight into a float, since the text must be rounded at that type's own
            // precision and range.
            float wantF = -7, gotF = -7;
            auto wf = std::from_chars(text, end, wantF, fmt);
            auto gf = bungeo_float_chars::Parse(text, end, gotF, fmt);
            EXPECT_EQ(gf.ec, wf.ec) << '"' << text << "\" as a float";
            if (wf.ec == std::errc() && !std::isnan(wantF)) {
                EXPECT_EQ(gotF, wantF) << '"' << text << "\" as a float";
            }
        }
    }
}

}  // namespace
