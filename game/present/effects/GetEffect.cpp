/*
 * Shows a gold amount and floats it upward: Play() fills the text and starts Rise(), which moves
 * the object, waits out the tween and hands the object to the resource manager's Destroy().
 */
#include "game/present/effects/GetEffect.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "game/present/ResourceManager.h"
#include "game/present/UiLinks.h"

void GetEffect::Init() {
    Bind<engine::Text, Texts>();
    isInit = true;
}

void GetEffect::Play(int value) {
    if (!isInit) {
        Init();
    }
    if (engine::Text* text = GetText(Texts::Text_GetGold)) {
        text->SetText("+" + std::to_string(value));
    }
    engine::StartRoutine(this, Rise(*this));
}

engine::Routine GetEffect::Rise(UI_Base& floater) {
    engine::RectTransform* rect = floater.transform();
    engine::tween::LocalMoveY(rect, kRise, kRiseTime).SetRelative().SetEase(engine::Ease::Linear);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    co_await engine::WaitForSeconds(kRiseTime);
    // A rise begun between frames still has its last step to come: end it before going home.
    engine::tween::Kill(rect);
    // The move is relative, so a reused copy must start from zero again; left at y = 50, its next
    // rise would end at 100.
    rect->SetLocalPosition({0, 0, 0});
    UiLinks::Resource().Destroy(floater.gameObject());
}
