#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/backend/NetworkManager.h"
#include "game/present/UI_Popup.h"
#include "service/client/BackendClient.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/game/startup/ServiceStore.h"
#include "tests/support/TestSecrets.h"

/// The lobby of a player logged in to the in-process backend, with the daily record stored there
/// and the popup the lobby opens by itself closed again.
class LobbyPopupTest : public SceneTest {
protected:
    void SetUp() override { Enter(); }

    void Enter(bool closePopups = true) {
        Boot();
        Record().attendance_check = false;  // a new player's first day
        engine::World::Get().Find("@Managers")->AddComponent<NetworkManager>();
        bool answered = false;
        Managers::Backend().client().LoginWithCustomId("lobby-buyer",
                                                       service::testing::TestSecretFor("lobby-buyer"), true,
                                                       [&](const service::Result<service::LoginAnswer>& r) {
                                                           EXPECT_TRUE(r.ok) << r.error.Report();
                                                           answered = true;
                                                       });
        ASSERT_TRUE(StepUntil([&] { return answered; }));
        gametest::PushRecordToService(Record());  // the service holds the record the lobby shows
        Managers::Backend().Save();
        ASSERT_TRUE(h.LoadScene("Lobby")) << h.log().Text();
        ASSERT_TRUE(StepUntil([] { return Managers::Backend().isLoad_VirtualCurrencieData(); }));
        if (closePopups) {
            Managers::UI().CloseAllPopupUI();
        }
        Settle();
    }

    /// Steps until every backend call made so far has been answered.
    void Settle() {
        StepUntil([] { return Managers::Backend().pendingCalls() == 0; });
    }

    template <class T>
    T* Open(const char* name) {
        // Init() is called here, so tests get a popup that is ready for use. When the popup cannot
        // be shown, the failure is recorded and null is returned.
        T* popup = Managers::UI().ShowPopupUI<T>(name);
        EXPECT_NE(popup, nullptr) << h.log().Text();
        if (popup) {
            popup->Init();
        }
        h.StepSeconds(0.3f);  // the scale-in, so taps land where a player's would
        return popup;
    }

    /// Currency granted on the service, with the wallet following.
    void Give(int gold, int gems = 0) {
        if (gold > 0) {
            gametest::GrantOnService("BG", gold);
        }
        if (gems > 0) {
            gametest::GrantOnService("BD", gems);
        }
        Managers::Backend().GetVirtualCurrencies();
        Settle();
    }

    /// What the service holds: balances by code and the stored daily record.
    std::map<std::string, int64_t> StoredBalances() {
        // Asks the service directly instead of reading the client's wallet, so a test can tell a
        // granted balance from one that is only displayed.
        std::map<std::string, int64_t> out;
        bool done = false;
        Managers::Backend().client().GetInventory([&](const service::Result<service::Inventory>& r) {
            EXPECT_TRUE(r.ok) << r.error.Report();
            for (const auto& [code, entry] : r.value.currencies) {
                out[code] = entry.balance;
            }
            done = true;
        });
        StepUntil([&] { return done; });
        return out;
    }
    nlohmann::json StoredRecord() {
        // A default json value is null and serves as the sign that no answer has come; the parsed
        // record ends the wait.
        nlohmann::json record;
        Managers::Backend().client().GetPlayerData({"GameData"},
                                                   [&](const service::Result<service::PlayerDataMap>& r) {
                                                       EXPECT_TRUE(r.ok) << r.error.Report();
                                                       record = nlohmann::json::parse(r.value.at("GameData"));
                                                   });
        StepUntil([&] { return !record.is_null(); });
        return record;
    }

    /// Taps the object at `path` below `root`.
    void TapIn(engine::GameObject* root, const char* path) {
        engine::GameObject* target = root ? root->Find(path) : nullptr;
        // A fatal failure leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(target, nullptr) << path;
        h.TapAt(test::Harness::CanvasCentre(*target));
    }
    static std::string TextIn(engine::GameObject* root, const char* path) {
        engine::GameObject* found = root ? root->Find(path) : nullptr;
        auto* text = found ? found->GetComponent<engine::Text>() : nullptr;
        // A missing object or text gives a readable marker with its path, so the caller's
        // comparison fails with the cause in its message instead of a crash.
        return text ? text->text() : std::string("<missing ") + path + ">";
    }
    static bool Interactable(engine::GameObject* root, const char* path) {
        engine::GameObject* found = root ? root->Find(path) : nullptr;
        auto* button = found ? found->GetComponent<engine::Button>() : nullptr;
        // A missing object or button also reads as false, just like a locked one.
        return button && button->interactable();
    }
    bool NoMissingAssets() {
        return !h.log().Contains("Failed to load") && !h.log().Contains("Failed to bind");
    }

    // The live record in the client; changes to it are seen by the game at once, whereas
    // StoredRecord() shows what the service holds.
    GameData& Record() { return *Managers::Game().GameData(); }
};
