/*
 * Exercises the pools that hand out and take back copies of a template, first directly and then
 * through the resource manager. Pop takes an idle copy or builds new ones and places it under the
 * given parent; Push switches it off and returns it to the pool found by its name, or destroys it
 * when there is none. The fixture writes its templates to a temporary folder and points the global
 * links at its own managers. Destruction is deferred, so the tests run a frame or flush before
 * checking that an object is gone.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "game/present/ResourceManager.h"
#include "game/present/UiLinks.h"
#include "game/state/PoolManager.h"
#include "game/state/Poolable.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class PoolTest : public ::testing::Test {
protected:
    // The order matters: the asset root must be set and the cache emptied before a template is
    // loaded, or one from an earlier test could be returned. The world is reset before Init, since
    // the root that the pools hang under lives in that world.
    void SetUp() override {
        ComponentRegistry::Register<Poolable>("Poolable");
        Paths::SetAssetRoot(assets.path());
        Resources::ClearCache();
        World::Get().Reset();
        assets.Write("Prefabs/Game/FlyingBurn.json",
                     R"({"components": [{"type": "Poolable"}], "children": [{"name": "Icon"}]})");
        assets.Write("Prefabs/UI/SubItem/Plain.json", R"({"children": [{"name": "Label"}]})");
        UiLinks::pool = &pools;
        UiLinks::resource = &resources;
        pools.Init();
        original = Resources::LoadTemplate("Prefabs/Game/FlyingBurn");
        ASSERT_NE(original, nullptr);
    }
    // The links point at members of this fixture and the asset root at its temporary folder. Both
    // are cleared here because they are global and would otherwise outlast what they refer to.
    void TearDown() override {
        World::Get().Reset();
        UiLinks::Reset();
        Resources::ClearCache();
        Paths::SetAssetRoot({});
    }
    // Gives -1 when there is no such pool, which keeps that case apart from a pool with no idle
    // copies, 0.
    int Idle(std::string_view name) const {
        const PoolManager::Pool* pool = pools.FindPool(name);
        return pool ? pool->idleCount() : -1;
    }

    test::TempDir assets;
    PoolManager pools;
    ResourceManager resources;
    const Template* original = nullptr;
};

}  // namespace

TEST_F(PoolTest, FirstPopBuildsFiveCopiesAndHandsOutOne) {
    GameObject* parent = GameObject::Create("Shelf");
    Poolable* p = pools.Pop(original, parent->transform());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isUsing);
    EXPECT_TRUE(p->gameObject()->activeInHierarchy());
    EXPECT_EQ(p->gameObject()->parent(), parent);
    EXPECT_EQ(p->gameObject()->name(), "FlyingBurn");
    // The first request builds five copies and hands out one.
    EXPECT_EQ(Idle("FlyingBurn"), 4);

    const PoolManager::Pool* pool = pools.FindPool("FlyingBurn");
    ASSERT_NE(pool->Root(), nullptr);
    EXPECT_EQ(pool->Root()->gameObject()->name(), "FlyingBurn_Root");
    EXPECT_EQ(pool->Root()->parent(), pools.root());
    EXPECT_EQ(pools.root()->gameObject()->name(), "@Pool_Root");
    EXPECT_TRUE(pools.root()->gameObject()->persistent());
    // Only idle copies hang under the pool's root; the one handed out has moved to the shelf.
    for (int i = 0; i < pool->Root()->childCount(); ++i) {
        GameObject* idle = pool->Root()->GetChild(i)->gameObject();
        EXPECT_FALSE(idle->activeSelf());
        EXPECT_FALSE(idle->GetComponent<Poolable>()->isUsing);
        EXPECT_EQ(idle->name(), "FlyingBurn");
    }
}

TEST_F(PoolTest, AnEmptyPoolGrowsByOneCopyPerRequest) {
    std::set<Poolable*> handedOut;
    for (int i = 0; i < 6; ++i) {
        handedOut.insert(pools.Pop(original, nullptr));
        // The first five requests leave 4, 3, 2, 1 and 0 idle. The sixth finds the pool empty, and
        // the single copy built for it is handed out at once, so the count stays 0.
        EXPECT_EQ(Idle("FlyingBurn"), i < 5 ? 4 - i : 0);
    }
    // A set drops duplicates, so six entries mean that no copy was given out twice.
    EXPECT_EQ(handedOut.size(), 6u);
    for (Poolable* p : handedOut) {
        EXPECT_FALSE(p->gameObject()->persistent());  // "none" means the top of the scene
        EXPECT_EQ(p->gameObject()->parent(), nullptr);
    }
}

TEST_F(PoolTest, LastPushedIsFirstPoppedAtLocalPositionZero) {
    Poolable* a = pools.Pop(original, nullptr);
    Poolable* b = pools.Pop(original, nullptr);
    // Moved away from zero so that the reset done by Push can be seen.
    a->transform()->SetLocalPosition({30, 40, 0});
    pools.Push(b);
    pools.Push(a);
    EXPECT_FALSE(a->isUsing);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(pools.Pop(original, nullptr), a);
    EXPECT_EQ(pools.Pop(original, nullptr), b);
}

TEST_F(PoolTest, PushingAnIdleCopyTwiceKeepsOneEntry) {
    Poolable* a = pools.Pop(original, nullptr);
    pools.Push(a);
    // A second entry for the same copy would make the count 6 and let two later requests receive
    // the same object, which the two Pop calls below rule out.
    pools.Push(a);
    EXPECT_EQ(Idle("FlyingBurn"), 5);
    EXPECT_EQ(pools.Pop(original, nullptr), a);
    EXPECT_NE(pools.Pop(original, nullptr), a);
}

TEST_F(PoolTest, ClearForgetsEveryPoolAndTheNextPopBuildsANewOne) {
    Poolable* out = pools.Pop(original, nullptr);
    pools.Clear();
    EXPECT_EQ(pools.GetOriginal("FlyingBurn"), nullptr);
    // Clearing only queues the pool's objects for destruction; the frame carries it out.
    Engine::Frame(1.f / 60);
    EXPECT_EQ(pools.root()->childCount(), 0);

    // A copy handed out before the clear has no pool any more: pushing it destroys it.
    Weak<GameObject> weak(out->gameObject());
    pools.Push(out);
    World::Get().FlushDestroyed();
    EXPECT_FALSE(weak);

    pools.Pop(original, nullptr);
    EXPECT_EQ(pools.GetOriginal("FlyingBurn"), original);
    // The rebuilt pool starts over with five copies, one of them handed out.
    EXPECT_EQ(Idle("FlyingBurn"), 4);
}

TEST_F(PoolTest, PushWithoutAPoolDestroysTheObject) {
    GameObject* stray = GameObject::Create("Stray");
    // A weak reference observes the object without keeping it alive, and turns false once it is
    // destroyed.
    Weak<GameObject> weak(stray);
    pools.Push(stray->AddComponent<Poolable>());
    World::Get().FlushDestroyed();
    EXPECT_FALSE(weak);
}

TEST_F(PoolTest, PoolsSurviveSceneChanges) {
    pools.Pop(original, nullptr);
    World::Get().SetSceneLoader([](const std::string&) { return true; });
    World::Get().LoadScene("Next");
    Engine::Frame(1.f / 60);
    EXPECT_EQ(Idle("FlyingBurn"), 4);
    EXPECT_NE(pools.Pop(original, nullptr), nullptr);
    // The world is shared by the tests in this process, so the loader is taken out again.
    World::Get().SetSceneLoader(nullptr);
}

TEST_F(PoolTest, ResourceManagerRoutesPooledTemplatesThroughThePools) {
    GameObject* parent = GameObject::Create("Parent");
    // Instantiate takes a path without the "Prefabs/" prefix, while Load further down is given the
    // full one.
    GameObject* pooled = resources.Instantiate("Game/FlyingBurn", parent->transform());
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->parent(), parent);
    EXPECT_TRUE(pooled->GetComponent<Poolable>()->isUsing);
    EXPECT_EQ(Idle("FlyingBurn"), 4);
    // Loading by path asks the pools first.
    EXPECT_EQ(resources.Load<Template>("Prefabs/Game/FlyingBurn"), original);

    resources.Destroy(pooled);
    World::Get().FlushDestroyed();
    // Destroying a pooled object returns it, so the count goes from 4 back to 5.
    EXPECT_EQ(Idle("FlyingBurn"), 5);
    EXPECT_FALSE(pooled->GetComponent<Poolable>()->isUsing);  // still alive, back in its pool

    // This template has no Poolable, so the copy bypasses the pools and is really destroyed.
    // Passing null to Destroy has to be harmless.
    GameObject* plain = resources.Instantiate("UI/SubItem/Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name(), "Plain");
    EXPECT_EQ(plain->GetComponent<Poolable>(), nullptr);
    Weak<GameObject> weak(plain);
    resources.Destroy(plain);
    resources.Destroy(nullptr);
    World::Get().FlushDestroyed();
    EXPECT_FALSE(weak);
}

TEST_F(PoolTest, MissingTemplateLogsThePathTheCallerGave) {
    log::Capture capture;
    EXPECT_EQ(resources.Instantiate("UI/Popup/Popup_Nowhere"), nullptr);
    EXPECT_EQ(capture.Count("Failed to load prefab : UI/Popup/Popup_Nowhere"), 1);
    // The message must quote the path as the caller wrote it, not the longer one used for the
    // lookup.
    EXPECT_FALSE(capture.Contains("Prefabs/"));
}

TEST_F(PoolTest, LoadAllListsTheSheetsSpritesInOrder) {
    assets.Write("Sprites/UI/Icon/UI_Icon_Goods.json",
                 R"({"image": "g.png", "width": 30, "height": 10, "sprites": [
        {"name": "Gold", "x": 0, "y": 0, "w": 10, "h": 10}, {"name": "Gem", "x": 10, "y": 0, "w": 10, "h": 10},
        {"name": "Gas", "x": 20, "y": 0, "w": 10, "h": 10}]})");
    auto sprites = resources.LoadAll("Sprites/UI/Icon/UI_Icon_Goods");
    ASSERT_EQ(sprites.size(), 3u);
    // The sheet lists Gold, Gem, Gas, the reverse of alphabetical order, so sorting by name would
    // fail here.
    EXPECT_EQ(sprites[0]->name, "Gold");
    EXPECT_EQ(sprites[2]->name, "Gas");
    EXPECT_TRUE(resources.LoadAll("Sprites/Missing").empty());
}
