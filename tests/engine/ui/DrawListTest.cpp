/*
 * Checks the order and the inherited state of the flat list that UiDrawList collects from the
 * canvases, and the hit test that has to agree with it. The list runs from bottom to top, so the
 * last item that contains a point is the one a pointer should reach. The tests build small trees
 * of boxes, collect once the tree is complete, and compare names, clip rectangles, alphas or hit
 * graphics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UiDrawList.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class DrawListTest : public uitest::UiTest {
protected:
    // Collects afresh on each call, so a test can change the tree and ask again. Objects without a
    // graphic, such as a bare canvas root, do not appear.
    std::vector<std::string> Names() {
        std::vector<UiDrawItem> items;
        UiDrawList::Collect(items);
        std::vector<std::string> out;
        for (const auto& i : items) {
            out.push_back(i.graphic->name());
        }
        return out;
    }
};

TEST_F(DrawListTest, LayersGoBySortingOrderAndTheTreeInsideThem) {
    GameObject* a = Box("A", canvasObject->transform(), {0, 0}, {10, 10});
    Box("A1", a->transform(), {0, 0}, {10, 10});
    GameObject* nested = Box("Nested", canvasObject->transform(), {0, 0}, {10, 10});
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    Box("N1", nested->transform(), {0, 0}, {10, 10});
    Box("B", canvasObject->transform(), {0, 0}, {10, 10});
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<Canvas>()->SetSortingOrder(-5);
    Box("O1", other->transform(), {0, 0}, {10, 10});

    EXPECT_EQ(Names(), (std::vector<std::string>{"O1", "A", "A1", "Nested", "N1", "B"}))
        << "a nested canvas without overrideSorting is part of its parent's layer";
    // With its own order the nested canvas leaves its place between A1 and B and takes its child
    // N1 along, to be drawn after the whole scene canvas.
    nestedCanvas->SetOverrideSorting(true);
    nestedCanvas->SetSortingOrder(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"O1", "A", "A1", "B", "Nested", "N1"}));
    a->SetActive(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"O1", "B", "Nested", "N1"}));
}

TEST_F(DrawListTest, GroupsAndMasksPassTheirEffectsDown) {
    GameObject* panel = Box("Panel", canvasObject->transform(), {100, 0}, {200, 100});
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    panel->AddComponent<Mask>()->SetShowMaskGraphic(false);
    GameObject* inner = Box("Inner", panel->transform(), {0, 0}, {50, 50});
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);

    std::vector<UiDrawItem> items;
    UiDrawList::Collect(items);
    // Fatal on purpose, as the lines below index both items. The hidden mask graphic still counts
    // as an item.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].visible) << "the mask's own graphic is hidden";
    EXPECT_FALSE(items[0].clipped) << "a mask does not clip itself";
    EXPECT_FLOAT_EQ(items[0].groupAlpha, 0.5f);
    EXPECT_TRUE(items[1].clipped);
    // The panel is centred on (100, 0) and measures 200 x 100, so its lower-left corner is (100 -
    // 100, 0 - 50) = (0, -50).
    EXPECT_EQ(items[1].clip, (Rect{0, -50, 200, 100}));
    // Nested groups multiply: 0.5 x 0.5.
    EXPECT_FLOAT_EQ(items[1].groupAlpha, 0.25f);
    EXPECT_FLOAT_EQ(inner->GetComponent<Image>()->EffectiveColor().a, 0.25f);
}

}  // namespace

// The hit test walks the tree from the top and stops early; it must find what the full draw list,
// scanned from its end, finds: on a tree with overlapping siblings, nested and sorted canvases, a
// mask clipping part of a subtree, a group letting pointers through and decorations that are no
// raycast targets.
TEST_F(DrawListTest, TheHitTestAgreesWithTheDrawListEverywhere) {
    GameObject* back = Box("Back", canvasObject->transform(), {0, 0}, {900, 1500});
    back->GetComponent<Image>()->SetRaycastTarget(false);
    GameObject* viewport = Box("Viewport", back->transform(), {0, 200}, {400, 400});
    viewport->AddComponent<Mask>();
    for (int i = 0; i < 6; ++i) {
        // Steps of 60 with a height of 100 make neighbouring rows overlap. The first and last rows
        // reach 240 from the centre, 40 beyond the viewport's edge at 200, which gives the mask
        // something to cut.
        Box("Row", viewport->transform(), {-150.f + 60 * i, -150.f + 60 * i}, {180, 100});
    }
    GameObject* panel = Box("Panel", canvasObject->transform(), {150, -300}, {500, 300});
    Box("PanelChild", panel->transform(), {100, 0}, {120, 120});
    GameObject* glass = Box("Glass", canvasObject->transform(), {-150, -300}, {300, 300});
    glass->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    Box("UnderGlass", glass->transform(), {0, 0}, {100, 100});
    GameObject* sorted = Box("Sorted", canvasObject->transform(), {0, -250}, {200, 200});
    auto* nested = sorted->AddComponent<Canvas>();
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(3);
    Box("SortedChild", sorted->transform(), {50, 50}, {150, 150});
    GameObject* top = GameObject::Create("Top");
    top->AddComponent<Canvas>()->SetSortingOrder(10);
    Box("TopPanel", top->transform(), {-300, 600}, {200, 200});

    std::vector<UiDrawItem> items;
    UiDrawList::Collect(items);
    int hits = 0;
    for (float x = -540; x <= 540; x += 30) {
        for (float y = -960; y <= 960; y += 30) {
            Graphic* expected = nullptr;
            // Counts down with an unsigned index: the test compares before it decrements, so the
            // body sees size - 1 down to 0 and an empty list is skipped.
            for (size_t i = items.size(); i-- > 0;) {
                if (UiDrawList::Hits(items[i], {x, y})) {
                    expected = items[i].graphic;
                    break;
                }
            }
            hits += expected ? 1 : 0;
            ASSERT_EQ(UiDrawList::RaycastTop({x, y}), expected) << "at " << x << ", " << y;
        }
    }
    // Two null results also agree, so without this check a grid that misses everything would pass.
    EXPECT_GT(hits, 100) << "the grid should cross the targets";
}
