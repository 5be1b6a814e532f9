#include "game/cooking/InputManager.h"

#include "game/cooking/BurnManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/WorldPoint.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/data/DataManager.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/ITouchHandler.h"
#include "game/state/Managers.h"
#include "game/state/TutorialState.h"

using Sequence = TutorialState::Sequence;

void InputManager::OnUpdate() {
    const int fingers = engine::Input::touchCount();
    // Three or more fingers at once are a palm or a fumble, not taps: none of them counts.
    if (fingers == 1 || fingers == 2) {
        for (int i = 0; i < fingers; ++i) {
            const engine::Touch& touch = engine::Input::GetTouch(i);
            if (touch.phase == engine::TouchPhase::Began) {
                Touch(touch.position);
            }
        }
    }
    ReadKeys();
}

bool InputManager::CheckTouch() const {
    const TutorialState& tutorial = TutorialState::Current();
    if (tutorial.CheckUnderEqualSequence(Sequence::Name)) {
        return false;
    }
    if (Managers::Game().sequence() != GameManager::GameSequence::Open) {
        return false;
    }
    if (engine::EventSystem::IsPointerOverGameObject(pointerID)) {
        return false;
    }
    return engine::Time::timeScale() != 0;
}

void InputManager::Touch(engine::Vector2 screenPosition) {
    if (!CheckTouch()) {
        return;
    }
    const engine::Vector2 world = engine::ScreenToWorldPoint(screenPosition);
    const TutorialState& tutorial = TutorialState::Current();
    static const int grillMask = engine::LayerMask::GetMask({"Pan", "Burn", "Topping"});
    static const int guestMask = engine::LayerMask::GetMask({"Guest"});
    int mask = grillMask;
    if (!tutorial.CheckTutorial() || tutorial.CheckOverEqualSequence(Sequence::Order)) {
        mask |= guestMask;
    }
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(world, {0, 0}, 0, mask);
    if (!hit) {
        return;
    }
    auto* handler = hit.collider->gameObject()->GetComponent<ITouchHandler>();
    if (handler && handler->CheckTouch(hit)) {
        handler->ActiveTouch();
    }
}

namespace {

// The pans as the grill lays them out, three to a row from the top: the same block on the keyboard.
constexpr engine::Key kPanKeys[] = {engine::Key::Alpha1, engine::Key::Alpha2, engine::Key::Alpha3,
                                    engine::Key::Q,      engine::Key::W,      engine::Key::E,
                                    engine::Key::A,      engine::Key::S,      engine::Key::D,
                                    engine::Key::Z,      engine::Key::X,      engine::Key::C};

engine::Vector2 CanvasCentre(const engine::GameObject& object) {
    engine::Vector2 corners[4];
    object.transform()->GetRootCorners(corners);
    return (corners[0] + corners[2]) / 2.f;
}

/// Presses the named button where a finger would, so a key goes through everything a touch does
/// (a hidden, locked or covered button does nothing).
void PressButton(std::string_view name) {
    engine::GameObject* button = engine::World::Get().Find(name);
    if (!button || !button->activeInHierarchy()) {
        return;
    }
    constexpr int kKeyboardFinger = 9;
    const engine::Vector2 at = CanvasCentre(*button);
    engine::Input::InjectTouchDown(kKeyboardFinger, at);
    engine::Input::InjectTouchUp(kKeyboardFinger, at);
}

}  // namespace

void InputManager::ReadKeys() {
    // With the debug keys on, their letters keep their debug meaning.
    auto debugLetter = [](engine::Key key) {
        return debugKeys && (key == engine::Key::S || key == engine::Key::B || key == engine::Key::R);
    };
    const auto& pens = Managers::Pen().pens;
    for (size_t i = 0; i < std::size(kPanKeys) && i < pens.size(); ++i) {
        if (pens[i] && !debugLetter(kPanKeys[i]) && engine::Input::GetKeyDown(kPanKeys[i])) {
            Touch(CanvasCentre(*pens[i]->gameObject()));
        }
    }
    if (engine::Input::GetKeyDown(engine::Key::Space)) {
        PressButton("Btn_Gas");
    }
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        PressButton("Btn_Pause");
    }
    if (!debugKeys) {
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::R)) {
        const SaveData* day = Managers::Game().SaveData();
        const float adDelay = Managers::Data().TitleValue(Label_TitleData::Receipt_AD_Delay);
        if (day && day->totalOpenTime >= adDelay) {
            Managers::Calls().services.Call(&DayServices::PlayAd, Define::ADType::Interstitial);
        }
        Managers::Calls().screens.Call(&GameScreens::ShowPopup, "Popup_Receipt");
    }
    if (engine::Input::GetKeyDown(engine::Key::S)) {
        Managers::Calls().screens.Call(&GameScreens::ShowPopup, "Popup_Select");
    }
    if (engine::Input::GetKeyDown(engine::Key::B)) {
        Managers::Game().InputCreate(static_cast<BurnManager::BurnState>(engine::Random::Range(1, 5)));
    }
}
