/*
 * Copies the time windows of VLOW to VBURNT into two maps for the pans' bake, and prices pastries
 * straight from the data tables. Init has to run first: until then CountingGold has no table and
 * answers 0. A grade's key is one below its bake state, so both the copying and the pricing
 * subtract 1.
 */
#include "game/cooking/BurnManager.h"

#include <string>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "game/cooking/BurnCreator.h"
#include "game/data/DataManager.h"
#include "game/state/Managers.h"

void BurnManager::Init() {
    BurnCreator* found = nullptr;
    if (engine::GameObject* holder = engine::World::Get().FindWithTag("BurnCreator")) {
        found = holder->GetComponent<BurnCreator>();
    }
    if (!found) {
        engine::log::Error("BurnManager.Init: no BurnCreator on an object tagged \"BurnCreator\"");
    }
    const DataManager& tables = Managers::Data();
    data = &tables;
    creator = found;
    // Cleared so that a second Init keeps no window of a grade that has since gone from the table.
    cookMinTimeDict.clear();
    cookMaxTimeDict.clear();
    const auto& grades = tables.InGame_BurnData();
    for (int s = static_cast<int>(BurnState::VLOW); s <= static_cast<int>(BurnState::VBURNT); ++s) {
        auto it = grades.find(static_cast<InGame_BurnLabel>(s - 1));
        if (it == grades.end()) {
            engine::log::Error(std::string("BurnManager.Init: no bake grade for ") +
                               StateName(static_cast<BurnState>(s)));
            continue;
        }
        cookMinTimeDict[static_cast<BurnState>(s)] = it->second.minTime;
        cookMaxTimeDict[static_cast<BurnState>(s)] = it->second.maxTime;
    }
}

int BurnManager::CountingGold(BurnState s) const {
    if (s == BurnState::DOUGH || s == BurnState::NONE || !data) {
        engine::log::Error(std::string("BurnManager.CountingGold: no price for ") + StateName(s));
        return 0;
    }
    const auto& grades = data->InGame_BurnData();
    auto it = grades.find(static_cast<InGame_BurnLabel>(static_cast<int>(s) - 1));
    // A state without a grade row is priced 0 without a log, so the sale goes on.
    return it == grades.end() ? 0 : it->second.price;
}

const char* BurnManager::StateName(BurnState s) {
    switch (s) {
        case BurnState::DOUGH:
            return "DOUGH";
        case BurnState::VLOW:
            return "VLOW";
        case BurnState::LOW:
            return "LOW";
        case BurnState::GOOD:
            return "GOOD";
        case BurnState::BURNT:
            return "BURNT";
        case BurnState::VBURNT:
            return "VBURNT";
        case BurnState::EXCELLENT:
            return "EXCELLENT";
        case BurnState::NONE:
            return "NONE";
    }
    // Reached by a value outside the enumeration, such as one cast from an int, so a log line
    // still gets printable text.
    return "NONE";
}
