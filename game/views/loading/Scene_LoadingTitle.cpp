/*
 * Drives the title screen in two stages: a loading bar with a status line, then a button that
 * leads on. Init binds the widgets first, because the later calls look them up by enumerator, and
 * hides the second stage. StartContinueDelay polls until the user data are in and then shows the
 * button. A click leads to the lobby, or to the tutorial once a day has been started for it.
 * Missing widgets are skipped.
 */
#include "game/views/loading/Scene_LoadingTitle.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/backend/UpdateListManager.h"
#include "game/backend/VersionManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

void Scene_LoadingTitle::Init() {
    UI_Scene::Init();
    Bind<engine::GameObject, Objects>();
    Bind<engine::Slider, Sliders>();
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    Bind<engine::Animator, Animators>();
    BindEvent(GetButton(Buttons::Btn_Update), this, &Scene_LoadingTitle::OnClickUpdate);
    BindEvent(GetButton(Buttons::Btn_Continue), this, &Scene_LoadingTitle::OnClickContinue);
    SetActiveTouch(false);
    SetActiveObject(Objects::BaseGroup, false);
    if (engine::Text* version = GetText(Texts::Text_AppVersion)) {
        version->SetText("v." + VersionManager::ApplicationVersion());
    }
}

void Scene_LoadingTitle::SetLoadingText(const std::string& text) {
    if (engine::Text* line = GetText(Texts::Text_Loading)) {
        line->SetText(text);
    }
}

void Scene_LoadingTitle::MoveBarTo(float target) {
    lastBarTarget_ = target;
    engine::StartRoutine(this, MoveBar(target));
}

engine::Routine Scene_LoadingTitle::MoveBar(float target) {
    // Each step covers a tenth of what is left, so the bar slows as it nears the target: from 0
    // towards 100 it goes 10, 19, 27.1. The gap never closes fully that way, hence the stop at
    // 0.1. A target at or below the current value ends the routine at once, so the bar does not
    // run backwards.
    for (;;) {
        engine::Slider* bar = GetSlider(Sliders::Slider_Loading);
        if (!bar) {
            co_return;
        }
        float value = bar->value();
        if (value >= target - 0.1f) {
            co_return;
        }
        bar->SetValue(value + (target - value) * 0.1f);
        co_await engine::NextFrame();
    }
}

void Scene_LoadingTitle::SetActiveObject(Objects which, bool active) {
    if (engine::GameObject* object = GetObject(which)) {
        object->SetActive(active);
    }
}

void Scene_LoadingTitle::SetActiveTouch(bool active) {
    engine::Button* button = GetButton(Buttons::Btn_Continue);
    if (!button) {
        return;
    }
    button->gameObject()->SetActive(active);
    if (!active) {
        return;
    }
    if (engine::Text* caption = GetText(Texts::Text_Touch)) {
        // Ends a blink still running from an earlier call, so two fades do not work on the same
        // caption. One full blink, out and back, takes 1.6 seconds.
        engine::tween::Kill(caption);
        engine::tween::Fade(caption, 0, 0.8f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void Scene_LoadingTitle::StartContinueDelay() {
    engine::StartRoutine(this, ContinueDelay());
}

engine::Routine Scene_LoadingTitle::ContinueDelay() {
    // There is no time limit: the button stays hidden for as long as the flag is false.
    co_await engine::WaitUntil([] { return Managers::Backend().isLoad_UserData(); });
    SetActiveTouch(true);
}

void Scene_LoadingTitle::ChangeHandle(BurnManager::BurnState state) {
    if (engine::Animator* handle = GetAnimator(Animators::Animator_Handle)) {
        // The enumerator's number goes to the animator unchanged, so renumbering BurnState would
        // change which state the handle shows.
        handle->SetInteger("State", static_cast<int>(state));
    }
}

void Scene_LoadingTitle::OnClickContinue() {
    // One touch moves on; a second one before the scene has gone would start another change.
    SetActiveTouch(false);
    GameManager& game = Managers::Game();
    // Only the presence of the key counts, not its value: a stored 0 leads to the lobby too.
    if (engine::PlayerPrefs::HasKey("Tutorial")) {
        game.ChangeScene(Define::Scene::Lobby);
    } else {
        // The guided first day is a business day of the service like any other: it opens on the
        // start's answer and is cashed up by its id.
        Managers::Backend().StartDay(false, [](const BackendManager::DayOutcome& outcome) {
            if (outcome.error) {
                // Nothing to guide through without a day; the lobby says why at its start.
                Managers::Game().ChangeScene(Define::Scene::Lobby);
                return;
            }
            // The callback captures nothing from this screen and fetches the game manager anew, so
            // it does not depend on the screen still existing when the answer comes.
            Managers::Game().ChangeScene(Define::Scene::Tutorial);
        });
    }
}

void Scene_LoadingTitle::OnClickUpdate() {
    PlayEffectSound("SFX/NormalButtonDown");
    Managers::UpdateList().Init();
}
