#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include "engine/routine/Coroutine.h"

#include "engine/routine/RoutineFramePool.h"

namespace engine {

/// A stepwise routine: a coroutine returning Routine that the routine scheduler resumes once per
/// frame. Calling a routine function only creates it (nothing runs yet); hand it to StartRoutine
/// to run it on its own, or `co_await` it inside another routine to run it as a child (the parent
/// resumes in the frame the child ends, and stopping the parent destroys the child too).
///
///     engine::Routine Blink(engine::Image* img) {
///         img->SetEnabled(false);
///         co_await engine::WaitForSeconds(0.25f);
///         img->SetEnabled(true);
///     }
///
/// Frames come from RoutineFramePool. A lambda routine's captures live in the lambda object, not
/// in the frame, so pass what the routine needs as parameters (they are copied into the frame).
class [[nodiscard]] Routine {
public:
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    struct promise_type {
        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }

        // A finished child hands control straight back to the routine that awaited it.
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                std::coroutine_handle<> next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        static void* operator new(std::size_t size) { return RoutineFramePool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            RoutineFramePool::Free(frame, size);
        }

        /// The scheduler slot of the top-level routine this frame runs under.
        uint32_t slot = kNoSlot;
        /// The routine awaiting this one (null for a top-level routine).
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return handle_ != nullptr; }
    /// True once the body has run to its end (or thrown).
    bool done() const { return !handle_ || handle_.done(); }

    /// Runs this routine as a child of the awaiting one; an exception thrown in the child is
    /// rethrown in the parent. Awaiting an empty or finished routine continues at once.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().slot = parent.promise().slot;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().exception) {
                std::rethrow_exception(child.promise().exception);
            }
        }
    };
    ChildAwaiter operator co_await() const noexcept { return ChildAwaiter{handle_}; }

    /// Gives up ownership of the frame (the scheduler takes it).
    Handle Release() noexcept { return std::exchange(handle_, nullptr); }

private:
    explicit Routine(Handle h) noexcept : handle_(h) {}
    void Reset() noexcept {
        if (handle_) {
            handle_.destroy();
            handle_ = nullptr;
        }
    }

    Handle handle_;
};

}  // namespace engine
