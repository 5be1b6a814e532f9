/*
 * Turns the game screen into the one the tutorial drives: Init holds back the buttons that are
 * taught later, then attaches the screen to the tutorial manager, and OnDestroy detaches it. An
 * effect method starts a pulse and hands its target to PointAt; the matching Stop method ends the
 * pulse and clears the target. One hand serves all the effects, so the latest PointAt wins, and
 * Update keeps it on the remembered target frame by frame. Pan pulses are also remembered in
 * panPulses, because each pan has to get its own scale back.
 */
#include "game/views/tutorial/Scene_Tutorial.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/cooking/ToppingController.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/present/Util.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameCalls.h"
#include "game/state/Managers.h"
#include "game/tutorial/TutorialManager.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Roof.h"

namespace {

constexpr engine::Vector3 kPulse{0.1f, 0.1f, 0.1f};
/// The pointing hand's fingertip rests this far right and down of its target's centre (world units)
/// and bobs as far again, once per period.
constexpr float kHandOffset = 0.2f;
// Seconds of real time for one bob, out and back.
constexpr double kHandPeriod = 0.8;

/// The tutorial's pulse: a punch of the scale, 1 s, 10 vibrations, looping on real time.
engine::Tween Pulse(engine::RectTransform* rect) {
    return engine::tween::PunchScale(rect, kPulse, 1, 10, 1)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1)
        .SetUpdate(true);
}

// Killing the tween leaves the scale wherever the punch had got to, so it is put back to 1 by
// hand. That suits the area button only; pans have a scale of their own and go through
// StopPanEffect instead.
void StopPulse(engine::RectTransform* rect) {
    engine::tween::Kill(rect);
    rect->SetLocalScale({1, 1, 1});
}

// An empty pan may still own a burn object that is merely switched off, so the active flag
// decides, not the pointer.
bool HasPastry(const PenController& pan) {
    return pan.burn && pan.burn->gameObject()->activeSelf();
}

// HasPastry comes first both to guard `burn` against null and because a topping's own flag may
// still be on while the pastry is off.
bool HasTopping(const PenController& pan) {
    return HasPastry(pan) && pan.burn->topping && pan.burn->topping->gameObject()->activeSelf();
}

}  // namespace

void Scene_Tutorial::Init() {
    Scene_Game::Init();
    BindEvent(GetButton(Buttons::Btn_Skip), this, &Scene_Tutorial::Skip);

    AllActiveButton(false);
    if (roof) {
        roof->AllActiveButton(false);
    }
    SetActiveGasButton(false);

    // Attached last, so the tutorial gets a screen whose buttons are already held back.
    Managers::Tutorial().screen.Attach(*this, *this);
}

void Scene_Tutorial::BindButtons() {
    // The same first two members as the game screen's, so its handlers find their buttons.
    Bind<engine::Button, Buttons>();
}

// The managers may already be gone when the whole game shuts down, so the instance is checked
// before the tutorial is reached through it.
void Scene_Tutorial::OnDestroy() {
    Scene_Game::OnDestroy();
    if (Managers::Instance()) {
        Managers::Tutorial().screen.Detach(*this);
    }
}

// Update is run at once so that the hand moves, shows or hides now and not a frame later.
void Scene_Tutorial::PointAt(engine::RectTransform* target, engine::Vector2 localPoint) {
    handTarget = target;
    handPoint = localPoint;
    Update();
}

void Scene_Tutorial::Update() {
    engine::GameObject* hand = Util::FindChild(gameObject(), "TutorialHand", false);
    if (!hand) {
        return;
    }
    // The target is held weakly: if it has been destroyed this gives null and the hand hides.
    engine::RectTransform* target = handTarget.Get();
    // Checked every frame, so the hand vanishes while the target or a parent of it is off and
    // returns by itself when it shows. A target can therefore be given before it is visible.
    const bool shown = target && target->gameObject()->activeInHierarchy();
    if (hand->activeSelf() != shown) {
        hand->SetActive(shown);
    }
    if (!shown) {
        return;
    }
    // The phase runs from 0 to 1 within each period, and the cosine turns it into a smooth swing
    // between one and two offsets. At 2.0 s the remainder is 0.4 s, the phase 0.5 and the bob 0.4
    // units; at phase 0 it is 0.2.
    const double phase = std::fmod(engine::Time::unscaledTime(), kHandPeriod) / kHandPeriod;
    const float bob =
        kHandOffset * (1 + static_cast<float>(0.5 * (1 - std::cos(phase * 2 * std::numbers::pi))));
    // The point is taken through the target's transform to the canvas root, so the target's own
    // position and scale, a running pulse included, carry the hand along. The bob is in world
    // units and is turned into pixels before it is added.
    const engine::Vector2 at = target->LocalToRoot().Apply(handPoint);
    hand->transform()->SetCanvasPosition(at + engine::Vector2{bob, -bob} * engine::kPixelsPerUnit);
}

void Scene_Tutorial::AllActiveButton(bool b) {
    // The skip button is left out on purpose: the player can leave at any step.
    for (Buttons button : {Buttons::Btn_TopView, Buttons::Btn_BottomView}) {
        if (engine::Button* btn = GetButton(button)) {
            btn->gameObject()->SetActive(b);
        }
    }
}

void Scene_Tutorial::SetActiveGasButton(bool b) {
    if (baseArea) {
        baseArea->SetActiveGas(b);
    }
}

