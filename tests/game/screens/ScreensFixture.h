#pragma once

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/ui/Canvas.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendSettings.h"
#include "game/data/DataManager.h"
#include "game/data/TitleDataChecker.h"
#include "game/present/UIManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/PoolManager.h"
#include "game/state/RoutineRunner.h"
#include "game/state/SaveData.h"
#include "tests/support/FakeCalls.h"
#include "tests/support/Harness.h"
#include "tests/support/SpendGas.h"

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

/// The game's real scenes on the built assets: a root "@Managers" with its routine runner (as the
/// loading scene leaves it), the shipped title data (tests may override rows before Start), a new
/// player's daily record, and the in-process backend answering at the frame after each call.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        engine::net::Http::Reset();
        engine::net::Http::SetDeliverAtNextPoll(true);
        BackendSettings::Current() = BackendSettings{};
        BackendSettings::Current().deliverAtNextPoll = true;
        BackendSettings::Current().clock = h.serviceClock();
        std::string error;
        EXPECT_TRUE(ReadTitleDataFile(std::string(BUNGEO_SOURCE_DIR) + "/assets/TitleData/TitleData.json",
                                      titleData, error))
            << error;
    }
    ~SceneTest() override {
        engine::World::Get().Reset();
        engine::net::Http::Reset();
        BackendSettings::Current() = BackendSettings{};
    }

    /// The root, the title data and the daily record; call after overriding `titleData`. Today's
    /// attendance gift counts as taken, so the lobby opens no calendar over the screen by itself.
    void Boot() {
        engine::GameObject* root = engine::GameObject::Create("@Managers");
        root->AddComponent<Managers>();
        root->AddComponent<RoutineRunner>();
        ASSERT_TRUE(Managers::Data().OnSetData(titleData));
        Managers::Game().SetGameData(std::make_unique<GameData>(true, Managers::Data()));
        Managers::Game().GameData()->attendance_check = true;
        Managers::Calls().sounds.Bind(fakeSounds);
    }

    /// A new day's record and the game scene (its controller opens the day).
    void StartDay() {
        Boot();
        GameManager& game = Managers::Game();
        game.SetSaveData(std::make_unique<SaveData>(true, Managers::Data(), game));
        ASSERT_TRUE(h.LoadScene("Game")) << h.log().Text();
        h.Step();  // layouts and the canvas settle
    }

    /// Steps until `done` holds, at most `limit` frames.
    /// Fire gas spent on the service by days started and given up (see test::SpendGas).
    bool SpendGas(int amount) {
        return test::SpendGas(amount, [this](std::function<bool()> done) { return StepUntil(done); });
    }
    bool StepUntil(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit && !done(); ++i) {
            h.Step();
        }
        return done();
    }

    int SoundCount(std::string_view path) const {
        int n = 0;
        for (const std::string& s : sounds) {
            n += s == path ? 1 : 0;
        }
        return n;
    }

    test::Harness h;
    std::map<std::string, std::string> titleData;
    test::RecordingSounds fakeSounds;
    std::vector<std::string>& sounds = fakeSounds.sounds;
};
