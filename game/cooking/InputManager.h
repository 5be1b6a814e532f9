#pragma once

#include "engine/core/Math.h"

/// Routes touches to the grill and the guests during an open day, and the desktop player's keys:
/// the twelve pans as a block of keys laid like the grill (1 2 3 / Q W E / A S D / Z X C), Space the
/// fire button, Tab the bottom bar's way to the part out of sight, Esc the pause button (Enter, for
/// the guests, is GuestManager's). A key
/// goes where a finger would (key_press), so it does what a touch there does. With the developer
/// keys switched on (`--debug-keys`) it also reads R (receipt), S (skill selection) and B (a shelf
/// pastry), which then keep that meaning. Touches on the UI stay with the UI.
class InputManager {
public:
    /// The developer keys (R, S, B here, N for the notes at the root): off unless the game was
    /// started with `--debug-keys`. One switch for the process; tests turn it on where they use them.
    static inline bool debugKeys = false;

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
    /// Prints each pan's key on it (its child "KeyCap"), once a game key has been used.
    void ShowPanKeys();
};
