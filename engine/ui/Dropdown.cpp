/*
 * Keeps a chosen index into a list of options, mirrors that option in a caption text and image,
 * and builds the popup list from scratch at each opening. A click on an item goes through SetValue
 * to Set, which refreshes the caption and tells the listeners, and then Hide destroys the popup.
 * Changes to the options while the list is open do not reach the items already built.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The list's order; the blocker takes the one just below, so it covers the rest of the UI but not
// the items.
constexpr int kListSortingOrder = 30000;

// Fills the parent, less the offsets of the lower left and upper right corners. Offsets {20, 0}
// and {-20, 0} give a size delta of -40 and position 0: 20 pixels free on each side.
void Stretch(RectTransform* rt, Vector2 minOffset = {}, Vector2 maxOffset = {}) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(maxOffset - minOffset);
    rt->SetAnchoredPosition((minOffset + maxOffset) * 0.5f);
}

}  // namespace

void Dropdown::SetOptions(std::vector<OptionData> options) {
    options_ = std::move(options);
    // Brings the index into the new range, telling listeners if it moves: index 4 with three
    // options becomes 2.
    Set(value_, true);
    // Set returns early when the index stays the same, yet the option at that index may now read
    // differently.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) {
        options_.push_back({t, nullptr});
    }
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    // Written directly, so listeners are not told of the reset.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    // Without options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    int clamped = options_.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    // Listeners run after the caption is up to date.
    RefreshShownValue();
    if (notify) {
        onValueChanged.Invoke(value_);
    }
}

void Dropdown::SetValue(int v) {
    Set(v, true);
}

void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

void Dropdown::SetCaptionText(Text* t) {
    captionText_.Reset(t);
    RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* i) {
    captionImage_.Reset(i);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const OptionData* shown = value_ >= 0 && value_ < static_cast<int>(options_.size())
                                  ? &options_[static_cast<size_t>(value_)]
                                  : nullptr;
    if (Text* t = captionText_.Get()) {
        t->SetText(shown ? shown->text : std::string());
    }
    if (Image* i = captionImage_.Get()) {
        i->SetSprite(shown ? shown->image : nullptr);
        // An option without a picture switches the image off rather than leaving it enabled with
        // no sprite.
        i->SetEnabled(shown && shown->image);
    }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    Show();
}

void Dropdown::Show() {
    if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    Canvas* own = gameObject()->GetComponentInParent<Canvas>();
    // The blocker hangs from the outermost canvas so that stretching it covers the whole canvas.
    // Without a canvas there is no blocker, but the list still opens.
    RectTransform* top = own ? own->rootCanvas()->transform() : nullptr;

    // The blocker covers the whole screen just under the list and closes it when touched.
    if (top) {
        GameObject* blocker = GameObject::Create("Blocker", top);
        Stretch(blocker->transform());
        auto* bc = blocker->AddComponent<Canvas>();
        bc->SetOverrideSorting(true);
        bc->SetSortingOrder(kListSortingOrder - 1);
        blocker->AddComponent<Image>()->SetColor(Color::clear());
        auto* close = blocker->AddComponent<Button>();
        close->SetTransition(Selectable::Transition::None);
        close->onClick.AddListener([this] { Hide(); });
        blocker_.Reset(blocker);
    }

    float h = itemHeight_ > 0 ? itemHeight_ : transform()->rect().height;
    int n = static_cast<int>(options_.size());
    GameObject* list = GameObject::Create("Dropdown List", transform());
    RectTransform* lr = list->transform();
    // Anchored to the dropdown's lower edge with its pivot at the top, the list hangs below and is
    // as wide as the dropdown.
    lr->SetAnchorMin({0, 0});
    lr->SetAnchorMax({1, 0});
    lr->SetPivot({0.5f, 1});
    lr->SetAnchoredPosition({0, 0});
    const float pad = listStyle_.padding;
    // Three items of height 80 with a padding of 10 make 260.
    lr->SetSizeDelta({0, h * static_cast<float>(n) + 2 * pad});
    auto* lc = list->AddComponent<Canvas>();
    lc->SetOverrideSorting(true);
    lc->SetSortingOrder(kListSortingOrder);
    auto* panel = list->AddComponent<Image>();
    if (listStyle_.listSprite) {
        panel->SetSprite(listStyle_.listSprite);
        panel->SetType(Image::Type::Sliced);
    }
    list_.Reset(list);

    Text* caption = captionText_.Get();
    for (int i = 0; i < n; ++i) {
        const OptionData& option = options_[static_cast<size_t>(i)];
        GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + option.text, lr);
        RectTransform* ir = item->transform();
        ir->SetAnchorMin({0, 1});
        ir->SetAnchorMax({1, 1});
        ir->SetPivot({0.5f, 1});
        ir->SetSizeDelta({-2 * pad, h});
        // Counted down from the list's top: with height 80 and padding 10, item 2 starts at -170
        // and ends at -250, leaving the padding free in a list of 260.
        ir->SetAnchoredPosition({0, -pad - h * static_cast<float>(i)});
        auto* background = item->AddComponent<Image>();
        if (listStyle_.itemSprite) {
            background->SetSprite(listStyle_.itemSprite);
            background->SetType(Image::Type::Sliced);
        }
        background->SetColor(i == value_ ? listStyle_.selectedItemColor : listStyle_.itemColor);
        auto* button = item->AddComponent<Button>();
        // `i` is captured by value, so each button keeps its own index. Choosing the current item
        // tells no listener but still closes the list.
        button->onClick.AddListener([this, i] {
            SetValue(i);
            Hide();
        });

        GameObject* label = GameObject::Create("Item Label", ir);
        Stretch(label->transform(), {20, 0}, {-20, 0});
        auto* text = label->AddComponent<Text>();
        // Lets the pointer reach the item's background and button instead of the label.
        text->SetRaycastTarget(false);
        // The items read like the caption above them: its alignment, font and colour.
        text->SetAlignment(caption ? caption->alignment() : TextAnchor::MiddleLeft);
        if (caption) {
            text->SetFont(caption->font());
            text->SetFontSize(caption->fontSize());
            text->SetColor(caption->color());
        }
        text->SetText(option.text);
    }
}

void Dropdown::Hide() {
    if (GameObject* l = list_.Get()) {
        GameObject::Destroy(l);
    }
    if (GameObject* b = blocker_.Get()) {
        GameObject::Destroy(b);
    }
    list_.Reset();
    blocker_.Reset();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The blocker is not a child of the dropdown, so disabling the dropdown alone would leave it
    // over the screen, catching touches.
    Hide();
}

}  // namespace engine
