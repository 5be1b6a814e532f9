#include "service/store/StoreMetrics.h"

#include <fmt/format.h>

namespace service {

namespace {

template <size_t N, typename Histogram>
void Observe(Histogram& histogram, const std::array<double, N>& bounds, double value, uint64_t millionths) {
    for (size_t i = 0; i < N; ++i) {
        if (value <= bounds[i]) {
            histogram.buckets[i].fetch_add(1, std::memory_order_relaxed);
        }
    }
    histogram.count.fetch_add(1, std::memory_order_relaxed);
    histogram.sumMillionths.fetch_add(millionths, std::memory_order_relaxed);
}

template <size_t N, typename Histogram>
void Write(std::string& out, const char* name, const char* help, const Histogram& histogram,
           const std::array<double, N>& bounds) {
    out += fmt::format("# HELP {} {}\n# TYPE {} histogram\n", name, help, name);
    for (size_t i = 0; i < N; ++i) {
        out += fmt::format("{}_bucket{{le=\"{}\"}} {}\n", name, bounds[i],
                           histogram.buckets[i].load(std::memory_order_relaxed));
    }
    const uint64_t count = histogram.count.load(std::memory_order_relaxed);
    out += fmt::format("{}_bucket{{le=\"+Inf\"}} {}\n", name, count);
    out += fmt::format("{}_sum {}\n", name,
                       static_cast<double>(histogram.sumMillionths.load(std::memory_order_relaxed)) / 1e6);
    out += fmt::format("{}_count {}\n", name, count);
}

}  // namespace

StoreMetrics& StoreMetrics::Get() {
    static StoreMetrics metrics;
    return metrics;
}

void StoreMetrics::Batch(size_t jobs) {
    Observe(batches_, kBatchBuckets, static_cast<double>(jobs), static_cast<uint64_t>(jobs) * 1'000'000);
}

void StoreMetrics::Settled(std::chrono::steady_clock::duration waited, bool failed) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(waited).count();
    Observe(waits_, kWaitBuckets, std::chrono::duration<double>(waited).count(),
            static_cast<uint64_t>(micros < 0 ? 0 : micros));
    if (failed) {
        failures_.fetch_add(1, std::memory_order_relaxed);
    }
}

void StoreMetrics::Retry(RetryCause cause) {
    retries_[static_cast<size_t>(cause)].fetch_add(1, std::memory_order_relaxed);
}

void StoreMetrics::Render(std::string& out) const {
    Write(out, "bungeo_write_batch_jobs", "Changes committed together in one write transaction.", batches_,
          kBatchBuckets);
    Write(out, "bungeo_write_wait_seconds", "Time a change waited from its queueing to its commit.", waits_,
          kWaitBuckets);
    out +=
        "# HELP bungeo_write_retries_total Write transactions run again after losing a race, by where.\n"
        "# TYPE bungeo_write_retries_total counter\n";
    static constexpr const char* kCauses[] = {"begin", "statement", "release", "commit"};
    for (size_t i = 0; i < retries_.size(); ++i) {
        out += fmt::format("bungeo_write_retries_total{{cause=\"{}\"}} {}\n", kCauses[i],
                           retries_[i].load(std::memory_order_relaxed));
    }
    out += fmt::format(
        "# HELP bungeo_write_failures_total Changes the store failed (nothing of them was kept).\n"
        "# TYPE bungeo_write_failures_total counter\nbungeo_write_failures_total {}\n",
        failures_.load(std::memory_order_relaxed));
}

}  // namespace service
