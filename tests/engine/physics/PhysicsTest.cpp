/*
 * Checks layer naming and the 2D hit test built on it. A game installs its table with
 * Layers::SetGameLayers; from then on its names work in NameToLayer and in the masks that GetMask
 * builds, and Physics2D filters colliders by those masks. Objects are placed in canvas pixels
 * while queries are asked in world units, a hundred pixels to the unit. The World and the layer
 * table are shared by the whole process, so the fixtures clear what they set, and the table has to
 * be in place before a game layer is asked for by name.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/WorldPoint.h"

using namespace engine;

namespace {

/// The touch layers these tests hit-test on.
const NamedLayer kTouchLayers[] = {{6, "Pan"}, {7, "Burn"}, {8, "Topping"}, {9, "Guest"}};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Layers::SetGameLayers(kTouchLayers);
        World::Get().Reset();
    }
    void TearDown() override {
        World::Get().Reset();
        Layers::ClearGameLayers();
    }

    /// A 1 x 1 world-unit box on a layer, its object at a canvas position.
    static BoxCollider2D* Box(const char* name, const char* layer, Vector2 canvasAt,
                              RectTransform* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        o->SetLayer(Layers::NameToLayer(layer));
        // Pixels, not world units: {300, 0} puts the centre at world (3, 0), and the box, left at
        // its default size, reaches from 2.5 to 3.5 in x.
        o->transform()->SetAnchoredPosition(canvasAt);
        return o->AddComponent<BoxCollider2D>();
    }
};

class LayersTest : public ::testing::Test {
protected:
    // This style starts the test program afresh for the dying child instead of going on from a
    // bare fork, which matters if other threads are running.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { Layers::ClearGameLayers(); }
};

TEST_F(LayersTest, TheEnginesNamesAndTheGamesAnswerBothWays) {
    const NamedLayer layers[] = {{6, "Front"}, {9, "Back"}, {31, "Last"}};
    Layers::SetGameLayers(layers);
    struct Case {
        std::string_view name;
        int layer;
    };
    const Case cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                          {"UI", 5},      {"Front", 6},         {"Back", 9},           {"Last", 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(Layers::NameToLayer(c.name), c.layer) << c.name;
        EXPECT_EQ(Layers::LayerToName(c.layer), c.name) << c.layer;
    }
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::NameToLayer(""), -1);
    EXPECT_EQ(Layers::LayerToName(7), "") << "a game layer left without a name";
    EXPECT_EQ(Layers::LayerToName(32), "");
    EXPECT_EQ(LayerMask::GetMask({"Front", "Back"}), (1 << 6) | (1 << 9));
    // A name nobody gave adds no bit to the mask, rather than shifting by its -1; "Front" alone
    // leaves 1 << 6, which is 64.
    EXPECT_EQ(LayerMask::GetMask({"Front", "Nope"}), 1 << 6);

    const NamedLayer other[] = {{7, "Middle"}};
    Layers::SetGameLayers(other);
    EXPECT_EQ(Layers::NameToLayer("Front"), -1) << "a new table replaces the old one";
    EXPECT_EQ(Layers::NameToLayer("Middle"), 7);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5) << "and keeps the engine's own";
}

TEST_F(LayersTest, AskingForTheGamesLayersBeforeItNamedThemIsFatal) {
    Layers::ClearGameLayers();
    EXPECT_FALSE(Layers::gameLayersSet());
    EXPECT_EQ(Layers::NameToLayer("UI"), 5) << "the engine's own names need no table";
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    // The call dies in a child process, so the table is still unset here for the checks that
    // follow. An unknown name gives -1 once a table is set, but before that it is fatal.
    EXPECT_DEATH(Layers::NameToLayer("Pan"), "layer \"Pan\" asked for before the game named its layers");
    EXPECT_DEATH(LayerMask::GetMask({"Guest"}), "layer \"Guest\" asked for before");
    EXPECT_DEATH(Layers::LayerToName(6), "name of layer 6 asked for before");
}

TEST_F(LayersTest, AMalformedTableIsFatal) {
    struct Case {
        const char* what;
        std::vector<NamedLayer> layers;
        const char* error;
    };
    // In the duplicate rows the message names the later entry, the one that clashes with an
    // earlier one.
    const Case cases[] = {
        {"an engine layer's number", {{5, "Mine"}}, "layer 5 \"Mine\" is outside the game's layers 6 to 31"},
        {"past the last layer", {{32, "Far"}}, "layer 32 \"Far\" is outside"},
        {"a number twice", {{6, "A"}, {6, "B"}}, "layer 6 \"B\" is named twice"},
        {"a name twice", {{6, "A"}, {7, "A"}}, "layer 7 \"A\" reuses a name"},
        {"an engine name", {{6, "UI"}}, "layer 6 \"UI\" needs a name of its own"},
        {"no name", {{6, ""}}, "layer 6 \"\" needs a name of its own"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(Layers::SetGameLayers(c.layers), c.error) << c.what;
    }
}

TEST_F(PhysicsTest, PointQueryHonoursMasksStateAndTransforms) {
    BoxCollider2D* pan = Box("Pan", "Pan", {0, 0});
    BoxCollider2D* guest = Box("Guest", "Guest", {300, 0});
    GameObject* scaled = GameObject::Create("Scaled");
    // The parent sits at world (0, -5) and doubles its child, so the topping box is 2 x 2 and
    // covers x -1 to 1 and y -6 to -4: (0.9, -5.9) is inside, x = 1.1 is not.
    scaled->transform()->SetLocalScale({2, 2, 1});
    scaled->transform()->SetAnchoredPosition({0, -500});
    BoxCollider2D* topping = Box("Topping", "Topping", {0, 0}, scaled->transform());
    int grill = LayerMask::GetMask({"Pan", "Burn", "Topping"});

    struct Case {
        const char* what;
        Vector2 worldPoint;
        int mask;
        BoxCollider2D* hit;
    };
    const Case cases[] = {
        {"inside the pan's box", {0.4f, -0.4f}, grill, pan},
        {"just outside it", {0.6f, 0}, grill, nullptr},
        {"a guest, but guests are not in the mask", {3, 0}, grill, nullptr},
        {"a guest with guests in the mask", {3, 0}, grill | LayerMask::GetMask({"Guest"}), guest},
        {"inside a box doubled by its parent", {0.9f, -5.9f}, grill, topping},
        {"outside even the doubled box", {1.1f, -5}, grill, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Physics2D::OverlapPoint(c.worldPoint, c.mask), c.hit) << c.what;
    }

    pan->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, grill), nullptr) << "disabled box";
    // Restored before the next check so that each miss has a single cause.
    pan->SetEnabled(true);
    pan->gameObject()->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, grill), nullptr) << "inactive object";
    pan->gameObject()->SetActive(true);
    scaled->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, -5.9f}, grill), nullptr) << "inactive parent";
}

TEST_F(PhysicsTest, OffsetSizeAndRotation) {
    BoxCollider2D* c = Box("Long", "Pan", {0, 0});
    c->SetSize({4, 1});
    // Size 4 around a centre moved by 1 spans x -1 to 3. After the 90 degree turn the offset turns
    // too, about the object's origin, and the box spans y -1 to 3 instead.
    c->SetOffset({1, 0});
    EXPECT_TRUE(c->OverlapPoint({2.9f, 0}));
    EXPECT_FALSE(c->OverlapPoint({-1.1f, 0}));
    c->transform()->SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(c->OverlapPoint({0, 2.9f})) << "turned with its object";
    EXPECT_FALSE(c->OverlapPoint({2.9f, 0}));
}

TEST_F(PhysicsTest, TheLastInHierarchyOrderWins) {
    GameObject* parent = GameObject::Create("Layers");
    BoxCollider2D* first = Box("First", "Pan", {0, 0}, parent->transform());
    BoxCollider2D* second = Box("Second", "Pan", {0, 0}, parent->transform());
    BoxCollider2D* child = Box("Child", "Pan", {0, 0}, first->transform());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), second);
    // The order was First, Child, Second; moving Second to the front makes it Second, First,
    // Child, and the last one is hit.
    second->transform()->SetAsFirstSibling();
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), child) << "a child comes after its parent";
}

TEST_F(PhysicsTest, AZeroRayIsThePointQuery) {
    BoxCollider2D* pan = Box("Pan", "Pan", {250, 250});
    int mask = LayerMask::GetMask({"Pan"});
    RaycastHit2D hit = Physics2D::Raycast(ScreenToWorldPoint({250, 250}), {0, 0}, 0, mask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, pan);
    EXPECT_EQ(hit.transform(), pan->transform());
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}, 0, mask));
    // The box covers 2 to 3 on both axes, so a ray along y = 2.5 from x = 0 meets its near edge
    // after 2 units; a reach of 1.5 stops short.
    RaycastHit2D along = Physics2D::Raycast({0, 2.5f}, {1, 0}, 10, mask);
    ASSERT_TRUE(along);
    EXPECT_NEAR(along.distance, 2, 1e-4);
    EXPECT_FALSE(Physics2D::Raycast({0, 2.5f}, {1, 0}, 1.5f, mask)) << "too short";
}

TEST(WorldPointTest, CanvasPixelsAreHundredthsOfAWorldUnit) {
    // 540 / 100 is 5.4, and the sign of y is kept: both spaces point the same way.
    EXPECT_EQ(ScreenToWorldPoint({540, -960}), (Vector2{5.4f, -9.6f}));
    EXPECT_EQ(WorldToScreenPoint({0, 2}), (Vector2{0, 200}));
}

}  // namespace
