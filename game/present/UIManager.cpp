/*
 * Places interface rectangles, finds or makes the shared UI root, and keeps the popup stack and
 * the canvas sorting order. SetCanvas raises order for a sorted canvas and ClosePopupUI lowers it
 * for each entry removed, so the two have to stay paired.
 */
#include "game/present/UIManager.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"

using engine::GameObject;

void UIManager::FullStretch(engine::RectTransform* rect) {
    rect->SetLocalScale({1, 1, 1});
    rect->SetLocalPosition({0, 0, 0});
    // The anchors come first because size delta is measured against them; once they are stretched,
    // zero means as large as the parent.
    Extension::SetAnchor(rect, Define::AnchorPresets::StretchAll);
    rect->SetSizeDelta({0, 0});
}

void UIManager::PlaceAlarm(engine::RectTransform* rect) {
    rect->SetLocalScale({1, 1, 1});
    Extension::SetAnchor(rect, Define::AnchorPresets::HorStretchMiddle);
    rect->SetSizeDelta({0, 110});
}

GameObject* UIManager::Root() {
    if (GameObject* root = engine::World::Get().Find("@UI_Root")) {
        return root;
    }
    return GameObject::Create("@UI_Root");
}

GameObject* UIManager::Child(const char* name) {
    return Root()->Find(name);
}

int UIManager::popupCount() const {
    // Entries are weak, so a popup destroyed elsewhere can still have a place in the stack but is
    // not counted.
    int n = 0;
    for (const auto& p : popupStack) {
        n += p ? 1 : 0;
    }
    return n;
}

UI_Popup* UIManager::TopPopup() const {
    return popupStack.empty() ? nullptr : popupStack.back().Get();
}

bool UIManager::PressTopPopupClose() {
    UI_Popup* top = TopPopup();
    if (!top) {
        return false;
    }
    // Tried in this order; a button that is missing, hidden or locked is passed over for the next
    // name.
    for (const char* name : {"Btn_Exit", "Btn_Close", "Btn_Cancel"}) {
        engine::GameObject* go = top->gameObject()->FindDeep(name);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        if (button && button->isActiveAndEnabled() && button->IsInteractable()) {
            return engine::EventSystem::Click(go);
        }
    }
    return false;
}

void UIManager::ClosePopupUI(UI_Popup* popup) {
    if (popupStack.empty()) {
        return;
    }
    if (popupStack.back().Get() != popup) {
        engine::log::Warning("Close Popup Failed");
        return;
    }
    ClosePopupUI();
}

void UIManager::ClosePopupUI() {
    if (popupStack.empty()) {
        return;
    }
    UI_Popup* popup = popupStack.back().Get();
    popupStack.pop_back();
    if (popup) {
        UiLinks::Resource().Destroy(popup->gameObject());
    }
    // Lowered even when the popup was already gone, since its entry is removed all the same.
    --order;
}

void UIManager::CloseAllPopupUI() {
    while (!popupStack.empty()) {
        ClosePopupUI();
    }
}

void UIManager::Clear() {
    CloseAllPopupUI();
    sceneUI_.Reset();
}

void UIManager::SetCanvas(GameObject* object, bool sort) {
    if (!object) {
        return;
    }
    auto* canvas = object->GetOrAddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    canvas->SetOverrideSorting(true);
    // The old value is used before the increment: at order 10 this canvas gets 10 and the next 11.
    canvas->SetSortingOrder(sort ? order++ : 0);
}
