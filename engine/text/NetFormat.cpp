/*
 * Turns numbers and composite formats into .NET-style text. FormatArgs copies literal text, has
 * ParsePlaceholder read each placeholder, and lets FormatValue choose between default text, a
 * standard letter specifier and a custom pattern. Default floating-point text is laid out from the
 * shortest round-trip digits, while fixed and custom forms round the exact binary value in
 * decimal, so that no second binary rounding can change a half. CheckFormat and
 * MaxPlaceholderIndex walk a format with the same parser but format nothing. No state is kept
 * between calls.
 */
#include "engine/text/NetFormat.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

namespace engine {
namespace {

// Shortest round-trip digits of a value: "12345" and the decimal exponent of the first digit.
struct Digits {
    std::string digits;
    int exponent = 0;
};

template <typename T>
Digits ShortestDigits(T value) {
    char buf[64];
    // Without a precision argument, to_chars writes the fewest digits that read back to the same
    // T. Scientific form puts exactly one digit before the point, so 1250.0 becomes "1.25e+03":
    // digits "125", exponent 3.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    Digits out;
    size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') {
            out.digits.push_back(c);
        }
    }
    std::string_view expText = text.substr(e + 1);
    // from_chars does not accept a leading '+', so it has to go first.
    if (!expText.empty() && expText.front() == '+') {
        expText.remove_prefix(1);
    }
    std::from_chars(expText.data(), expText.data() + expText.size(), out.exponent);
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
    return out;
}

// T matters here: a float must reach ShortestDigits as a float, or the digits would be those of
// the longer double. precisionForScientific is the number of integer digits that is written
// plainly even when the value has fewer significant digits.
template <typename T>
std::string ShortestText(T value, int precisionForScientific) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    std::string sign = std::signbit(value) ? "-" : "";
    // Zero is answered before any digits are extracted; the sign taken from signbit keeps negative
    // zero as "-0".
    if (value == 0) {
        return sign + "0";
    }
    Digits d = ShortestDigits(std::fabs(value));
    const int count = static_cast<int>(d.digits.size());
    // The position of the decimal point counted from the first digit: 3 for 125, 0 for 0.125 and
    // -2 for 0.00125.
    const int scale = d.exponent + 1;
    std::string out = sign;
    // For a float, 1e7 has count 1 and scale 8, above 7, and gives "1E+07"; 16777216 has count 8
    // and scale 8 and stays plain, because all its digits are significant. At the small end 0.0001
    // (scale -3) stays plain and 0.00001 (scale -4) gives "1E-05".
    if (scale > std::max(count, precisionForScientific) || scale < -3) {
        out += d.digits[0];
        if (count > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        int exp = d.exponent;
        out += exp < 0 ? "E-" : "E+";
        std::string expDigits = std::to_string(exp < 0 ? -exp : exp);
        // The exponent has at least two digits, as in "E+07", and three where needed, as in
        // "E+100".
        if (expDigits.size() < 2) {
            expDigits.insert(0, "0");
        }
        out += expDigits;
        return out;
    }
    // No integer digits exist, so zeros fill the gap after the point: 0.00125 has scale -2 and
    // gives "0." + "00" + "125".
    if (scale <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-scale), '0');
        out += d.digits;
    } else if (scale >= count) {
        // A whole number whose trailing zeros are missing from the shortest digits: 1200 has
        // digits "12" and scale 4, so two zeros are added.
        out += d.digits;
        out.append(static_cast<size_t>(scale - count), '0');
    } else {
        out.append(d.digits, 0, static_cast<size_t>(scale));
        out += '.';
        out.append(d.digits, static_cast<size_t>(scale));
    }
    return out;
}

// The exact decimal expansion of |value|, split into integer and fraction digits.
struct ExactDecimal {
    std::string integer;
    std::string fraction;
};

