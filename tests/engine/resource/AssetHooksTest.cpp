/*
 * Checks that components in a prefab file can name sprites and animator controllers by path and
 * end up with the very objects that Resources hands out. The fixture writes one sprite sheet and
 * two controllers into a temporary asset root, and the tests read them back through a prefab copy
 * or straight from Resources. Most of the comparisons are of addresses, because sheets and
 * controllers are cached and shared.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Sprite.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class AssetHooksTest : public ::testing::Test {
protected:
    // Runs once both members are built, so the directory exists and the harness already has its
    // path. The cache is cleared so that nothing an earlier test loaded can answer for these
    // paths.
    AssetHooksTest() {
        Resources::ClearCache();
        assets.Write("Sprites/Guest/Guest_0.json",
                     R"({"image": "Guest_0.png", "width": 64, "height": 32, "sprites": [
            {"name": "Idle", "x": 0, "y": 0, "w": 32, "h": 32}, {"name": "Walk", "x": 32, "y": 0, "w": 32, "h": 32}]})");
        // The two frames name their sprites in both ways: Idle by name, Walk by its index 1.
        assets.Write("Animations/Guest/Guest_0.json", R"({"name": "Guest_0", "states": [
            {"name": "Idle", "clip": {"frames": ["Sprites/Guest/Guest_0:Idle", "Sprites/Guest/Guest_0:1"]}}]})");
        // The sheet has no sprite "Nope", so this file is valid JSON with a frame that cannot be
        // resolved.
        assets.Write("Animations/Guest/Broken.json",
                     R"({"states": [{"name": "Idle", "clip": {"frames": ["Sprites/Guest/Guest_0:Nope"]}}]})");
    }
    ~AssetHooksTest() override { Resources::ClearCache(); }

    // Must stay declared before the harness: members are built in order and the harness takes this
    // path. They are destroyed in reverse, so the directory outlives the harness.
    test::TempDir assets;
    test::Harness h{test::Harness::Options{.step = 1.f / 60, .assetRoot = assets.path()}};
};

}  // namespace

TEST_F(AssetHooksTest, TemplatesResolveSpritesAndAnimatorControllersThroughResources) {
    assets.Write("Prefabs/Game/Guest.json",
                 R"({"components": [{"type": "Image", "sprite": "Sprites/Guest/Guest_0:Walk"}],
        "children": [{"name": "Body", "components": [{"type": "Image"},
                                                     {"type": "Animator", "controller": "Animations/Guest/Guest_0"}]}]})");
    GameObject* guest = h.Instantiate("Game/Guest");
    ASSERT_NE(guest, nullptr);
    const SpriteSheet* sheet = Resources::LoadSpriteSheet("Sprites/Guest/Guest_0");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(guest->GetComponent<Image>(), nullptr);
    // Walk is the second sprite of the sheet, and the address must match, not just the contents.
    EXPECT_EQ(guest->GetComponent<Image>()->sprite(), &sheet->sprites[1]);

    auto* animator = guest->Find("Body")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
    EXPECT_EQ(animator->runtimeAnimatorController()->name, "Guest_0");
    EXPECT_EQ(animator->runtimeAnimatorController()->states[0].clip.frames[1], &sheet->sprites[1]);
    // One controller per path, shared by every animator that plays it.
    EXPECT_EQ(animator->runtimeAnimatorController(),
              Resources::LoadShared<AnimatorController>("Animations/Guest/Guest_0"));
}

TEST_F(AssetHooksTest, FaultyControllersAreReportedWithTheirFile) {
    EXPECT_EQ(Resources::Load<AnimatorController>("Animations/Guest/Broken"), nullptr);
    EXPECT_TRUE(h.log().Contains("Animations/Guest/Broken.json"));
    EXPECT_TRUE(h.log().Contains("Nope"));
    EXPECT_EQ(Resources::Load<AnimatorController>("Animations/Guest/Missing"), nullptr);
}
