/*
 * Sends a coin from the creator to the gold counter, then runs the counter up to the day's
 * takings. The stages are separate routines started on this creator, each starting the next:
 * AroundRoutine makes the coin jump, MoveRoutine flies it to its target, and GoldUpperRoutine does
 * the counting. The coin is destroyed at the end of its flight, or before it when there is no
 * target.
 */
#include "game/cooking/GoldCreator.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "game/present/ResourceManager.h"
#include "game/present/Util.h"
#include "game/present/effects/UIEffect.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

void GoldCreator::Create() {
    engine::GameObject* coin = Managers::Resource().Instantiate("Goods/Gold", transform());
    if (!coin) {
        return;
    }
    coin->transform()->SetLocalPosition({0, 0, 0});
    coin->transform()->SetLocalScale({1, 1, 1});
    engine::StartRoutine(this, AroundRoutine(coin));
}

engine::Routine GoldCreator::AroundRoutine(engine::GameObject* coin) {
    co_await UIEffect::LinearAround(coin->transform(), 0.5f, 1, 0.25f);
    engine::StartRoutine(this, MoveRoutine(coin));
}

engine::Routine GoldCreator::MoveRoutine(engine::GameObject* coin) {
    engine::RectTransform* rect = coin->transform();
    engine::RectTransform* target = Purpose("GoldPurpose");
    if (!target) {
        engine::log::Error("GoldCreator: no object tagged \"GoldPurpose\" to fly to");
        Managers::Resource().Destroy(coin);
        co_return;
    }
    // The shrink is not awaited: it runs beside the move for the same 0.25 s, so the coin is down
    // to a tenth of its size as it arrives.
    engine::tween::Scale(rect, 0.1f, 0.25f).SetEase(engine::Ease::InQuad);
    co_await UIEffect::Move(rect, target->position(), engine::Ease::InQuad, 0.25f);
    engine::StartRoutine(this, GoldUpperRoutine());
    Managers::Resource().Destroy(coin);
}

void GoldCreator::PlayUpper() {
    engine::StartRoutine(this, GoldUpperRoutine());
}

engine::Routine GoldCreator::GoldUpperRoutine() {
    // Waits one frame at most, not until the area shows, so the roof, text and day still need
    // their checks below.
    if (!Managers::Calls().baseArea.OnShow()) {
        co_await engine::NextFrame();
    }
    // The roof holds the gold text; without one there is no count to run.
    HudRoof* roof = Managers::Calls().roof.OnShow();
    engine::Text* gold = roof ? roof->GetBurnGoldText() : nullptr;
    const SaveData* day = Managers::Game().SaveData();
    if (!gold || !day) {
        co_return;
    }
    // Each coin starts the count again towards the same total; the last one to land settles it.
    engine::tween::Kill(gold);
    co_await UIEffect::UpperText(gold, Util::GetThousandCommaText(day->burnGold), 0.25f, true,
                                 engine::ScrambleMode::Numerals);
}
