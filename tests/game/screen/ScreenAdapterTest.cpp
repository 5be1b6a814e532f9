/*
 * Checks how SetReference fits the camera and the canvases to a simulated screen, and how
 * InfiniteMap scrolls its two backgrounds. BuildScene sets the screen size first, creates canvases
 * and camera, then runs one frame, after which the tests read the results. The expected numbers
 * follow from the 1080 x 1920 reference, a width to height ratio of 0.5625: wider screens get a
 * centred column, narrower ones are left as they are. The map test stands apart, with its own
 * harness and a prefab written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "game/present/InfiniteMap.h"
#include "game/present/SetReference.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class ScreenAdapterTest : public ::testing::Test {
protected:
    // The simulated size is static and would carry over into later tests.
    ~ScreenAdapterTest() override { Screen::ClearSimulatedSize(); }

    /// A scene with two scaled canvases and a camera carrying the adapter, on a screen of w x h.
    void BuildScene(int w, int h) {
        Screen::SetSimulatedSize(w, h);
        for (const char* name : {"Scene", "Popup"}) {
            GameObject* canvas = GameObject::Create(name);
            canvas->AddComponent<Canvas>();
            scalers.push_back(canvas->AddComponent<CanvasScaler>());
        }
        GameObject* cam = GameObject::Create("Main Camera");
        camera = cam->AddComponent<Camera>();
        adapter = cam->AddComponent<SetReference>();
        h_.Step();
    }

    test::Harness h_;
    Camera* camera = nullptr;
    SetReference* adapter = nullptr;
    // In creation order, so index 0 is the canvas named Scene.
    std::vector<CanvasScaler*> scalers;
};

TEST_F(ScreenAdapterTest, ReferenceScreenIsLeftAlone) {
    BuildScene(1080, 1920);
    EXPECT_FLOAT_EQ(adapter->referenceWidth(), 1080);
    EXPECT_FLOAT_EQ(adapter->referenceHeight(), 1920);
    EXPECT_EQ(camera->rect(), (Rect{0, 0, 1, 1}));
    for (CanvasScaler* s : scalers) {
        EXPECT_FLOAT_EQ(s->matchWidthOrHeight(), 0);
    }
}

TEST_F(ScreenAdapterTest, TallerScreenIsLeftAlone) {
    // 1080 / 2400 is 0.45, below 0.5625, so the camera keeps the full screen and the canvases
    // still match the width.
    BuildScene(1080, 2400);
    EXPECT_EQ(camera->rect(), (Rect{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(scalers[0]->matchWidthOrHeight(), 0);
}

TEST_F(ScreenAdapterTest, FourByThreeScreenShowsACentredColumnAndCanvasesMatchHeight) {
    // 1536 / 2048 is 0.75, and 0.5625 / 0.75 gives a column 0.75 wide. The remaining 0.25 is split
    // evenly, hence x = 0.125.
    BuildScene(1536, 2048);
    Rect r = camera->rect();
    EXPECT_NEAR(r.x, 0.125f, 1e-6f);
    EXPECT_NEAR(r.width, 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.height, 1);
    for (CanvasScaler* s : scalers) {
        EXPECT_FLOAT_EQ(s->matchWidthOrHeight(), 1);
    }
}

TEST_F(ScreenAdapterTest, LandscapeScreenShowsANarrowColumn) {
    BuildScene(1920, 1080);
    // a = (16/9) / (9/16): the column is 1/a of the width.
    float a = (1920.f / 1080.f) / 0.5625f;
    Rect r = camera->rect();
    EXPECT_NEAR(r.width, 1 / a, 1e-6f);
    // The centre is compared instead of x, which proves equal margins for whatever width comes
    // out.
    EXPECT_NEAR(r.x + r.width / 2, 0.5f, 1e-6f);
}

TEST_F(ScreenAdapterTest, RectGroupTakesTheSceneCanvasHeightAfterATenthOfASecond) {
    Screen::SetSimulatedSize(1080, 1920);
    GameObject* scene = GameObject::Create("Scene");
    scene->AddComponent<Canvas>();
    GameObject* game = GameObject::Create("Scene_Game", scene->transform());
    GameObject* viewport = GameObject::Create("Viewport", game->transform());
    // SetRectGroup() below gets no argument and still has to resize this object, so keep the names
    // and the nesting as they are.
    GameObject* area = GameObject::Create("AreaContent", viewport->transform());
    area->transform()->SetSizeDelta({700, 300});
    GameObject* page = GameObject::Create("Page", scene->transform());
    page->transform()->SetSizeDelta({500, 200});
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>();
    auto* adapterHere = cam->AddComponent<SetReference>();
    h_.Step();

    // Both requests are made in the same frame and wait side by side; the second must not replace
    // the first.
    adapterHere->SetRectGroup(page->transform());
    adapterHere->SetRectGroup();
    h_.Step(3);  // 0.05 s
    EXPECT_FLOAT_EQ(area->transform()->rect().height, 300);
    // About 0.15 s in all, past the delay. The heights become the canvas height of 1920, while the
    // widths of 700 and 500 stay.
    h_.StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(area->transform()->rect().height, 1920);
    EXPECT_FLOAT_EQ(area->transform()->rect().width, 700);
    EXPECT_FLOAT_EQ(page->transform()->rect().height, 1920);
    EXPECT_FLOAT_EQ(page->transform()->rect().width, 500);
}

TEST(InfiniteMapTest, BackgroundsWrapAroundEndlessly) {
    // Declared before the harness, so the folder outlives everything that loads from it.
    test::TempDir assets;
    assets.Write("Prefabs/Map.json", R"({
      "components": [{"type": "InfiniteMap", "speed": 100, "backgrounds": ["A", "B"]}],
      "children": [{"name": "A", "rect": {"anchoredPosition": [-2200, 0], "sizeDelta": [2240, 1920]}},
                   {"name": "B", "rect": {"anchoredPosition": [40, 0], "sizeDelta": [2240, 1920]}}]})");
    test::Harness h(test::Harness::Options{.step = 0.1f, .assetRoot = assets.path()});
    GameObject* map = h.Instantiate("Map");
    ASSERT_TRUE(map);
    // The prefab lists its backgrounds by name; both must have been resolved to the children.
    ASSERT_EQ(map->GetComponent<InfiniteMap>()->backgrounds.size(), 2u);
    RectTransform* a = map->Find("A")->transform();
    RectTransform* b = map->Find("B")->transform();
    h.Step(5);  // 0.5 s: -2200 - 50 = -2250, below -2240, so 4480 further right
    EXPECT_NEAR(a->localPosition().x, 2230, 1e-3);
    // Picture B moved by the same 50 units, 40 - 50 = -10, and has not wrapped yet.
    EXPECT_NEAR(b->localPosition().x, -10, 1e-3);
    // Game time drives it: frozen at time scale 0.
    Time::SetTimeScale(0);
    h.Step(5);
    EXPECT_NEAR(a->localPosition().x, 2230, 1e-3);
    // Without this the long run below would not move anything.
    Time::SetTimeScale(1);
    // Many laps later the two are still exactly one picture apart.
    h.Step(1000);
    // 1000 steps of 0.1 s shift both pictures by 10,000 units. Either may be in front by then, so
    // only the distance counts, with a wider tolerance for summed float rounding.
    float gap = std::abs(a->localPosition().x - b->localPosition().x);
    EXPECT_NEAR(gap, 2240, 1e-2);
}

}  // namespace
