/*
 * Checks the positions and sizes that layout groups, layout elements and size fitters give to
 * their rect transforms. A test creates a group under the canvas, adds children and settings, and
 * then either forces a rebuild or runs a frame so that the pending layout is applied. Results are
 * read as rectangles in the group's local space, where y points up, so content that starts at the
 * top has the larger y values. The sizes are small enough to work out the expected numbers by
 * hand.
 */
#include <gtest/gtest.h>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class LayoutTest : public uitest::UiTest {
protected:
    // The size delta is the group's actual size as long as its anchors coincide, as the expected
    // rectangles assume.
    GameObject* Group(Vector2 size) {
        GameObject* g = GameObject::Create("Group", canvasObject->transform());
        g->transform()->SetSizeDelta(size);
        return g;
    }
    static RectTransform* Child(GameObject* parent, Vector2 size) {
        GameObject* c = GameObject::Create("Item", parent->transform());
        c->transform()->SetSizeDelta(size);
        return c->transform();
    }
    /// The child's rectangle in the group's local space.
    static Rect InParent(RectTransform* child) {
        // rect() is relative to the child's own pivot, so adding the local position moves it into
        // the parent's space. Scale and rotation are not taken into account.
        Rect r = child->rect();
        Vector3 p = child->localPosition();
        return {p.x + r.x, p.y + r.y, r.width, r.height};
    }
};

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenLeftToRightWithPaddingAndSpacing) {
    GameObject* g = Group({600, 100});  // local rect x -300..300, y -50..50
    auto* h = g->AddComponent<HorizontalLayoutGroup>();
    h->SetPadding({10, 10, 5, 5});
    h->SetSpacing(20);
    // With control and forced expansion off on both axes, the children keep their own sizes and
    // only their positions are tested.
    h->SetChildControlWidth(false);
    h->SetChildControlHeight(false);
    h->SetChildForceExpandWidth(false);
    h->SetChildForceExpandHeight(false);
    RectTransform* a = Child(g, {100, 40});
    RectTransform* b = Child(g, {50, 40});
    LayoutRebuilder::ForceRebuildLayoutImmediate(g->transform());
    EXPECT_EQ(InParent(a), (Rect{-290, 5, 100, 40})) << "top-left, below the top padding";
    // The first child starts at -300 + 10 = -290, and the second at -290 + 100 + 20 = -170. Both
    // have their top at 50 - 5 = 45, which puts the lower edge of a child 40 high at 5.
    EXPECT_EQ(InParent(b), (Rect{-170, 5, 50, 40}));
    EXPECT_FLOAT_EQ(h->preferredWidth(), 10 + 100 + 20 + 50 + 10);

    h->SetChildAlignment(TextAnchor::MiddleCenter);
    LayoutRebuilder::ForceRebuildLayoutImmediate(g->transform());
    // 170 of content in 580 of room: starts 205 in from the left padding edge.
    EXPECT_FLOAT_EQ(InParent(a).x, -300 + 10 + (580 - 170) / 2.f);
    // The padding is the same above and below, so a height of 40 is centred on 0 and its lower
    // edge is at -20.
    EXPECT_FLOAT_EQ(InParent(a).y, -20);
}

TEST_F(LayoutTest, ControlledChildSizesShareTheRoomByFlexibility) {
    GameObject* g = Group({600, 100});
    auto* h = g->AddComponent<HorizontalLayoutGroup>();
    // Without forced expansion the spare width is given out by flexible width alone. The preferred
    // widths take 200 + 100 of 600, and the remaining 300 goes to the one child with a flexible
    // width: 100 + 300 = 400.
    h->SetChildForceExpandWidth(false);
    RectTransform* fixed = Child(g, {0, 0});
    auto* fe = fixed->gameObject()->AddComponent<LayoutElement>();
    fe->SetPreferredWidth(200);
    RectTransform* flexible = Child(g, {0, 0});
    auto* le = flexible->gameObject()->AddComponent<LayoutElement>();
    le->SetPreferredWidth(100);
    le->SetFlexibleWidth(1);
    LayoutRebuilder::ForceRebuildLayoutImmediate(g->transform());
    EXPECT_FLOAT_EQ(fixed->rect().width, 200);
    EXPECT_FLOAT_EQ(flexible->rect().width, 400) << "the flexible child takes what is left";
    EXPECT_FLOAT_EQ(flexible->rect().height, 100) << "controlled height fills the row";
}

TEST_F(LayoutTest, VerticalGroupStacksTopToBottomAndSkipsInactiveAndIgnoredChildren) {
    GameObject* g = Group({300, 600});  // y from 300 down
    auto* v = g->AddComponent<VerticalLayoutGroup>();
    v->SetSpacing(10);
    v->SetChildControlHeight(false);
    v->SetChildForceExpandHeight(false);
    RectTransform* a = Child(g, {0, 100});
    RectTransform* hidden = Child(g, {0, 100});
    hidden->gameObject()->SetActive(false);
    RectTransform* ignored = Child(g, {50, 50});
    ignored->gameObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    // An arbitrary position that the layout would not produce, so an unwanted move would be
    // noticed.
    ignored->SetAnchoredPosition({77, 77});
    RectTransform* b = Child(g, {0, 50});
    LayoutRebuilder::ForceRebuildLayoutImmediate(g->transform());
    EXPECT_EQ(InParent(a), (Rect{-150, 200, 300, 100})) << "width controlled and expanded";
    // The first child ends at y = 200, so this one has its top at 200 - 10 = 190 and its lower
    // edge at 140. If the hidden child took up room, it would sit 110 lower.
    EXPECT_EQ(InParent(b), (Rect{-150, 140, 300, 50}));
    EXPECT_EQ(ignored->anchoredPosition(), (Vector2{77, 77}));
}