float Scene_Tutorial::GetScrollValue() const {
    engine::Scrollbar* bar = GetScrollbar(Scrollbars::Scrollbar_Main);
    return bar ? bar->value() : 0;
}

void Scene_Tutorial::TutorialGasEffect() {
    if (baseArea) {
        baseArea->TutorialGasEffect();
        engine::Button* gas = baseArea->GetButton(BaseArea::Buttons::Btn_Gas);
        // A missing button gives null, which hides the hand instead of leaving it on an earlier
        // target.
        PointAt(gas ? gas->transform() : nullptr);
    }
}

void Scene_Tutorial::StopGasEffect() {
    if (baseArea) {
        baseArea->StopTutorialPulse();
    }
    PointAt(nullptr);
}

void Scene_Tutorial::TutorialButtonEffect() {
    if (engine::Button* top = GetButton(Buttons::Btn_TopView)) {
        Pulse(top->transform());
        PointAt(top->transform());
    }
}

void Scene_Tutorial::StopButtonEffect() {
    if (engine::Button* top = GetButton(Buttons::Btn_TopView)) {
        StopPulse(top->transform());
    }
    PointAt(nullptr);
}

void Scene_Tutorial::TutorialPanEffect(Define::TutorialSequence step) {
    // Must come before the scales are read below: a pan still pulsing from an earlier step would
    // have its mid-punch scale stored as its own.
    StopPanEffect();
    std::vector<PenController*> pans;
    PenController* fastestEmpty = nullptr;
    for (PenController* pan : Managers::Pen().pens) {
        if (!pan || !pan->initialised()) {
            continue;
        }
        switch (step) {
            case Define::TutorialSequence::Dough:
                // The comparison is strict, so the first of equally fast pans is kept: with empty
                // pans of penValue 1, 2 and 2 the second is chosen.
                if (!HasPastry(*pan) && (!fastestEmpty || pan->penValue > fastestEmpty->penValue)) {
                    fastestEmpty = pan;
                }
                break;
            case Define::TutorialSequence::Topping:
                // Plain pastry counts only in the DOUGH state; in any other burn state the pan is
                // passed over.
                if (HasPastry(*pan) && !HasTopping(*pan) && pan->burn->State() == Define::BurnState::DOUGH) {
                    pans.push_back(pan);
                }
                break;
            case Define::TutorialSequence::Flipper:
                if (HasTopping(*pan) && pan->state == PenController::State::IDLE) {
                    pans.push_back(pan);
                }
                break;
            default:
                break;
        }
    }
    if (fastestEmpty) {
        pans.push_back(fastestEmpty);
    }
    // Only the scale is pulsed, through its own tween (the pan's flip turns the same transform), and
    // around the pan's own scale, which the grill's layout sets.
    for (PenController* pan : pans) {
        engine::RectTransform* rect = pan->transform();
        // The scale is stored beside the tween so that StopPanEffect can restore it exactly.
        panPulses.push_back({rect, rect->localScale(), Pulse(rect)});
    }
    // Several pans may pulse, but the single hand takes the first in the manager's order. With
    // none suitable it is hidden.
    PointAt(pans.empty() ? nullptr : pans.front()->transform());
}

void Scene_Tutorial::StopPanEffect() {
    for (const PanPulse& pulse : panPulses) {
        // The tween is ended by its own handle, which leaves other tweens on the same transform,
        // such as the flip, running. The scale is restored afterwards, and only if the pan still
        // exists.
        pulse.tween.Kill();
        if (engine::RectTransform* rect = pulse.pan.Get()) {
            rect->SetLocalScale(pulse.scale);
        }
    }
    panPulses.clear();
    PointAt(nullptr);
}

void Scene_Tutorial::TutorialGuestEffect() {
    if (GuestLayer* guest = FirstGuest()) {
        guest->TutorialGuestEffect();
        // Where the finger must land: the middle of the guest's touch box, at its head (the
        // figure's pivot is at its feet, behind the counter).
        auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
        PointAt(guest->transform(), box ? box->offset() * engine::kPixelsPerUnit : engine::Vector2{});
    }
}

void Scene_Tutorial::StopGuestEffect() {
    if (GuestLayer* guest = FirstGuest()) {
        guest->StopTutorialGuestEffect();
    }
    PointAt(nullptr);
}

void Scene_Tutorial::TutorialGiveEffect() {
    if (GuestLayer* guest = FirstGuest()) {
        guest->TutorialGiveEffect();
        engine::Button* give = guest->GetButton(GuestLayer::Buttons::Btn_Give);
        // The hand waits for the button: it shows once the guest has grown to hand it out.
        PointAt(give ? give->transform() : nullptr);
    }
}

// Only the front of the list is looked at: if it is null the answer is null, even when later
// guests exist. The callers then skip the guest's part.
GuestLayer* Scene_Tutorial::FirstGuest() {
    const std::vector<GuestController*>& guests = Managers::Guest().activeGuest;
    return guests.empty() || !guests.front() ? nullptr : guests.front()->guestUI();
}

// Only asks: the tutorial goes on until the popup's own exit button ends it.
void Scene_Tutorial::Skip() {
    PlayEffectSound("SFX/NormalButtonDown");
    Managers::Calls().screens.Call(&GameScreens::ShowPopup, "Popup_SkipTutorial");
}
