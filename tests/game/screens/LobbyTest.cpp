#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/text/NetFormat.h"
#include "engine/time/LocalClock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/views/lobby/Scene_Lobby.h"
#include "service/api/Purchase.h"
#include "service/client/BackendClient.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/TestSecrets.h"

namespace {

/// The lobby of a player logged in to the in-process backend with a new account's balances.
class LobbyTest : public SceneTest {
protected:
    void SetUp() override {
        Boot();
        bool answered = false;
        Managers::Backend().client().LoginWithCustomId("lobby-player",
                                                       service::testing::TestSecretFor("lobby-player"), true,
                                                       [&](const service::Result<service::LoginAnswer>& r) {
                                                           EXPECT_TRUE(r.ok) << r.error.Report();
                                                           answered = true;
                                                       });
        ASSERT_TRUE(StepUntil([&] { return answered; }));
        ASSERT_TRUE(h.LoadScene("Lobby")) << h.log().Text();
        ASSERT_TRUE(StepUntil([] { return Managers::Backend().isLoad_VirtualCurrencieData(); }));
        ASSERT_NE(Lobby(), nullptr);
    }

    // Looked up on each call rather than stored, because some tests load the scene again.
    Scene_Lobby* Lobby() const { return Managers::UI().GetSceneUI<Scene_Lobby>(); }
    std::string TextOf(const char* name) const { return h.Find(name)->GetComponent<engine::Text>()->text(); }
    engine::Toggle* Boost() const { return h.Find("Toggle_Boost")->GetComponent<engine::Toggle>(); }

    /// The fire gas the backend holds for this player.
    int StoredGas() {
        // -1 means no answer yet, so a balance of 0 still ends the wait. The assertion in the
        // callback leaves only the callback: after a failed request the method returns -1, which
        // matches no expected balance.
        int gas = -1;
        Managers::Backend().client().GetInventory([&](const service::Result<service::Inventory>& r) {
            ASSERT_TRUE(r.ok);
            gas = static_cast<int>(r.value.currencies.at("FG").balance);
        });
        StepUntil([&] { return gas >= 0; });
        return gas;
    }
};

}  // namespace

TEST_F(LobbyTest, ShowsTheFireGasTheBackendHoldsAndTheVersion) {
    GameManager& game = Managers::Game();
    EXPECT_EQ(game.fireGas(), 30);
    EXPECT_EQ(TextOf("Text_GasCount"), "30/30");
    EXPECT_EQ(TextOf("Text_AppVersion"), std::string("v.") + BUNGEO_VERSION);
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Lobby);
    // Today's gift taken: no calendar; not taken yet: the lobby opens it by itself.
    EXPECT_EQ(h.Find("Popup_Attendance"), nullptr);
    Managers::Game().GameData()->attendance_check = false;
    ASSERT_TRUE(h.LoadScene("Lobby"));
    EXPECT_NE(h.Find("Popup_Attendance"), nullptr);
    // Once a day: closed, it does not come back over the lobby when a day's cash-up returns there.
    Managers::UI().CloseAllPopupUI();
    ASSERT_TRUE(h.LoadScene("Lobby"));
    EXPECT_EQ(h.Find("Popup_Attendance"), nullptr);
    // The next calendar day offers it again.
    engine::LocalClock::Advance(24 * 3600.0);
    ASSERT_TRUE(h.LoadScene("Lobby"));
    EXPECT_NE(h.Find("Popup_Attendance"), nullptr);
}

TEST_F(LobbyTest, GasTimerShowsWholeMinutesAndSeconds) {
    GameManager& game = Managers::Game();
    // Fractions are cut, not rounded: 67.5 gives 1 minute and 7 seconds, and 59.99 stays at 00:59
    // instead of becoming 01:00.
    const std::pair<float, const char*> cases[] = {
        {67.5f, "01:07"}, {247, "04:07"}, {59.99f, "00:59"}, {0, "00:00"}};
    for (const auto& [seconds, shown] : cases) {
        game.SetFireGasTimer(seconds);
        Lobby()->SettingGasTimer();
        EXPECT_EQ(TextOf("Text_GasTimer"), shown) << seconds;
    }
    // While the gas recharges the backend's frame step runs the timer on the lobby's text.
    game.SetFireGas(12);
    // The label still reads 00:00 from the last case, so 01:07 can only come from the frame step.
    // The extra half second keeps the shown second unchanged while that frame counts down.
    game.SetFireGasTimer(67.5f);
    h.Step();
    EXPECT_EQ(TextOf("Text_GasTimer"), "01:07");
    Lobby()->SettingGasCount();
    EXPECT_EQ(TextOf("Text_GasCount"), "12/30");
}

