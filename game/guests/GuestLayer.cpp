/*
 * Draws one guest slot for its GuestController: picture, fade, patience bar, enlarged size and
 * give button. Init binds the parts and hooks this view into the controller's events and function
 * slots, through which the controller then calls in. Answers go back through OnChangeStates,
 * OnExitState and OnOrder. OnSpawnUI(true), OnCoFade and OnCoPatient follow one another during a
 * stay, and OnSpawnUI(false) ends it in Clear, which leaves the picture blank for the next guest.
 */
#include "game/guests/GuestLayer.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/resource/Sprite.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/guests/GuestManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/TutorialState.h"

namespace {

/// The lowest part of a guest picture stands behind the counter and takes no touches.
constexpr float kHiddenBottom = 240;
constexpr engine::Vector3 kOrigin{1, 1, 1};
constexpr engine::Vector3 kEnlarged{1.15f, 1.15f, 1};

/// The tutorial's pulse on an element: a punch of its scale, forever, on real time.
void Pulse(engine::RectTransform* rect) {
    engine::tween::PunchScale(rect, {0.1f, 0.1f, 0.1f}, 1, 10, 1)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1)
        .SetUpdate(true);
}

// Killing the tween can leave the element at whatever size the punch had reached, so the scale is
// put back by hand.
void StopPulse(engine::RectTransform* rect) {
    engine::tween::Kill(rect);
    rect->SetLocalScale(kOrigin);
}

}  // namespace

void GuestLayer::Init() {
    Bind<engine::GameObject, Objects>();
    Bind<engine::Image, Images>();
    Bind<engine::Slider, Sliders>();
    Bind<engine::Button, Buttons>();
    Bind<Transform, Transforms>();
    touchBox = gameObject()->GetComponent<engine::BoxCollider2D>();
    isBound = true;
    if (engine::GameObject* figure = GetObject(Objects::Guest)) {
        figure->SetActive(false);
    }
    if (engine::Slider* bar = GetSlider(Sliders::Slider_Patient)) {
        bar->gameObject()->SetActive(false);
    }
    ShowGiveButton(false);
}

void GuestLayer::Init(GuestController* _target) {
    Init();
    // An earlier controller is let go first, so a second Init cannot leave two sets of listeners.
    Unsubscribe();
    target.Reset(_target);
    renderingToken = _target->OnRendering.AddListener([this](int kind) { OnRendering(kind); });
    spawnToken = _target->OnSpawnUI.AddListener([this](bool isIn) { OnSpawnUI(isIn); });
    alphaToken = _target->OnAlphaUI.AddListener([this](bool isActive) { OnChangeAlpha(isActive); });
    checkToken = _target->OnCheckOrderUI.AddListener([this] { OnSetGiveButton(); });
    _target->OnFadeUI = [this](int kind, bool isIn, float length) { return OnCoFade(kind, isIn, length); };
    _target->OnPatientUI = [this](float count, float limit) { return OnCoPatient(count, limit); };
    _target->OnScaleUI = [this](float length) { return OnCoScale(length); };
}

// The listeners and function slots capture this view, so all of them must be cleared before it
// goes. A controller that was destroyed first gives null here, and there is nothing to undo.
void GuestLayer::Unsubscribe() {
    GuestController* controller = target.Get();
    if (!controller) {
        return;
    }
    controller->OnRendering.RemoveListener(renderingToken);
    controller->OnSpawnUI.RemoveListener(spawnToken);
    controller->OnAlphaUI.RemoveListener(alphaToken);
    controller->OnCheckOrderUI.RemoveListener(checkToken);
    controller->OnFadeUI = nullptr;
    controller->OnPatientUI = nullptr;
    controller->OnScaleUI = nullptr;
    target.Reset();
}

void GuestLayer::OnDestroy() {
    Unsubscribe();
}