// Drops the sign, so callers must take it from the original value. The value must be finite, since
// the text is later handled digit by digit.
ExactDecimal Exact(double value) {
    value = std::fabs(value);
    int exp = 0;
    std::frexp(value, &exp);
    // A double is m × 2^(exp - 53) with a 53-bit m, so 53 - exp fraction digits are always enough.
    int precision = std::clamp(53 - exp, 0, 1100);
    // The extra 400 characters leave room for the point and the up to 309 integer digits of the
    // largest double.
    std::string buf(static_cast<size_t>(precision) + 400, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, precision);
    std::string_view text(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
    ExactDecimal out;
    size_t dot = text.find('.');
    out.integer = std::string(text.substr(0, dot));
    // With precision 0, reached from 2^52 upward, to_chars writes no point and the fraction stays
    // empty.
    if (dot != std::string_view::npos) {
        out.fraction = std::string(text.substr(dot + 1));
    }
    return out;
}

// Rounds an exact decimal to `decimals` fraction digits, halves away from zero (the .NET rule for
// fixed-point and custom formats).
ExactDecimal RoundAwayFromZero(ExactDecimal d, int decimals) {
    // Nothing has to be cut off, so the fraction is only padded with zeros to the requested
    // length.
    if (static_cast<int>(d.fraction.size()) <= decimals) {
        d.fraction.append(static_cast<size_t>(decimals) - d.fraction.size(), '0');
        return d;
    }
    // Looking at the first dropped digit is enough because the expansion is exact and not yet
    // rounded. The double nearest 2.675 is really 2.67499..., so at two decimals the dropped digit
    // is '4' and the result is 2.67.
    bool up = d.fraction[static_cast<size_t>(decimals)] >= '5';
    d.fraction.resize(static_cast<size_t>(decimals));
    if (up) {
        // Integer and fraction are joined so that a carry can cross the decimal point, and are
        // split again by length afterwards.
        std::string all = d.integer + d.fraction;
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0) {
            if (all[static_cast<size_t>(i)] == '9') {
                all[static_cast<size_t>(i)] = '0';
                --i;
            } else {
                ++all[static_cast<size_t>(i)];
                break;
            }
        }
        // Every digit was a 9: 9.96 at one decimal is "99", turns into "00", gains a leading 1 and
        // splits into "10" and "0".
        if (i < 0) {
            all.insert(0, "1");
        }
        d.integer = all.substr(0, all.size() - static_cast<size_t>(decimals));
        d.fraction = all.substr(all.size() - static_cast<size_t>(decimals));
    }
    return d;
}

// Expects bare digits; a sign would be counted as a digit and misplace the commas.
std::string Group(const std::string& integer) {
    std::string out;
    const int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes where the number of digits left is a multiple of three: in "1234567" before
        // the 2 (six left) and before the 5 (three left).
        if (i > 0 && (n - i) % 3 == 0) {
            out += ',';
        }
        out += integer[static_cast<size_t>(i)];
    }
    return out;
}

// Tells CustomText that the rounded value is zero, in which case no minus sign is written. An
// empty part counts as zero.
bool AllZero(const ExactDecimal& d) {
    auto zero = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
    };
    return zero(d.integer) && zero(d.fraction);
}

// Does the work of Exact, RoundAwayFromZero and Group in one pass over stack arrays; its rounding
// must stay in step with theirs, because custom patterns still go through those helpers.
std::string FixedText(double value, int decimals, bool grouped) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    // Worked in stack buffers, so that a short result (a HUD percentage written every frame) costs
    // no heap allocation: the exact expansion of a double has at most 309 integer digits and, with
    // the precision of Exact, at most 1100 fraction digits.
    constexpr int kMaxDecimals = 100;
    if (decimals > kMaxDecimals) {
        ExactDecimal d = RoundAwayFromZero(Exact(value), decimals);
        std::string out = std::signbit(value) ? "-" : "";
        out += grouped ? Group(d.integer) : d.integer;
        out += '.';
        out += d.fraction;
        return out;
    }
    const double magnitude = std::fabs(value);
    int exp = 0;
    std::frexp(magnitude, &exp);
    const int precision = std::clamp(53 - exp, 0, 1100);
    char expansion[1600];
    auto res = std::to_chars(expansion, expansion + sizeof expansion, magnitude, std::chars_format::fixed,
                             precision);
    std::string_view text(expansion, static_cast<size_t>(res.ptr - expansion));
    const size_t dot = text.find('.');
    std::string_view integer = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);

    // The kept digits (integer, then `decimals` fraction digits), rounded half away from zero like .NET,
    // with one spare place in front for a carry out of the top digit.
    char kept[1 + 320 + kMaxDecimals];
    size_t n = 0;
    // Starting with a zero guarantees that the carry loop below stops inside the array: 9.96 at
    // one decimal is kept as "099" and becomes "100".
    kept[n++] = '0';
    for (char c : integer) {
        kept[n++] = c;
    }
    for (int i = 0; i < decimals; ++i) {
        // Positions beyond the exact expansion are true zeros, so padding loses nothing.
        kept[n++] = static_cast<size_t>(i) < fraction.size() ? fraction[static_cast<size_t>(i)] : '0';
    }
    // Only the first dropped digit decides; if the fraction is no longer than the kept part, the
    // value is already exact.
    if (static_cast<size_t>(decimals) < fraction.size() && fraction[static_cast<size_t>(decimals)] >= '5') {
        for (size_t i = n; i-- > 0;) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    const size_t first = kept[0] == '0' ? 1 : 0;  // the spare place, unless the carry reached it
    const size_t integerEnd = n - static_cast<size_t>(decimals);

    // Like .NET, a negative value that rounds to zero keeps its sign ("-0.0").
    std::string out = std::signbit(value) ? "-" : "";
    const size_t integerDigits = integerEnd - first;
    for (size_t i = first; i < integerEnd; ++i) {
        const size_t fromEnd = integerEnd - i;
        // Testing i > first prevents a leading comma when the digit count is itself a multiple of
        // three, as in "123".
        if (grouped && i > first && fromEnd % 3 == 0) {
            out += ',';
        }
        out += kept[i];
    }
    if (integerDigits == 0) {
        out += '0';
    }
    if (decimals > 0) {
        out += '.';
        out.append(kept + integerEnd, static_cast<size_t>(decimals));
    }
    return out;
}

