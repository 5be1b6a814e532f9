/*
 * Checks the object tree and the frame loop around it: lifecycle calls, activation, lookups,
 * transforms, scene changes, drawing order and frame stages. Most tests build a small tree in the
 * single shared World, then run a frame or flush destroyed objects and look at the result. Probe
 * components append to one shared log, so the order of calls can be compared as a list. The
 * fixture resets the World before and after each of its tests and clears the log at the start; the
 * stage test at the end has no fixture and removes its own stages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HierarchyOrder.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Shared by all probes, so the calls of different objects land in one sequence.
std::vector<std::string> calls;

// Logs its id and the name of each lifecycle call, such as a.Awake.
struct Probe : Behaviour {
    std::string id;
    explicit Probe(std::string i = "p") : id(std::move(i)) {}
    void Awake() override { calls.push_back(id + ".Awake"); }
    void OnEnable() override { calls.push_back(id + ".OnEnable"); }
    void Start() override { calls.push_back(id + ".Start"); }
    void Update() override { calls.push_back(id + ".Update"); }
    void OnDisable() override { calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(id + ".OnDestroy"); }
};

class WorldTest : public ::testing::Test {
protected:
    // The World is reset before the log is cleared, so calls made by objects left from earlier do
    // not show up in the new test.
    void SetUp() override {
        World::Get().Reset();
        calls.clear();
    }
    void TearDown() override { World::Get().Reset(); }
};

}  // namespace

TEST_F(WorldTest, LifecycleRunsInOrderAndDestructionWaitsForTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Probe>("a");
    // Both calls run inside AddComponent, before any frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Engine::Frame(0.1f);
    Engine::Frame(0.1f);
    // Start waits for the first frame and runs there just before Update; the second frame adds
    // Update alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));

    calls.clear();
    Weak<GameObject> weak(go);
    GameObject::Destroy(go);
    // Destroy itself makes no calls. OnDisable and OnDestroy come with the flush, which is called
    // directly below in place of a whole frame.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(weak);  // still there until the end of the frame, but no longer found
    EXPECT_EQ(World::Get().Find("A"), nullptr);
    World::Get().FlushDestroyed();
    EXPECT_FALSE(weak);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_TRUE(World::Get().sceneRoots().empty());
}

// An object is active in the hierarchy when its own flag and those of its ancestors are set, and
// the callbacks follow that combined state, not the flag.
TEST_F(WorldTest, ActivationFollowsTheHierarchy) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    child->AddComponent<Probe>("c");
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    // The child is already off through its parent, so clearing its own flag logs nothing. It does
    // keep the child off when the parent comes back on the next line.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(child->activeInHierarchy());
    child->SetActive(true);
    // Four SetActive calls lead to one OnDisable and one OnEnable, because the combined state
    // changed just twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(WorldTest, AwakeWaitsUntilTheObjectIsFirstActive) {
    GameObject* go = GameObject::Create("X");
    go->SetActive(false);
    // Adding a component to an inactive object logs nothing; the first activation then makes both
    // calls, Awake first.
    go->AddComponent<Probe>("x");
    EXPECT_TRUE(calls.empty());
    go->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
}

TEST_F(WorldTest, FindsByNamePathTagAndType) {
    GameObject* root = GameObject::Create("Root");
    GameObject* layers = GameObject::Create("Layers", root->transform());
    GameObject* guests = GameObject::Create("GuestLayers", layers->transform());
    guests->SetTag("Guest");
    guests->AddComponent<Probe>();
    // A path given to an object starts below it, so it leaves out the object's own name. The
    // World's Find takes a bare name at any depth or a path that starts with the root's name.
    EXPECT_EQ(root->Find("Layers/GuestLayers"), guests);
    EXPECT_EQ(root->transform()->Find("Layers/GuestLayers"), guests->transform());
    EXPECT_EQ(root->Find("Layers/Nope"), nullptr);
    EXPECT_EQ(World::Get().Find("GuestLayers"), guests);
    EXPECT_EQ(World::Get().Find("Root/Layers/GuestLayers"), guests);
    EXPECT_EQ(World::Get().FindWithTag("Guest"), guests);
    EXPECT_EQ(World::Get().FindObjectOfType<Probe>()->gameObject(), guests);
    // Turning off the middle object hides GuestLayers from the World's search although its own
    // flag is still set.
    layers->SetActive(false);
    EXPECT_EQ(World::Get().Find("GuestLayers"), nullptr);  // inactive objects are not found
    EXPECT_EQ(root->Find("Layers/GuestLayers"), guests);   // but a path below a known parent is
}

// An interface a component lists before its engine base: the interface part sits before the
// component part in the object, so the cast's offset from the component is negative.
struct Touchable {
    virtual ~Touchable() = default;
    virtual int Touches() const = 0;
};
struct TouchFirst : Touchable, Behaviour {
    int Touches() const override { return 3; }
};
// The opposite order of bases: here the interface part comes after the component part.
struct TouchLast : Behaviour, Touchable {
    int Touches() const override { return 4; }
};

// Touchable is no component type, so GetComponent must find it by a run-time cast and shift the
// pointer to the interface part. A wrong shift would send the virtual call astray, which is why
// the tests call Touches and expect 3 and 4.
TEST_F(WorldTest, LookupsByTypeFindInterfacesWhereverTheyAreInTheObject) {
    GameObject* first = GameObject::Create("First");
    first->AddComponent<TouchFirst>();
    GameObject* last = GameObject::Create("Last");
    last->AddComponent<TouchLast>();
    GameObject* plain = GameObject::Create("Plain");
    plain->AddComponent<Probe>();
    // Twice each, so the remembered answer is checked as well as the first one.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(first->GetComponent<Touchable>(), nullptr);
        EXPECT_EQ(first->GetComponent<Touchable>()->Touches(), 3);
        ASSERT_NE(last->GetComponent<Touchable>(), nullptr);
        EXPECT_EQ(last->GetComponent<Touchable>()->Touches(), 4);
        // A miss is asked for twice as well, so a remembered answer must not turn into a find for
        // another type.
        EXPECT_EQ(plain->GetComponent<Touchable>(), nullptr);
        EXPECT_EQ(plain->GetComponent<TouchFirst>(), nullptr);
    }
}

TEST_F(WorldTest, SiblingIndexAndReparentingKeepWorldPosition) {
    GameObject* a = GameObject::Create("A");
    a->transform()->SetLocalPosition({100, 200});
    GameObject* b = GameObject::Create("B");
    b->transform()->SetLocalPosition({-50, 0});
    b->transform()->SetLocalScale({2, 2, 1});
    GameObject* c = GameObject::Create("C", a->transform());
    c->transform()->SetLocalPosition({10, 10});
    // The parent's offset and the child's add up to (110, 210) pixels, hence 1.1 and 2.1.
    EXPECT_FLOAT_EQ(c->transform()->position().x, 1.1f);  // world units are canvas pixels / 100
    EXPECT_FLOAT_EQ(c->transform()->position().y, 2.1f);
    // Reparenting keeps the world position by working out a new local one. Under b, at (-50, 0)
    // with scale 2, y becomes (210 - 0) / 2 = 105.
    c->SetParent(b);
    EXPECT_NEAR(c->transform()->position().x, 1.1f, 1e-5);
    EXPECT_NEAR(c->transform()->position().y, 2.1f, 1e-5);
    EXPECT_NEAR(c->transform()->localPosition().x, 80.f, 1e-4);  // (110 - -50) / 2

    GameObject* d = GameObject::Create("D", b->transform());
    EXPECT_EQ(d->GetSiblingIndex(), 1);
    // Moving d to the front pushes c from index 0 to 1.
    d->transform()->SetAsFirstSibling();
    EXPECT_EQ(b->GetChild(0), d);
    EXPECT_EQ(c->GetSiblingIndex(), 1);
}

// With the anchors at opposite corners the size is the parent's size plus the size delta; with
// both on one point it is the delta alone.
TEST_F(WorldTest, AnchorsStretchAChildOverItsParent) {
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetSizeDelta({1080, 1920});
    GameObject* child = GameObject::Create("C", parent->transform());
    RectTransform* t = child->transform();
    t->SetAnchorMin({0, 0});
    t->SetAnchorMax({1, 1});
    t->SetSizeDelta({0, 0});
    t->SetAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(t->rect().width, 1080);
    EXPECT_FLOAT_EQ(t->rect().height, 1920);
    t->SetAnchorMin({0, 1});
    t->SetAnchorMax({0, 1});
    t->SetSizeDelta({100, 50});
    t->SetPivot({0, 1});
    // The anchor point (0, 1) is the parent's top left corner, 1080 / 2 to the left of its centre
    // and 1920 / 2 above it. The child's pivot is its own top left corner and lies on that point,
    // so its size of 100 by 50 does not shift the position.
    EXPECT_FLOAT_EQ(t->localPosition().x, -540);
    EXPECT_FLOAT_EQ(t->localPosition().y, 960);
}

TEST_F(WorldTest, SurvivorsOutliveSceneChanges) {
    int loads = 0;
    // Stands in for reading a scene: it makes one object named after the scene and counts its
    // calls, so a second load of the same request would show.
    World::Get().SetSceneLoader([&](const std::string& name) {
        ++loads;
        GameObject::Create("FromScene_" + name);
        return true;
    });
    GameObject* keeper = GameObject::Create("@Managers");
    // Marks the object to outlive the change, while Temp, made the same way but unmarked, goes
    // with the old scene.
    GameObject::DontDestroyOnLoad(keeper);
    GameObject::Create("Temp");
    World::Get().LoadScene("Lobby");
    EXPECT_NE(World::Get().Find("Temp"), nullptr);  // the change waits for the next frame
    Engine::Frame(0.016f);
    EXPECT_EQ(World::Get().Find("Temp"), nullptr);
    EXPECT_NE(World::Get().Find("FromScene_Lobby"), nullptr);
    EXPECT_EQ(World::Get().Find("@Managers"), keeper);
    EXPECT_TRUE(keeper->persistent());
    EXPECT_EQ(World::Get().activeSceneName(), "Lobby");
    EXPECT_EQ(loads, 1);
}

TEST_F(WorldTest, HierarchyOrderIsDepthFirstWithTheKeptRootsFirst) {
    // Made in an order unlike the expected one, so the order cannot come from creation.
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* a1 = GameObject::Create("A1", a->transform());
    GameObject* a0 = GameObject::Create("A0", a->transform());
    a0->transform()->SetAsFirstSibling();
    GameObject* a0x = GameObject::Create("A0x", a0->transform());
    GameObject* kept0 = GameObject::Create("Kept0");
    GameObject* kept1 = GameObject::Create("Kept1");
    GameObject::DontDestroyOnLoad(kept0);
    GameObject::DontDestroyOnLoad(kept1);
    GameObject* kept1x = GameObject::Create("Kept1x", kept1->transform());
    // Kept1 has index 1 or more, so sorting the roots by sibling index alone could put A before
    // it. The order has to set kept roots apart first.
    ASSERT_GE(kept1->GetSiblingIndex(), 1) << "a kept root placed after a scene root's index";

    std::vector<GameObject*> objects = {b, a0x, kept1x, a, a1, kept1, a0, kept0};
    std::vector<int> pa, pb;
    // Vectors compare element by element and a prefix sorts first, so a parent comes before its
    // children and a whole subtree before the next sibling. The two vectors live outside the
    // lambda and are reused for each comparison.
    std::sort(objects.begin(), objects.end(), [&](const GameObject* x, const GameObject* y) {
        HierarchyPath(x, pa);
        HierarchyPath(y, pb);
        return pa < pb;
    });
    std::vector<std::string> names;
    for (const GameObject* o : objects) {
        names.push_back(o->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Kept0", "Kept1", "Kept1x", "A", "A0", "A0x", "A1", "B"}));
}

// The child is destroyed by itself and again as part of its parent, and the parent is destroyed
// twice. The flush must cope with all of that and still leave no roots.
TEST_F(WorldTest, DestroyingParentAndChildInOneFrameIsSafe) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    child->AddComponent<Probe>("c");
    GameObject::Destroy(child);
    GameObject::Destroy(parent);
    GameObject::Destroy(parent);
    World::Get().FlushDestroyed();
    EXPECT_EQ(calls.back(), "c.OnDestroy");
    EXPECT_TRUE(World::Get().sceneRoots().empty());
}

TEST(EngineStages, StagesAddedOrRemovedDuringAFrameTakeEffectAfterIt) {
    std::vector<std::string> order;
    int late = 0;
    // Stays -1 until the stage below is added, so the first stage adds it once and not on each
    // frame.
    int added = -1;
    int self = Engine::AddStage(FrameStage::Update, [&] {
        order.push_back("first");
        if (added < 0) {
            // A service installing itself from inside a stage must not disturb the running loop.
            added = Engine::AddStage(
                FrameStage::Update, [&] { ++late; }, -1);
        }
    });
    Engine::Frame(0.016f);
    // The new stage is missing from the frame that added it and runs from the next one, which
    // brings the count to 1.
    EXPECT_EQ(late, 0);
    Engine::Frame(0.016f);
    EXPECT_EQ(late, 1);
    int removedLater = Engine::AddStage(FrameStage::Routines, [&] { order.push_back("routine"); });
    // Runs in both frames below, so the second time it removes an id that is already gone, which
    // RemoveStage has to accept.
    int remover = Engine::AddStage(FrameStage::Events, [&] { Engine::RemoveStage(removedLater); });
    Engine::Frame(0.016f);
    Engine::Frame(0.016f);
    // A count of 0 over both frames means the removed stage is not called even later in the frame
    // that removed it.
    EXPECT_EQ(std::count(order.begin(), order.end(), "routine"), 0);
    // The stages capture this test's local variables by reference, so they must be gone before it
    // returns or a later frame would call into dead variables.
    Engine::RemoveStage(self);
    Engine::RemoveStage(added);
    Engine::RemoveStage(remover);
}
