/*
 * Runs one pastry on a pan: its bake state, sprite, cue mark and touches. `Init` has to succeed
 * first, since `Make` uses `topping` and `rect` unchecked. A touch on dough brings up the topping,
 * `Make` turns the pastry and starts it at VLOW, and `ChangeState` raises the grade with the
 * baking time. `PickBurn` hands the result to the game manager and deactivates the object, and
 * `OnDisable` readies it for the next use.
 */
#include "game/cooking/BurnController.h"

#include "game/cooking/BakeCue.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/resource/Sprite.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/ui/Image.h"
#include "game/cooking/PenController.h"
#include "game/cooking/ToppingController.h"
#include "game/present/SpriteManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/TutorialState.h"

using engine::GameObject;
using BurnState = BurnManager::BurnState;

bool BurnController::Init(PenController* owner) {
    pen = owner;
    GameObject* toppingObject = gameObject()->Find("Topping");
    topping = toppingObject ? toppingObject->GetComponent<ToppingController>() : nullptr;
    if (!topping) {
        engine::log::Error("BurnController.Init: the pastry of " + (owner ? owner->name() : name()) +
                           " needs a child Topping with a ToppingController");
        return false;
    }
    topping->Bind(owner);
    burnHitbox = gameObject()->GetComponent<engine::BoxCollider2D>();
    burnRender = gameObject()->GetComponent<engine::Image>();
    rect = transform();
    // Kept so that `OnDisable` can undo the turn to `targetRotate` made by `Make`.
    originRotate = rect->localEulerAngles();
    targetRotate = {0, 0, -90};
    burnTime = 0;
    return true;
}

void BurnController::SetState(BurnState s) {
    state = s;
    // The state's number doubles as the index into the "Burns" sprites, so the enum and that set
    // must keep the same order. NONE is sent to index 0 explicitly.
    SettingSize(s == BurnState::NONE ? 0 : static_cast<int>(s));
    ShowCue();
}

// Looks the mark up under the pastry's parent, the pan; null when there is no parent, no "BakeCue"
// child or no image on it.
engine::Image* BurnController::Cue() const {
    engine::RectTransform* panTransform = transform()->parent();
    GameObject* cue = panTransform ? panTransform->gameObject()->Find("BakeCue") : nullptr;
    return cue ? cue->GetComponent<engine::Image>() : nullptr;
}

void BurnController::ShowCue() {
    engine::Image* cue = Cue();
    if (!cue) {
        return;
    }
    // The mark stands on the pan, upright whichever way the pastry lies.
    const engine::Sprite* mark = gameObject()->activeInHierarchy() ? bake_cue::For(state) : nullptr;
    // Without a mark the old sprite stays set and the object is merely hidden.
    if (mark) {
        cue->SetSprite(mark);
    }
    cue->gameObject()->SetActive(mark != nullptr);
}

void BurnController::SettingSize(int i) {
    const engine::Sprite* sprite = Managers::Sprite().Get("Burns", i);
    if (burnRender) {
        burnRender->SetSprite(sprite);
    }
    // Scales the rectangle with the sprite: one of 100 by 50 gives a size delta of 120 by 60. A
    // missing sprite leaves the size as it was.
    if (sprite && rect) {
        rect->SetSizeDelta(sprite->size() * 1.2f);
    }
}

bool BurnController::CheckTouch(const engine::RaycastHit2D& hit) {
    return hit.transform() == transform();
}

void BurnController::ActiveTouch() {
    if (!topping || topping->gameObject()->activeSelf()) {
        return;  // the topping waits to be flipped
    }
    if (state == BurnState::DOUGH) {
        PlayEffectSound("SFX/InputDough");
        // The pastry takes no hits while the topping is up; `Make` switches its hitbox on again.
        if (burnHitbox) {
            burnHitbox->SetEnabled(false);
        }
        topping->gameObject()->SetActive(true);
        return;
    }
    // A baked pastry can be picked only while the pen is idle; otherwise the touch does nothing.
    if (pen && pen->state == PenController::State::IDLE) {
        PlayEffectSound("SFX/PickBurn");
        PickBurn();
    }
}

