#pragma once

#include "engine/core/Component.h"
#include "game/state/ITouchHandler.h"

namespace engine {
class BoxCollider2D;
}

class PenController;

/// The topping on the dough: the pastry's child "Topping", with a touch box on the "Topping"
/// layer. Touching it flips the pan.
class ToppingController : public engine::Behaviour, public ITouchHandler {
public:
    const char* TypeName() const override { return "ToppingController"; }

    /// Binds the topping to its pan (two levels up). The pastry does this when it is initialised,
    /// so the flipper button can reach a topping that has never been shown.
    void Bind(PenController* owner);

    bool CheckTouch(const engine::RaycastHit2D& hit) override;
    /// Flips the pan.
    void ActiveTouch() override;

    PenController* pen = nullptr;
    engine::BoxCollider2D* toppingHitbox = nullptr;

protected:
    void Awake() override;
    void OnDisable() override;
};
