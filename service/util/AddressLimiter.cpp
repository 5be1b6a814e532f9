/*
 * Keeps a fractional token balance per key and brings it up to date only when the key is touched,
 * from the time passed since its stamp, so no timer runs. The public methods take the mutex, and
 * the private helpers work on buckets under that lock without taking it again. A key with no
 * bucket counts as full, so dropping a full bucket loses nothing.
 */
#include "service/util/AddressLimiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace service {

void AddressLimiter::Refill(Bucket& bucket, Clock::time_point now) const {
    // A time at or before the stamp adds nothing and leaves the stamp alone, so a caller arriving
    // with a slightly older time cannot make the same interval be earned twice.
    if (now > bucket.at) {
        double seconds = std::chrono::duration<double>(now - bucket.at).count();
        bucket.tokens = std::min(limits_.burst, bucket.tokens + seconds * limits_.perMinute / 60.0);
        bucket.at = now;
    }
}

std::chrono::milliseconds AddressLimiter::WaitFor(const Bucket& bucket) const {
    if (bucket.tokens >= 1.0) {
        return std::chrono::milliseconds(0);
    }
    if (limits_.perMinute <= 0) {
        return std::chrono::hours(1);
    }
    // At 60 a minute, a balance of 0.25 lacks 0.75 of a token and waits 750 ms. Rounding up, with
    // at least 1 ms, keeps a short balance from answering zero, which TrySpend takes as leave to
    // spend.
    double seconds = (1.0 - bucket.tokens) * 60.0 / limits_.perMinute;
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000.0))));
}

std::chrono::milliseconds AddressLimiter::HeldOff(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = buckets_.find(address);
    if (found == buckets_.end()) {
        return std::chrono::milliseconds(0);
    }
    Refill(found->second, now);
    return WaitFor(found->second);
}

void AddressLimiter::Failed(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto [found, added] = buckets_.try_emplace(address, Bucket{limits_.burst, now});
    Refill(found->second, now);
    // Stopping at zero means failures while held off build up no debt: the wait never exceeds the
    // time to earn one token.
    found->second.tokens = std::max(0.0, found->second.tokens - 1.0);
    if (added && buckets_.size() > limits_.maxAddresses) {
        Forget(now);
    }
}

std::chrono::milliseconds AddressLimiter::TrySpend(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto [found, added] = buckets_.try_emplace(key, Bucket{limits_.burst, now});
    Refill(found->second, now);
    auto wait = WaitFor(found->second);
    if (wait.count() == 0) {
        found->second.tokens -= 1.0;
    }
    // Forget may erase the entry just added, so the wait is worked out before it and the bucket is
    // not touched afterwards.
    if (added && buckets_.size() > limits_.maxAddresses) {
        Forget(now);
    }
    return wait;
}

void AddressLimiter::Refund(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = buckets_.find(key);
    if (found != buckets_.end()) {
        Refill(found->second, now);
        found->second.tokens = std::min(limits_.burst, found->second.tokens + 1.0);
    }
}

void AddressLimiter::Forget(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        Refill(it->second, now);
        it = it->second.tokens >= limits_.burst ? buckets_.erase(it) : std::next(it);
    }
    // Still full of addresses that are failing right now: the table must stay bounded, so the half
    // seen longest ago goes.
    if (buckets_.size() > limits_.maxAddresses) {
        std::vector<std::pair<Clock::time_point, std::string>> byAge;
        byAge.reserve(buckets_.size());
        for (const auto& [address, bucket] : buckets_) {
            byAge.emplace_back(bucket.at, address);
        }
        std::nth_element(byAge.begin(), byAge.begin() + static_cast<std::ptrdiff_t>(byAge.size() / 2),
                         byAge.end());
        for (size_t i = 0; i < byAge.size() / 2; ++i) {
            buckets_.erase(byAge[i].second);
        }
    }
}

size_t AddressLimiter::Remembered() {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

}  // namespace service
