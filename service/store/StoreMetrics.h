#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace service {

/// The writer's counters for the metrics page: batch sizes, how long a change waited for its
/// commit, transactions retried by cause, and changes that failed in the store. Process-wide and
/// lock-free, so the writer pays a few atomic additions per batch.
class StoreMetrics {
public:
    enum class RetryCause { Begin, Statement, Release, Commit };
    static constexpr std::array<double, 9> kBatchBuckets = {1, 2, 4, 8, 16, 32, 64, 128, 256};
    static constexpr std::array<double, 12> kWaitBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                            0.05,   0.1,   0.25,   0.5,   1.0,  5.0};

    static StoreMetrics& Get();

    void Batch(size_t jobs);
    void Settled(std::chrono::steady_clock::duration waited, bool failed);
    void Retry(RetryCause cause);

    /// Appends the counters in Prometheus's text format.
    void Render(std::string& out) const;

private:
    struct Histogram {
        std::array<std::atomic<uint64_t>, 12> buckets{};
        std::atomic<uint64_t> count{0};
        /// The sum in the unit's millionths (jobs, or microseconds), so it adds without a lock.
        std::atomic<uint64_t> sumMillionths{0};
    };
    Histogram batches_;
    Histogram waits_;
    std::array<std::atomic<uint64_t>, 4> retries_{};
    std::atomic<uint64_t> failures_{0};
};

}  // namespace service
