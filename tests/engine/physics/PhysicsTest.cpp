/*
 * Places box colliders in canvas pixels and queries them in world units, where 100 pixels make one
 * unit, through points, rays and layer masks. The fixture empties the shared World before and
 * after each of its tests, so a query finds only the boxes that test built. Boxes start at 1 x 1
 * unit around their object, and the expected hits follow from that size once offset, scale,
 * rotation and hierarchy order are applied.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/WorldPoint.h"

using namespace engine;

namespace {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Reset(); }
    void TearDown() override { World::Get().Reset(); }

    /// A 1 x 1 world-unit box on a layer, its object at a canvas position.
    static BoxCollider2D* Box(const char* name, const char* layer, Vector2 canvasAt,
                              RectTransform* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        o->SetLayer(Layers::NameToLayer(layer));
        o->transform()->SetAnchoredPosition(canvasAt);
        return o->AddComponent<BoxCollider2D>();
    }
};

TEST(LayersTest, NamesAndMasks) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
    EXPECT_EQ(Layers::NameToLayer("Pan"), 6);
    EXPECT_EQ(Layers::NameToLayer("Guest"), 9);
    // An unknown name answers -1, which must not be used as a shift count.
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::LayerToName(7), "Burn");
    EXPECT_EQ(LayerMask::GetMask({"Pan", "Burn"}), (1 << 6) | (1 << 7));
    // A name without a layer adds no bit, so the mask is the one for Pan alone.
    EXPECT_EQ(LayerMask::GetMask({"Pan", "Nope"}), 1 << 6);
}

TEST_F(PhysicsTest, PointQueryHonoursMasksStateAndTransforms) {
    BoxCollider2D* pan = Box("Pan", "Pan", {0, 0});
    BoxCollider2D* guest = Box("Guest", "Guest", {300, 0});
    GameObject* scaled = GameObject::Create("Scaled");
    scaled->transform()->SetLocalScale({2, 2, 1});
    scaled->transform()->SetAnchoredPosition({0, -500});
    // The parent sits at (0, -5) in world units and doubles the box, which therefore spans x -1..1
    // and y -6..-4. That puts (0.9, -5.9) inside and (1.1, -5) outside.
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

    // One switch is turned off at a time and put back before the next, so each miss has a single
    // cause. The points used here all hit in the table above.
    pan->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, grill), nullptr) << "disabled box";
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
    // A width of 4 centred on x 1 covers -1..3, so 2.9 is inside and -1.1 is outside.
    c->SetOffset({1, 0});
    EXPECT_TRUE(c->OverlapPoint({2.9f, 0}));
    EXPECT_FALSE(c->OverlapPoint({-1.1f, 0}));
    // The offset turns with the box: its long side now runs from y -1 to 3.
    c->transform()->SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(c->OverlapPoint({0, 2.9f})) << "turned with its object";
    EXPECT_FALSE(c->OverlapPoint({2.9f, 0}));
}

TEST_F(PhysicsTest, TheLastInHierarchyOrderWins) {
    GameObject* parent = GameObject::Create("Layers");
    BoxCollider2D* first = Box("First", "Pan", {0, 0}, parent->transform());
    BoxCollider2D* second = Box("Second", "Pan", {0, 0}, parent->transform());
    BoxCollider2D* child = Box("Child", "Pan", {0, 0}, first->transform());
    // The order is First, Child, Second, so Second is last although Child lies deeper.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), second);
    // Now the order is Second, First, Child.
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
    // The box covers 2..3 on both axes, so the world origin is empty.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}, 0, mask));
    RaycastHit2D along = Physics2D::Raycast({0, 2.5f}, {1, 0}, 10, mask);
    ASSERT_TRUE(along);
    // Starting at x 0, the ray meets the box's left side at x 2; a length of 1.5 cannot reach it.
    EXPECT_NEAR(along.distance, 2, 1e-4);
    EXPECT_FALSE(Physics2D::Raycast({0, 2.5f}, {1, 0}, 1.5f, mask)) << "too short";
}

TEST(WorldPointTest, CanvasPixelsAreHundredthsOfAWorldUnit) {
    EXPECT_EQ(ScreenToWorldPoint({540, -960}), (Vector2{5.4f, -9.6f}));
    EXPECT_EQ(WorldToScreenPoint({0, 2}), (Vector2{0, 200}));
}

}  // namespace
