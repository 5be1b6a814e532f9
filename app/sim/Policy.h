#pragma once

#include <optional>
#include <string>
#include <vector>

/// How a scripted player plays: how quickly it reacts, how often its finger slips, when it takes a
/// pastry off, how it keeps the fire, and the rules it picks skills and upgrades by.
struct Policy {
    std::string name;
    /// Seconds from seeing a change (a pastry turning golden, a guest stepping up) to acting on it.
    float reactionTime = 0.4f;
    /// Chance (0 … 1) that a touch lands off its target by about the target's own size.
    float errorRate = 0.02f;
    /// Shortest time between two touches of the one finger.
    float tapInterval = 0.25f;
    /// The earliest bake state the player takes a pastry off in (2 = 조금 덜 익은, 3 = 잘 익은).
    int takeOffFrom = 3;
    /// The fire button is pressed from below `heatLow` until the heat reaches `heatHigh`.
    float heatLow = 0.55f;
    float heatHigh = 0.8f;
    /// Whether the player starts a new pan while a guest waits for pastries the shelf holds.
    bool servesFirst = true;
    /// The level-up pick: the offered cart skill that comes first in `skillPreference` (labels),
    /// else the first box. An empty list takes the first box always.
    std::vector<int> skillPreference;

    /// The shipped policies: "careful" and "hasty".
    static std::optional<Policy> Named(const std::string& name);
    static std::vector<std::string> Names();
};
