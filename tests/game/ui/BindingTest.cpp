/*
 * Opens a small popup from a template written for the test, then checks which child objects its
 * enumerators are bound to and which handlers its pointer events reach. The fixture's constructor
 * shows the popup and calls Init, which first fills one table per component kind and then attaches
 * handlers to entries of those tables. The BindingTest cases compare the getters with objects
 * found by path, or send taps and drags through the harness and read the counters the handlers
 * leave on the popup.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/present/EnumNames.h"
#include "game/present/Extension.h"
#include "game/present/UI_Popup.h"
#include "tests/game/ui/UiFixture.h"

using namespace engine;

namespace {

class Popup_Bind : public UI_Popup {
public:
    // An enumerator does two jobs: its text is the child name to look for and its value is the
    // slot of the result. Here Btn_Start is 0, Btn_Missing 1 and Btn_Hidden 2, so reordering the
    // list also changes what GetButton(0) returns in the last test.
    BUNGEO_ENUM(Buttons, Btn_Start, Btn_Missing, Btn_Hidden)
    BUNGEO_ENUM(Texts, Text_Title)
    BUNGEO_ENUM(Objects, Panel, Text_Title)
    BUNGEO_ENUM(Transforms, Panel)
    BUNGEO_ENUM(RectTransforms, Btn_Start)

    void Init() override {
        UI_Popup::Init();
        // Tables are kept per kind, which is why Objects::Panel and Transforms::Panel can both be
        // slot 0. The Bind calls have to come before BindEvent, whose targets are read back from
        // these tables.
        Bind<Button, Buttons>();
        Bind<Text, Texts>();
        Bind<GameObject, Objects>();
        Bind<Transform, Transforms>();
        Bind<RectTransform, RectTransforms>();
        BindEvent(GetButton(Buttons::Btn_Start), this, &Popup_Bind::OnClickStart);
        // The event kind is given because BindEvent otherwise registers for a click, as the line
        // before relies on.
        BindEvent(GetObject(Objects::Panel), this, &Popup_Bind::OnDragPanel, Define::UIEvent::Drag);
    }
    void OnClickStart(PointerEventData&) { ++clicks; }
    void OnClickPlain() { ++plainClicks; }
    // Sums the movement instead of keeping the last step, so a test can compare the total with the
    // length of the whole gesture.
    void OnDragPanel(PointerEventData& e) { dragged += e.delta; }

    int clicks = 0;
    int plainClicks = 0;
    Vector2 dragged;
};

class BindingTest : public UiFixture {
protected:
    BindingTest() {
        // Two objects are called Btn_Start, one inside Panel and one beside it, to make the search
        // order visible. Btn_Hidden exists but is inactive, and no object is called Btn_Missing,
        // which gives two different ways for a lookup to fail.
        WritePrefab("UI/Popup/Popup_Bind", R"({"children": [
          {"name": "Panel", "rect": {"sizeDelta": [800, 600]}, "components": [{"type": "Image"}], "children": [
            {"name": "Btn_Start", "rect": {"anchoredPosition": [0, 100], "sizeDelta": [300, 120]},
             "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "Btn_Hidden", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "Text_Title", "rect": {"anchoredPosition": [0, -200]}, "components": [{"type": "Text"}]}
          ]},
          {"name": "Btn_Start", "components": [{"type": "Image"}, {"type": "Button"}]}
        ]})");
        view = ui.ShowPopupUI<Popup_Bind>();
        EXPECT_NE(view, nullptr);
        // Showing a popup does not initialise it; without this call nothing would be bound.
        view->Init();
    }
    Popup_Bind* view = nullptr;
};

}  // namespace

TEST(EnumNamesTest, MemberNamesInOrder) {
    // The sample has a line break and indentation after a comma. Neither may end up in a name,
    // because names are compared with those of the objects.
    EXPECT_EQ(enum_names::Split("Btn_A, Btn_B,\n  Btn_C"),
              (std::vector<std::string>{"Btn_A", "Btn_B", "Btn_C"}));
    EXPECT_EQ(EnumNames<Popup_Bind::Buttons>(),
              (std::vector<std::string>{"Btn_Start", "Btn_Missing", "Btn_Hidden"}));
    EXPECT_EQ(static_cast<int>(Popup_Bind::Buttons::Btn_Hidden), 2);
}

TEST_F(BindingTest, ChildrenAreBoundByMemberNameFirstInDepthFirstOrder) {
    GameObject* panel = view->gameObject()->Find("Panel");
    EXPECT_EQ(view->GetObject(Popup_Bind::Objects::Panel), panel);
    EXPECT_EQ(view->GetTransform(Popup_Bind::Transforms::Panel), panel->transform());
    // The Btn_Start inside the panel comes before the one beside it.
    EXPECT_EQ(view->GetButton(Popup_Bind::Buttons::Btn_Start),
              panel->Find("Btn_Start")->GetComponent<Button>());
    // Read by plain index: RectTransforms has a single enumerator, so Btn_Start is slot 0. In
    // Objects, Text_Title comes second and is therefore slot 1.
    EXPECT_EQ(view->GetRectTransform(0), panel->Find("Btn_Start")->transform());
    EXPECT_EQ(view->GetText(Popup_Bind::Texts::Text_Title), panel->Find("Text_Title")->GetComponent<Text>());
    EXPECT_EQ(view->GetObject(1), panel->Find("Text_Title"));
}

TEST_F(BindingTest, MissingAndInactiveChildrenAreLoggedAndStayEmpty) {
    EXPECT_EQ(h.log().Count("Failed to bind : Btn_Missing"), 1);
    EXPECT_EQ(h.log().Count("Failed to bind : Btn_Hidden"), 1);
    // A failed lookup keeps its slot, empty, so the slots after it do not shift.
    EXPECT_EQ(view->GetButton(Popup_Bind::Buttons::Btn_Missing), nullptr);
    EXPECT_EQ(view->GetButton(Popup_Bind::Buttons::Btn_Hidden), nullptr);
    EXPECT_EQ(view->GetButton(3), nullptr);  // beyond the enumeration
    EXPECT_EQ(view->GetButton(-1), nullptr);
    EXPECT_EQ(view->GetImage(0), nullptr);  // a kind never bound
    EXPECT_EQ(view->GetSlider(0), nullptr);
}

TEST_F(BindingTest, ADestroyedChildReadsAsEmpty) {
    GameObject::Destroy(view->gameObject()->Find("Panel/Text_Title"));
    // Runs a frame so that the destruction is carried out before the getter is asked. The getter
    // must then give null and not the old pointer.
    h.Step();
    EXPECT_EQ(view->GetText(Popup_Bind::Texts::Text_Title), nullptr);
}

TEST_F(BindingTest, ClicksReachTheBoundHandlerOnceHoweverOftenItWasBound) {
    GameObject* button = view->GetButton(Popup_Bind::Buttons::Btn_Start)->gameObject();
    // Init has already bound this method. A handler is identified by its object and method, so
    // binding the pair again must not make one tap count twice; OnClickPlain checks the same
    // across BindEvent and AddUIEvent.
    UI_Base::BindEvent(button, view, &Popup_Bind::OnClickStart);  // a second time
    UI_Base::BindEvent(button, view, &Popup_Bind::OnClickPlain);
    Extension::AddUIEvent(button, view, &Popup_Bind::OnClickPlain);
    h.TapAt(test::Harness::CanvasCentre(*button));
    EXPECT_EQ(view->clicks, 1);
    EXPECT_EQ(view->plainClicks, 1);

    UI_Base::DeleteBindEvent(button, view, &Popup_Bind::OnClickStart);
    h.TapAt(test::Harness::CanvasCentre(*button));
    // Only the deleted handler falls silent: clicks stays at 1 while plainClicks goes from 1 to 2.
    EXPECT_EQ(view->clicks, 1);
    EXPECT_EQ(view->plainClicks, 2);
}

TEST_F(BindingTest, ALockedButtonRunsNoBoundHandler) {
    Button* button = view->GetButton(Popup_Bind::Buttons::Btn_Start);
    button->SetInteractable(false);
    h.TapAt(test::Harness::CanvasCentre(*button->gameObject()));
    EXPECT_EQ(view->clicks, 0);
    // Unlocking brings the click back without binding again, so the lock held the handler back and
    // did not remove it.
    button->SetInteractable(true);
    h.TapAt(test::Harness::CanvasCentre(*button->gameObject()));
    EXPECT_EQ(view->clicks, 1);
}

TEST_F(BindingTest, TapsOutsideTheButtonDoNotClickIt) {
    GameObject* button = view->GetButton(Popup_Bind::Buttons::Btn_Start)->gameObject();
    // The button is 120 high, so its edge lies 60 from the centre; an offset of 200 lands 140
    // beyond it.
    h.TapAt(test::Harness::CanvasCentre(*button) + Vector2(0, 200));
    EXPECT_EQ(view->clicks, 0);
}

TEST_F(BindingTest, DragsReachTheDragHandlerWithTheirSteps) {
    GameObject* panel = view->GetObject(Popup_Bind::Objects::Panel);
    // The panel reaches 400 and 300 from its centre, so this point is inside it. It is also clear
    // of the buttons, which would otherwise take the press.
    Vector2 from = test::Harness::CanvasCentre(*panel) + Vector2(-200, -150);
    h.Drag(from, from + Vector2(100, 0), 4);
    // However the gesture is divided, the deltas have to add up to its 100 units; the tolerance
    // allows for rounding.
    EXPECT_NEAR(view->dragged.x, 100, 0.01);
    EXPECT_EQ(view->dragged.y, 0);
}

TEST_F(BindingTest, HandlersOfADestroyedOwnerAreNotCalled) {
    // Placed under the scene root so that it outlives the popup. The handler's owner is the popup,
    // not the object that receives the tap.
    GameObject* outside = GameObject::Create("Outside", ui.SceneRoot()->transform());
    outside->AddComponent<Image>();
    UI_Base::BindEvent(outside, view, &Popup_Bind::OnClickPlain);
    ui.ClosePopupUI();
    h.Step();
    // The view is gone; a call on it would be a use after free (the sanitizer build reports it).
    EXPECT_TRUE(h.Tap("Outside"));
}

TEST_F(BindingTest, KeyedFunctionsAreReplacedByKey) {
    GameObject* button = view->GetButton(0)->gameObject();
    int a = 0, b = 0;
    static const char token = 0;
    // The address of the static token identifies the key; its value plays no part. Lambdas have no
    // method to be recognised by, so the key is what lets the second one replace the first.
    HandlerKey key{&token, {}};
    UI_Base::BindEvent(button, key, [&](PointerEventData&) { ++a; });
    UI_Base::BindEvent(button, key, [&](PointerEventData&) { ++b; });
    h.TapAt(test::Harness::CanvasCentre(*button));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(button->GetComponent<UI_EventHandler>()->handlerCount(Define::UIEvent::Click),
              2);  // + OnClickStart
}
