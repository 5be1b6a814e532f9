/*
 * Each routine starts one tween and then waits for the tween's length, so a caller that awaits it
 * carries on when the motion is due to be over. The wait is a timer of its own: killing the tween
 * early does not shorten it.
 */
#include "game/present/effects/UIEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/routine/Waits.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

engine::Routine UIEffect::LinearAround(engine::RectTransform* target, float power, int jumpCount,
                                       float animLength) {
    engine::Vector3 from = target->position();
    // Only x and y are scattered, each by up to one unit; z goes to 0 whatever the start was.
    engine::Vector3 to{from.x + engine::Random::Range(-1.f, 1.f), from.y + engine::Random::Range(-1.f, 1.f),
                       0};
    engine::tween::Jump(target, to, power, jumpCount, animLength).SetEase(engine::Ease::Linear);
    co_await engine::WaitForSeconds(animLength);
}

engine::Routine UIEffect::LocalMove(engine::GameObject* target, engine::Vector3 end, engine::Ease ease,
                                    float animLength, bool isActive) {
    // The target may be destroyed during the wait, and it is needed again afterwards. The weak
    // handle then answers null and SetActive() is skipped, where the raw pointer would dangle.
    engine::Weak<engine::GameObject> life(target);
    engine::tween::LocalMove(target->transform(), end, animLength).SetEase(ease);
    co_await engine::WaitForSeconds(animLength);
    if (engine::GameObject* still = life.Get()) {
        still->SetActive(isActive);
    }
}

engine::Routine UIEffect::Move(engine::RectTransform* target, engine::Vector3 end, engine::Ease ease,
                               float animLength) {
    engine::tween::Move(target, end, animLength).SetEase(ease);
    co_await engine::WaitForSeconds(animLength);
}

engine::Routine UIEffect::UpperText(engine::Text* target, std::string endValue, float animLength,
                                    bool isRichText, engine::ScrambleMode scramble) {
    engine::tween::TextTo(target, std::move(endValue), animLength, isRichText, scramble)
        .SetEase(engine::Ease::Linear);
    co_await engine::WaitForSeconds(animLength);
}