void BurnController::Make() {
    SetState(BurnState::VLOW);
    rect->SetLocalEulerAngles(targetRotate);
    if (burnHitbox) {
        burnHitbox->SetEnabled(true);
    }
    // Has to be hidden here, because `ActiveTouch` ignores touches as long as the topping is
    // active.
    topping->gameObject()->SetActive(false);
}

bool BurnController::RollExcellent() const {
    // The setting is a percentage: 5 succeeds for about five draws in a hundred, and 0 never does.
    return engine::Random::Range(0.f, 100.f) < Managers::Game().burnExcellent();
}

void BurnController::ChangeState(float time) {
    const bool tutorial = TutorialState::Current().CheckTutorial();
    // EXCELLENT is final, and NONE and DOUGH are not baking. The tutorial holds the pastry at
    // GOOD, so it cannot burn there.
    if (state == BurnState::EXCELLENT || state == BurnState::NONE || state == BurnState::DOUGH ||
        (tutorial && state == BurnState::GOOD)) {
        return;
    }
    const BurnManager& grades = Managers::Burn();
    const float bonus = Managers::Game().burnCookTimeBonus;
    float lo = grades.cookMinTimeDict.at(state);
    // The bonus shifts both limits, but a lower limit of 0 stays. With a bonus of 2, ranges of 0
    // to 5 and 5 to 10 become 0 to 7 and 7 to 12. If the 0 moved too, a time of 1 would fall
    // outside the first range and raise the grade at once.
    if (lo > 0) {
        lo += bonus;
    }
    const float hi = grades.cookMaxTimeDict.at(state) + bonus;
    // VBURNT stops here, so the step below cannot go past it. The lookups above run first and `at`
    // throws on an absent key, so VBURNT needs an entry in both tables as well.
    if ((lo <= time && time < hi) || state == BurnState::VBURNT) {
        return;
    }
    PlayEffectSound("SFX/Grilled");
    // Moves one grade per call and relies on the enum listing the grades in baking order.
    SetState(static_cast<BurnState>(static_cast<int>(state) + 1));
    // Rolled once, on arrival at GOOD; a failed roll is not repeated while the pastry stays there.
    if (state == BurnState::GOOD && RollExcellent()) {
        SetState(BurnState::EXCELLENT);
    }
}

void BurnController::PickBurn() {
    if (GameObject* creator = engine::World::Get().FindWithTag("BurnCreator")) {
        creator->transform()->SetPosition(transform()->position());
    }
    if (pen->penHitbox) {
        pen->penHitbox->SetEnabled(true);
    }
    pen->SetPanSprite(PenController::SpriteState::IDLE);
    int n = 1;
    // `burnDouble` is a percentage as well; a hit hands over two pastries for one.
    if (engine::Random::Range(0.f, 100.f) < Managers::Game().burnDouble) {
        pen->PlayTextNotice(PenController::Mini);
        n = 2;
    }
    // Passes the state on before it is cleared below. Deactivating comes last, as it sets off the
    // reset in `OnDisable`.
    Managers::Game().InputCreate(state, n);
    state = BurnState::NONE;
    SettingSize(0);
    gameObject()->SetActive(false);
}

// Checks each pointer, since the object may be disabled before `Init` has filled them. It leaves
// `state` alone; `PickBurn` has already set it to NONE on its own path.
void BurnController::OnDisable() {
    if (engine::Image* cue = Cue()) {
        cue->gameObject()->SetActive(false);
    }
    if (pen) {
        pen->StopBake();
    }
    if (rect) {
        rect->SetLocalEulerAngles(originRotate);
    }
    if (burnHitbox) {
        burnHitbox->SetEnabled(true);
    }
    burnTime = 0;
    if (topping) {
        topping->gameObject()->SetActive(false);
    }
}
