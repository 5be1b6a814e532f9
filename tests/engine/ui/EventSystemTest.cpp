/*
 * Drives the UI event system through injected touches and checks which handler gets a press, click
 * or drag. The tests lay boxes on a canvas, send a touch with Tap, Drag or Input::Inject calls,
 * and then compare what the handlers counted. Injected input is acted on when a frame runs, so a
 * bare Inject call is followed by Frame() before its effect is checked. Positions are in canvas
 * units with the origin at the screen's centre and y upwards, so a box is hit within half its size
 * of its centre. Counters add up over a test, so a later expectation includes the earlier taps.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using uitest::ClickCounter;
using uitest::Recorder;

namespace {

// Adds nothing to uitest::UiTest; it only gives these tests a suite name of their own. GoogleTest
// builds a new fixture object for each test.
class EventSystemTest : public uitest::UiTest {};

TEST_F(EventSystemTest, RootCanvasIsTheReferenceScreenCentredOnTheOrigin) {
    Rect r = canvasObject->transform()->rect();
    // The rect is x, y, width, height, so a centred 1080 x 1920 screen starts at minus half of
    // each: -540 and -960.
    EXPECT_EQ(r, (Rect{-540, -960, 1080, 1920}));
    EXPECT_EQ(canvasObject->transform()->CanvasPosition(), (Vector2{0, 0}));
    // A child anchored to the top-right corner sits at the screen's corner.
    GameObject* corner = GameObject::Create("Corner", canvasObject->transform());
    // With both anchors at (1, 1) the object hangs on a single point of the parent: -540 + 1080 =
    // 540 across and -960 + 1920 = 960 up.
    corner->transform()->SetAnchorMin({1, 1});
    corner->transform()->SetAnchorMax({1, 1});
    EXPECT_EQ(corner->transform()->CanvasPosition(), (Vector2{540, 960}));
}

// Both boxes cover the tap at (10, 10), the button reaching 150 by 60 from the centre and the
// panel 400 by 400, so only the drawing order decides who is clicked. The same tap is repeated
// under three orderings.
TEST_F(EventSystemTest, APopupOnAHigherCanvasTakesTheClickFromTheButtonUnderIt) {
    GameObject* button = Box("Btn", canvasObject->transform(), {0, 0}, {300, 120});
    auto* underneath = button->AddComponent<Button>();
    int buttonClicks = 0;
    underneath->onClick.AddListener([&] { ++buttonClicks; });

    GameObject* popupRoot = GameObject::Create("Popup");
    auto* popupCanvas = popupRoot->AddComponent<Canvas>();
    popupCanvas->SetSortingOrder(10);
    GameObject* panel = Box("Panel", popupRoot->transform(), {0, 0}, {800, 800});
    auto* popup = panel->AddComponent<ClickCounter>();

    Tap({10, 10});
    EXPECT_EQ(popup->clicks, 1);
    EXPECT_EQ(buttonClicks, 0);

    // Lower the popup below the scene canvas: now the button is on top.
    popupCanvas->SetSortingOrder(-1);
    Tap({10, 10});
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(popup->clicks, 1);

    // Within one canvas the later sibling is on top; a nested canvas with overrideSorting goes by
    // its own order.
    popupRoot->SetParent(canvasObject, false);
    // Once it is nested the canvas would be ordered with its siblings; the override makes the
    // order set next count again.
    popupCanvas->SetOverrideSorting(true);
    popupCanvas->SetSortingOrder(5);
    Tap({10, 10});
    EXPECT_EQ(popup->clicks, 2);
}

// Drawing order follows the hierarchy depth first: a later sibling covers the whole subtree of an
// earlier one, and a child covers its parent. While B comes last it therefore also hides A's
// child, although that child is deeper.
TEST_F(EventSystemTest, LaterSiblingsAndDeeperChildrenAreOnTop) {
    GameObject* a = Box("A", canvasObject->transform(), {0, 0}, {200, 200});
    GameObject* b = Box("B", canvasObject->transform(), {0, 0}, {200, 200});
    GameObject* child = Box("Child", a->transform(), {0, 0}, {50, 50});
    auto* ca = a->AddComponent<ClickCounter>();
    auto* cb = b->AddComponent<ClickCounter>();
    child->AddComponent<ClickCounter>();
    Tap({0, 0});
    EXPECT_EQ(cb->clicks, 1);
    EXPECT_EQ(ca->clicks, 0);

    // A and its child now come after B, so the same point reaches the child first.
    b->transform()->SetAsFirstSibling();
    Tap({0, 0});
    // The child of A is drawn after A itself; its click goes to its own handler.
    EXPECT_EQ(ca->clicks, 0);
    EXPECT_EQ(child->GetComponent<ClickCounter>()->clicks, 1);
    // (90, 90) lies outside the child, which reaches 25 from the centre, but inside A, which
    // reaches 100. B covers the point too, yet is now behind.
    Tap({90, 90});
    EXPECT_EQ(ca->clicks, 1);
}

// The icon is the topmost graphic at the tap but has no handler, so the click climbs from it to
// the button. An icon or label on a button therefore needs no handler of its own.
TEST_F(EventSystemTest, AClickReachesTheNearestAncestorWithAHandler) {
    GameObject* button = Box("Btn", canvasObject->transform(), {0, 0}, {300, 120});
    auto* handler = button->AddComponent<ClickCounter>();
    GameObject* icon = Box("Icon", button->transform(), {0, 0}, {50, 50});
    (void)icon;
    Tap({0, 0});
    EXPECT_EQ(handler->clicks, 1);
}

// Being over the UI takes an active graphic that accepts raycasts and a pointer that is down. Each
// box breaks one of these conditions, and they stand far enough apart that a touch meets at most
// one of them.
TEST_F(EventSystemTest, PointerOverUi) {
    GameObject* panel = Box("Panel", canvasObject->transform(), {0, 500}, {400, 200});
    GameObject* decoration = Box("Deco", canvasObject->transform(), {0, -500}, {400, 200});
    // Box gives its object an Image, and that is what raycasts hit; switching its target flag off
    // leaves it drawn but lets pointers through.
    decoration->GetComponent<Image>()->SetRaycastTarget(false);
    GameObject* faded = Box("Faded", canvasObject->transform(), {300, 0}, {100, 100});
    faded->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    GameObject* hidden = Box("Hidden", canvasObject->transform(), {-300, 0}, {100, 100});
    hidden->SetActive(false);
    (void)panel;

    struct Case {
        const char* what;
        Vector2 at;
        bool over;
    };
    const Case cases[] = {
        {"on a raycast target", {0, 520}, true},
        {"beside everything", {0, 0}, false},
        {"on a graphic with raycastTarget off", {0, -500}, false},
        {"under a group that lets pointers through", {300, 0}, false},
        {"on an inactive object", {-300, 0}, false},
    };
    int finger = 0;
    for (const Case& c : cases) {
        // Each case takes a new finger id, so an answer left over from an earlier touch cannot
        // pass for this one's.
        ++finger;
        Input::InjectTouchDown(finger, c.at);
        Frame();
        EXPECT_EQ(EventSystem::IsPointerOverGameObject(finger), c.over) << c.what;
        EXPECT_FALSE(EventSystem::IsPointerOverGameObject(finger + 100)) << "a pointer that is not down";
        Input::InjectTouchUp(finger);
        Frame(2);
        EXPECT_FALSE(EventSystem::IsPointerOverGameObject(finger)) << "after release: " << c.what;
    }
}

// The drag runs from (0, 0) to (100, -40), well past the distance at which a press turns into a
// drag. From then on the release sends an end and an up but no click.
TEST_F(EventSystemTest, DragEventsCarryPositionsAndDeltasAndCancelTheClick) {
    GameObject* pad = Box("Pad", canvasObject->transform(), {0, 0}, {1000, 1000});
    auto* r = pad->AddComponent<Recorder>();
    Drag({0, 0}, {100, -40}, 5);
    EXPECT_EQ(r->Count("down"), 1);
    EXPECT_EQ(r->Count("begin"), 1);
    EXPECT_EQ(r->Count("end"), 1);
    EXPECT_EQ(r->Count("up"), 1);
    EXPECT_EQ(r->Count("click"), 0) << "a drag is no click";
    // The deltas must add up to the full way from the press point, so the movement made before the
    // drag began is not lost. The tolerance allows for float rounding over the steps.
    Vector2 sum;
    for (Vector2 d : r->dragDeltas) {
        sum += d;
    }
    EXPECT_NEAR(sum.x, 100, 1e-3);
    EXPECT_NEAR(sum.y, -40, 1e-3);
    EXPECT_EQ(r->lastPosition, (Vector2{100, -40}));
    // Order: down, then the drag, and the end after the release's up.
    EXPECT_EQ(r->events.front(), "down");
    EXPECT_EQ(r->events[1], "begin");
    EXPECT_EQ(r->events.back(), "end");
}

// The finger moves by (6, 5), about 7.8 units, which is still below the drag threshold. The press
// stays a click and no drag begins.
TEST_F(EventSystemTest, AWobbleBelowTheThresholdStillClicks) {
    GameObject* pad = Box("Pad", canvasObject->transform(), {0, 0}, {400, 400});
    auto* r = pad->AddComponent<Recorder>();
    Drag({0, 0}, {6, 5}, 2);
    EXPECT_EQ(r->Count("click"), 1);
    EXPECT_EQ(r->Count("begin"), 0);
}

// A click needs the press and the release to meet the same handler. Here the finger goes down on A
// and comes up 400 units away on B, so neither counts one.
TEST_F(EventSystemTest, AReleaseOverAnotherHandlerIsNoClick) {
    GameObject* a = Box("A", canvasObject->transform(), {-200, 0}, {100, 100});
    GameObject* b = Box("B", canvasObject->transform(), {200, 0}, {100, 100});
    auto* ca = a->AddComponent<ClickCounter>();
    auto* cb = b->AddComponent<ClickCounter>();
    Input::InjectTouchDown(0, {-200, 0});
    Frame();
    // The release carries its own position, so no separate move is needed to bring the finger over
    // B.
    Input::InjectTouchUp(0, {200, 0});
    Frame();
    EXPECT_EQ(ca->clicks, 0);
    EXPECT_EQ(cb->clicks, 0);
}

// The viewport reaches 100 from the centre, while the second box spans y 250 to 350 and lies
// wholly beyond it. Although it is active and accepts raycasts, the mask above it cuts the hit
// off.
TEST_F(EventSystemTest, MaskClipsPointers) {
    GameObject* viewport = Box("Viewport", canvasObject->transform(), {0, 0}, {200, 200});
    viewport->AddComponent<Mask>();
    // The viewport's own image takes no pointers here, which shows that the clipping does not
    // depend on that flag.
    viewport->GetComponent<Image>()->SetRaycastTarget(false);
    GameObject* inside = Box("Inside", viewport->transform(), {0, 0}, {100, 100});
    GameObject* outside = Box("Outside", viewport->transform(), {0, 300}, {100, 100});
    auto* ci = inside->AddComponent<ClickCounter>();
    auto* co = outside->AddComponent<ClickCounter>();
    Tap({0, 0});
    Tap({0, 300});
    EXPECT_EQ(ci->clicks, 1);
    EXPECT_EQ(co->clicks, 0) << "scrolled out of the viewport";
}

// The button's own switch and the group's must both be on for a click to count. The test turns off
// one at a time and then neither.
TEST_F(EventSystemTest, ButtonIgnoresClicksWhileNotInteractable) {
    GameObject* o = Box("Btn", canvasObject->transform(), {0, 0}, {300, 120});
    auto* b = o->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    b->SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 0);
    b->SetInteractable(true);
    // The group sits on the button's own object: the search for groups starts there and not at the
    // parent.
    o->AddComponent<CanvasGroup>()->SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 0) << "a group above forbids interaction";
    o->GetComponent<CanvasGroup>()->SetInteractable(true);
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PressedButtonTintsItsGraphicUntilReleased) {
    GameObject* o = Box("Btn", canvasObject->transform(), {0, 0}, {300, 120});
    o->AddComponent<Button>();
    Image* image = o->GetComponent<Image>();
    Input::InjectTouchDown(0, {0, 0});
    Frame();
    // Only a darkening is expected, not an exact value, so the default pressed colour may change
    // without breaking the test.
    EXPECT_LT(image->tint().r, 1.f);
    EXPECT_EQ(image->color(), Color::white()) << "the colour itself stays the view's";
    Input::InjectTouchUp(0);
    Frame();
    EXPECT_EQ(image->tint(), Color::white());
}

// A change on a CanvasGroup has to reach the selectables below it without any input on them. The
// retint may wait for the next frame, so Frame() comes before each look at the tint.
TEST_F(EventSystemTest, AGroupAboveRetintsItsButtonsByTheNextFrame) {
    GameObject* panel = Box("Panel", canvasObject->transform(), {0, 0}, {400, 400});
    auto* group = panel->AddComponent<CanvasGroup>();
    GameObject* kept = Box("Kept", panel->transform(), {0, 0}, {100, 100});
    GameObject* gone = Box("Gone", panel->transform(), {0, 150}, {100, 100});
    kept->AddComponent<Button>();
    gone->AddComponent<Button>();
    Frame();
    // A button that goes away must drop out of the retint, however it goes.
    GameObject::Destroy(gone);
    group->SetInteractable(false);
    Frame();
    // The button keeps its default colours, so a default-built ColorBlock supplies the expected
    // value.
    const Color disabled = Selectable::ColorBlock{}.disabledColor;
    EXPECT_EQ(kept->GetComponent<Image>()->tint(), disabled);
    group->SetInteractable(true);
    Frame();
    EXPECT_EQ(kept->GetComponent<Image>()->tint(), Color::white());
}

// A listener may clear and refill the very list that is being run. The first click must run only
// the old listener and the second only the new one.
TEST_F(EventSystemTest, RebindingListenersInsideAClickIsSafe) {
    GameObject* o = Box("Btn", canvasObject->transform(), {0, 0}, {300, 120});
    auto* b = o->AddComponent<Button>();
    int first = 0, second = 0;
    b->onClick.AddListener([&] {
        ++first;
        // This drops the listener that is running, yet the next line still reads b through its
        // captures, so the event must keep the closure alive until the call returns.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([&] { ++second; });
    });
    Tap({0, 0});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "listeners added during the click run from the next one";
    Tap({0, 0});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(EventSystemTest, DestroyingTheTargetDuringTheClickIsSafe) {
    GameObject* o = Box("Btn", canvasObject->transform(), {0, 0}, {300, 120});
    auto* b = o->AddComponent<Button>();
    // The pointer is captured by value. The object is destroyed while its own click is still being
    // delivered, so the dispatch must not use the button afterwards.
    b->onClick.AddListener([o] { GameObject::Destroy(o); });
    Tap({0, 0});
    // The canvas held only this button, so a count of 0 shows that the destruction is complete by
    // the time Tap returns.
    EXPECT_EQ(canvasObject->transform()->childCount(), 0);
    Tap({0, 0});  // nothing left to hit
}

}  // namespace
