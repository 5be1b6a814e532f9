/*
 * Runs one pan from poured dough to finished pastry. A touch on the empty pan shows dough;
 * TurnRoutine, once started, flips the pan in two halves and ends in FinishTurn, which either
 * finishes the pastry at once by a lucky roll or starts BakeRoutine. That routine adds bake time
 * frame by frame and lets the pastry change its own state. Snapshot and Restore carry a pan's
 * content as a state and milliseconds. Init must have succeeded before any routine runs, since
 * they use the pastry without a null check.
 */
#include "game/cooking/PenController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/ToppingController.h"
#include "game/present/SpriteManager.h"
#include "game/present/effects/UIEffect.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/TutorialState.h"

using engine::GameObject;

// The pan's own members are assigned only after every check has passed, so a failed Init leaves
// them as they were.
bool PenController::Init(const PenManager& layout) {
    const int index = PanIndex();
    auto entry = layout.typeDict.find(index);
    if (entry == layout.typeDict.end()) {
        engine::log::Error("PenController.Init: pan " + std::to_string(index) + " (" + name() +
                           ") has no position class in PanData");
        return false;
    }
    GameObject* burnObject = gameObject()->Find("Burn");
    BurnController* pastry = burnObject ? burnObject->GetComponent<BurnController>() : nullptr;
    GameObject* super = gameObject()->Find("Text_Super");
    GameObject* mini = gameObject()->Find("Text_Mini");
    engine::Text* superText = super ? super->GetComponent<engine::Text>() : nullptr;
    engine::Text* miniText = mini ? mini->GetComponent<engine::Text>() : nullptr;
    if (!pastry || !superText || !miniText) {
        engine::log::Error("PenController.Init: pan " + name() +
                           " needs the children Burn (BurnController), Text_Super and Text_Mini (Text)");
        return false;
    }
    if (!pastry->Init(this)) {
        return false;
    }
    burn = pastry;
    // The hitbox and the image are optional here: Init does not fail without them, and their users
    // test for null.
    penHitbox = gameObject()->GetComponent<engine::BoxCollider2D>();
    penRender = gameObject()->GetComponent<engine::Image>();
    panRect = transform();
    type = entry->second;
    turnRotate = layout.turnRotate;
    turnTime = layout.turnTime;
    penValue = layout.values[static_cast<size_t>(type)];
    // The order must match SkillText, whose values PlayTextNotice uses as indices into this array.
    skillTexts = {superText, miniText};
    state = State::IDLE;
    return true;
}

int PenController::PanIndex() const {
    // The place among the siblings is the pan's identity: reordering the pans in the scene gives
    // them other position classes.
    return gameObject()->GetSiblingIndex();
}

bool PenController::CheckTouch(const engine::RaycastHit2D& hit) {
    return state == State::IDLE && hit.transform() == transform();
}

void PenController::ActiveTouch() {
    if (!burn || burn->gameObject()->activeSelf()) {
        return;
    }
    PlayEffectSound("SFX/InputDough");
    if (penHitbox) {
        // With its box off, the pan no longer catches the touch ray, which leaves touches to the
        // pastry's own box.
        penHitbox->SetEnabled(false);
    }
    burn->SetState(BurnManager::BurnState::DOUGH);
    burn->gameObject()->SetActive(true);
}

engine::Routine PenController::TurnRoutine() {
    state = State::ANIMATION;
    // The tween and the wait both run on real time, so they stay in step when the game clock is
    // slowed or stopped. Each half takes turnTime, the whole flip twice that.
    engine::tween::LocalRotate(panRect, turnRotate, turnTime).SetEase(engine::Ease::Linear).SetUpdate(true);
    co_await engine::WaitForSecondsRealtime(turnTime);
    // The topping is hidden half way, which would end a routine that runs on it.
    engine::StartRoutine(this, TurnBackRoutine());
}

engine::Routine PenController::TurnBackRoutine() {
    burn->Make();
    SetPanSprite(SpriteState::TURN);
    engine::tween::LocalRotate(panRect, {0, 0, 0}, turnTime).SetEase(engine::Ease::Linear).SetUpdate(true);
    co_await engine::WaitForSecondsRealtime(turnTime);
    FinishTurn();
}

void PenController::FinishTurn() {
    // Must come before the pastry's ActiveTouch below, which takes a pastry only off an idle pan.
    state = State::IDLE;
    GameManager& game = Managers::Game();
    // Both chances are percentages, and the second roll is made only after the first succeeds.
    // With burnSuccess 20 and burnExcellent 50, about 10 flips in 100 give EXCELLENT, 10 give GOOD
    // and 80 go on to bake.
    if (engine::Random::Range(0.f, 100.f) < game.burnSuccess) {
        PlayTextNotice(Super);
        const bool excellent = engine::Random::Range(0.f, 100.f) < game.burnExcellent();
        burn->SetState(excellent ? BurnManager::BurnState::EXCELLENT : BurnManager::BurnState::GOOD);
        burn->ActiveTouch();
        return;
    }
    // Ends an earlier bake first; two routines on one pastry would both add time and bake it too
    // fast.
    StopBake();
    bakeHandle = engine::StartRoutine(this, BakeRoutine(penValue));
}

