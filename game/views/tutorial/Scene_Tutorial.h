#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/tutorial/TutorialScreen.h"
#include "game/views/hud/Scene_Game.h"

class GuestLayer;

/// The tutorial screen: the game screen with a skip button, whose area buttons, roof buttons and
/// gas button stay away until the steps that teach them, and which pulses what a step points at.
class Scene_Tutorial : public Scene_Game, public TutorialScreen {
public:
    BUNGEO_ENUM(Buttons, Btn_TopView, Btn_BottomView, Btn_Skip)

    const char* TypeName() const override { return "Scene_Tutorial"; }

    /// Everything the game screen's Init does, then the skip button and the holds.
    void Init() override;

    /// Every button of this view but the last (the skip button stays).
    void AllActiveButton(bool b) override;
    void SetActiveGasButton(bool b) override;
    float GetScrollValue() const override;

    void TutorialGasEffect() override;
    void StopGasEffect() override;
    /// Pulses `Btn_TopView`, the way to the guests.
    void TutorialButtonEffect() override;
    void StopButtonEffect() override;
    /// Dough: the fastest empty pan. Topping: the pans with plain dough. Flipper: the pans whose
    /// topping waits to be flipped.
    void TutorialPanEffect(Define::TutorialSequence step) override;
    void StopPanEffect() override;
    void TutorialGuestEffect() override;
    void StopGuestEffect() override;
    void TutorialGiveEffect() override;

    void Skip();

    /// The pointing hand over `target` (none hides it), at `localPoint` (the target's own pixels;
    /// its pivot by default); it follows the target and bobs on real time.
    void PointAt(engine::RectTransform* target, engine::Vector2 localPoint = {});

protected:
    void Update() override;
    void OnDestroy() override;
    void BindButtons() override;

private:
    /// The view of the first guest at the order zone, or none.
    static GuestLayer* FirstGuest();

    struct PanPulse {
        engine::Weak<engine::RectTransform> pan;
        engine::Vector3 scale;
        engine::Tween tween;
    };
    std::vector<PanPulse> panPulses;
    engine::Weak<engine::RectTransform> handTarget;
    engine::Vector2 handPoint;
};
