#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace service {

/// Error codes, the same on both transports and on the wire.
namespace errc {
inline constexpr const char* kBadRequest = "bad_request";             // body is not the JSON the call expects
inline constexpr const char* kInvalidArgument = "invalid_argument";   // well-formed but not allowed
inline constexpr const char* kLimitExceeded = "limit_exceeded";       // too many keys, value too large
inline constexpr const char* kPayloadTooLarge = "payload_too_large";  // body over the size limit
inline constexpr const char* kUnauthorized = "unauthorized";          // missing, unknown or expired ticket
inline constexpr const char* kNotFound = "not_found";                 // no such account, currency or route
inline constexpr const char* kMethodNotAllowed = "method_not_allowed";
inline constexpr const char* kInsufficientFunds = "insufficient_funds";
inline constexpr const char* kBalanceLimit = "balance_limit";         // the balance would pass its ceiling
inline constexpr const char* kTooManyRequests = "too_many_requests";  // an address failed too often
inline constexpr const char* kLimitReached = "limit_reached";  // a daily use spent, a level at its maximum
inline constexpr const char* kStorage = "storage_error";
inline constexpr const char* kInternal = "internal";
inline constexpr const char* kUnavailable = "unavailable";  // the service did not start
inline constexpr const char* kNoFill = "no_fill";           // no advert to show for this request
inline constexpr const char* kConflict = "conflict";        // the call does not fit the record's state
inline constexpr const char* kUnreachable = "unreachable";  // client side: no answer from the server
inline constexpr const char* kBadAnswer = "bad_answer";     // client side: the answer did not decode

/// A day's payout above what that day could have earned.
inline constexpr const char* kPayoutRefused = "payout_refused";
}  // namespace errc

struct Error {
    std::string code;
    std::string message;
    /// For too_many_requests: whole seconds until the caller may try again (0: not said).
    int64_t retryAfterSeconds = 0;

    /// One line for logs: "code: message".
    std::string Report() const { return code + ": " + message; }
};

/// The answer of one call: `value` when `ok`, otherwise `error`.
template <typename T>
struct Result {
    bool ok = false;
    T value{};
    Error error;

    static Result Success(T value) { return Result{true, std::move(value), {}}; }
    static Result Failure(std::string code, std::string message) {
        return Result{false, T{}, Error{std::move(code), std::move(message)}};
    }
    static Result Failure(Error error) { return Result{false, T{}, std::move(error)}; }
};

/// The value of calls that answer only success or failure.
struct Done {};

}  // namespace service
