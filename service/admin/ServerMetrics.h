#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "service/api/CallHandler.h"

namespace service {

/// The server's numbers for GET /metrics, in Prometheus's text format: calls by listener, route and
/// status, their latency as histograms, refusals for too many failures, store errors, and gauges
/// read when the page is made (open connections, held bytes) plus the store's own counters.
class ServerMetrics : public CallObserver {
public:
    /// Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 14> kLatencyBuckets = {
        0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5, 5.0, 10.0};

    void OnCall(const CallRecord& call) override;

    /// A gauge of the listener `listener`, read at each rendering; may be called before serving.
    void AddGauge(std::string name, std::string help, std::string listener, std::function<double()> read);

    /// The whole page.
    std::string Render() const;

private:
    struct Histogram {
        std::array<uint64_t, kLatencyBuckets.size()> buckets{};
        uint64_t count = 0;
        double sum = 0;
    };
    struct Gauge {
        std::string name;
        std::string help;
        std::string listener;
        std::function<double()> read;
    };

    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, std::string, int>, uint64_t> calls_;
    std::map<std::pair<std::string, std::string>, Histogram> latency_;
    std::map<std::string, uint64_t> rateLimited_;
    std::map<std::pair<std::string, std::string>, uint64_t> storeErrors_;
    std::vector<Gauge> gauges_;
};

/// A label value as the text format writes it: backslash, double quote and newline escaped.
std::string EscapeLabel(const std::string& value);

}  // namespace service
