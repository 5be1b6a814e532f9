/*
 * Exercises images, toggles, sliders, scrollbars, dropdowns and input fields, partly through their
 * setters and partly by tapping, dragging and typing as a user would. Listeners are added after
 * the set-up calls and record each value they get, so the recorded lists also show which changes
 * must stay silent. Tap positions are worked out from the box geometry around the canvas centre,
 * so changing a box's size or place means working out its taps again.
 */
#include <gtest/gtest.h>

#include "engine/resource/Sprite.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class WidgetsTest : public uitest::UiTest {};

// The amount is kept within 0 to 1 and cuts the drawn part from the chosen side. A quarter of the
// 200 wide bar is 50, starting at -100 from the left, or at 100 - 50 = 50 from the right.
TEST_F(WidgetsTest, ImageFillAmountIsClampedAndDrivesTheFilledPart) {
    GameObject* o = Box("Bar", canvasObject->transform(), {0, 0}, {200, 20});
    auto* image = o->GetComponent<Image>();
    image->SetType(Image::Type::Filled);
    struct Case {
        float in, stored;
    };
    for (Case c : {Case{-0.5f, 0}, Case{0.25f, 0.25f}, Case{1.7f, 1}}) {
        image->SetFillAmount(c.in);
        EXPECT_FLOAT_EQ(image->fillAmount(), c.stored) << c.in;
    }
    // The loop leaves the amount clamped to 1, so the quarter has to be set again.
    image->SetFillAmount(0.25f);
    float uv[4];
    Rect part = image->FilledRect(uv);
    EXPECT_EQ(part, (Rect{-100, -10, 50, 20}));
    // The texture range shrinks with the rect, so the sprite is cut off and not squeezed into the
    // smaller part.
    EXPECT_FLOAT_EQ(uv[2], 0.25f);
    image->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Right));
    EXPECT_EQ(image->FilledRect(uv), (Rect{50, -10, 50, 20}));
}

TEST_F(WidgetsTest, SetNativeSizeTakesTheSpriteSize) {
    Sprite sprite;
    sprite.rect = {0, 0, 64, 32};
    GameObject* o = Box("Icon", canvasObject->transform(), {0, 0}, {10, 10});
    auto* image = o->GetComponent<Image>();
    image->SetSprite(&sprite);
    image->SetNativeSize();
    EXPECT_EQ(o->transform()->rect().size(), (Vector2{64, 32}));
    EXPECT_FLOAT_EQ(image->preferredWidth(), 64);
    // With the aspect kept, the 64 x 32 sprite grows until one side meets the 100 x 100 box:
    // scaled by 100 / 64 it is 100 x 50, centred with 25 free above and below. The rect itself
    // stays 100 x 100; only DrawRect is smaller.
    image->SetPreserveAspect(true);
    o->transform()->SetSizeDelta({100, 100});
    EXPECT_EQ(image->DrawRect(), (Rect{-50, -25, 100, 50}));
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndShowsItsGraphicOnlyWhenOn) {
    GameObject* o = Box("Toggle", canvasObject->transform(), {0, 0}, {100, 100});
    auto* toggle = o->AddComponent<Toggle>();
    GameObject* check = Box("Check", o->transform(), {0, 0}, {50, 50});
    toggle->SetGraphic(check->GetComponent<Image>());
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    // The toggle starts off. Its graphic is hidden by a tint with alpha 0, not by deactivating the
    // object.
    EXPECT_FLOAT_EQ(check->GetComponent<Image>()->tint().a, 0);
    Tap({0, 0});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(check->GetComponent<Image>()->tint().a, 1);
    // The first call turns the toggle off silently; the second finds it already off and so reports
    // nothing either. Only the tap's true is left in the list.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOn(false);
    EXPECT_EQ(seen, (std::vector<bool>{true}));
}

// The group enforces its rule even on direct calls to SetIsOn. Turning one toggle on turns the
// other off, and turning off the last one is refused until the group allows it.
TEST_F(WidgetsTest, ToggleGroupKeepsOneOn) {
    auto* group = canvasObject->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto* t = GameObject::Create("T", canvasObject->transform())->AddComponent<Toggle>();
        t->SetGroup(group);
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    toggles[2]->SetIsOn(true);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[2]->isOn());
    toggles[2]->SetIsOn(false);
    EXPECT_TRUE(toggles[2]->isOn()) << "without allowSwitchOff the last one stays on";
    group->SetAllowSwitchOff(true);
    toggles[2]->SetIsOn(false);
    EXPECT_EQ(group->ActiveToggle(), nullptr);
}