void GuestLayer::OnRendering(int _index) {
    engine::Image* figure = GetImage(Images::Guest);
    if (!figure) {
        return;
    }
    const SpriteManager& sprites = Managers::Sprite();
    const engine::Sprite* picture = sprites.Get("Guest_" + std::to_string(_index), 0);
    auto anim = sprites.animDict.find(_index);
    // A missing picture or controller is logged, and what was found is still applied; only the
    // resizing needs the picture.
    if (!picture || anim == sprites.animDict.end() || !anim->second) {
        engine::log::Error("GuestLayer: guest kind " + std::to_string(_index) +
                           " has no picture table or animation controller");
    }
    figure->SetSprite(picture);
    if (auto* animator = figure->gameObject()->GetComponent<engine::Animator>();
        animator && anim != sprites.animDict.end()) {
        animator->SetRuntimeAnimatorController(anim->second);
    }
    if (!picture) {
        return;
    }
    engine::RectTransform* rect = figure->transform();
    const engine::Vector2 size = picture->size();
    rect->SetPivot(picture->pivot);
    rect->SetSizeDelta(size);
    rect->SetLocalPosition({0, 0, 0});
    if (touchBox) {
        // For a picture 640 high the box is 640 - 240 = 400 high with its centre at 200 + 240 =
        // 440, so it covers 240 to 640. Both values are turned from pixels to world units.
        const float height = size.y - kHiddenBottom;
        touchBox->SetSize({touchBox->size().x, height / engine::kPixelsPerUnit});
        touchBox->SetOffset({0, (height / 2 + kHiddenBottom) / engine::kPixelsPerUnit});
    }
}

void GuestLayer::OnSpawnUI(bool _isIn) {
    OnChangeStates.Invoke(_isIn ? GuestController::State::SPAWN : GuestController::State::RESPAWN);
    if (engine::GameObject* figure = GetObject(Objects::Guest)) {
        figure->SetActive(_isIn);
    }
    if (engine::Slider* bar = GetSlider(Sliders::Slider_Patient)) {
        bar->gameObject()->SetActive(_isIn);
    }
    if (!_isIn) {
        Clear();
    }
}

void GuestLayer::Clear() {
    if (TutorialState::Current().CheckTutorial()) {
        StopTutorialGiveEffect();
    }
    engine::log::Info("손님 퇴장 완료 처리");
    // Tweens and routines end before the values below are set, or they could write over them.
    // StopAllRoutines also ends the endless loop of IdleRoutine.
    EndTweens();
    engine::StopAllRoutines(this);
    if (engine::Image* figure = GetImage(Images::Guest)) {
        figure->transform()->SetLocalScale(kOrigin);
        figure->SetSprite(nullptr);
        // Transparent black is where the next guest's fade in starts.
        figure->SetColor({0, 0, 0, 0});
        if (auto* animator = figure->gameObject()->GetComponent<engine::Animator>()) {
            animator->SetRuntimeAnimatorController(nullptr);
            animator->SetEnabled(false);
        }
    }
    if (touchBox) {
        touchBox->SetEnabled(true);
    }
    if (engine::Slider* bar = GetSlider(Sliders::Slider_Patient)) {
        bar->SetValue(0);
    }
    ShowGiveButton(false);
}

// The figure has tweens on two targets, the image for colour and its transform for size, so both
// are killed.
void GuestLayer::EndTweens() {
    if (engine::Image* figure = GetImage(Images::Guest)) {
        engine::tween::Kill(figure, true);
        engine::tween::Kill(figure->transform(), true);
    }
    if (engine::Slider* bar = GetSlider(Sliders::Slider_Patient)) {
        StopPulse(bar->transform());
    }
    if (engine::Button* give = GetButton(Buttons::Btn_Give)) {
        StopPulse(give->transform());
    }
}

void GuestLayer::OnDisable() {
    if (isBound) {
        EndTweens();
    }
}

