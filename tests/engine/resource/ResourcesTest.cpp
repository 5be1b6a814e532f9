/*
 * Tests loading by path, from sprite sheets, text, JSON and sounds up to registered kinds and
 * whole scenes. Each test writes small files into a temporary asset root, asks Resources or
 * SceneManager for them without an extension, and checks the result, its caching and the logged
 * errors. The asset root, the caches and the world are global, so the fixture resets them around
 * each test. Scene tests also install the scene loader and must run a frame before the new scene
 * appears.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Sprite.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetAssetRoot(assets.path());
        Resources::ClearCache();
        SceneLoader::ClearCache();
        World::Get().Reset();
    }
    // Empties the world first, then takes away the scene loader that the scene tests install. The
    // asset root goes back to empty because the temporary directory disappears with the fixture.
    void TearDown() override {
        World::Get().Reset();
        World::Get().SetSceneLoader(nullptr);
        Resources::ClearCache();
        SceneLoader::ClearCache();
        Paths::SetAssetRoot({});
    }
    test::TempDir assets;
};

// The third sprite is named "7" but has index 2. As an index, 7 would be out of range in this
// sheet of three, so a lookup of ":7" can only succeed by name. It also leaves out pivot and
// border, which shows that both are optional.
const char* kSheet = R"({"image": "UI_Kit.png", "width": 256, "height": 128, "sprites": [
  {"name": "Panel", "x": 0, "y": 0, "w": 100, "h": 50, "pivot": [0.5, 0.5], "border": [10, 11, 12, 13]},
  {"name": "Button", "x": 100, "y": 0, "w": 60, "h": 40, "pivot": [0, 1], "border": [0, 0, 0, 0]},
  {"name": "7", "x": 0, "y": 50, "w": 10, "h": 10}
]})";

}  // namespace

TEST_F(ResourcesTest, SpriteSheetKeepsTheCookedOrderAndSlices) {
    assets.Write("Sprites/UI/UI_Kit.json", kSheet);
    const SpriteSheet* sheet = Resources::LoadSpriteSheet("Sprites/UI/UI_Kit");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->path, "Sprites/UI/UI_Kit");
    // The image name in the file is relative to the directory of the sheet, not to the asset root.
    EXPECT_EQ(sheet->imageFile, (assets.path() / "Sprites/UI/UI_Kit.png").string());
    EXPECT_EQ(sheet->width, 256);
    EXPECT_EQ(sheet->height, 128);
    ASSERT_EQ(sheet->sprites.size(), 3u);
    const Sprite& panel = sheet->sprites[0];
    EXPECT_EQ(panel.name, "Panel");
    EXPECT_EQ(panel.index, 0);
    EXPECT_EQ(panel.sheet, sheet);
    EXPECT_EQ(panel.rect, (Rect{0, 0, 100, 50}));
    // The border keeps the order of the file, so the last of 10, 11, 12, 13 is at index 3.
    EXPECT_EQ(panel.border[3], 13);
    EXPECT_TRUE(panel.hasBorder());
    EXPECT_EQ(panel.Reference(), "Sprites/UI/UI_Kit:Panel");
    EXPECT_EQ(sheet->sprites[1].pivot, Vector2(0, 1));
    // The same pointer on a second load shows that the sheet came from the cache.
    EXPECT_EQ(Resources::LoadSpriteSheet("Sprites/UI/UI_Kit"), sheet);
}

TEST_F(ResourcesTest, SpriteByNameByIndexOrTheFirst) {
    assets.Write("Sprites/UI/UI_Kit.json", kSheet);
    const SpriteSheet* sheet = Resources::LoadSpriteSheet("Sprites/UI/UI_Kit");
    EXPECT_EQ(Resources::LoadSprite("Sprites/UI/UI_Kit:Button"), &sheet->sprites[1]);
    EXPECT_EQ(Resources::LoadSprite("Sprites/UI/UI_Kit:1"), &sheet->sprites[1]);
    EXPECT_EQ(Resources::LoadSprite("Sprites/UI/UI_Kit:7"), &sheet->sprites[2]);  // a name wins over an index
    EXPECT_EQ(Resources::LoadSprite("Sprites/UI/UI_Kit"), &sheet->sprites[0]);
    log::Capture capture;
    EXPECT_EQ(Resources::LoadSprite("Sprites/UI/UI_Kit:Nope"), nullptr);
    // Index 3 is one past the last of the three sprites.
    EXPECT_EQ(Resources::LoadSprite("Sprites/UI/UI_Kit:3"), nullptr);
    EXPECT_EQ(Resources::LoadSprite("Sprites/Missing:Panel"), nullptr);
    // Each of the three failed lookups logs this once, whether the name, the index or the whole
    // sheet is missing.
    EXPECT_EQ(capture.Count("Sprite not found"), 3);
}

TEST_F(ResourcesTest, SheetSizeComesFromTheImageHeaderWhenTheListHasNone) {
    // The array stops right after the width and height of the IHDR chunk, so no image data
    // follows: the size has to be found from the header alone.
    const unsigned char png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                   'I',  'H', 'D', 'R', 0,    0,    1,    0,    0, 0, 0, 64};
    // A QOI header alone is shorter than a PNG's: 300 x 2 pixels.
    const unsigned char qoi[14] = {'q', 'o', 'i', 'f', 0, 0, 1, 44, 0, 0, 0, 2, 4, 0};
    struct Case {
        const char* name;
        const char* image;
        std::string header;
        int width, height;
    };
    // The lengths are passed explicitly because the headers contain zero bytes, where a string
    // built from a plain char pointer would end.
    const Case cases[] = {
        {"S", "S.png", std::string(reinterpret_cast<const char*>(png), sizeof png), 256, 64},
        {"Q", "Q.qoi", std::string(reinterpret_cast<const char*>(qoi), sizeof qoi), 300, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        assets.Write(std::string("Sprites/") + c.image, c.header);
        // The list gives no width or height. Its one sprite is 4 x 2, which just fits the height
        // of the 300 x 2 image, so the bounds check passes in both cases.
        assets.Write(std::string("Sprites/") + c.name + ".json",
                     std::string(R"({"image": ")") + c.image +
                         R"(", "sprites": [{"name": "a", "x": 0, "y": 0, "w": 4, "h": 2}]})");
        const SpriteSheet* sheet = Resources::LoadSpriteSheet(std::string("Sprites/") + c.name);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->width, c.width);
        EXPECT_EQ(sheet->height, c.height);
    }
}

TEST_F(ResourcesTest, FaultySheetsAreReportedAndAnswerNone) {
    // In the second case the sprite spans x 5 to 14 in an image 10 wide, and in the third it has
    // no width at all. Those two state the sheet size, so the absent x.png does not matter. The
    // last one gives no size, which forces a look at an image that does not exist.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"image\": ", "malformed"},
        {R"({"image": "x.png", "width": 10, "height": 10, "sprites": [{"name": "a", "x": 5, "y": 0, "w": 9, "h": 1}]})",
         "outside"},
        {R"({"image": "x.png", "width": 10, "height": 10, "sprites": [{"name": "a", "x": 0, "y": 0, "h": 1}]})",
         "\"w\""},
        {R"({"image": "missing.png", "sprites": []})", "not a readable PNG"},
    };
    for (const auto& [json, piece] : cases) {
        SCOPED_TRACE(piece);
        // The cases share one path, so a result remembered from the case before must not answer
        // for the rewritten file.
        Resources::ClearCache();
        assets.Write("Sprites/Bad.json", json);
        log::Capture capture;
        EXPECT_EQ(Resources::LoadSpriteSheet("Sprites/Bad"), nullptr);
        EXPECT_TRUE(capture.Contains("Sprites/Bad.json")) << capture.Text();
        EXPECT_TRUE(capture.Contains(piece)) << capture.Text();
    }
}

TEST_F(ResourcesTest, TextJsonSoundAndExistence) {
    assets.Write("UpdateList/UpdateList.txt", "v1\t첫 버전\n");
    assets.Write("TitleData/Attendance.json", R"([{"day": 1}])");
    assets.Write("TitleData/Broken.json", R"([{"day": )");
    // The sound files hold only a few leading characters: what is tested is finding the file for a
    // path, not decoding it.
    assets.Write("Sounds/SFX/Grilled.wav", "RIFF");
    assets.Write("Sounds/BGM/Main.ogg", "OggS");

    EXPECT_EQ(Resources::LoadText("UpdateList/UpdateList"), "v1\t첫 버전\n");
    // A missing file gives an empty optional, which callers can tell apart from a file with no
    // text.
    EXPECT_FALSE(Resources::LoadText("UpdateList/Missing").has_value());
    auto attendance = Resources::LoadJson("TitleData/Attendance");
    ASSERT_TRUE(attendance.has_value());
    EXPECT_EQ((*attendance)[0]["day"], 1);
    log::Capture capture;
    EXPECT_FALSE(Resources::LoadJson("TitleData/Broken").has_value());
    EXPECT_TRUE(capture.Contains("TitleData/Broken.json"));

    // Callers leave out the extension, and the lookup finds whichever of .wav or .ogg is there.
    // With neither, the path comes back empty.
    EXPECT_EQ(Resources::SoundFile("Sounds/SFX/Grilled"), assets.path() / "Sounds/SFX/Grilled.wav");
    EXPECT_EQ(Resources::SoundFile("Sounds/BGM/Main"), assets.path() / "Sounds/BGM/Main.ogg");
    EXPECT_TRUE(Resources::SoundFile("Sounds/SFX/Nope").empty());
    EXPECT_TRUE(Resources::Exists("Sounds/SFX/Grilled"));
    EXPECT_TRUE(Resources::Exists("UpdateList/UpdateList"));
    EXPECT_FALSE(Resources::Exists("Prefabs/Nope"));
}

TEST_F(ResourcesTest, RegisteredLoadersAreCachedByPath) {
    struct Clip {
        std::string path;
    };
    int loads = 0;
    // Clip is local to this test, so no other test can ask for this kind and reach the loader,
    // whose lambda writes to the local counter. Returning null is how a loader says that there is
    // no such asset.
    Resources::RegisterLoader<Clip>([&](std::string_view path) -> std::shared_ptr<Clip> {
        ++loads;
        return path == "Sounds/None" ? nullptr : std::make_shared<Clip>(Clip{std::string(path)});
    });
    const Clip* a = Resources::Load<Clip>("Sounds/SFX/A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path, "Sounds/SFX/A");
    EXPECT_EQ(Resources::Load<Clip>("Sounds/SFX/A"), a);
    EXPECT_EQ(Resources::Load<Clip>("Sounds/None"), nullptr);
    // One load for "A", whose second request came from the cache, and one for "None".
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(Resources::Load<int>("anything"), nullptr);  // no loader for the kind
}

TEST_F(ResourcesTest, ScenesLoadAFrameLaterFromTheirFile) {
    assets.Write("Prefabs/UI/UI_Root.json",
                 R"({"name": "@UI_Root", "children": [{"name": "Scene"}, {"name": "Popup"}]})");
    // The first root brings in the prefab above, so its Scene and Popup children come from the
    // other file, while @Stage is described in place.
    assets.Write("Scenes/Lobby.json", R"({"roots": [
        {"template": "UI/UI_Root", "name": "@UI_Root"},
        {"name": "@Stage", "tag": "Stage", "children": [{"name": "Grill"}]}]})");
    SceneLoader::Install();
    GameObject::Create("Old");
    auto op = SceneManager::LoadSceneAsync("Lobby");
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(World::Get().Find("Old"), nullptr);  // nothing changes before the next frame
    // The swap happens inside this frame: Old is destroyed, the roots are built and the operation
    // is marked done.
    Engine::Frame(1.f / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Lobby");
    EXPECT_EQ(World::Get().Find("Old"), nullptr);
    EXPECT_NE(World::Get().Find("@UI_Root/Popup"), nullptr);
    EXPECT_NE(World::Get().FindWithTag("Stage"), nullptr);
    EXPECT_NE(World::Get().Find("@Stage/Grill"), nullptr);
    // Exactly the two roots of the file, so nothing of the old scene is left beside them.
    ASSERT_EQ(World::Get().sceneRoots().size(), 2u);
}

TEST_F(ResourcesTest, MissingOrFaultySceneIsLoggedAndLeavesAnEmptyScene) {
    assets.Write("Scenes/Broken.json", R"({"roots": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    SceneLoader::Install();
    // "Nowhere" has no file, while "Broken" has one with an unknown component type. Both must end
    // the same way. Old is created anew in each round, so an empty root list proves that the old
    // scene was still unloaded although the new one failed, and that object A was not left half
    // built.
    for (const char* name : {"Nowhere", "Broken"}) {
        SCOPED_TRACE(name);
        log::Capture capture;
        GameObject::Create("Old");
        SceneManager::LoadScene(name);
        Engine::Frame(1.f / 60);
        EXPECT_TRUE(World::Get().sceneRoots().empty());
        EXPECT_TRUE(capture.Contains(std::string("Failed to load scene : ") + name));
        // Only a scene that has a file can report the faulty object in it, so the detailed message
        // is expected for this name alone.
        if (std::string(name) == "Broken") {
            EXPECT_TRUE(
                capture.Contains("Scenes/Broken.json: object \"A\": unknown component type \"Nope\""));
        }
    }
}
