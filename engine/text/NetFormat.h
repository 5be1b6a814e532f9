#pragma once

// Number and composite-format texts in the .NET forms that the game's title data and screens use:
// "{0}", "{0:D2}", "{1:F1}", "{0:N0}", "{0,5}", "{0:#,###}", with "{{" and "}}" for literal braces.
// Floats in the plain "{0}" form give the shortest text that reads back to the same value
// (10 for 10.0f, 0.5, 0.1 for 0.1f); fixed-point forms round halves away from zero on the exact
// binary value, as .NET does.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// One argument of a composite format. Holds a view of string arguments: the argument must outlive
/// the Format call (temporaries passed straight to Format are fine).
class FormatArg {
public:
    enum class Kind { Int, Float, Double, String };

    FormatArg(int v) : kind(Kind::Int), i(v) {}
    FormatArg(long v) : kind(Kind::Int), i(v) {}
    FormatArg(long long v) : kind(Kind::Int), i(v) {}
    FormatArg(unsigned v) : kind(Kind::Int), i(v) {}
    FormatArg(float v) : kind(Kind::Float), d(v) {}
    FormatArg(double v) : kind(Kind::Double), d(v) {}
    FormatArg(const std::string& v) : kind(Kind::String), s(v) {}
    FormatArg(const char* v) : kind(Kind::String), s(v ? v : "") {}
    FormatArg(std::string_view v) : kind(Kind::String), s(v) {}
    FormatArg(bool v) : kind(Kind::String), s(v ? "True" : "False") {}

    Kind kind;
    long long i = 0;
    double d = 0.0;
    std::string_view s;
};

/// Formats one argument with a .NET format specifier ("D2", "F1", "N0", "G", "#,###", or empty).
std::string FormatValue(const FormatArg& arg, std::string_view spec);

/// Composite formatting over a list of arguments. A placeholder whose index has no argument, or a
/// malformed placeholder, is copied to the output unchanged instead of failing, so that a faulty
/// text from title data shows up on screen rather than stopping the game; `CheckFormat` finds such
/// texts beforehand.
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(format, list);
    }
}

/// Checks a composite format: balanced braces and every placeholder index below `argCount`.
/// Returns an empty string when the format is sound, else a description of the first fault.
std::string CheckFormat(std::string_view format, int argCount);

/// Highest placeholder index used by a format, or -1 when it has none (malformed parts ignored).
int MaxPlaceholderIndex(std::string_view format);

/// The .NET default text of a float: shortest round-trip digits, "E+07"-style exponent from 1e7
/// up and below 1e-5, "-0" for negative zero.
std::string FloatText(float value);
/// The same for a double (exponent form from 1e15 up).
std::string DoubleText(double value);

/// Thousands-separated integer text: "1,234,567", "-1,000", "0".
std::string ThousandsText(long long value);
inline std::string ThousandsText(int value) {
    return ThousandsText(static_cast<long long>(value));
}

/// Rounds to the nearest whole number, halves to the even neighbour (29.5 → 30, 30.5 → 30).
double RoundBankers(double value);

/// Truncates toward zero. NaN gives 0; values beyond the int range give the nearest limit.
int TruncateToInt(float value);
int TruncateToInt(double value);

}  // namespace engine
