#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;
class Text;

/// A one-line (or multi-line) text entry. A click starts editing: typed text (Input's
/// inputString) is appended, Backspace removes the last character, Return ends a single line
/// (or breaks a line with MultiLineNewline), Escape restores the text it started with and ends.
/// Editing also ends when another object is selected. onEndEdit fires whenever editing ends.
/// The text shows in textComponent (as '*' for passwords); the placeholder shows while empty.
class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    InputField() { SetUpdateOnDemand(true); }  // it only reacts to keys and typed text
    const char* TypeName() const override { return "InputField"; }

    const std::string& text() const { return text_; }
    /// Cut to characterLimit; fires onValueChanged when it changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    /// In characters (code points); 0 means no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType t);
    LineType lineType() const { return lineType_; }
    void SetLineType(LineType t) { lineType_ = t; }
    bool readOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    Text* textComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* g);

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Set(std::string value, bool notify);
    bool Accepts(char32_t cp, const std::string& sofar) const;
    void UpdateLabel();

    std::string text_;
    std::string original_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    bool readOnly_ = false;
    bool focused_ = false;
    Weak<Text> textComponent_;
    Weak<Graphic> placeholder_;
};

}  // namespace engine
