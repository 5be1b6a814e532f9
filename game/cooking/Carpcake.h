#pragma once

#include "engine/core/Component.h"
#include "game/cooking/BurnManager.h"

namespace engine {
class Image;
}

/// A pastry view outside the pans: in flight, on the shelf or as an order marker. Each kind
/// sits on the root of its own pooled template and shows its state in `burnImage`.
class Carpcake : public engine::Behaviour {
public:
    virtual void Rendering(BurnManager::BurnState s) { state = s; }
    BurnManager::BurnState GetBurnState() const { return state; }
    /// The pastries that the day's settlement buys back: GOOD and EXCELLENT.
    bool CheckCleanerTarget() const {
        return state == BurnManager::BurnState::GOOD || state == BurnManager::BurnState::EXCELLENT;
    }

    BurnManager::BurnState state = BurnManager::BurnState::NONE;
    engine::Image* burnImage = nullptr;
};
