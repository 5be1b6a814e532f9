#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/platform/SignIn.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendSettings.h"
#include "game/state/Managers.h"
#include "service/client/BackendClient.h"
#include "tests/support/Harness.h"

/// The game headless on a fresh data directory with the built assets and the in-process backend
/// (its database in that directory), every backend answer and web request delivered at the first
/// frame after it was made, so a scenario steps the same way every run.
class StartupTest : public test::GameTest {
protected:
    StartupTest() {
        // As in the game, web answers are delivered before backend answers within a frame.
        engine::net::Http::Install();
        engine::net::Http::Reset();
        engine::net::Http::SetDeliverAtNextPoll(true);
        BackendSettings::Current() = BackendSettings{};
        BackendSettings::Current().deliverAtNextPoll = true;
        BackendSettings::Current().clock = serviceClock();
    }
    ~StartupTest() override {
        // The world (and the backend client with it) goes first, then the web state.
        engine::World::Get().Reset();
        engine::net::Http::Reset();
        BackendSettings::Current() = BackendSettings{};
    }

    /// Steps frames until `done` holds (at most `limit`); answers whether it came true.
    bool StepUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) {
            Step();
        }
        return done();
    }

    /// Whether every part of the start-up load has arrived and its end has run.
    static bool LoadFinished() {
        const BackendManager& b = Managers::Backend();
        return b.isLoad_TitleData() && b.isLoad_UserData() && b.isLoad_VirtualCurrencieData();
    }

    /// The game process ending and starting again on the same data directory: the world, the
    /// backend client with its database and the preferences in memory all go.
    void Relaunch() {
        engine::World::Get().Reset();
        engine::net::Http::Reset();
        engine::net::Http::SetDeliverAtNextPoll(true);
        engine::PlayerPrefs::Reload();
    }

    /// One call through the game's own client, answered by the next frame.
    template <class T, class Call>
    service::Result<T> Ask(Call call) {
        service::Result<T> got;
        bool answered = false;
        call(Managers::Backend().client(), [&](const service::Result<T>& r) {
            got = r;
            answered = true;
        });
        StepUntil([&] { return answered; }, 10);
        EXPECT_TRUE(answered);
        return got;
    }

    service::PlayerDataMap StoredPlayerData() {
        return Ask<service::PlayerDataMap>(
                   [](service::BackendClient& c, auto done) { c.GetPlayerData(done); })
            .value;
    }

    engine::GameObject* Active(const char* name) const { return Find(name); }

    /// The sign-in as a player meets it, a frame after the title shows: the button on the first start;
    /// once a local profile exists the game signs in by itself and shows no button.
    void SignIn() {
        if (Find("Popup_Account")) {
            ASSERT_TRUE(Tap("Btn_SignIn"));
        } else {
            ASSERT_TRUE(std::filesystem::exists(engine::SignIn::ProfilePath()))
                << "no sign-in popup before a profile exists";
        }
    }

    /// The update notes open by themselves at the player-data step the first time they are new; the player
    /// reads to the end and closes them.
    void CloseUpdateNotes() {
        ASSERT_NE(Find("Popup_Update"), nullptr);
        engine::GameObject* view = Find("Scroll View");
        ASSERT_NE(view, nullptr);
        engine::Vector2 centre = CanvasCentre(*view);
        for (int i = 0; i < 4; ++i) {
            Drag(centre - engine::Vector2(0, 400), centre + engine::Vector2(0, 400), 8);
        }
        StepSeconds(1);
        Tap("Btn_Ok");
        Step(2);
        EXPECT_EQ(Find("Popup_Update"), nullptr) << "the notes did not close";
    }
};
