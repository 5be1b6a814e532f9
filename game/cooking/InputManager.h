#pragma once

/// Routes touches to the grill and the guests during an open day.
// Filled in with touch input.
class InputManager {
public:
    void Init() { pointerID = 0; }
    void OnUpdate() {}

    /// The pointer whose position is tested against the UI.
    int pointerID = 0;
};
