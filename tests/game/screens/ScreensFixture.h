#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/core/Managers.h"
#include "game/core/PoolManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/Harness.h"

/// The headless engine on the built assets, the game's managers, and a "@UI_Root" with its five
/// containers, as every screen of the game has.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        engine::GameObject* root = engine::GameObject::Create("@UI_Root");
        root->AddComponent<engine::Canvas>();
        for (const char* name : {"Scene", "Popup", "Effect", "Alarm", "Tutorial"}) {
            engine::RectTransform* rt = engine::GameObject::Create(name, root->transform())->transform();
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({1, 1});
            rt->SetSizeDelta({0, 0});
        }
        Managers::Pool().Init();
    }

    UIManager& ui() { return Managers::UI(); }

    test::Harness h;
};
