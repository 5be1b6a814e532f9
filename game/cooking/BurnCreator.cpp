/*
 * Flies a finished pastry from the creator to its goal and hands it in there. Create builds the
 * object at the creator's current position and starts PastryFlight, which swings it, shrinks it on
 * the way to the "BurnPurpose" target, calls InputCreate and destroys it. Each flight has its own
 * object and grade, so several can overlap.
 */
#include "game/cooking/BurnCreator.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/Tweens.h"
#include "game/cooking/EffectCarpcake.h"
#include "game/present/ResourceManager.h"
#include "game/present/effects/UIEffect.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

engine::Routine BurnCreator::AroundRoutine(engine::GameObject*) {
    co_await engine::NextFrame();
}

engine::Routine BurnCreator::MoveRoutine(engine::GameObject*) {
    co_await engine::NextFrame();
}

void BurnCreator::Create(BurnManager::BurnState s) {
    engine::GameObject* pastry = Managers::Resource().Instantiate("Goods/Fish", transform());
    if (!pastry) {
        return;
    }
    engine::RectTransform* rect = pastry->transform();
    rect->SetLocalScale({1, 1, 1});
    rect->SetPosition(transform()->position());
    // The size depends on the grade, while the scale is reset to 1 so that the shrinking in
    // PastryFlight starts from full size.
    rect->SetSizeDelta(EffectCarpcake::FlightSize(s));
    pastry->GetOrAddComponent<EffectCarpcake>()->Rendering(s);
    engine::StartRoutine(this, PastryFlight(pastry, s));
}

engine::Routine BurnCreator::PastryFlight(engine::GameObject* pastry, BurnManager::BurnState s) {
    engine::RectTransform* rect = pastry->transform();
    co_await UIEffect::LinearAround(rect, 0.5f, 1, 0.25f);
    // Looked up after the first movement, so the target has to exist by then and not when the
    // pastry is created.
    engine::RectTransform* target = Purpose("BurnPurpose");
    if (!target) {
        engine::log::Error("BurnCreator: no object tagged \"BurnPurpose\" to fly to");
        // The pastry is removed without InputCreate, so it is not handed in.
        Managers::Resource().Destroy(pastry);
        co_return;
    }
    // Not awaited, so it runs beside the move; both take 0.25 with the same easing, and the pastry
    // reaches a tenth of its size as it lands.
    engine::tween::Scale(rect, 0.1f, 0.25f).SetEase(engine::Ease::InQuad);
    co_await UIEffect::Move(rect, target->position(), engine::Ease::InQuad, 0.25f);
    engine::log::Info(BurnManager::StateName(s));
    Managers::Game().InputCreate(s);
    Managers::Resource().Destroy(pastry);
}
