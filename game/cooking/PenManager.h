#pragma once

#include <array>
#include <map>
#include <vector>

#include "engine/core/Math.h"

class PenController;

/// The pan layout of the grill.
// Filled in with the grill.
class PenManager {
public:
    enum class PenType { Corner = 0, Middle = 1, Center = 2 };

    void Init() {}

    std::vector<PenController*> pens;
    std::map<int, PenType> typeDict;
    std::array<float, 3> values{};
    engine::Vector3 turnRotate{};
    float turnTime = 0;
};