TEST_F(LobbyTest, BoostDoublesTheCostShownOnTheStartButton) {
    EXPECT_EQ(TextOf("Text_Decrease"), "-5");  // the template's text until the first change
    ASSERT_TRUE(h.Tap("Toggle_Boost"));
    EXPECT_TRUE(Boost()->isOn());
    EXPECT_EQ(TextOf("Text_Decrease"), "-10");
    EXPECT_EQ(Lobby()->GameStartCost(), 10);
    EXPECT_EQ(SoundCount("SFX/ToggleSound"), 1);
    ASSERT_TRUE(h.Tap("Toggle_Boost"));
    EXPECT_EQ(TextOf("Text_Decrease"), "-5");
    EXPECT_EQ(Lobby()->GameStartCost(), 5);
}

TEST_F(LobbyTest, GameStartWithTooLittleGasShowsTheNoticeAndChangesNothing) {
    ASSERT_TRUE(SpendGas(25));
    ASSERT_TRUE(StepUntil([] { return Managers::Game().fireGas() == 5; }));
    ASSERT_TRUE(h.Tap("Toggle_Boost"));  // a cost of 10
    ASSERT_TRUE(h.Tap("Btn_GameStart"));
    h.Step(3);
    EXPECT_NE(h.Find("Popup_Notice"), nullptr);
    EXPECT_EQ(engine::World::Get().activeSceneName(), "Lobby");
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
    EXPECT_EQ(StoredGas(), 5);
}

// The service holds a day this lobby does not know of (another machine started it): the start is
// refused, nothing is spent, and the open day is offered instead of a new one.
TEST_F(LobbyTest, AStartRefusedForAnOpenDayOffersThatDayAndSpendsNothing) {
    bool started = false;
    std::string dayId;
    Managers::Backend().client().StartDay("elsewhere", false,
                                          [&](const service::Result<service::DayStarted>& r) {
                                              ASSERT_TRUE(r.ok) << r.error.Report();
                                              dayId = r.value.dayId;
                                              started = true;
                                          });
    ASSERT_TRUE(StepUntil([&] { return started; }));
    ASSERT_EQ(Managers::Game().SaveData(), nullptr);
    const int gas = StoredGas();
    ASSERT_TRUE(h.Tap("Btn_GameStart"));
    EXPECT_TRUE(Lobby()->starting()) << "the button waits for the service";
    ASSERT_TRUE(StepUntil([this] { return h.Find("Popup_Continue") != nullptr; })) << h.log().Text();
    EXPECT_FALSE(Lobby()->starting());
    EXPECT_EQ(engine::World::Get().activeSceneName(), "Lobby");
    ASSERT_NE(Managers::Game().SaveData(), nullptr);
    EXPECT_EQ(Managers::Game().SaveData()->dayId, dayId);
    EXPECT_EQ(StoredGas(), gas);
    EXPECT_TRUE(h.log().Contains("Day Start Error"));
}

// A new player's first day is the guided one: the service takes no gas and gives it no boost, and
// the day opens as the service answered, whatever the toggle said.
TEST_F(LobbyTest, TheFirstDayIsFreeAndUnboostedWhateverTheToggle) {
    const int before = StoredGas();
    ASSERT_TRUE(h.Tap("Toggle_Boost"));
    ASSERT_TRUE(h.Tap("Btn_GameStart"));
    ASSERT_TRUE(StepUntil([] { return engine::World::Get().activeSceneName() == "Game"; }));
    h.Step(3);
    EXPECT_EQ(StoredGas(), before);
    EXPECT_EQ(Managers::Game().fireGas(), before);
    ASSERT_NE(Managers::Game().SaveData(), nullptr);
    EXPECT_FALSE(Managers::Game().SaveData()->boostMod);
}

TEST_F(LobbyTest, GameStartSpendsItsCostAndLoadsTheGameScene) {
    ASSERT_TRUE(SpendGas(5));  // past the free first day
    for (bool boost : {false, true}) {
        SCOPED_TRACE(boost ? "with boost" : "without boost");
        if (boost) {
            ASSERT_TRUE(StepUntil([] { return engine::World::Get().activeSceneName() == "Game"; }));
            Managers::Game().ClearGame();
            ASSERT_TRUE(h.LoadScene("Lobby"));
            ASSERT_TRUE(h.Tap("Toggle_Boost"));
        }
        const int before = StoredGas();
        ASSERT_TRUE(h.Tap("Btn_GameStart"));
        ASSERT_TRUE(StepUntil([] { return engine::World::Get().activeSceneName() == "Game"; }));
        h.Step(3);
        const int cost = boost ? 10 : 5;
        EXPECT_EQ(StoredGas(), before - cost);
        EXPECT_EQ(Managers::Game().fireGas(), before - cost);
        ASSERT_NE(Managers::Game().SaveData(), nullptr);
        EXPECT_EQ(Managers::Game().SaveData()->boostMod, boost);
        EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Open);
    }
}

