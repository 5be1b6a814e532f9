#include "game/stand/CartManager.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/state/TutorialState.h"

void CartManager::OnUpdate() {
    CheckOpenTime();
    if (Managers::Game().sequence() != GameManager::GameSequence::Open) {
        // The day closed in this frame: its receipt is what the player sees. A level-up reached
        // in the same frame would open a selection over it, and closing that selection would
        // reopen the day only to close it again with a second receipt.
        return;
    }
    HeatDecrease();
    ExpIncrease();
}

void CartManager::CheckOpenTime() {
    const TutorialState& tutorial = TutorialState::Current();
    if (tutorial.CheckTutorial() && !tutorial.CheckEqualSequence(TutorialState::Sequence::OpenTime)) {
        return;  // the tutorial runs the clock only in its open-time step
    }
    GameManager& game = Managers::Game();
    SaveData* day = game.SaveData();
    if (!day) {
        return;
    }
    if (day->openTime > 0) {
        day->AddOpenTime(-engine::Time::deltaTime());
    } else {
        game.ChangeSequence(GameManager::GameSequence::Close);
    }
}

void CartManager::HeatDecrease() {
    GameManager& game = Managers::Game();
    HudBaseArea* area = game.calls().baseArea.OnShow();
    if (!area) {
        return;  // no base area on screen
    }
    if (game.cartHeat() > area->GetHeatMinValue()) {
        area->TakeHeat(-(engine::Time::deltaTime() * game.heatPerDecrease));
    }
}

void CartManager::ExpIncrease() {
    if (!isExpUpper) {
        return;
    }
    GameManager& game = Managers::Game();
    SaveData* day = game.SaveData();
    HudRoof* roof = game.calls().roof.OnShow();
    if (!roof || !day) {
        return;  // no roof on screen
    }
    const float m = day->cartExpMax;
    const float v = roof->GetExpValue();
    if (v >= 1) {
        day->SetCartExp(day->cartExp - m);
        roof->SetExpValue(0);
        LevelUp(m);
        return;
    }
    const float target = day->cartExp / m;
    const float k = std::clamp(10 * engine::Time::deltaTime(), 0.f, 1.f);
    roof->SetExpValue(v + (target - v) * k);
    const float gap = target - roof->GetExpValue();
    if (gap >= 0 && gap <= 0.05f) {
        isExpUpper = false;
    }
}

void CartManager::LevelUp(float expMax) {
    GameManager& game = Managers::Game();
    game.ChangeSequence(GameManager::GameSequence::Levelup);
    SaveData* day = game.SaveData();
    day->AddCartLevel(1);
    const float upper = game.GetBaseStat(InGame_BaseLabel::CartExpMaxUpperDefault);
    // The next maximum grows from the one just filled and loses its fraction: 100 + 20.5 gives
    // 120.
    day->SetCartExpMax(static_cast<float>(static_cast<int>(expMax + upper)));
    PlayEffectSound("SFX/CartLevelUp");
}