// The two halves of the length go to the colour and then the alpha: 1.1 seconds out means 0.55 to
// turn black and 0.55 to vanish.
engine::Routine GuestLayer::OnCoFade(int _index, bool _isIn, float _animLength) {
    engine::Image* figure = GetImage(Images::Guest);
    if (!figure) {
        co_return;
    }
    if (!_isIn) {
        ShowGiveButton(false);
    }
    // In: from a transparent black to full colour. Out: to a black silhouette, then away.
    const float shade = _isIn ? 1.f : 0.f;
    const engine::Color dark{shade, shade, shade, 1};
    engine::tween::ColorTo(figure, dark, _animLength / 2).SetEase(engine::Ease::Linear);
    // The second condition lets the routine go on when the tween is killed from elsewhere, as
    // OnDisable does; the awaited colour might then never arrive.
    co_await engine::WaitUntil(
        [figure, dark] { return figure->color() == dark || !engine::tween::IsTweening(figure); });
    const float alpha = _isIn ? 1.f : 0.f;
    // On the way in the colour step has already reached alpha 1, so this wait is over almost at
    // once and the entry takes about half its length.
    engine::tween::Fade(figure, alpha, _animLength / 2).SetEase(engine::Ease::Linear);
    co_await engine::WaitUntil(
        [figure, alpha] { return figure->color().a == alpha || !engine::tween::IsTweening(figure); });
    EndTweens();
    if (_isIn) {
        OnChangeAlpha(Managers::Guest().GetSelectActiveGuest());
    }
    // IDLE opens the guest to touches, so it is reported only after the tweens are ended and the
    // colour is set.
    OnChangeStates.Invoke(_isIn ? GuestController::State::IDLE : GuestController::State::RESPAWN);
    // Started, not awaited: its loop does not end by itself, and the controller waits for this
    // fade before it starts the patience count.
    engine::StartRoutine(this, IdleRoutine(_index, _isIn));
}

engine::Routine GuestLayer::IdleRoutine(int _index, bool _isIn) {
    engine::Image* figure = GetImage(Images::Guest);
    auto* animator = figure ? figure->gameObject()->GetComponent<engine::Animator>() : nullptr;
    if (!animator) {
        co_return;
    }
    const auto& anims = Managers::Sprite().animDict;
    if (auto anim = anims.find(_index); anim != anims.end()) {
        animator->SetRuntimeAnimatorController(anim->second);
    }
    animator->SetEnabled(_isIn);
    if (!_isIn || !animator->runtimeAnimatorController()) {
        co_return;
    }
    while (true) {
        co_await engine::WaitUntil(
            [animator] { return animator->GetCurrentAnimatorStateInfo().normalizedTime >= 1; });
        co_await engine::WaitForSeconds(static_cast<float>(engine::Random::Range(4, 6)));
        // Restarts the same state from time 0; otherwise the wait above would pass at once on the
        // next round.
        animator->Play(animator->GetCurrentAnimatorStateInfo().name, 0, 0);
    }
}

// Counts up from _waitTime to _waitTimeMax and fills the bar on the way: 7 of 21 shows a third.
engine::Routine GuestLayer::OnCoPatient(float _waitTime, float _waitTimeMax) {
    engine::Slider* bar = GetSlider(Sliders::Slider_Patient);
    const GameManager& game = Managers::Game();
    float count = _waitTime;
    while (true) {
        // Checked on each round, so patience stands still whenever the sequence is not Open.
        co_await engine::WaitUntil([&game] { return game.sequence() == GameManager::GameSequence::Open; });
        // The tutorial's guest waits for ever, with an empty bar.
        if (TutorialState::Current().CheckTutorial()) {
            co_return;
        }
        if (count >= _waitTimeMax) {
            OnExitState.Invoke();
            co_return;
        }
        // With a limit of 21, a guestPatientPerDecrease of 1 lets the guest stay about 21 seconds,
        // and 0.5 about 42.
        count += game.guestPatientPerDecrease * engine::Time::deltaTime();
        if (bar && _waitTimeMax > 0) {
            bar->SetValue(count / _waitTimeMax);
        }
        co_await engine::NextFrame();
    }
}

