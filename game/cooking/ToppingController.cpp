/*
 * Turns a touch on the topping's box into the turn routine of the pan that owns it.
 */
#include "game/cooking/ToppingController.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/routine/RoutineScheduler.h"
#include "game/cooking/PenController.h"
#include "game/present/effects/UiSound.h"

void ToppingController::Bind(PenController* owner) {
    pen = owner;
    toppingHitbox = gameObject()->GetComponent<engine::BoxCollider2D>();
}

void ToppingController::Awake() {
    // A pan bound earlier through Bind is kept; the climb through two parents is only for a
    // topping without one.
    if (!pen) {
        engine::GameObject* burn = gameObject()->parent();
        engine::GameObject* panObject = burn ? burn->parent() : nullptr;
        Bind(panObject ? panObject->GetComponent<PenController>() : nullptr);
    }
}

bool ToppingController::CheckTouch(const engine::RaycastHit2D& hit) {
    return hit.transform() == transform();
}

void ToppingController::ActiveTouch() {
    if (!pen || !gameObject()->activeInHierarchy()) {
        return;
    }
    PlayEffectSound("SFX/PanRotate");
    // With the box off, a further touch on it does not start a second turn; OnDisable switches it
    // on again.
    if (toppingHitbox) {
        toppingHitbox->SetEnabled(false);
    }
    engine::StartRoutine(this, pen->TurnRoutine());
}

void ToppingController::OnDisable() {
    if (toppingHitbox) {
        toppingHitbox->SetEnabled(true);
    }
}
