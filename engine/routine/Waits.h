#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"

namespace engine {

namespace detail {
// How a suspended routine tells the scheduler what it waits for. The wait belongs to the routine's
// top-level slot; only the innermost routine of a chain is ever suspended on one.
using RoutinePoll = bool (*)(void* awaiter);
void SuspendForFrame(Routine::Handle h);
void SuspendForSeconds(Routine::Handle h, float seconds, bool realtime);
void SuspendUntil(Routine::Handle h, RoutinePoll poll, void* awaiter);
/// Rethrows what a wait condition of the routine `h` threw, if it threw.
void RethrowWaitFailure(Routine::Handle h);
/// Keeps the end of `target` (its failure included) for one waiter until it is taken or dropped.
void WatchRoutine(RoutineHandle target);
bool RoutineEnded(RoutineHandle target);
/// Ends the watch; the failure `target` ended with, if any (every waiter gets it).
std::exception_ptr UnwatchRoutine(RoutineHandle target);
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
/// awaiting routine's frame, so waiting allocates nothing. A predicate that throws ends the wait:
/// the exception comes out of the `co_await`, as a child's would.
template <class Predicate>
struct WaitUntilAwaiter {
    template <class P>
    explicit WaitUntilAwaiter(P&& p) : predicate(std::forward<P>(p)) {}
    Predicate predicate;
    bool await_ready() { return static_cast<bool>(predicate()); }
    void await_suspend(Routine::Handle h) {
        waiter_ = h;
        detail::SuspendUntil(h, &Poll, this);
    }
    void await_resume() const {
        if (waiter_) {
            detail::RethrowWaitFailure(waiter_);
        }
    }

private:
    Routine::Handle waiter_;

    static bool Poll(void* self) {
        return static_cast<bool>(static_cast<WaitUntilAwaiter*>(self)->predicate());
    }
};

template <class Predicate>
WaitUntilAwaiter<std::decay_t<Predicate>> WaitUntil(Predicate&& predicate) {
    return WaitUntilAwaiter<std::decay_t<Predicate>>(std::forward<Predicate>(predicate));
}

/// Waits until a started routine has ended: finished, stopped, or failed. A routine that ended
/// with an exception hands it to each of its waiters, where it comes out of the `co_await` (and is then not
/// logged as an uncaught failure of its own). Tested at once and then once per frame, like
/// WaitUntil; a routine that is not running any more continues at once.
struct WaitForRoutine {
    explicit WaitForRoutine(RoutineHandle routine) : target(routine) {}
    WaitForRoutine(const WaitForRoutine&) = delete;
    WaitForRoutine& operator=(const WaitForRoutine&) = delete;
    ~WaitForRoutine() {
        if (watching_) {
            detail::UnwatchRoutine(target);
        }
    }
    RoutineHandle target;
    bool await_ready() const { return !target.IsRunning(); }
    void await_suspend(Routine::Handle h) {
        detail::WatchRoutine(target);
        watching_ = true;
        detail::SuspendUntil(h, &Poll, this);
    }
    void await_resume() {
        if (!watching_) {
            return;
        }
        watching_ = false;
        if (std::exception_ptr failure = detail::UnwatchRoutine(target)) {
            std::rethrow_exception(failure);
        }
    }

private:
    static bool Poll(void* self) { return detail::RoutineEnded(static_cast<WaitForRoutine*>(self)->target); }
    bool watching_ = false;
};

/// Waits while `predicate()` is true (the opposite of WaitUntil, same timing).
template <class Predicate>
auto WaitWhile(Predicate&& predicate) {
    return WaitUntil([p = std::forward<Predicate>(predicate)]() mutable { return !p(); });
}

}  // namespace engine
