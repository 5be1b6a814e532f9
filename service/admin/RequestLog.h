#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "service/api/CallHandler.h"

namespace service {

/// One JSON line per answered call: the time, listener, route, status, latency, player id and
/// operation id. Nothing of a ticket, key or body is written.
class RequestLog : public CallObserver {
public:
    /// Writes to `out` (stdout for the server), flushing each line.
    explicit RequestLog(std::FILE* out) : out_(out) {}

    void OnCall(const CallRecord& call) override;

    /// The line `call` is written as (without its newline), at `unixMs`.
    static std::string Line(const CallRecord& call, int64_t unixMs);

private:
    std::FILE* out_;
    std::mutex mutex_;
};

/// Tells every observer in turn.
class CallObservers : public CallObserver {
public:
    void Add(CallObserver& observer) { observers_.push_back(&observer); }
    bool Empty() const { return observers_.empty(); }
    void OnCall(const CallRecord& call) override {
        for (CallObserver* observer : observers_) {
            observer->OnCall(call);
        }
    }

private:
    std::vector<CallObserver*> observers_;
};

}  // namespace service
