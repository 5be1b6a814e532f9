#pragma once

#include <map>

class BurnCreator;

/// The bake-grade tables of the grill.
// Filled in with the grill.
class BurnManager {
public:
    enum class BurnState {
        DOUGH = 0,
        VLOW = 1,
        LOW = 2,
        GOOD = 3,
        BURNT = 4,
        VBURNT = 5,
        EXCELLENT = 6,
        NONE = 7
    };

    void Init() {}

    BurnCreator* creator = nullptr;
    std::map<BurnState, float> cookMinTimeDict;
    std::map<BurnState, float> cookMaxTimeDict;
};