TEST_F(WidgetsTest, SliderClampsRoundsAndMovesItsFill) {
    GameObject* o = Box("Slider", canvasObject->transform(), {0, 0}, {400, 40});
    auto* slider = o->AddComponent<Slider>();
    GameObject* area = GameObject::Create("Fill Area", o->transform());
    // The area stretches over the whole slider. The fill's own size is zero, so its rect comes
    // from its anchors alone and shows the slider's share directly.
    area->transform()->SetAnchorMin({0, 0});
    area->transform()->SetAnchorMax({1, 1});
    area->transform()->SetSizeDelta({0, 0});
    GameObject* fill = Box("Fill", area->transform(), {0, 0}, {0, 0});
    slider->SetFillRect(fill->transform());
    slider->SetMinValue(0.01f);
    slider->SetMaxValue(2);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    // Values outside the range are clamped before they are stored. Setting 5 and then -1 gives two
    // real changes, to 2 and to 0.01, and repeating 0.01 adds no event.
    slider->SetValue(5);
    EXPECT_FLOAT_EQ(slider->value(), 2);
    slider->SetValue(-1);
    EXPECT_FLOAT_EQ(slider->value(), 0.01f);
    slider->SetValue(0.01f);
    EXPECT_EQ(seen.size(), 2u) << "no event when the value stays";
    // The middle of the range from 0.01 to 2: (1.005 - 0.01) / 1.99 = 0.5, which is 200 of the 400
    // wide area.
    slider->SetValue(1.005f);
    EXPECT_FLOAT_EQ(fill->transform()->anchorMax().x, 0.5f);
    EXPECT_FLOAT_EQ(fill->transform()->rect().width, 200);

    slider->SetWholeNumbers(true);
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4);

    // Pressing the slider sets the value from the pointer.
    Tap({100, 0});  // three quarters along
    // The press lies 300 along the 400 wide slider, so 0.75 of the range 0 to 10 is 7.5, and whole
    // numbers round it to 8.
    EXPECT_FLOAT_EQ(slider->value(), 8);
    slider->SetInteractable(false);
    // The left edge stands for the minimum, so a value that stays 8 shows that the press was
    // ignored.
    Tap({-200, 0});
    EXPECT_FLOAT_EQ(slider->value(), 8);
}

// A fill whose image is of type Filled gets the slider's share as its fill amount. The range is
// left at its default 0 to 1, so the value and the amount are the same number.
TEST_F(WidgetsTest, FilledImageAsSliderFillGetsTheAmount) {
    GameObject* o = Box("Bar", canvasObject->transform(), {0, 0}, {400, 40});
    auto* slider = o->AddComponent<Slider>();
    GameObject* fill = Box("Fill", o->transform(), {0, 0}, {0, 0});
    fill->GetComponent<Image>()->SetType(Image::Type::Filled);
    slider->SetFillRect(fill->transform());
    slider->SetValue(0.3f);
    EXPECT_FLOAT_EQ(fill->GetComponent<Image>()->fillAmount(), 0.3f);
}

// The handle takes a quarter of the 400 high track, so it is 100 high and can travel 300. At value
// 0 it spans y -200 to -100, which puts its centre at -150, where the drag grabs it.
TEST_F(WidgetsTest, ScrollbarHandleFollowsTheFinger) {
    GameObject* o = Box("Scrollbar", canvasObject->transform(), {0, 0}, {20, 400});
    auto* bar = o->AddComponent<Scrollbar>();
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    bar->SetSize(0.25f);
    GameObject* handle = Box("Handle", o->transform(), {0, 0}, {0, 0});
    bar->SetHandleRect(handle->transform());
    // At value 0 the handle starts at the bottom, so its upper anchor equals its size. Across the
    // bar it fills the full width.
    EXPECT_EQ(handle->transform()->anchorMax(), (Vector2{1, 0.25f}));

    Drag({0, -150}, {0, 0}, 3);  // grab the handle's centre, move it up 150 of the 300 it can travel
    EXPECT_NEAR(bar->value(), 0.5f, 1e-4);
    // The lower anchor is the value times the free share of the track: 0.5 x (1 - 0.25) = 0.375.
    EXPECT_NEAR(handle->transform()->anchorMin().y, 0.375f, 1e-4);
    Tap({0, -190});  // pressing the track below jumps the handle there
    // Centring the handle on y -190 would push it below the track's end at -200, so the value
    // stops at 0.
    EXPECT_NEAR(bar->value(), 0, 1e-4);
}

TEST_F(WidgetsTest, DropdownOpensAListAndTakesTheChosenItem) {
    GameObject* o = Box("Dropdown", canvasObject->transform(), {0, 500}, {400, 100});
    auto* dropdown = o->AddComponent<Dropdown>();
    GameObject* label = GameObject::Create("Label", o->transform());
    auto* caption = label->AddComponent<Text>();
    dropdown->SetCaptionText(caption);
    dropdown->AddOptions({"1.0.0", "1.1.0", "1.2.0"});
    // Adding options shows the first one in the caption at once, without a call to SetValue.
    EXPECT_EQ(caption->text(), "1.0.0");
    std::vector<int> seen;
    dropdown->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

    // The box spans y 450 to 550 and the unstyled list starts at its lower edge, so the three
    // items are centred at 400, 300 and 200.
    Tap({0, 500});
    ASSERT_TRUE(dropdown->IsExpanded());
    // Items hang below the box, one box height each: the third is centred 250 below its centre.
    Tap({0, 500 - 50 - 250});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text(), "1.2.0");
    EXPECT_EQ(seen, (std::vector<int>{2}));

    Tap({0, 500});
    ASSERT_TRUE(dropdown->IsExpanded());
    Tap({0, -800});  // elsewhere: the blocker closes the list
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    // The check for the blocker comes a frame after closing. One left behind would cover the
    // canvas and swallow later taps.
    Frame();
    EXPECT_EQ(canvasObject->transform()->Find("Blocker"), nullptr);

    // Index 7 is beyond the three options, so it becomes the last index, 2.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 2) << "clamped to the options";
}

