#include "engine/core/FrameWake.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable requested;
    uint64_t requests = 0;
    uint64_t seen = 0;  // main thread: the count at the last Begin
    std::atomic<void (*)()> notify{nullptr};
};

// Never destroyed: worker threads may still ask for a frame while the statics go.
State& state() {
    static auto* s = new State();
    return *s;
}

// Sleeps overshoot by up to a scheduler tick; the last stretch is spun for an even frame rate.
constexpr double kSpin = 0.0015;

}  // namespace

double FrameWake::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void FrameWake::Request() {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        ++s.requests;
    }
    s.requested.notify_all();
    if (void (*notify)() = s.notify.load()) {
        notify();
    }
}

bool FrameWake::Pending() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.requests != s.seen;
}

void FrameWake::SetNotifier(void (*notify)()) {
    state().notify.store(notify);
}

void FrameWake::Begin() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.seen = s.requests;
}

bool FrameWake::SleepUntil(double deadline) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    auto woken = [&] { return s.requests != s.seen; };
    const double sleep = deadline - kSpin - Now();
    if (sleep > 0 && s.requested.wait_for(lock, std::chrono::duration<double>(sleep), woken)) {
        return true;
    }
    while (Now() < deadline) {
        if (woken()) {
            return true;
        }
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    return false;
}

}  // namespace engine
