#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

union SDL_Event;

namespace engine {

/// Turns SDL events into the engine's input: the left mouse button is finger 0, real touches are
/// fingers 1, 2, ... (lowest free number first), keys map to Key, closing the window or SDL's quit
/// is the application's quit, minimising and restoring are its pause and resume. Positions go
/// through `toCanvas` (window coordinates in, canvas pixels out).
class SdlEvents {
public:
    using ToCanvas = std::function<Vector2(Vector2 windowPoint)>;
    /// Called for F11 (after the key itself is passed on).
    using Action = std::function<void()>;

    SdlEvents(ToCanvas toCanvas, Action toggleFullscreen);

    /// Handles one event; false when it meant nothing to the game.
    bool Handle(const SDL_Event& event);
    /// Window size in window coordinates, for SDL's normalised touch positions.
    void SetWindowSize(int width, int height);

    static Key MapKey(int sdlKeycode);

private:
    int FingerFor(int64_t sdlFinger, bool create);
    void ReleaseFinger(int64_t sdlFinger);

    ToCanvas toCanvas_;
    Action toggleFullscreen_;
    int windowWidth_ = 1, windowHeight_ = 1;
    bool mouseDown_ = false;
    bool paused_ = false;
    std::vector<std::pair<int64_t, int>> fingers_;  // SDL finger id -> our finger number
};

}  // namespace engine
