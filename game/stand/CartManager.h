#pragma once

/// The stand's per-frame update during an open day: open time, heat decay, experience.
// Filled in with the stand update.
class CartManager {
public:
    void OnUpdate() {}

    /// True while the experience bar still has to move.
    bool isExpUpper = false;
};