// Works on the digits and never converts to double, so large integers stay exact; the decimals are
// plain zeros, as in "1,234.00" for 1234 with two decimals. Erasing the '-' from the text avoids
// negating the smallest long long, which would overflow.
std::string IntegerFixedText(long long value, int decimals, bool grouped) {
    std::string digits = std::to_string(value);
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) {
        digits.erase(0, 1);
    }
    std::string out = negative ? "-" : "";
    out += grouped ? Group(digits) : digits;
    if (decimals > 0) {
        out += '.';
        out.append(static_cast<size_t>(decimals), '0');
    }
    return out;
}

// The width counts digits and not the sign, so -5 at width 3 gives "-005". Longer numbers are not
// cut.
std::string PaddedInteger(long long value, int width) {
    std::string digits = std::to_string(value);
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) {
        digits.erase(0, 1);
    }
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

std::string HexText(long long value, int width, bool upper) {
    // Negative values print their two's complement, 32 bits wide when they fit an int as in .NET.
    const bool fitsInt = value >= INT_MIN && value <= INT_MAX;
    // Going through unsigned first cuts the value to 32 bits and prevents sign extension: -1 gives
    // eight f digits instead of sixteen.
    const unsigned long long bits = fitsInt ? static_cast<unsigned long long>(static_cast<unsigned>(value))
                                            : static_cast<unsigned long long>(value);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, bits, 16);
    std::string digits(buf, res.ptr);
    if (upper) {
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
    }
    // Padding comes after the conversion and never shortens: 255 at width 4 in upper case gives
    // "00FF".
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    return digits;
}

// Custom numeric patterns built of '#', '0', ',' and '.', with literal text before and after:
// "#,###", "#,##0.00", "00", "0.0%".
std::optional<std::string> CustomText(double value, std::string_view pattern) {
    // A pattern without a digit place is not a number pattern; the empty answer makes FormatValue
    // use the default text.
    size_t first = pattern.find_first_of("#0");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    size_t last = pattern.find_last_of("#0.,");
    std::string_view prefix = pattern.substr(0, first);
    std::string_view body = pattern.substr(first, last - first + 1);
    std::string_view suffix = pattern.substr(last + 1);
    size_t dot = body.find('.');
    std::string_view intPart = body.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    // A comma directly before the decimal point scales by 1000 in .NET; only grouping is supported.
    bool grouped = intPart.find(',') != std::string_view::npos;
    // Each '0' is a digit that must appear, each '#' one that may. For "#,##0.00" this gives
    // minInt 1, minFrac 2 and maxFrac 2.
    int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    int minFrac = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '0'));
    int maxFrac = minFrac + static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#'));
    // Must come before Exact, which needs digits to work on; the literal text around the pattern
    // is kept.
    if (std::isnan(value) || std::isinf(value)) {
        return std::string(prefix) + ShortestText(value, 15) + std::string(suffix);
    }
    // Rounds to the largest number of places the pattern allows; places that are optional are
    // trimmed further down.
    ExactDecimal d = RoundAwayFromZero(Exact(value), maxFrac);
    std::string integer = d.integer;
    // Removes all leading zeros, which leaves zero itself empty (the min turns npos into the full
    // length). The '0' places then put digits back: 5 with "00" gives "05", while 0 with "#,###"
    // gives an empty text.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (static_cast<int>(integer.size()) < minInt) {
        integer.insert(0, static_cast<size_t>(minInt) - integer.size(), '0');
    }
    std::string fraction = d.fraction;
    // Stops at minFrac, so 1.5 with "0.0##" gives "1.5" and 2 with the same pattern gives "2.0".
    while (static_cast<int>(fraction.size()) > minFrac && !fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string out(prefix);
    // A negative value that rounds to zero loses its sign here, unlike in FixedText: -0.4 with "0"
    // gives "0".
    if (value < 0 && !AllZero(d)) {
        out += '-';
    }
    out += grouped ? Group(integer) : integer;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    out += suffix;
    return out;
}

