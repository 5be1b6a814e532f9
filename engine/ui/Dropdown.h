#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class GameObject;
class Image;
class Text;
struct Sprite;

/// A closed box that shows the chosen option and, when clicked, opens a list of every option
/// below itself (built in code, on its own canvas above everything else, with a transparent
/// blocker behind it that closes the list when the player touches elsewhere). Choosing an item
/// sets value and closes the list.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        const Sprite* image = nullptr;
    };

    const char* TypeName() const override { return "Dropdown"; }

    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void ClearOptions();

    int value() const { return value_; }
    /// Clamped to the options; fires onValueChanged when it changed.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);

    Text* captionText() const { return captionText_.Get(); }
    void SetCaptionText(Text* t);
    Image* captionImage() const { return captionImage_.Get(); }
    void SetCaptionImage(Image* i);
    /// Height of one item of the open list; 0 uses the dropdown's own height.
    float itemHeight() const { return itemHeight_; }
    void SetItemHeight(float h) { itemHeight_ = h; }

    /// How the open list is drawn: its panel and each item as sliced sprites (plain rectangles when
    /// none), the items' colours and the gap the panel leaves around them.
    struct ListStyle {
        const Sprite* listSprite = nullptr;
        const Sprite* itemSprite = nullptr;
        Color itemColor = Color::white();
        Color selectedItemColor = Color::FromBytes(230, 230, 230);
        float padding = 0;
    };
    const ListStyle& listStyle() const { return listStyle_; }
    void SetListStyle(ListStyle style) { listStyle_ = style; }

    UIEvent<int> onValueChanged;

    /// Shows the chosen option in the caption.
    void RefreshShownValue();
    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    /// The open list's object, or null.
    GameObject* list() const { return list_.Get(); }

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnDisable() override;

private:
    void Set(int v, bool notify);

    std::vector<OptionData> options_;
    int value_ = 0;
    Weak<Text> captionText_;
    Weak<Image> captionImage_;
    float itemHeight_ = 0;
    ListStyle listStyle_;
    Weak<GameObject> list_;
    Weak<GameObject> blocker_;
};

}  // namespace engine
