#pragma once

#include <string>

#include "game/present/ResourceManager.h"
#include "game/present/UIManager.h"
#include "game/present/UiLinks.h"
#include "game/state/PoolManager.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

/// A headless engine with the UI framework's three managers on a scene with the five UI roots,
/// reading templates that each test writes into its own asset folder.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        UiLinks::pool = &pool;
        UiLinks::resource = &resources;
        UiLinks::ui = &ui;
        assets.Write("Prefabs/UI/UI_Root.json", R"({"components": [{"type": "Canvas"}], "children": [
            {"name": "Scene", "rect": {"stretch": true}}, {"name": "Popup", "rect": {"stretch": true}},
            {"name": "Effect", "rect": {"stretch": true}}, {"name": "Alarm", "rect": {"stretch": true}},
            {"name": "Tutorial", "rect": {"stretch": true}}]})");
        assets.Write("Scenes/UiTest.json", R"({"roots": [{"template": "UI/UI_Root", "name": "@UI_Root"}]})");
        pool.Init();
        EXPECT_TRUE(h.LoadScene("UiTest"));
    }
    ~UiFixture() override { UiLinks::Reset(); }

    void WritePrefab(const std::string& path, const std::string& json) {
        assets.Write("Prefabs/" + path + ".json", json);
    }

    test::TempDir assets;
    test::Harness h{test::Harness::Options{.step = 1.f / 60, .assetRoot = assets.path()}};
    PoolManager pool;
    ResourceManager resources;
    UIManager ui;
};
