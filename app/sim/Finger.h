#pragma once

#include <deque>

#include "engine/core/Math.h"

/// The scripted player's one finger on the screen. A gesture is queued as touch events, one per
/// frame, and handed to the engine's input (the path a real touch takes) as the frames pass.
class Finger {
public:
    /// Down now, up at the next frame.
    void Tap(engine::Vector2 canvasPoint);
    /// Down at `from`, `moves` moves to `to`, up there.
    void Drag(engine::Vector2 from, engine::Vector2 to, int moves);
    /// Injects the next queued event; call once before every frame.
    void Pump();
    bool idle() const { return events_.empty(); }
    int taps() const { return taps_; }

private:
    enum class Kind { Down, Move, Up };
    struct Event {
        Kind kind;
        engine::Vector2 at;
    };
    std::deque<Event> events_;
    bool down_ = false;
    int taps_ = 0;
};
