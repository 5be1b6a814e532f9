#pragma once

#include <map>

#include "game/state/Define.h"

class BurnCreator;
class DataManager;

/// The bake-grade tables of the grill: how long a pastry stays in each bake state and what it
/// sells for.
class BurnManager {
public:
    using BurnState = Define::BurnState;

    /// Finds the flying-pastry source (the object tagged "BurnCreator") and reads the time windows
    /// of VLOW … VBURNT from the bake grades. Runs before the pans are initialised.
    void Init();

    /// The price of one pastry in state `s` (the grade of s − 1). DOUGH and NONE never reach the
    /// shelf: they are logged as errors and priced 0.
    int CountingGold(BurnState s) const;

    /// "DOUGH" … "NONE".
    static const char* StateName(BurnState s);

    BurnCreator* creator = nullptr;
    std::map<BurnState, float> cookMinTimeDict;
    std::map<BurnState, float> cookMaxTimeDict;

private:
    const DataManager* data = nullptr;
};
