/*
 * Drives a vertical scroll view with injected touches, a normalized position and a linked
 * scrollbar, then checks where the content lands. The content's anchoredPosition().y is the shared
 * measure: 0 shows the top and 800 the bottom, because 1200 of content moves behind a 400 view.
 * The normalized position runs the other way, from 1 at the top to 0 at the bottom. Touches take
 * effect only when a frame runs, which the fixture's Drag and Tap do themselves.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

/// A 400 x 400 viewport over a 400 x 1200 content anchored to its top, with a button on it.
class ScrollRectTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = Box("Scroll View", canvasObject->transform(), {0, 0}, {400, 400});
        scroll = view->AddComponent<ScrollRect>();
        view->AddComponent<Mask>();
        content = GameObject::Create("Content", view->transform())->transform();
        // Anchors and pivot all sit on the viewport's top edge, so anchoredPosition().y equals the
        // distance scrolled. The zero width in the size delta means exactly as wide as the view.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1200});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        scroll->SetMovementType(ScrollRect::MovementType::Clamped);
        // Without inertia the content rests where the finger leaves it, so exact positions can be
        // compared.
        scroll->SetInertia(false);
        GameObject* b = Box("Btn", content, {0, -100}, {300, 100});
        // Moving the anchors keeps the stored offset of -100 but now measures it from the
        // content's top edge.
        b->transform()->SetAnchorMin({0.5f, 1});
        b->transform()->SetAnchorMax({0.5f, 1});
        button = b->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        Frame();
    }

    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ScrollRectTest, DragOnAButtonInsideScrollsTheContentAndCancelsTheClick) {
    Vector2 onButton{0, 100};  // the button's centre on screen: 200 (view top) - 100
    Tap(onButton);
    EXPECT_EQ(clicks, 1);

    Drag(onButton, onButton + Vector2{0, 300}, 6);
    EXPECT_EQ(clicks, 1) << "the drag went to the scroll view";
    EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 300.f / 800.f, 1e-4);
}

TEST_F(ScrollRectTest, ClampedContentStopsAtItsEnds) {
    Drag({0, 0}, {0, -300}, 5);  // pulling the top down: nothing above to show
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);

    Drag({0, -150}, {0, 150}, 5);
    Drag({0, -150}, {0, 150}, 5);
    Drag({0, -150}, {0, 150}, 5);
    // Each drag asks for 300, so three ask for 900 and the last one is cut at 800.
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3) << "1200 content - 400 view";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
}

TEST_F(ScrollRectTest, ElasticContentSpringsBack) {
    scroll->SetMovementType(ScrollRect::MovementType::Elastic);
    Input::InjectTouchDown(0, {0, 0});
    Frame();
    Input::InjectTouchMove(0, {0, -200});
    Frame();
    // Read while the finger is still down, since letting go starts the way back.
    float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0) << "pulled past the top";
    EXPECT_GT(pulled, -200) << "with resistance";
    Input::InjectTouchUp(0);
    // 120 frames of 1/60 s give the spring two seconds to settle.
    Frame(120);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5);
}

TEST_F(ScrollRectTest, NormalizedPositionMovesTheContentAndTheScrollbarFollows) {
    GameObject* barObject = Box("Scrollbar", canvasObject->transform(), {300, 0}, {20, 400});
    auto* bar = barObject->AddComponent<Scrollbar>();
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    GameObject* handle = Box("Handle", barObject->transform(), {0, 0}, {0, 0});
    bar->SetHandleRect(handle->transform());
    scroll->SetVerticalScrollbar(bar);
    std::vector<float> seen;
    bar->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    scroll->SetVerticalNormalizedPosition(0.25f);
    // (1 - 0.25) x 800 of travel = 600.
    EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3);
    Frame();
    EXPECT_NEAR(bar->value(), 0.25f, 1e-4);
    EXPECT_NEAR(bar->size(), 400.f / 1200.f, 1e-4);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 0.25f, 1e-4);

    bar->SetValue(0.5f);
    // No frame runs in between: the bar moves the content within SetValue. (1 - 0.5) x 800 = 400.
    EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3) << "the bar drives the content";
}

}  // namespace
