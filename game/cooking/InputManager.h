#pragma once

#include "engine/core/Math.h"

/// Routes touches to the grill and the guests during an open day, and reads the developer keys
/// R (receipt), S (skill selection) and B (a shelf pastry). Only touches count; touches on the UI
/// stay with the UI.
class InputManager {
public:
    void Init() { pointerID = 0; }
    /// Once per frame while the day is open.
    void OnUpdate();

    /// Whether a touch may reach the grill now: not in the tutorial's first steps, the day open,
    /// the game clock running and pointer `pointerID` not over the UI.
    bool CheckTouch() const;
    /// The touch path for one finger that went down at `screenPosition` (canvas pixels).
    void Touch(engine::Vector2 screenPosition);

    /// The pointer whose position is tested against the UI.
    int pointerID = 0;

private:
    void ReadKeys();
};