engine::Routine PenController::BakeRoutine(float value) {
    GameManager& game = Managers::Game();
    const BurnManager& grades = Managers::Burn();
    const TutorialState& tutorial = TutorialState::Current();
    const float end = grades.cookMaxTimeDict.at(BurnManager::BurnState::VBURNT);
    while (true) {
        // No bake time is added while these waits hold: the day has to be open, and a running
        // tutorial must have reached the Fire step.
        co_await engine::WaitUntil([&game] { return game.sequence() == GameManager::GameSequence::Open; });
        co_await engine::WaitUntil([&tutorial] {
            return !tutorial.CheckTutorial() ||
                   tutorial.CheckOverEqualSequence(TutorialState::Sequence::Fire);
        });
        // The bonus is read anew each frame, so a change during the bake still moves the end. The
        // pastry itself stays in the pan when the routine finishes.
        if (burn->burnTime >= end + game.burnCookTimeBonus) {
            co_return;
        }
        // A pan value of 0.5 with a cart heat of 1 turns a 0.02 s frame into 0.03 s of bake time.
        // Unlike the flip, this uses game time.
        burn->burnTime += engine::Time::deltaTime() * (value + 1) * game.cartHeat();
        burn->ChangeState(burn->burnTime);
        co_await engine::NextFrame();
        // The pastry may have been taken during the wait, so this is tested before more time is
        // added.
        if (!burn->gameObject()->activeSelf()) {
            co_return;
        }
    }
}

void PenController::StopBake() {
    bakeHandle.Stop();
    bakeHandle = {};
}

void PenController::SetPanSprite(SpriteState s) {
    if (penRender) {
        penRender->SetSprite(Managers::Sprite().Get("Pan", static_cast<int>(s)));
    }
}

void PenController::PlayTextNotice(SkillText which) {
    if (engine::Text* text = skillTexts[static_cast<size_t>(which)]) {
        engine::StartRoutine(this, TextNoticeRoutine(text));
    }
}

engine::Routine PenController::TextNoticeRoutine(engine::Text* text) {
    engine::RectTransform* rect = text->transform();
    const engine::Vector3 p = rect->localPosition();
    text->gameObject()->SetActive(true);
    co_await UIEffect::LocalMove(text->gameObject(), p + engine::Vector3(0, 50, 0), engine::Ease::Linear,
                                 0.5f, false);
    // Puts the text back in its resting place; otherwise the next notice would start 50 higher.
    rect->SetLocalPosition(p);
}

std::pair<int, int> PenController::Snapshot() const {
    if (!burn || !burn->gameObject()->activeSelf()) {
        return {static_cast<int>(BurnManager::BurnState::NONE), 0};
    }
    // A pastry still in the first half of its flip shows dough; it comes back flipped.
    BurnManager::BurnState s = burn->State();
    if (s == BurnManager::BurnState::DOUGH && state == State::ANIMATION) {
        s = BurnManager::BurnState::VLOW;
    }
    // Stored as whole milliseconds, rounded: 2.3456 s becomes 2346.
    return {static_cast<int>(s), static_cast<int>(std::lround(burn->burnTime * 1000.0))};
}

void PenController::Restore(int stored, int bakeMs) {
    using S = BurnManager::BurnState;
    // An occupied pan is left as it is, and so is an empty one when the stored number lies outside
    // DOUGH to EXCELLENT.
    if (!burn || burn->gameObject()->activeSelf() || stored < static_cast<int>(S::DOUGH) ||
        stored > static_cast<int>(S::EXCELLENT)) {
        return;
    }
    const auto s = static_cast<S>(stored);
    if (penHitbox) {
        penHitbox->SetEnabled(false);
    }
    burn->SetState(S::DOUGH);
    burn->gameObject()->SetActive(true);
    if (s == S::DOUGH) {
        return;
    }
    burn->Make();
    // Has to follow Make, which leaves the pastry at VLOW and would overwrite the stored state.
    burn->SetState(s);
    // A negative time counts as 0; 2346 comes back as 2.346 s.
    burn->burnTime = static_cast<float>(std::max(bakeMs, 0)) / 1000.0f;
    SetPanSprite(SpriteState::TURN);
    StopBake();
    // Baking goes on from the restored time; if that is already past the end, the routine stops at
    // its first check.
    bakeHandle = engine::StartRoutine(this, BakeRoutine(penValue));
}