engine::Routine GuestLayer::OnCoScale(float _animLength) {
    engine::Image* figure = GetImage(Images::Guest);
    if (!figure) {
        co_return;
    }
    // Read before the tween starts; the same answer later decides whether the give button shows.
    const bool grow = CheckOriginScale();
    engine::tween::Scale(figure->transform(), grow ? kEnlarged : kOrigin, _animLength)
        .SetEase(engine::Ease::OutBack);
    co_await engine::WaitForSeconds(_animLength);
    engine::tween::Kill(figure->transform(), true);
    ShowGiveButton(grow);
    BindEvent(GetButton(Buttons::Btn_Give), this, &GuestLayer::Give);
    if (grow) {
        // The shelf may have changed while the button was hidden, so its state is worked out anew.
        OnSetGiveButton();
    }
}

// Compares the squared distance with 1e-10, so a tiny rounding error still counts as scale 1,
// while the enlarged size gives 0.0225 + 0.0225 = 0.045. A missing figure counts as normal size.
bool GuestLayer::CheckOriginScale() const {
    const engine::Image* figure = GetImage(Images::Guest);
    if (!figure) {
        return true;
    }
    const engine::Vector3 d = figure->transform()->localScale() - kOrigin;
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

// The button works only when the shelf holds the whole order and the tutorial test does not hold
// it back. Without an OnCheckOrder it stays off. The image's raycast target follows, so a button
// that is off takes no touch.
void GuestLayer::OnSetGiveButton() {
    engine::Button* give = GetButton(Buttons::Btn_Give);
    if (!give) {
        return;
    }
    const bool enabled = OnCheckOrder && OnCheckOrder() &&
                         !TutorialState::Current().CheckUnderEqualSequence(TutorialState::Sequence::Order);
    if (auto* image = give->gameObject()->GetComponent<engine::Image>()) {
        image->SetRaycastTarget(enabled);
    }
    give->SetInteractable(enabled);
}

void GuestLayer::Give() {
    PlayEffectSound("SFX/ReceiveSuccess");
    OnOrder.Invoke();
}

// Writes the whole colour, not the alpha alone, so any tint left by a fade turns back to white.
void GuestLayer::OnChangeAlpha(bool _isActive) {
    if (engine::Image* figure = GetImage(Images::Guest)) {
        figure->SetColor({1, 1, 1, _isActive ? 1.f : kDimmedAlpha});
    }
}

void GuestLayer::ShowGiveButton(bool show) {
    if (engine::Button* give = GetButton(Buttons::Btn_Give)) {
        give->gameObject()->SetActive(show);
    }
}

engine::RectTransform* GuestLayer::GetEffectSpawnPoint() const {
    return GetTransform(Transforms::GetEffectSpawn);
}

engine::RectTransform* GuestLayer::GiveEffectSpawnPoint() const {
    return GetTransform(Transforms::GiveEffectSpawn);
}

// The pulse has no end of its own; it runs until StopTutorialGuestEffect or EndTweens stops it.
void GuestLayer::TutorialGuestEffect() {
    if (engine::Slider* bar = GetSlider(Sliders::Slider_Patient)) {
        Pulse(bar->transform());
    }
}

void GuestLayer::StopTutorialGuestEffect() {
    if (engine::Slider* bar = GetSlider(Sliders::Slider_Patient)) {
        StopPulse(bar->transform());
    }
}

void GuestLayer::TutorialGiveEffect() {
    if (engine::Button* give = GetButton(Buttons::Btn_Give)) {
        Pulse(give->transform());
    }
}

void GuestLayer::StopTutorialGiveEffect() {
    if (engine::Button* give = GetButton(Buttons::Btn_Give)) {
        StopPulse(give->transform());
    }
}
