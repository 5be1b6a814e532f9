/*
 * Shows a warning about the running day's time, animates it on game time and then gives the effect
 * back. Init picks the text by type and starts a single routine: CountRoutine for the countdown,
 * FadeRoutine for the other types. Both finish in Close, which restores the look for the next use
 * of the pooled object and clears the day's isTimeCheck.
 */
#include "game/views/effects/Effect_TimeLimit.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/present/ResourceManager.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

void Effect_TimeLimit::Init() {
    // The effect is pooled: bind its text on the first use only.
    if (!isInit) {
        Bind<engine::Text, Texts>();
        Bind<engine::Image, Images>();
        if (engine::Image* backdrop = GetImage(Images::Img_Backdrop)) {
            // Kept before any fade has touched it, because Close puts this colour back.
            backdropColor = backdrop->color();
        }
        isInit = true;
    }
}

std::string Effect_TimeLimit::WarningText(Define::TimeLimit type, float openTime) {
    switch (type) {
        case Define::TimeLimit::Thirty:
            return Tr("stand.thirty_left");
        case Define::TimeLimit::Counting:
            // The cast drops the fraction: 4.7 shows "4", and anything below 1 shows the closing
            // text instead of "0".
            return openTime < 1 ? Tr("stand.closing") : std::to_string(static_cast<int>(openTime));
        case Define::TimeLimit::Wave:
            return Tr("stand.rush");
    }
    return {};
}

void Effect_TimeLimit::Init(Define::TimeLimit type) {
    Init();
    engine::Text* text = GetText(Texts::Text_WarningTime);
    if (!text) {
        return;
    }
    const SaveData* day = Managers::Game().SaveData();
    // Without a day the time counts as 0, which gives a countdown the closing text.
    text->SetText(WarningText(type, day ? day->openTime : 0));
    if (type == Define::TimeLimit::Counting) {
        engine::StartRoutine(this, CountRoutine());
    } else {
        engine::StartRoutine(this, FadeRoutine());
    }
}

// One second in full, one second fading, so two in all. The text is used unchecked, relying on
// Init to start this only when it exists.
engine::Routine Effect_TimeLimit::FadeRoutine() {
    engine::Text* text = GetText(Texts::Text_WarningTime);
    co_await engine::WaitForSeconds(1);
    engine::tween::Fade(text, 0, 1).SetEase(engine::Ease::Linear);
    if (engine::Image* backdrop = GetImage(Images::Img_Backdrop)) {
        engine::tween::Fade(backdrop, 0, 1).SetEase(engine::Ease::Linear);
    }
    co_await engine::WaitForSeconds(1);
    Close();
}

engine::Routine Effect_TimeLimit::CountRoutine() {
    engine::RectTransform* rect = GetText(Texts::Text_WarningTime)->transform();
    // Starts at double size and shrinks to normal within the one second the number is shown. Like
    // FadeRoutine, this needs the text that Init has checked.
    rect->SetLocalScale({2, 2, 2});
    engine::tween::Scale(rect, 1.f, 1).SetEase(engine::Ease::Linear);
    co_await engine::WaitForSeconds(1);
    Close();
}

// The order matters: completing a fade leaves its target transparent, so colours and scale are
// reset only after the tweens have been completed. Destroy comes last, once the object is ready to
// be used again.
void Effect_TimeLimit::Close() {
    // Every animation in progress anywhere jumps to its end, a pan's turn included.
    engine::tween::CompleteAll();
    engine::StopAllRoutines(this);
    if (engine::Text* text = GetText(Texts::Text_WarningTime)) {
        text->SetColor(engine::Color::white());
        text->transform()->SetLocalScale({1, 1, 1});
    }
    if (engine::Image* backdrop = GetImage(Images::Img_Backdrop)) {
        backdrop->SetColor(backdropColor);
    }
    if (SaveData* day = Managers::Game().SaveData()) {
        day->isTimeCheck = false;
    }
    Managers::Resource().Destroy(gameObject());
}
