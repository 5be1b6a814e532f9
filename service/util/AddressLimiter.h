#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

struct AddressLimits {
    /// Failures an address may have in a row before it is held off.
    double burst = 50;
    /// How fast an address earns its failures back.
    double perMinute = 60;
    /// Addresses remembered at once; past it the ones that have earned everything back are dropped.
    size_t maxAddresses = 100000;
};

/// A token bucket per key (an address, an account): each counted event spends one token, tokens come
/// back at `perMinute`, and a key with less than one is held off until it has earned one back. Used
/// for failed identity checks (refused logins, bad tickets) per address and for the rate limits per
/// address and per account. Times are passed in so tests can step them. Thread-safe.
class AddressLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit AddressLimiter(AddressLimits limits) : limits_(limits) {}

    /// Zero when `address` may try again now, otherwise how long until it may.
    std::chrono::milliseconds HeldOff(const std::string& address, Clock::time_point now);
    void Failed(const std::string& address, Clock::time_point now);
    /// Spends one token of `key` when it has one and answers zero; otherwise spends nothing and
    /// answers how long until it has one. A rate limit: every call counts, not only failures.
    std::chrono::milliseconds TrySpend(const std::string& key, Clock::time_point now);
    /// Gives back a token `TrySpend` took for a call that turned out not to count.
    void Refund(const std::string& key, Clock::time_point now);
    size_t Remembered();

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };

    void Refill(Bucket& bucket, Clock::time_point now) const;
    std::chrono::milliseconds WaitFor(const Bucket& bucket) const;
    void Forget(Clock::time_point now);

    AddressLimits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace service
