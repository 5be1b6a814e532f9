/*
 * Turns finger taps and key presses into touches on the grill and the guests. OnUpdate hands each
 * finger that has just gone down to Touch, then reads the keys; a pan key also goes through Touch,
 * at the centre of its pan, so CheckTouch and the raycast decide for both. The remaining player
 * keys press a button by name, and the debug keys act directly, neither passing through CheckTouch
 * here.
 */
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
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/data/DataManager.h"
#include "game/present/KeyPress.h"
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
            // Only the frame in which a finger goes down counts, so a held or dragged finger
            // touches once.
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
    // Only a fully stopped clock refuses touches; a slowed or sped-up game still takes them.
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
    // In the tutorial guests join the mask from the Order step on. As the layer is left out of the
    // ray until then, a guest in front of a pan does not block the touch on the pan.
    if (!tutorial.CheckTutorial() || tutorial.CheckOverEqualSequence(Sequence::Order)) {
        mask |= guestMask;
    }
    // With no direction and no length the ray tests just the touched point.
    engine::RaycastHit2D hit = engine::Physics2D::Raycast(world, {0, 0}, 0, mask);
    if (!hit) {
        return;
    }
    auto* handler = hit.collider->gameObject()->GetComponent<ITouchHandler>();
    // The handler has the last word: a pan, for example, refuses while it is turning.
    if (handler && handler->CheckTouch(hit)) {
        handler->ActiveTouch();
    }
}

namespace {

// The pans as the grill lays them out, three to a row from the top: the same block on the keyboard.
struct PanKey {
    engine::Key key;
    const char* label;
};
// The position in this table is the index into the pan list: W stands at 4 and so belongs to
// pens[4].
constexpr PanKey kPanKeys[] = {
    {engine::Key::Alpha1, "1"}, {engine::Key::Alpha2, "2"}, {engine::Key::Alpha3, "3"},
    {engine::Key::Q, "Q"},      {engine::Key::W, "W"},      {engine::Key::E, "E"},
    {engine::Key::A, "A"},      {engine::Key::S, "S"},      {engine::Key::D, "D"},
    {engine::Key::Z, "Z"},      {engine::Key::X, "X"},      {engine::Key::C, "C"}};

// Takes the midpoint of two opposite corners, which is the centre of a rotated rectangle too.
engine::Vector2 CanvasCentre(const engine::GameObject& object) {
    engine::Vector2 corners[4];
    object.transform()->GetRootCorners(corners);
    return (corners[0] + corners[2]) / 2.f;
}

}  // namespace

// Runs every frame once the keyboard is in use, so pans that appear later get their label as well;
// caps already showing are skipped.
void InputManager::ShowPanKeys() {
    const auto& pens = Managers::Pen().pens;
    for (size_t i = 0; i < std::size(kPanKeys) && i < pens.size(); ++i) {
        engine::GameObject* cap = pens[i] ? pens[i]->gameObject()->Find("KeyCap") : nullptr;
        if (!cap || cap->activeSelf()) {
            continue;
        }
        if (engine::Text* text = cap->GetComponent<engine::Text>()) {
            text->SetText(kPanKeys[i].label);
        }
        cap->SetActive(true);
    }
}

void InputManager::ReadKeys() {
    // With the debug keys on, their letters keep their debug meaning.
    auto debugLetter = [](engine::Key key) {
        // Of the three debug letters only S is also a pan key, so with the debug keys on pens[7]
        // has no key.
        return debugKeys && (key == engine::Key::S || key == engine::Key::B || key == engine::Key::R);
    };
    bool used = false;
    const auto& pens = Managers::Pen().pens;
    for (size_t i = 0; i < std::size(kPanKeys) && i < pens.size(); ++i) {
        if (pens[i] && !debugLetter(kPanKeys[i].key) && engine::Input::GetKeyDown(kPanKeys[i].key)) {
            Touch(CanvasCentre(*pens[i]->gameObject()));
            // The key counts as used even when Touch turns it down, so the labels appear anyway.
            used = true;
        }
    }
    if (engine::Input::GetKeyDown(engine::Key::Space)) {
        // The press stands left of the ||. The other way round, a pan key hit in the same frame
        // would short-circuit it and the button would not be pressed.
        used = key_press::PressNamed("Btn_Gas") || used;
    }
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        used = key_press::PressNamed("Btn_Pause") || used;
    }
    if (engine::Input::GetKeyDown(engine::Key::Tab)) {
        // The bottom bar's button to the part out of sight: the counter from the grill and back.
        engine::GameObject* bar = engine::World::Get().Find("Scrollbar_Main");
        auto* scroll = bar ? bar->GetComponent<engine::Scrollbar>() : nullptr;
        // A value of 0.7 presses Btn_BottomView; exactly 0.5, or no scrollbar at all, presses
        // Btn_TopView.
        const bool atGuests = scroll && scroll->value() > 0.5f;
        used = key_press::PressNamed(atGuests ? "Btn_BottomView" : "Btn_TopView") || used;
    }
    // Stands before the debug keys, so those alone do not switch the keyboard labels on.
    if (used) {
        key_press::SetKeyboardInUse(true);
    }
    if (key_press::KeyboardInUse()) {
        ShowPanKeys();
    }
    if (!debugKeys) {
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::R)) {
        const SaveData* day = Managers::Game().SaveData();
        const float adDelay = Managers::Data().TitleValue(Label_TitleData::Receipt_AD_Delay);
        // The ad needs a day that has been open long enough; the receipt opens with or without it.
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
