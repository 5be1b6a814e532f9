#pragma once

#include <array>
#include <map>
#include <vector>

#include "engine/core/Math.h"

class PenController;

/// The pan layout of the grill: each pan's position class and the heat factor it bakes with.
class PenManager {
public:
    enum class PenType { Corner = 0, Middle = 1, Center = 2 };

    /// Reads the pan layout and the base heat factor from the title data, then finds and
    /// initialises every pan of the scene. Runs after BurnManager.Init.
    void Init();

    /// Where `type` is one of the three classes.
    static bool IsPenType(int value) { return value >= 0 && value <= 2; }

    std::vector<PenController*> pens;
    std::map<int, PenType> typeDict;
    /// Heat factor per position class: Corner 0, Middle PenValue, Center 2 × PenValue.
    std::array<float, 3> values{};
    engine::Vector3 turnRotate{};
    float turnTime = 0;
};
