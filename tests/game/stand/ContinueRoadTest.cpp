#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "game/cooking/InputManager.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestManager.h"
#include "game/present/UIManager.h"
#include "game/state/GameManager.h"
#include "game/state/SaveData.h"
#include "tests/game/startup/StartupFixture.h"

// A day interrupted by the game being closed, then offered back at the next start; and a day given
// up through the check-out, which leaves nothing to offer. The whole road each time: sign-in, the
// load, the lobby, the day, the quit, a new process on the same data directory.
namespace {

class ContinueRoadTest : public StartupTest {
protected:
    void SetUp() override {
        engine::PlayerPrefs::SetInt("Tutorial", 1);
        InputManager::debugKeys = true;  // the pastries come by the developer key
    }
    void TearDown() override { InputManager::debugKeys = false; }

    /// Starts the game and signs in up to the lobby, as after a touch on the title.
    void LaunchToLobby() {
        ASSERT_TRUE(LoadScene("Loading"));
        Step();
        ASSERT_NO_FATAL_FAILURE(SignIn());
        ASSERT_TRUE(StepUntil([] { return LoadFinished() && Managers::Backend().pendingCalls() == 0; }))
            << log().Text();
        Managers::Game().ChangeScene(Define::Scene::Lobby);
        ASSERT_TRUE(StepUntil([] { return engine::World::Get().activeSceneName() == "Lobby"; }));
        Step(3);
        // A new player's lobby opens today's attendance gift on top; the player closes it first.
        if (engine::GameObject* calendar = Find("Popup_Attendance")) {
            Managers::UI().ClosePopupUI(calendar->GetComponent<UI_Popup>());
            Step(2);
        }
    }
    /// The start button of the lobby, then the first frames of the day.
    void StartDay() {
        ASSERT_TRUE(Tap("Btn_GameStart"));
        ASSERT_TRUE(StepUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Open; }));
        ASSERT_TRUE(Tap("Btn_TopView"));
    }
    /// Serves the first guest to come: pastries by the debug key, a touch on the guest, give.
    void ServeAGuest() {
        GuestManager& guests = Managers::Guest();
        ASSERT_TRUE(StepUntil(
            [&] {
                return !guests.activeGuest.empty() &&
                       guests.activeGuest.front()->GetState() == GuestController::State::IDLE;
            },
            64 * 20));
        GuestController* guest = guests.activeGuest.front();
        for (int i = 0; i < guest->orderNum(); ++i) {
            PressKey(engine::Key::B);
        }
        auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
        TapAt(guest->transform()->LocalToRoot().Apply(box->offset() * engine::kPixelsPerUnit));
        StepSeconds(0.2f);
        engine::GameObject* give = guest->gameObject()->Find("Btn_Give");
        ASSERT_TRUE(give && give->activeInHierarchy());
        TapAt(CanvasCentre(*give));
        ASSERT_EQ(Managers::Game().SaveData()->guestSuccessCount, 1);
    }
    /// The player closes the game; its quit saves the records.
    void Quit() {
        const int sends = log().Count("Successful user data send!");
        engine::Input::InjectQuit();
        ASSERT_TRUE(StepUntil([&] { return log().Count("Successful user data send!") > sends; }, 60));
    }
    bool ContinueShown() { return Find("Popup_Continue") != nullptr; }
};

}  // namespace

TEST_F(ContinueRoadTest, AStoredDayIsOfferedOnceAfterARestartAndResumesWhereItStood) {
    LaunchToLobby();
    EXPECT_FALSE(ContinueShown()) << "nothing is stored yet";
    StartDay();
    StepSeconds(4);
    ServeAGuest();
    StepSeconds(1);
    // As if a warning had been on screen when the game closed.
    Managers::Game().SaveData()->isTimeCheck = true;
    const SaveData stood = *Managers::Game().SaveData();
    ASSERT_GT(stood.burnGold, 0);
    Quit();

    Relaunch();
    LaunchToLobby();
    ASSERT_TRUE(ContinueShown());
    // Giving the player time to look does not offer it a second time.
    StepSeconds(1);
    EXPECT_EQ(Managers::UI().popupCount(), 1);
    ASSERT_TRUE(Tap("Btn_Enter"));
    ASSERT_TRUE(StepUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Open; }));
    const SaveData& day = *Managers::Game().SaveData();
    EXPECT_NEAR(day.openTime, stood.openTime, 0.5f);
    EXPECT_EQ(day.burnGold, stood.burnGold);
    EXPECT_EQ(day.guestTotalVisitCount, stood.guestTotalVisitCount);
    EXPECT_EQ(day.guestSuccessCount, 1);
    EXPECT_EQ(day.burnTotalSellCount, stood.burnTotalSellCount);
    EXPECT_EQ(day.cartExp, stood.cartExp);
    EXPECT_FALSE(day.isTimeCheck);

    // Back in the lobby later, the offer does not come again.
    Managers::Game().ChangeScene(Define::Scene::Lobby);
    ASSERT_TRUE(StepUntil([] { return engine::World::Get().activeSceneName() == "Lobby"; }));
    Step(3);
    EXPECT_FALSE(ContinueShown());
}

TEST_F(ContinueRoadTest, ThrowingTheStoredDayAwayKeepsThePlayerInTheLobbyWithNothingStored) {
    LaunchToLobby();
    StartDay();
    StepSeconds(2);
    Quit();
    Relaunch();
    LaunchToLobby();
    ASSERT_TRUE(ContinueShown());
    ASSERT_TRUE(Tap("Btn_Exit"));
    EXPECT_EQ(Find("Popup_Continue"), nullptr);
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return StoredPlayerData()["SaveData"] == "null"; }, 20));
    EXPECT_EQ(engine::World::Get().activeSceneName(), "Lobby");
}

TEST_F(ContinueRoadTest, CheckOutPaysNothingAndTheNextStartOffersNoContinue) {
    LaunchToLobby();
    StartDay();
    StepSeconds(4);
    ServeAGuest();
    const int goldBefore = Managers::Game().burnGold();
    ASSERT_TRUE(Tap("Btn_Pause"));
    ASSERT_TRUE(Tap("Btn_Menu"));
    ASSERT_TRUE(Tap("@UI_Root/Popup/Popup_CheckOut/Panel/Btn_Exit"));
    ASSERT_TRUE(StepUntil([] { return engine::World::Get().activeSceneName() == "Lobby"; }));
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Server);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    ASSERT_TRUE(StepUntil([&] { return StoredPlayerData()["SaveData"] == "null"; }, 20));
    EXPECT_EQ(Managers::Game().burnGold(), goldBefore) << "the day's takings are not paid";
    EXPECT_FALSE(ContinueShown());

    Quit();
    Relaunch();
    LaunchToLobby();
    EXPECT_FALSE(ContinueShown());
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
}