// A styled list: its items stand inside the panel's padding, in the style's colours, the chosen one
// marked, and taps still land on the item drawn there.
TEST_F(WidgetsTest, DropdownListDrawsInItsStyle) {
    GameObject* o = Box("Dropdown", canvasObject->transform(), {0, 500}, {400, 100});
    auto* dropdown = o->AddComponent<Dropdown>();
    dropdown->AddOptions({"1.0.0", "1.1.0", "1.2.0"});
    // The middle option is chosen, so the marked item is neither the first nor the last, and the
    // tap at the end makes a real change.
    dropdown->SetValueWithoutNotify(1);
    Dropdown::ListStyle style;
    style.itemColor = Color::FromBytes(250, 240, 220);
    style.selectedItemColor = Color::FromBytes(255, 223, 146);
    style.padding = 20;
    // The style is set before the list is opened, so the tap below opens it with these colours and
    // this padding.
    dropdown->SetListStyle(style);

    Tap({0, 500});
    ASSERT_TRUE(dropdown->IsExpanded());
    RectTransform* list = dropdown->list()->transform();
    EXPECT_FLOAT_EQ(list->rect().height, 3 * 100 + 2 * 20);
    // The list must hold nothing but its items, since the loop takes the child index as the option
    // index. ASSERT stops the test before GetChild could be asked for a missing child.
    ASSERT_EQ(list->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        RectTransform* item = list->GetChild(i);
        // The padding is taken from both sides, which leaves 400 - 40 = 360 for an item.
        EXPECT_FLOAT_EQ(item->rect().width, 400 - 2 * 20);
        const Color want = i == 1 ? style.selectedItemColor : style.itemColor;
        EXPECT_EQ(item->gameObject()->GetComponent<Image>()->color(), want);
    }
    // The first item's top is the padding below the box's bottom: its centre 20 + 50 further.
    Tap({0, 500 - 50 - 20 - 50});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 0);
}

// The limit of 5 counts characters, not bytes: five Hangul letters take 15 bytes in UTF-8. Text
// that goes past the limit is cut and not refused whole, so the second chunk loses only its last
// letter.
TEST_F(WidgetsTest, InputFieldTakesTypedTextUpToItsLimit) {
    GameObject* o = Box("Input", canvasObject->transform(), {0, 0}, {400, 100});
    auto* field = o->AddComponent<InputField>();
    auto* shown = GameObject::Create("Text", o->transform())->AddComponent<Text>();
    field->SetTextComponent(shown);
    field->SetCharacterLimit(5);
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

    // The text is dropped and not held back; otherwise it would turn up in the field once it gains
    // focus below.
    Input::InjectText("붕어");
    Frame();
    EXPECT_EQ(field->text(), "") << "typing before focus goes nowhere";

    Tap({0, 0});
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(Input::textInputActive());
    Input::InjectText("붕어빵");
    Frame();
    Input::InjectText("가게다");
    Frame();
    EXPECT_EQ(field->text(), "붕어빵가게");
    EXPECT_EQ(shown->text(), "붕어빵가게");
    // Backspace takes a whole character, not one byte of it.
    Input::InjectKeyDown(Key::Backspace);
    Frame();
    EXPECT_EQ(field->text(), "붕어빵가");
    Input::InjectKeyUp(Key::Backspace);
    Input::InjectKeyDown(Key::Return);
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"붕어빵가"}));
    // Three changes: the two typed chunks and the backspace. Return ends the edit without adding a
    // change or a character.
    EXPECT_EQ(changes.size(), 3u);

    // Touching elsewhere also ends editing; Escape restores the text it started with.
    Input::InjectKeyUp(Key::Return);
    Tap({0, 0});
    Input::InjectText("x");
    Frame();
    Tap({0, -700});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.back(), "붕어빵가x");
    Tap({0, 0});
    Input::InjectText("y");
    Frame();
    Input::InjectKeyDown(Key::Escape);
    Frame();
    EXPECT_EQ(field->text(), "붕어빵가x");
}

// The filter goes character by character and keeps what is valid. From "-1a2-3." it drops the
// letter, the dot and the second minus, since a minus counts only at the start.
TEST_F(WidgetsTest, IntegerFieldRejectsOtherCharacters) {
    GameObject* o = Box("Input", canvasObject->transform(), {0, 0}, {400, 100});
    auto* field = o->AddComponent<InputField>();
    field->SetContentType(InputField::ContentType::IntegerNumber);
    // Focuses the field from code, without a tap. The field has no text component here and still
    // takes the text.
    field->ActivateInputField();
    Input::InjectText("-1a2-3.");
    Frame();
    EXPECT_EQ(field->text(), "-123");
}

}  // namespace
