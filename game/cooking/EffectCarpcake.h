#pragma once

#include "engine/core/Math.h"
#include "game/cooking/Carpcake.h"

/// The flying pastry ("Goods/Fish"): the pastry's own sprite at flight size.
class EffectCarpcake : public Carpcake {
public:
    const char* TypeName() const override { return "EffectCarpcake"; }

    void Rendering(BurnManager::BurnState s) override;
    /// 146 × 189 for EXCELLENT (its sprite is wider), 136 × 189 otherwise.
    static engine::Vector2 FlightSize(BurnManager::BurnState s);

protected:
    void Awake() override;
};
