#pragma once

// The browser build's standard library (libc++ 14) has <charconv> for integers only; the code
// converts floating-point numbers with it too. These give the same results through the C library,
// whose printf and strtod round correctly: shortest forms are the fewest digits that read back as
// the same value (which, rounded correctly, are also the closest), exactly as the standard asks.
// Included into every file of the browser build by the compiler (-include); the desktop's tests
// check bungeo_float_chars against its own standard library's <charconv>.

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace bungeo_float_chars {

using std::chars_format;
using std::errc;
using std::from_chars_result;
using std::to_chars_result;

inline const char* Conversion(chars_format fmt) {
    switch (fmt) {
        case chars_format::scientific:
            return "%.*e";
        case chars_format::fixed:
            return "%.*f";
        default:
            return "%.*g";
    }
}

template <typename T>
to_chars_result Write(char* first, char* last, T value, chars_format fmt, int precision) {
    // Fixed notation of a large double can take over 300 digits before the point, and the callers
    // ask for up to 1100 after it.
    char buf[1600];
    int n = snprintf(buf, sizeof buf, Conversion(fmt), precision, static_cast<double>(value));
    if (n < 0 || n >= static_cast<int>(sizeof buf) || n > last - first) {
        return {last, errc::value_too_large};
    }
    memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, errc{}};
}

template <typename T>
T Read(const char* text) {
    if constexpr (sizeof(T) == sizeof(float)) {
        return strtof(text, nullptr);
    } else {
        return strtod(text, nullptr);
    }
}

template <typename T>
to_chars_result ShortestIn(char* first, char* last, T value, chars_format fmt);

/// The shortest form in `fmt`: the fewest digits that read back as `value`. General takes fixed
/// notation for a decimal exponent from -4 to 5 and scientific otherwise, as printf's %g decides
/// at its default precision (the standard's rule), but with the shortest digits either way.
template <typename T>
to_chars_result Shortest(char* first, char* last, T value, chars_format fmt) {
    if (fmt != chars_format::general) {
        return ShortestIn(first, last, value, fmt);
    }
    char scientific[64];
    // One place kept for the terminator the exponent is read up to.
    auto e = ShortestIn(scientific, scientific + sizeof scientific - 1, value, chars_format::scientific);
    if (e.ec != errc{}) {
        return {last, errc::value_too_large};
    }
    *e.ptr = '\0';
    const char* mark =
        static_cast<const char*>(memchr(scientific, 'e', static_cast<size_t>(e.ptr - scientific)));
    const int exponent = mark ? atoi(mark + 1) : 0;
    if (mark && exponent >= -4 && exponent < 6) {
        return ShortestIn(first, last, value, chars_format::fixed);
    }
    const size_t n = static_cast<size_t>(e.ptr - scientific);
    if (static_cast<ptrdiff_t>(n) > last - first) {
        return {last, errc::value_too_large};
    }
    memcpy(first, scientific, n);
    return {first + n, errc{}};
}

template <typename T>
to_chars_result ShortestIn(char* first, char* last, T value, chars_format fmt) {
    char buf[1600];
    // %e and %g count significant digits (%e less the one before the point); %f counts the digits
    // after the point, which a small number needs many of before its first significant one.
    const int most = sizeof(T) == sizeof(float) ? 9 : 17;
    const int limit = fmt == chars_format::fixed ? 1100 : most - 1;
    for (int precision = 0; precision <= limit; ++precision) {
        int n = snprintf(buf, sizeof buf, Conversion(fmt), precision, static_cast<double>(value));
        if (n < 0 || n >= static_cast<int>(sizeof buf)) {
            return {last, errc::value_too_large};
        }
        if (Read<T>(buf) == value || precision == limit) {
            if (n > last - first) {
                return {last, errc::value_too_large};
            }
            memcpy(first, buf, static_cast<size_t>(n));
            return {first + n, errc{}};
        }
    }
    return {last, errc::value_too_large};
}

/// The form without a format: whichever of the shortest fixed and scientific forms is shorter,
/// fixed on a tie.
template <typename T>
to_chars_result ShortestPlain(char* first, char* last, T value) {
    char fixed[1600];
    char scientific[64];
    auto f = Shortest(fixed, fixed + sizeof fixed, value, chars_format::fixed);
    auto e = Shortest(scientific, scientific + sizeof scientific, value, chars_format::scientific);
    const bool useFixed = f.ec == errc{} && (e.ec != errc{} || f.ptr - fixed <= e.ptr - scientific);
    const char* from = useFixed ? fixed : scientific;
    const char* to = useFixed ? f.ptr : e.ptr;
    if ((useFixed ? f.ec : e.ec) != errc{} || to - from > last - first) {
        return {last, errc::value_too_large};
    }
    memcpy(first, from, static_cast<size_t>(to - from));
    return {first + (to - from), errc{}};
}

template <typename T>
from_chars_result Parse(const char* first, const char* last, T& value, chars_format fmt) {
    // The standard's pattern: an optional minus, no plus, no leading blanks, no hexadecimal prefix.
    const char* p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    if (p == last ||
        !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
        return {first, errc::invalid_argument};
    }
    if (last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // Read as the "0" alone, as the standard's parser does.
        value = static_cast<T>(first[0] == '-' ? -0.0 : 0.0);
        return {p + 1, errc{}};
    }
    char buf[512];
    size_t size = static_cast<size_t>(last - first);
    if (size >= sizeof buf) {
        size = sizeof buf - 1;
    }
    memcpy(buf, first, size);
    buf[size] = '\0';
    if (fmt == chars_format::fixed) {
        // No exponent in fixed notation: the text ends where one would begin.
        for (size_t i = 0; i < size; ++i) {
            if (buf[i] == 'e' || buf[i] == 'E') {
                buf[i] = '\0';
                break;
            }
        }
    }
    char* end = nullptr;
    errno = 0;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float)) {
        parsed = strtof(buf, &end);
    } else {
        parsed = strtod(buf, &end);
    }
    if (end == buf) {
        return {first, errc::invalid_argument};
    }
    const char* stop = first + (end - buf);
    if (errno == ERANGE) {
        return {stop, errc::result_out_of_range};
    }
    value = parsed;
    return {stop, errc{}};
}

}  // namespace bungeo_float_chars

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    return bungeo_float_chars::Shortest(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
    return bungeo_float_chars::Shortest(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return bungeo_float_chars::ShortestPlain(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return bungeo_float_chars::ShortestPlain(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
    return bungeo_float_chars::Write(first, last, value, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt, int precision) {
    return bungeo_float_chars::Write(first, last, value, fmt, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
    return bungeo_float_chars::Parse(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
    return bungeo_float_chars::Parse(first, last, value, fmt);
}

}  // namespace std

#endif