TEST_F(LobbyTest, PopupButtonsShowTheirPopups) {
    const std::pair<const char*, const char*> buttons[] = {{"Btn_Option", "Popup_Option"},
                                                           {"Btn_Shop", "Popup_Shop"},
                                                           {"Btn_Repair", "Popup_Repair"},
                                                           {"Btn_Attendance", "Popup_Attendance"}};
    for (const auto& [button, popup] : buttons) {
        SCOPED_TRACE(button);
        // Clears the popup of the previous pass before the next button is tapped.
        Managers::UI().CloseAllPopupUI();
        h.Step();
        // The sound count keeps growing over the passes, so each tap is measured against the count
        // just before it.
        const int clicks = SoundCount("SFX/NormalButtonDown");
        ASSERT_TRUE(h.Tap(button));
        EXPECT_EQ(SoundCount("SFX/NormalButtonDown"), clicks + 1);
        EXPECT_NE(h.Find(popup), nullptr) << h.log().Text();
    }
}

TEST_F(LobbyTest, CurrencyTheBackendAddsShowsItsRewardBanner) {
    // A gift the service grants (the daily box holds 5 gems among its goods).
    Managers::Backend().Purchase(service::PurchaseRequest{.kind = service::PurchaseKind::DailyBox}, nullptr,
                                 nullptr);
    ASSERT_TRUE(StepUntil([this] { return h.Find("Text_Alarm") != nullptr; }));
    EXPECT_EQ(TextOf("Text_Alarm"), "붕어보석 5개를 획득했습니다.");
    auto* icon = h.Find("Img_Icon")->GetComponent<engine::Image>();
    EXPECT_EQ(icon->sprite()->name, "Gem");
    EXPECT_EQ(Managers::Game().burnGem(), 15);
}

TEST_F(LobbyTest, TheWalletFollowsTheBalancesAndMarksEachGainTheBackendAnswered) {
    GameManager& game = Managers::Game();
    const int gold = game.burnGold();
    const int gems = game.burnGem();
    h.Step();
    EXPECT_EQ(TextOf("Text_Gold"), engine::Format("{0:N0}", gold));
    EXPECT_EQ(TextOf("Text_Gem"), engine::Format("{0:N0}", gems));
    EXPECT_EQ(Lobby()->GainText(Define::GoodsType::Burngold), "");

    // A cash-up settled by the service: the wallet shows the balance it answered, the gain beside it.
    bool started = false;
    Managers::Backend().StartDay(false, [&](const BackendManager::DayOutcome& outcome) {
        EXPECT_EQ(outcome.error, nullptr) << outcome.message;
        started = true;
    });
    ASSERT_TRUE(StepUntil([&] { return started; }));
    bool settled = false;
    Managers::Backend().SettleDay(1430, false, "", [&](const BackendManager::DayOutcome& outcome) {
        EXPECT_EQ(outcome.error, nullptr) << outcome.message;
        settled = true;
    });
    ASSERT_TRUE(StepUntil([&] { return settled; }));
    h.Step(2);
    EXPECT_EQ(game.burnGold(), gold + 1430);
    EXPECT_EQ(TextOf("Text_Gold"), engine::Format("{0:N0}", gold + 1430));
    EXPECT_EQ(Lobby()->GainText(Define::GoodsType::Burngold), "+1,430");
    EXPECT_EQ(Lobby()->GainText(Define::GoodsType::Burngem), "");

    // A second gain while the first shows adds to it; gems have their own (the daily box holds both).
    Managers::Backend().Purchase(service::PurchaseRequest{.kind = service::PurchaseKind::DailyBox}, nullptr,
                                 nullptr);
    ASSERT_TRUE(StepUntil([] { return Managers::Backend().pendingCalls() == 0; }));
    h.Step();
    const int boxGold = game.burnGold() - (gold + 1430);
    const int boxGems = game.burnGem() - gems;
    ASSERT_GT(boxGold, 0);
    ASSERT_GT(boxGems, 0);
    EXPECT_EQ(TextOf("Text_Gold"), engine::Format("{0:N0}", gold + 1430 + boxGold));
    EXPECT_EQ(TextOf("Text_Gem"), engine::Format("{0:N0}", gems + boxGems));
    EXPECT_EQ(Lobby()->GainText(Define::GoodsType::Burngold), "+" + engine::Format("{0:N0}", 1430 + boxGold));
    EXPECT_EQ(Lobby()->GainText(Define::GoodsType::Burngem), "+" + engine::Format("{0:N0}", boxGems));

    // Then they go; the balances stay.
    h.StepSeconds(Scene_Lobby::kGainShow + Scene_Lobby::kGainFade + 0.2f);
    EXPECT_EQ(Lobby()->GainText(Define::GoodsType::Burngold), "");
    EXPECT_EQ(Lobby()->GainText(Define::GoodsType::Burngem), "");
    EXPECT_EQ(TextOf("Text_Gold"), engine::Format("{0:N0}", gold + 1430 + boxGold));
}