// Reads the number after the specifier letter, 0 to 99, and requires it to use up the whole rest:
// "D2" gives 2, while "D" and "D2x" give nothing. The first character is not checked; that is left
// to IsStandardSpec.
std::optional<int> SpecPrecision(std::string_view spec) {
    if (spec.size() <= 1) {
        return std::nullopt;
    }
    int n = 0;
    auto res = std::from_chars(spec.data() + 1, spec.data() + spec.size(), n);
    if (res.ec != std::errc() || res.ptr != spec.data() + spec.size() || n < 0 || n > 99) {
        return std::nullopt;
    }
    return n;
}

// One letter, alone or with a valid precision. Anything else is tried as a custom pattern by
// FormatValue.
bool IsStandardSpec(std::string_view spec) {
    if (spec.empty() || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
        return false;
    }
    return spec.size() == 1 || SpecPrecision(spec).has_value();
}

// Counts the UTF-8 bytes that are not continuation bytes (10xxxxxx), so that a two-byte letter
// such as "é" takes one column when FormatArgs pads.
size_t CodePointCount(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// spec is a view into the format string, so a Placeholder must not outlive it.
struct Placeholder {
    int index = -1;
    int alignment = 0;
    std::string_view spec;
    size_t end = 0;  // position just after the closing brace
};

// Parses "{index[,alignment][:spec]}" starting at the opening brace.
std::optional<Placeholder> ParsePlaceholder(std::string_view format, size_t open) {
    size_t close = format.find('}', open + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view inner = format.substr(open + 1, close - open - 1);
    // A second opening brace means the first one was never closed. Refusing here lets FormatArgs
    // copy the stray brace and still find the inner placeholder: "{a {0}" with 5 gives "{a 5".
    if (inner.find('{') != std::string_view::npos) {
        return std::nullopt;
    }
    Placeholder p;
    p.end = close + 1;
    // The colon is looked for before the comma, so the comma in "{0:#,###}" belongs to the pattern
    // and is not taken for an alignment.
    size_t colon = inner.find(':');
    std::string_view head = inner.substr(0, colon);
    if (colon != std::string_view::npos) {
        p.spec = inner.substr(colon + 1);
    }
    size_t comma = head.find(',');
    std::string_view indexText = head.substr(0, comma);
    while (!indexText.empty() && indexText.back() == ' ') {
        indexText.remove_suffix(1);
    }
    // The number must fill the whole text, so "{0x}" and "{}" are malformed, as is an index too
    // large for an int.
    auto res = std::from_chars(indexText.data(), indexText.data() + indexText.size(), p.index);
    if (indexText.empty() || res.ec != std::errc() || res.ptr != indexText.data() + indexText.size() ||
        p.index < 0) {
        return std::nullopt;
    }
    if (comma != std::string_view::npos) {
        std::string_view alignText = head.substr(comma + 1);
        // Spaces around the alignment are allowed, as in "{0, -5}"; a negative number means
        // left-aligned.
        while (!alignText.empty() && alignText.front() == ' ') {
            alignText.remove_prefix(1);
        }
        while (!alignText.empty() && alignText.back() == ' ') {
            alignText.remove_suffix(1);
        }
        auto ar = std::from_chars(alignText.data(), alignText.data() + alignText.size(), p.alignment);
        if (alignText.empty() || ar.ec != std::errc() || ar.ptr != alignText.data() + alignText.size()) {
            return std::nullopt;
        }
    }
    return p;
}

}  // namespace

std::string FloatText(float value) {
    return ShortestText(value, 7);
}

std::string DoubleText(double value) {
    return ShortestText(value, 15);
}

std::string ThousandsText(long long value) {
    return IntegerFixedText(value, 0, true);
}

// The floor and the distance to it work for negative values too: -2.5 has floor -3 and distance
// 0.5, and since -3 is odd the result is -2.
double RoundBankers(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    double floorValue = std::floor(value);
    double diff = value - floorValue;
    if (diff < 0.5) {
        return floorValue;
    }
    if (diff > 0.5) {
        return floorValue + 1.0;
    }
    return std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
}

int TruncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined.
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int TruncateToInt(float value) {
    return TruncateToInt(static_cast<double>(value));
}

std::string FormatValue(const FormatArg& arg, std::string_view spec) {
    // Strings, including the "True" and "False" of bool arguments, ignore the specifier.
    if (arg.kind == FormatArg::Kind::String) {
        return std::string(arg.s);
    }
    const bool integral = arg.kind == FormatArg::Kind::Int;
    const double asDouble = integral ? static_cast<double>(arg.i) : arg.d;
    if (spec.empty()) {
        if (integral) {
            return std::to_string(arg.i);
        }
        // The argument stores a float widened to double; casting it back loses nothing and
        // restores the short digits, "0.1" instead of "0.10000000149011612" for 0.1f.
        return arg.kind == FormatArg::Kind::Float ? FloatText(static_cast<float>(arg.d)) : DoubleText(arg.d);
    }
    if (IsStandardSpec(spec)) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
        // A missing precision is replaced by each case's own default: 0 for D and X, 2 for F and
        // N.
        const std::optional<int> precision = SpecPrecision(spec);
        switch (c) {
            case 'D':
                // .NET accepts D only for integers; a float here is shown by its whole part.
                return PaddedInteger(integral ? arg.i : TruncateToInt(arg.d), precision.value_or(0));
            case 'F':
                return integral ? IntegerFixedText(arg.i, precision.value_or(2), false)
                                : FixedText(asDouble, precision.value_or(2), false);
            case 'N':
                return integral ? IntegerFixedText(arg.i, precision.value_or(2), true)
                                : FixedText(asDouble, precision.value_or(2), true);
            case 'X':
                if (integral) {
                    // The letter's own case selects the case of the digits, so spec[0] is read
                    // again instead of the upper-cased c.
                    return HexText(arg.i, precision.value_or(0), spec[0] == 'X');
                }
                break;
            case 'G':
            case 'R':
                if (!precision || *precision == 0) {
                    return FormatValue(arg, {});
                }
                break;
            default:
                break;
        }
        // Letters not handled above, X on a floating-point value and G or R with a nonzero
        // precision all end in the default text. The empty specifier returns earlier in this
        // function, so the recursion is one level deep.
        return FormatValue(arg, {});
    }
    if (auto custom = CustomText(asDouble, spec)) {
        return *custom;
    }
    return FormatValue(arg, {});
}

