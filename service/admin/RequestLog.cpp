/*
 * Turns each answered call into one JSON line and appends it to the log stream. OnCall stamps the
 * call with the system clock, has Line build the text, and takes the mutex just for the write, so
 * calls ending on different threads do not mix their lines.
 */
#include "service/admin/RequestLog.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

namespace service {

std::string RequestLog::Line(const CallRecord& call, int64_t unixMs) {
    using namespace std::chrono;
    // Rounds down to the whole second for times before 1970 too, so the millisecond part stays
    // within 0 to 999: -1 gives second -1 and 999 ms, where plain division would give second 0 and
    // -1 ms.
    const sys_seconds at{seconds(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000)};
    const int64_t millis = unixMs - at.time_since_epoch().count() * 1000;
    // The latency keeps three decimals of a millisecond: 1.23456 ms is written as 1.235.
    nlohmann::json line = {
        {"time", fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", at, millis)},
        {"listener", std::string(call.listener)},
        {"route", std::string(call.route)},
        {"status", call.status},
        {"latencyMs", std::round(duration<double, std::milli>(call.latency).count() * 1000.0) / 1000.0},
    };
    if (call.notes != nullptr) {
        if (call.notes->playerId) {
            line["playerId"] = std::to_string(*call.notes->playerId);
        }
        if (!call.notes->operationId.empty()) {
            line["operationId"] = call.notes->operationId;
        }
        if (!call.notes->errorCode.empty()) {
            line["error"] = call.notes->errorCode;
        }
    }
    if (call.rateLimited) {
        line["rateLimited"] = true;
    }
    // Route and ids are ours or checked to the operation-id alphabet; the dump escapes anything else.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void RequestLog::OnCall(const CallRecord& call) {
    const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    std::string text = Line(call, nowMs);
    text += '\n';
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

}  // namespace service
