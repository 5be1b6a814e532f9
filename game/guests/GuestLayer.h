#pragma once

#include <functional>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "engine/ui/UIEvent.h"
#include "game/guests/GuestController.h"
#include "game/present/UI_Base.h"

namespace engine {
class BoxCollider2D;
class RectTransform;
}  // namespace engine

/// The drawing of one order-zone slot: the guest figure with its picture and idle animation, the
/// patience bar, the give button and the two anchors of the pay effects. It follows its
/// GuestController through the controller's events and answers through its own.
class GuestLayer : public UI_Base {
public:
    BUNGEO_ENUM(Objects, Guest)
    BUNGEO_ENUM(Images, Guest)
    BUNGEO_ENUM(Sliders, Slider_Patient)
    BUNGEO_ENUM(Buttons, Btn_Give)
    BUNGEO_ENUM(Transforms, GetEffectSpawn, GiveEffectSpawn)

    using StateFunction = engine::UIEvent<>;
    using ChangeStates = engine::UIEvent<GuestController::State>;
    using CheckFunction = std::function<bool()>;

    /// The figure's opacity while another guest is selected.
    static constexpr float kDimmedAlpha = 0.43137255f;

    const char* TypeName() const override { return "GuestLayer"; }

    /// Binds and hides the figure, the bar and the give button.
    void Init() override;
    /// Binds, then takes the requests of `_target` (the controller on the same slot).
    void Init(GuestController* _target);

    void OnRendering(int _index);
    void OnSpawnUI(bool _isIn);
    engine::Routine OnCoFade(int _index, bool _isIn, float _animLength);
    engine::Routine OnCoPatient(float _waitTime, float _waitTimeMax);
    engine::Routine OnCoScale(float _animLength);
    void OnChangeAlpha(bool _isActive);
    void OnSetGiveButton();
    bool CheckOriginScale() const;
    void Clear();
    void Give();

    engine::RectTransform* GetEffectSpawnPoint() const;
    engine::RectTransform* GiveEffectSpawnPoint() const;

    // The tutorial's pulses on the patience bar and on the give button, and their stops.
    void TutorialGuestEffect();
    void StopTutorialGuestEffect();
    void TutorialGiveEffect();
    void StopTutorialGiveEffect();

    StateFunction OnExitState;
    StateFunction OnOrder;
    ChangeStates OnChangeStates;
    CheckFunction OnCheckOrder;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine IdleRoutine(int _index, bool _isIn);
    /// Ends the tweens of the figure, the bar and the button at their end values.
    void EndTweens();
    void ShowGiveButton(bool show);
    void Unsubscribe();

    bool isBound = false;
    engine::BoxCollider2D* touchBox = nullptr;
    engine::Weak<GuestController> target;
    int renderingToken = 0;
    int spawnToken = 0;
    int alphaToken = 0;
    int checkToken = 0;
};
