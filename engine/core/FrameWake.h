#pragma once

namespace engine {

/// Work that finishes off the main thread (an HTTP answer, a backend answer) asks for a frame here,
/// so the frame loop handles it at once instead of sleeping out the rest of the frame period. A
/// run of requests that each answer the one before (the start-up road) then takes a few
/// milliseconds a step rather than a frame period each.
class FrameWake {
public:
    /// Any thread: something the next frame handles has arrived.
    static void Request();
    /// Main thread, just before a frame: requests made so far are that frame's to handle.
    static void Begin();
    /// Main thread: waits until `deadline` (seconds on the steady clock) or until a request made
    /// since `Begin`, whichever comes first. True when a request cut the wait short.
    static bool SleepUntil(double deadline);
    /// Seconds on the steady clock that `SleepUntil` uses.
    static double Now();
    /// Main thread: a request has come in since `Begin`.
    static bool Pending();
    /// Called (on the requesting thread) after each request, so a loop that sleeps somewhere else
    /// (the window's event wait) wakes too; null: none. The frame loop sets it while it runs.
    static void SetNotifier(void (*notify)());
};

}  // namespace engine
