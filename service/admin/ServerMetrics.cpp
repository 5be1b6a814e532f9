/*
 * Counts answered calls and their latencies and renders them as the Prometheus metrics page.
 * OnCall adds to maps keyed by label values, creating an entry at the first call that needs it,
 * and Render walks the same maps in key order. One mutex covers both, so a page never shows a
 * half-counted call. Gauges hold no value here: each stores a function that Render calls. The
 * store's own counters are appended last.
 */
#include "service/admin/ServerMetrics.h"

#include <fmt/format.h>

#include <set>

#include "service/api/Error.h"
#include "service/store/StoreMetrics.h"

namespace service {

// Works through the value once, character by character, so a backslash it adds is not escaped
// again: a"b becomes a\"b.
std::string EscapeLabel(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

void ServerMetrics::OnCall(const CallRecord& call) {
    const double seconds = std::chrono::duration<double>(call.latency).count();
    std::string listener(call.listener);
    std::string route(call.route);
    std::lock_guard lock(mutex_);
    ++calls_[{listener, route, call.status}];
    Histogram& histogram = latency_[{listener, route}];
    // Buckets are cumulative, as the text format wants them: a call raises every bucket whose
    // bound it does not exceed. A call of 0.003 s raises the 11 buckets from 0.005 to 10; one of
    // 12 s raises none and shows only in `count`, which Render writes as the +Inf bucket.
    for (size_t i = 0; i < kLatencyBuckets.size(); ++i) {
        if (seconds <= kLatencyBuckets[i]) {
            ++histogram.buckets[i];
        }
    }
    ++histogram.count;
    histogram.sum += seconds;
    if (call.rateLimited) {
        ++rateLimited_[listener];
    }
    // The error code is known only through the notes, so a call without them adds nothing here.
    if (call.notes != nullptr && call.notes->errorCode == errc::kStorage) {
        ++storeErrors_[{listener, route}];
    }
}

void ServerMetrics::AddGauge(std::string name, std::string help, std::string listener,
                             std::function<double()> read) {
    std::lock_guard lock(mutex_);
    gauges_.push_back({std::move(name), std::move(help), std::move(listener), std::move(read)});
}

namespace {

void Header(std::string& out, const std::string& name, const char* type, const std::string& help) {
    out += fmt::format("# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

std::string Number(double value) {
    return fmt::format("{}", value);
}

}  // namespace

std::string ServerMetrics::Render() const {
    std::string out;
    // Held until the page is complete, so a gauge's read function must not call back into this
    // object: the mutex is not recursive.
    std::lock_guard lock(mutex_);

    Header(out, "bungeo_requests_total", "counter", "Calls answered, by listener, route and HTTP status.");
    for (const auto& [key, count] : calls_) {
        const auto& [listener, route, status] = key;
        out += fmt::format("bungeo_requests_total{{listener=\"{}\",route=\"{}\",status=\"{}\"}} {}\n",
                           EscapeLabel(listener), EscapeLabel(route), status, count);
    }

    Header(out, "bungeo_request_duration_seconds", "histogram",
           "Time from a call's head arriving to its answer being ready, by listener and route.");
    for (const auto& [key, histogram] : latency_) {
        const std::string labels =
            fmt::format("listener=\"{}\",route=\"{}\"", EscapeLabel(key.first), EscapeLabel(key.second));
        for (size_t i = 0; i < kLatencyBuckets.size(); ++i) {
            out += fmt::format("bungeo_request_duration_seconds_bucket{{{},le=\"{}\"}} {}\n", labels,
                               Number(kLatencyBuckets[i]), histogram.buckets[i]);
        }
        out += fmt::format("bungeo_request_duration_seconds_bucket{{{},le=\"+Inf\"}} {}\n", labels,
                           histogram.count);
        out += fmt::format("bungeo_request_duration_seconds_sum{{{}}} {}\n", labels, Number(histogram.sum));
        out += fmt::format("bungeo_request_duration_seconds_count{{{}}} {}\n", labels, histogram.count);
    }

    Header(out, "bungeo_rate_limited_total", "counter",
           "Calls answered 429 because their address failed logins, tickets or keys too often.");
    for (const auto& [listener, count] : rateLimited_) {
        out += fmt::format("bungeo_rate_limited_total{{listener=\"{}\"}} {}\n", EscapeLabel(listener), count);
    }

    Header(out, "bungeo_store_errors_total", "counter", "Calls refused because the store failed, by route.");
    for (const auto& [key, count] : storeErrors_) {
        out += fmt::format("bungeo_store_errors_total{{listener=\"{}\",route=\"{}\"}} {}\n",
                           EscapeLabel(key.first), EscapeLabel(key.second), count);
    }

    // Gauges of one name are written together, under one header.
    std::set<std::string> written;
    // Gauges keep the order they were added in, so those of one name may lie apart. The first of a
    // name writes the header, with its own help text, and gathers the others; `written` makes the
    // loop pass over them later.
    for (const Gauge& gauge : gauges_) {
        if (!written.insert(gauge.name).second) {
            continue;
        }
        Header(out, gauge.name, "gauge", gauge.help);
        for (const Gauge& same : gauges_) {
            if (same.name == gauge.name) {
                out += fmt::format("{}{{listener=\"{}\"}} {}\n", same.name, EscapeLabel(same.listener),
                                   Number(same.read()));
            }
        }
    }

    StoreMetrics::Get().Render(out);
    return out;
}

}  // namespace service
