#pragma once

/// The stand's per-frame update during an open day: the open time runs down until the day
/// closes, the heat cools towards the minimum, and the experience bar eases towards the gathered
/// experience, levelling the stall up when it is full.
class CartManager {
public:
    /// Every frame of an open day: open time, then heat, then experience.
    void OnUpdate();

    void CheckOpenTime();
    void HeatDecrease();
    void ExpIncrease();

    /// True while the experience bar still has to move. A served order sets it after adding
    /// experience; it lives with the manager, across days.
    bool isExpUpper = false;

private:
    void LevelUp(float expMax);
};
