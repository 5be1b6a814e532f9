#pragma once

#include "game/cooking/BurnManager.h"
#include "game/cooking/CreatorHandler.h"

/// The source of flying pastries, on the object tagged "BurnCreator", which the pan that gives up
/// a pastry moves onto itself first. The pastries fly to the object tagged "BurnPurpose" and land
/// on the shelf.
class BurnCreator : public CreatorHandler {
public:
    const char* TypeName() const override { return "BurnCreator"; }

    /// Nothing: pastries need their state (Create(BurnState)).
    void Create() override {}
    /// One frame; the pastry flight carries the state.
    engine::Routine AroundRoutine(engine::GameObject* goods) override;
    engine::Routine MoveRoutine(engine::GameObject* goods) override;

    /// A flying pastry of state `s` from the creator's place; it lands on the shelf 0.5 s of game
    /// time later.
    void Create(BurnManager::BurnState s);

private:
    engine::Routine PastryFlight(engine::GameObject* pastry, BurnManager::BurnState s);
};