TEST_F(LayoutTest, GridFillsRowsWithAFixedColumnCount) {
    GameObject* g = Group({400, 400});
    auto* grid = g->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 20});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) {
        // The size of 1 x 1 has to give way to the grid's cell size.
        cells.push_back(Child(g, {1, 1}));
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(g->transform());
    struct Case {
        int index;
        Rect rect;
    };
    const Case cases[] = {
        {0, {-200, 150, 100, 50}},
        {2, {20, 150, 100, 50}},
        {3, {-200, 80, 100, 50}},
        {4, {-90, 80, 100, 50}},
    };
    // Columns advance by 100 + 10 and rows by 50 + 20. Cell 4 is in column 1 of row 1: x = -200 +
    // 110 = -90, and y = 150 - 70 = 80.
    for (const Case& c : cases) {
        EXPECT_EQ(InParent(cells[static_cast<size_t>(c.index)]), c.rect) << "cell " << c.index;
    }
    // Five cells in three columns need two rows, the second only partly filled.
    EXPECT_FLOAT_EQ(grid->preferredHeight(), 50 + 20 + 50);
}

TEST_F(LayoutTest, ContentSizeFitterSizesAVerticalListToItsTexts) {
    GameObject* g = Group({400, 10});
    auto* v = g->AddComponent<VerticalLayoutGroup>();
    v->SetPadding({0, 0, 10, 10});
    v->SetSpacing(5);
    v->SetChildForceExpandHeight(false);
    // The fitter sits on the same object as the group and takes its height from the group's
    // preferred height, so the initial height of 10 is replaced.
    auto* fit = g->AddComponent<ContentSizeFitter>();
    fit->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (const char* line : {"첫 줄", "둘째 줄"}) {
        auto* t = GameObject::Create("Line", g->transform())->AddComponent<Text>();
        t->SetFontSize(40);
        t->SetText(line);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(g->transform());
    // Each line is one line of text: 1.2 x 40 with the approximate measurer.
    EXPECT_FLOAT_EQ(g->transform()->rect().height, 10 + 48 + 5 + 48 + 10);
}

TEST_F(LayoutTest, ContentSizeFitterFitsATextToItsPreferredWidth) {
    auto* t = GameObject::Create("Label", canvasObject->transform())->AddComponent<Text>();
    t->SetFontSize(40);
    // The text must not wrap here, so that its preferred width is that of the whole line: three
    // characters of 40 each with the test's measurer.
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    auto* fit = t->gameObject()->AddComponent<ContentSizeFitter>();
    fit->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    t->SetText("가나다");
    LayoutRebuilder::ForceRebuildLayoutImmediate(t->transform());
    EXPECT_FLOAT_EQ(t->transform()->rect().width, 120);
}

TEST_F(LayoutTest, ChangesRebuildAtTheEndOfTheFrame) {
    GameObject* g = Group({600, 100});
    auto* h = g->AddComponent<HorizontalLayoutGroup>();
    h->SetChildControlWidth(false);
    h->SetChildControlHeight(false);
    h->SetChildForceExpandWidth(false);
    h->SetChildForceExpandHeight(false);
    RectTransform* a = Child(g, {100, 40});
    Frame();
    EXPECT_FLOAT_EQ(InParent(a).x, -300);

    // A child added later, and a child becoming inactive, move the others on the next frame.
    RectTransform* b = Child(g, {100, 40});
    // The new child goes in front of the first one, so the existing child has to move by the
    // newcomer's width of 100, from -300 to -200.
    b->SetAsFirstSibling();
    EXPECT_FLOAT_EQ(InParent(a).x, -300) << "not before the frame's layout pass";
    Frame();
    EXPECT_FLOAT_EQ(InParent(b).x, -300);
    EXPECT_FLOAT_EQ(InParent(a).x, -200);
    // An inactive child gives up its place, and the other one closes the gap again.
    b->gameObject()->SetActive(false);
    Frame();
    EXPECT_FLOAT_EQ(InParent(a).x, -300);

    // Code that moves a laid-out child keeps its place until the layout has a reason to rebuild.
    a->SetAnchoredPosition(a->anchoredPosition() + Vector2{0, 30});
    // This frame must not pull the child back: its regular lower edge is 50 - 40 = 10, and the
    // manual shift of 30 leaves it at 40.
    Frame();
    EXPECT_FLOAT_EQ(InParent(a).y, 50 - 40 + 30);
}

}  // namespace
