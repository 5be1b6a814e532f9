/*
 * Presents update notes in a popup and lets the player confirm them. The popup is itself the view
 * handed to the update list's `Show`, which runs again each time another version is selected.
 * Whether "확인" can be pressed is decided by comparing the laid-out height of the notes with the
 * visible area, and while scrolling is needed, a scroll bar listener keeps that decision current.
 * Confirming marks the notes read and closes the popup.
 */
#include "game/views/popups/Popup_Update.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/backend/UpdateListManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/Managers.h"

namespace {

void PlayButtonSound() {
    PlayEffectSound("SFX/NormalButtonDown");
}

}  // namespace

void Popup_Update::Init() {
    UI_Popup::Init();
    Bind<engine::Dropdown, Dropdowns>();
    Bind<engine::Scrollbar, Scrollbars>();
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    engine::Dropdown* dropdown = GetDropdown(Dropdowns::Dropdown_Version);
    // Two hooks sit on the drop-down: this one answers the click on it, and the listener below
    // answers a changed selection.
    BindEvent(dropdown, this, &Popup_Update::OnClickDropdown);
    if (dropdown) {
        engine::Weak<Popup_Update> self(this);
        // The listener holds a weak handle, so a change raised after the popup is gone does
        // nothing. The new index is ignored, because `GetVersion` reads the selection from the
        // drop-down itself.
        dropdown->onValueChanged.AddListener([self](int) {
            if (self) {
                self->OnChangeVersion();
            }
        });
    }
    BindEvent(GetButton(Buttons::Btn_Ok), this, &Popup_Update::OnClickOk);
}

void Popup_Update::SetVersion(const std::string& version) {
    engine::Dropdown* dropdown = GetDropdown(Dropdowns::Dropdown_Version);
    if (!dropdown) {
        return;
    }
    // Option texts are unique: adding a version that is already listed leaves both the options and
    // the selection alone.
    for (const auto& option : dropdown->options()) {
        if (option.text == version) {
            return;
        }
    }
    dropdown->AddOptions(std::vector<std::string>{version});
    dropdown->RefreshShownValue();
}

std::string Popup_Update::GetVersion() const {
    engine::Dropdown* dropdown = GetDropdown(Dropdowns::Dropdown_Version);
    // The selected index is checked against both ends before it is used, so an empty list or an
    // index of -1 gives an empty string instead of an invalid access.
    if (!dropdown || dropdown->value() < 0 ||
        dropdown->value() >= static_cast<int>(dropdown->options().size())) {
        return {};
    }
    return dropdown->options()[static_cast<size_t>(dropdown->value())].text;
}

void Popup_Update::SetUpdateList(const std::string& text) {
    if (engine::Text* notes = GetText(Texts::Text_Update)) {
        notes->SetText(text);
    }
    if (engine::Scrollbar* bar = GetScrollbar(Scrollbars::Scrollbar_Update)) {
        // The scroll view is found through the hierarchy: it has to sit on the direct parent of
        // the scroll bar, or the position is left as it was.
        if (engine::RectTransform* area = bar->transform()->parent()) {
            if (auto* view = area->gameObject()->GetComponent<engine::ScrollRect>()) {
                // The rebuild comes before the position is set, so that the top (1) is applied to
                // the height of the new notes and not to that of the previous ones.
                engine::LayoutRebuilder::ForceRebuildLayoutImmediate(area);
                view->SetVerticalNormalizedPosition(1);
            }
        }
    }
}

void Popup_Update::CheckSizeScrollActive() {
    engine::Text* notes = GetText(Texts::Text_Update);
    engine::Scrollbar* bar = GetScrollbar(Scrollbars::Scrollbar_Update);
    engine::Button* ok = GetButton(Buttons::Btn_Ok);
    if (!notes || !bar || !ok || !bar->transform()->parent()) {
        return;
    }
    engine::RectTransform* area = bar->transform()->parent();
    // Heights are compared after the layout has taken the new text in; before, the text would
    // still have the size of the notes shown last.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(notes->transform());
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(area);
    // With notes 900 high in an area of 800 the button is locked and the scroll bar followed; with
    // notes 700 high it is usable at once and no listener is kept.
    const bool mustScroll = notes->transform()->rect().height >= area->rect().height;
    SetOkEnabled(!mustScroll);
    FollowScrollbar(mustScroll);
}

// Passing true replaces the listener and passing false only removes it. A `scrollListener` of 0
// means that none is registered.
void Popup_Update::FollowScrollbar(bool follow) {
    engine::Scrollbar* bar = GetScrollbar(Scrollbars::Scrollbar_Update);
    if (!bar) {
        return;
    }
    // The old listener goes first, so switching versions several times never leaves more than one,
    // and notes that fit are not locked again by a listener left from longer ones.
    if (scrollListener) {
        bar->onValueChanged.RemoveListener(scrollListener);
        scrollListener = 0;
    }
    if (!follow) {
        return;
    }
    engine::Weak<Popup_Update> self(this);
    scrollListener = bar->onValueChanged.AddListener([self](float value) {
        if (!self) {
            return;
        }
        // The bar's value is 0 at the end of the notes. Each change is judged anew, so at 0.3 the
        // button is locked, at 0 it opens, and scrolling back up locks it again.
        self->SetOkEnabled(value <= 0);
    });
}

// Keeps the button's state, sprite and label in step; changing only one of them elsewhere would
// make the button look different from how it behaves.
void Popup_Update::SetOkEnabled(bool enabled) {
    engine::Button* ok = GetButton(Buttons::Btn_Ok);
    if (!ok) {
        return;
    }
    ok->SetInteractable(enabled);
    // A tint cannot turn the green button grey, so a locked one wears the locked button's look.
    if (auto* image = ok->gameObject()->GetComponent<engine::Image>()) {
        image->SetSprite(Managers::Resource().Load<engine::Sprite>(
            enabled ? "Sprites/UI/UI_Kit:ButtonGreen" : "Sprites/UI/UI_Kit:ButtonDisabled"));
    }
    // A grey button alone does not say why: while it is locked its label says what unlocks it.
    if (engine::GameObject* label = ok->gameObject()->Find("Label")) {
        if (auto* text = label->GetComponent<engine::Text>()) {
            text->SetText(Tr(enabled ? kOkLabel : kScrollHint));
            text->SetFontSize(enabled ? 52 : 44);
        }
    }
}

void Popup_Update::OnDestroy() {
    FollowScrollbar(false);
}

void Popup_Update::OnClickDropdown() {
    PlayButtonSound();
}

// The selection is not passed along; the view interface offers it through `GetVersion`.
void Popup_Update::OnChangeVersion() {
    PlayButtonSound();
    Managers::UpdateList().Show(*this);
}

void Popup_Update::OnClickOk() {
    // Clicks reach bound handlers whatever the button's state; a locked one must not close.
    engine::Button* ok = GetButton(Buttons::Btn_Ok);
    if (!ok || !ok->IsInteractable()) {
        return;
    }
    PlayButtonSound();
    // Reading is recorded here, on confirmation, and not when the notes are shown.
    Managers::UpdateList().MarkRead();
    ClosePopupUI();
}
