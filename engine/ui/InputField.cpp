/*
 * Edits a string from typed keys and keeps a label and placeholder in step with it. Text changes
 * from code or keys pass through Set, which cuts, compares, stores, refreshes the label and then
 * notifies. ActivateInputField starts an edit and remembers the starting text; Update works only
 * while focused, and DeactivateInputField ends the edit on Return, Escape, deselection or
 * disabling. The content type filters typed characters only; text assigned by code is just cut to
 * the limit.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

/// Cuts `s` after `limit` code points (0: no limit).
void Limit(std::string& s, int limit) {
    if (limit <= 0) {
        return;
    }
    // Next moves i past a whole code point, so the cut does not split one: "aéb" with limit 2
    // keeps 3 bytes.
    size_t i = 0;
    for (int n = 0; n < limit && i < s.size(); ++n) {
        utf8::Next(s, i);
    }
    s.resize(i);
}

void PopLastCodePoint(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Bytes of the form 10xxxxxx continue a character, so popping goes on until its lead byte
        // is gone: é (C3 A9) takes two rounds.
        if ((c & 0xC0) != 0x80) {
            return;
        }
    }
}

}  // namespace

bool InputField::Accepts(char32_t c, const std::string& sofar) const {
    if (c < 0x20 && !(c == U'\n' && lineType_ == LineType::MultiLineNewline)) {
        return false;
    }
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::IntegerNumber:
            // A minus fits only at the start; `sofar` includes characters accepted earlier in the
            // same frame.
            return IsDigit(c) || (c == U'-' && sofar.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == U'-' && sofar.empty()) ||
                   (c == U'.' && sofar.find('.') == std::string::npos);
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::Name:
            return c == U' ' || IsAsciiLetter(c) || c >= 0x80;
        case ContentType::EmailAddress:
            return IsDigit(c) || IsAsciiLetter(c) ||
                   std::u32string_view(U"@._+-!#$%&'*/=?^`{|}~").find(c) != std::u32string_view::npos;
    }
    return false;
}

void InputField::Set(std::string value, bool notify) {
    Limit(value, characterLimit_);
    // Compared after the cut: with limit 3, setting "abcd" over "abc" changes nothing and fires no
    // event.
    if (value == text_) {
        UpdateLabel();
        return;
    }
    text_ = std::move(value);
    UpdateLabel();
    if (notify) {
        onValueChanged.Invoke(text_);
    }
}

void InputField::SetText(std::string value) {
    Set(std::move(value), true);
}

void InputField::SetTextWithoutNotify(std::string value) {
    Set(std::move(value), false);
}

void InputField::SetCharacterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    Set(text_, true);
}

void InputField::SetContentType(ContentType t) {
    contentType_ = t;
    UpdateLabel();
}

void InputField::SetTextComponent(Text* t) {
    textComponent_.Reset(t);
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_.Reset(g);
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent_.Get()) {
        if (contentType_ == ContentType::Password) {
            t->SetText(std::string(static_cast<size_t>(utf8::Length(text_)), '*'));
        } else {
            t->SetText(text_);
        }
    }
    if (Graphic* p = placeholder_.Get()) {
        p->SetEnabled(text_.empty());
    }
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable() || readOnly_) {
        return;
    }
    focused_ = true;
    // The focus check above keeps a second click from overwriting this during an edit.
    original_ = text_;
    Input::SetTextInputActive(true);
    if (EventSystem::currentSelectedGameObject() != gameObject()) {
        EventSystem::SetSelectedGameObject(gameObject());
    }
}

void InputField::DeactivateInputField() {
    if (!focused_) {
        return;
    }
    // Cleared before the event, so a listener that ends editing again returns early and onEndEdit
    // fires once.
    focused_ = false;
    Input::SetTextInputActive(false);
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Update() {
    if (!focused_) {
        return;
    }
    if (Input::GetKeyDown(Key::Escape)) {
        // Restored first, so onEndEdit reports the starting text.
        Set(original_, true);
        DeactivateInputField();
        return;
    }
    const std::string& typed = Input::inputString();
    if (!typed.empty() || Input::GetKeyDown(Key::Backspace)) {
        std::string next = text_;
        if (Input::GetKeyDown(Key::Backspace)) {
            PopLastCodePoint(next);
        }
        for (size_t i = 0; i < typed.size();) {
            size_t start = i;
            char32_t c = utf8::Next(typed, i);
            // Counted after Backspace, which frees a place: limit 3, "abc", Backspace and "d" in
            // one frame give "abd".
            if (characterLimit_ > 0 && utf8::Length(next) >= characterLimit_) {
                break;
            }
            // Rejected characters are skipped singly: "1a2" typed into an empty IntegerNumber
            // field gives "12".
            if (Accepts(c, next)) {
                next.append(typed, start, i - start);
            }
        }
        Set(std::move(next), true);
    }
    // Handled after the typed text, so onEndEdit includes characters that arrived in the same
    // frame.
    if (Input::GetKeyDown(Key::Return)) {
        if (lineType_ == LineType::MultiLineNewline) {
            if (characterLimit_ == 0 || utf8::Length(text_) < characterLimit_) {
                Set(text_ + "\n", true);
            }
        } else {
            DeactivateInputField();
        }
    }
}

}  // namespace engine
