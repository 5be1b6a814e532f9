#pragma once

#include <string>

#include "engine/routine/Routine.h"
#include "game/cooking/BurnManager.h"
#include "game/present/UI_Scene.h"

/// The title screen of the loading scene: the progress bar (0 to 100) with a handle that shows a
/// bake state, the status line and the version in `LoadingGroup`; the touch-to-continue screen in
/// `BaseGroup`, with the update-notes button.
class Scene_LoadingTitle : public UI_Scene {
public:
    BUNGEO_ENUM(Objects, LoadingGroup, BaseGroup)
    BUNGEO_ENUM(Sliders, Slider_Loading)
    BUNGEO_ENUM(Buttons, Btn_Continue, Btn_Update)
    BUNGEO_ENUM(Texts, Text_Loading, Text_Touch, Text_AppVersion)
    BUNGEO_ENUM(Animators, Animator_Handle)

    const char* TypeName() const override { return "Scene_LoadingTitle"; }

    void Init() override;
    void SetLoadingText(const std::string& text);
    /// Starts moving the bar a tenth of the way to `target` every frame, until it is within 0.1.
    /// Several moves may run at once; each applies its own step.
    void MoveBarTo(float target);
    void SetActiveObject(Objects which, bool active);
    /// true: shows Btn_Continue and makes the touch caption blink; false only hides the button.
    void SetActiveTouch(bool active);
    /// Enables the touch as soon as the player data have been applied.
    void StartContinueDelay();
    /// The handle's animator parameter "State".
    void ChangeHandle(BurnManager::BurnState state);

    /// The target of the bar move started last (tests, tools); -1 before the first.
    float lastBarTarget() const { return lastBarTarget_; }

private:
    engine::Routine MoveBar(float target);
    engine::Routine ContinueDelay();
    void OnClickContinue();
    void OnClickUpdate();

    float lastBarTarget_ = -1;
};
