#pragma once

#include <type_traits>
#include <utility>

#include "engine/routine/Routine.h"

namespace engine {

namespace detail {
// How a suspended routine tells the scheduler what it waits for. The wait belongs to the routine's
// top-level slot; only the innermost routine of a chain is ever suspended on one.
using RoutinePoll = bool (*)(void* awaiter);
void SuspendForFrame(Routine::Handle h);
void SuspendForSeconds(Routine::Handle h, float seconds, bool realtime);
void SuspendUntil(Routine::Handle h, RoutinePoll poll, void* awaiter);
}  // namespace detail

/// Waits `seconds` of game time (scaled; frozen at time scale 0). Counting starts with the frame
/// after the one the wait began in: each frame adds its deltaTime and the routine resumes in the
/// first frame where the sum reaches `seconds` (within 10 µs, so that decimal waits made of
/// decimal frame times do not slip a frame). With 0.1 s frames a wait of 0.25 s resumes in the
/// third frame, a wait of 0.3 s too; a wait of 0 or less resumes in the next frame.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendForSeconds(h, seconds, false); }
    void await_resume() const noexcept {}
};

/// As WaitForSeconds, counted in real time (unscaledDeltaTime): keeps running at time scale 0.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendForSeconds(h, seconds, true); }
    void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendForFrame(h); }
    void await_resume() const noexcept {}
};

/// Waits until `predicate()` is true. It is tested at once (a condition that already holds does not
/// suspend) and then once per frame at the routine stage. The predicate is kept inside the
/// awaiting routine's frame, so waiting allocates nothing.
template <class Predicate>
struct WaitUntilAwaiter {
    Predicate predicate;
    bool await_ready() { return static_cast<bool>(predicate()); }
    void await_suspend(Routine::Handle h) { detail::SuspendUntil(h, &Poll, this); }
    void await_resume() const noexcept {}

private:
    static bool Poll(void* self) {
        return static_cast<bool>(static_cast<WaitUntilAwaiter*>(self)->predicate());
    }
};

template <class Predicate>
WaitUntilAwaiter<std::decay_t<Predicate>> WaitUntil(Predicate&& predicate) {
    return {std::forward<Predicate>(predicate)};
}

/// Waits while `predicate()` is true (the opposite of WaitUntil, same timing).
template <class Predicate>
auto WaitWhile(Predicate&& predicate) {
    return WaitUntil([p = std::forward<Predicate>(predicate)]() mutable { return !p(); });
}

}  // namespace engine
