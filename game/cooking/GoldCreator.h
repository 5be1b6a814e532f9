#pragma once

#include "game/cooking/CreatorHandler.h"

/// The source of flying coins, on the object tagged "GoldCreator" at the order zone. Coins fly to
/// the object tagged "GoldPurpose" by the gold counter, which then counts up to the day's takings.
class GoldCreator : public CreatorHandler {
public:
    const char* TypeName() const override { return "GoldCreator"; }

    /// One coin; a served order makes one per coin.
    void Create() override;
    /// The coin's jump, then its flight.
    engine::Routine AroundRoutine(engine::GameObject* coin) override;
    engine::Routine MoveRoutine(engine::GameObject* coin) override;

    /// Counts the gold text up to the day's takings (the gold-pocket skills).
    void PlayUpper();

private:
    engine::Routine GoldUpperRoutine();
};
