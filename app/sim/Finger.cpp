/*
 * Queues gestures as touch events and replays them in order, one per pump, so gestures queued
 * together run one after another under a single finger id.
 */
#include "app/sim/Finger.h"

#include "engine/input/Input.h"

namespace {
constexpr int kFingerId = 0;
}

void Finger::Tap(engine::Vector2 canvasPoint) {
    events_.push_back({Kind::Down, canvasPoint});
    events_.push_back({Kind::Up, canvasPoint});
    ++taps_;
}

void Finger::Drag(engine::Vector2 from, engine::Vector2 to, int moves) {
    events_.push_back({Kind::Down, from});
    for (int i = 1; i <= moves; ++i) {
        // With 4 moves the fractions are 0.25, 0.5, 0.75 and 1, so the last move already lands on
        // `to`. Zero moves skip the loop and its division.
        events_.push_back({Kind::Move, engine::Vector2::Lerp(from, to, static_cast<float>(i) / moves)});
    }
    events_.push_back({Kind::Up, to});
}

void Finger::Pump() {
    if (events_.empty()) {
        return;
    }
    const Event e = events_.front();
    events_.pop_front();
    switch (e.kind) {
        case Kind::Down:
            engine::Input::InjectTouchDown(kFingerId, e.at);
            down_ = true;
            break;
        case Kind::Move:
            engine::Input::InjectTouchMove(kFingerId, e.at);
            break;
        case Kind::Up:
            engine::Input::InjectTouchUp(kFingerId, e.at);
            down_ = false;
            break;
    }
}