// One pass from left to right: Format("{0:D2}:{1:D2}", 5, 7) gives "05:07". Argument text is
// appended without being scanned, so braces inside it are not taken for placeholders.
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    // No more than the format itself: a short result stays in the string's own storage.
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            auto p = ParsePlaceholder(format, i);
            if (!p || p->index >= static_cast<int>(args.size())) {
                // A parsed placeholder without an argument is copied whole. For a malformed one
                // only the brace is copied, and scanning goes on right behind it.
                size_t end = p ? p->end : i + 1;
                out.append(format.substr(i, end - i));
                i = end;
                continue;
            }
            std::string value = FormatValue(args[static_cast<size_t>(p->index)], p->spec);
            // The width is a minimum, so longer values are not cut: 42 with "{0,5}" gets three
            // spaces in front, with "{0,-5}" three behind.
            size_t width = static_cast<size_t>(p->alignment < 0 ? -p->alignment : p->alignment);
            size_t length = CodePointCount(value);
            if (length < width) {
                std::string pad(width - length, ' ');
                value = p->alignment < 0 ? value + pad : pad + value;
            }
            out += value;
            i = p->end;
            continue;
        }
        // A single '}' falls through and is copied as it is, though CheckFormat reports it.
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Walks the format as FormatArgs does but stops at the first fault. Positions are byte offsets
// counted from zero. Specifiers are not judged, since FormatValue has a fallback for unknown ones.
std::string CheckFormat(std::string_view format, int argCount) {
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                i += 2;
                continue;
            }
            auto p = ParsePlaceholder(format, i);
            if (!p) {
                return "malformed placeholder at position " + std::to_string(i);
            }
            if (p->index >= argCount) {
                return "placeholder {" + std::to_string(p->index) + "} has no argument (" +
                       std::to_string(argCount) + " given)";
            }
            i = p->end;
            continue;
        }
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                i += 2;
                continue;
            }
            return "unmatched '}' at position " + std::to_string(i);
        }
        ++i;
    }
    return {};
}

// The result plus one is the number of arguments the format needs: "{0} {2}" gives 2, so three,
// even though index 1 is not used.
int MaxPlaceholderIndex(std::string_view format) {
    int best = -1;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                i += 2;
                continue;
            }
            if (auto p = ParsePlaceholder(format, i)) {
                best = std::max(best, p->index);
                i = p->end;
                continue;
            }
        }
        ++i;
    }
    return best;
}

}  // namespace engine
