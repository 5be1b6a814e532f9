#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/cooking/BurnManager.h"
#include "game/state/ITouchHandler.h"

namespace engine {
class BoxCollider2D;
class Image;
class RectTransform;
}  // namespace engine

class PenController;
class ToppingController;

/// The pastry in a pan: the pan's child "Burn", with a touch box on the "Burn" layer, its image
/// and the child "Topping". Hidden while the pan is empty.
class BurnController : public engine::Behaviour, public ITouchHandler {
public:
    const char* TypeName() const override { return "BurnController"; }

    /// Binds the pastry to its pan and finds the topping. False (logged) without a "Topping" child
    /// carrying a ToppingController.
    bool Init(PenController* owner);

    BurnManager::BurnState State() const { return state; }
    /// Sets the bake state and shows its sprite ("Burns"; NONE shows sprite 0) and, on the pan's
    /// child "BakeCue", its mark (bake_cue; none for dough).
    void SetState(BurnManager::BurnState s);
    /// The pan's mark of the bake state, or none.
    engine::Image* Cue() const;

    bool CheckTouch(const engine::RaycastHit2D& hit) override;
    /// Adds the topping to dough, or takes a baked pastry off an idle pan.
    void ActiveTouch() override;

    /// The flipped pastry: VLOW, turned head right, touchable, topping gone.
    void Make();
    /// Moves the state on once the bake time has left the current state's window.
    void ChangeState(float time);
    /// Shows sprite `i` of "Burns" at 1.2 × its pixel size.
    void SettingSize(int i);

    PenController* pen = nullptr;
    ToppingController* topping = nullptr;
    engine::BoxCollider2D* burnHitbox = nullptr;
    engine::Image* burnRender = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::Vector3 originRotate{};
    engine::Vector3 targetRotate{0, 0, -90};
    float burnTime = 0;

protected:
    void OnDisable() override;

private:
    void ShowCue();
    void PickBurn();
    bool RollExcellent() const;

    BurnManager::BurnState state = BurnManager::BurnState::NONE;
};
