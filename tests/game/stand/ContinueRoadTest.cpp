#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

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
#include "game/views/popups/Popup_Continue.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/SelectBox.h"
#include "tests/game/startup/StartupFixture.h"

// A day interrupted by the game going away, then offered back from the service at the next start;
// a day given up from the offer or through the check-out, which leaves nothing to offer. The whole road each
// time: sign-in, the load, the lobby, the day, the quit, a new process on the same data directory.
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
        StepSeconds(1);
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

    /// The day the service holds open, none when it holds none.
    std::optional<service::OpenDay> OpenOnService() {
        auto current =
            Ask<service::CurrentDay>([](service::BackendClient& c, auto done) { c.GetOpenDay(done); });
        EXPECT_TRUE(current.ok) << current.error.Report();
        return current.value.day;
    }
    /// The day as its last acknowledged checkpoint holds it, once every checkpoint asked for has
    /// been answered.
    SaveData LastCheckpoint() {
        EXPECT_TRUE(StepUntil([] {
            const BackendManager& b = Managers::Backend();
            return !b.checkpointInFlight() && b.pendingCalls() == 0;
        }));
        std::optional<service::OpenDay> open = OpenOnService();
        EXPECT_TRUE(open && open->state);
        std::string error;
        std::optional<SaveData> day =
            open && open->state ? SaveData::FromJson(*open->state, error) : std::nullopt;
        EXPECT_TRUE(day) << error;
        return day ? *day : SaveData{};
    }
    Popup_Select* Selection() {
        engine::GameObject* go = Find("Popup_Select");
        return go ? go->GetComponent<Popup_Select>() : nullptr;
    }
    static std::vector<int> Offered(Popup_Select& select) {
        std::vector<int> cards;
        for (SelectBox* box : select.Boxes()) {
            if (box->gameObject()->activeSelf() && box->GetSkill()) {
                cards.push_back(box->GetSkill()->index);
            }
        }
        return cards;
    }
};

}  // namespace

// The service's checkpoint is the day: a fresh process (nothing of the first one's state kept,
// and a stale day record in the player data) brings back the day as its last checkpoint stood,
// with the skills taken, the shelf, and the pending level-up offering the same cards.
TEST_F(ContinueRoadTest, AnInterruptedDayComesBackFromItsCheckpointWithThePendingPickAsItWas) {
    LaunchToLobby();
    EXPECT_FALSE(ContinueShown()) << "nothing is open yet";
    StartDay();
    StepSeconds(4);
    ServeAGuest();
    PressKey(engine::Key::B);
    PressKey(engine::Key::B);
    // The stall levels up: the offer is drawn and checkpointed with the level it raised.
    Managers::Game().ChangeSequence(GameManager::GameSequence::Levelup);
    Step(2);
    Popup_Select* select = Selection();
    ASSERT_NE(select, nullptr);
    const std::vector<int> cards = Offered(*select);
    ASSERT_FALSE(cards.empty());
    const SaveData stood = LastCheckpoint();
    EXPECT_EQ(stood.pendingPick, cards);
    EXPECT_EQ(stood.shelf.size(), 2u) << "the two pastries the debug key shelved";
    EXPECT_EQ(stood.guestSuccessCount, 1);
    const int gas = Managers::Game().fireGas();
    // What an older build left under "SaveData" is no part of the day.
    SaveData stale = stood;
    stale.burnGold = 99'999;
    ASSERT_TRUE(Ask<service::Done>([&](service::BackendClient& c, auto done) {
                    c.UpdatePlayerData({{"SaveData", stale.ToJson()}}, done);
                }).ok);

    Relaunch();
    LaunchToLobby();
    ASSERT_TRUE(ContinueShown());
    StepSeconds(1);
    int offers = 0;
    for (const auto& popup : Managers::UI().PopupRoot()->children()) {
        offers += popup->name() == "Popup_Continue" ? 1 : 0;
    }
    EXPECT_EQ(offers, 1) << "offered once";
    ASSERT_TRUE(Tap("Btn_Enter"));
    ASSERT_TRUE(StepUntil([this] { return Selection() != nullptr; }));
    Step(2);
    EXPECT_EQ(Offered(*Selection()), cards) << "a resume is no free redraw";
    const SaveData& day = *Managers::Game().SaveData();
    EXPECT_EQ(day.dayId, stood.dayId);
    EXPECT_EQ(day.burnGold, stood.burnGold);
    EXPECT_EQ(day.selectSkillDict, stood.selectSkillDict);
    EXPECT_EQ(day.cartLv, stood.cartLv);
    EXPECT_FLOAT_EQ(day.openTime, stood.openTime);
    EXPECT_EQ(static_cast<int>(Managers::Game().burnBag.size()), 2);
    EXPECT_EQ(Managers::Game().fireGas(), gas) << "a resumed day costs no gas";

    // The pick goes through and is kept before the day runs on.
    StepSeconds(2);
    TapAt(CanvasCentre(*Selection()->Boxes().front()->gameObject()));
    StepSeconds(0.2f);
    ASSERT_TRUE(Tap("Btn_Select"));
    ASSERT_TRUE(StepUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Open; }));
    const SaveData after = LastCheckpoint();
    EXPECT_TRUE(after.pendingPick.empty());
    EXPECT_EQ(after.selectSkillDict.at(cards.front()), stood.selectSkillDict.at(cards.front()) + 1);
}

TEST_F(ContinueRoadTest, TheOfferAsksBeforeGivingUpAndTheBackKeyOnlyClosesIt) {
    LaunchToLobby();
    StartDay();
    StepSeconds(2);
    const std::string dayId = Managers::Game().SaveData()->dayId;
    Relaunch();
    LaunchToLobby();
    ASSERT_TRUE(ContinueShown());
    // 그만두기 asks first; the back key then closes the offer without deciding.
    ASSERT_TRUE(Tap("Btn_Abandon"));
    auto* offer = Find("Popup_Continue")->GetComponent<Popup_Continue>();
    EXPECT_TRUE(offer->confirming());
    PressKey(engine::Key::Escape);
    Step(2);
    EXPECT_FALSE(ContinueShown());
    // Today's attendance gift, opened under the offer, is closed too.
    if (engine::GameObject* calendar = Find("Popup_Attendance")) {
        Managers::UI().ClosePopupUI(calendar->GetComponent<UI_Popup>());
        Step(2);
    }
    std::optional<service::OpenDay> open = OpenOnService();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->dayId, dayId);
    // The start button offers the open day again instead of starting (and paying for) another.
    const int gas = Managers::Game().fireGas();
    ASSERT_TRUE(Tap("Btn_GameStart"));
    Step(2);
    ASSERT_TRUE(ContinueShown());
    EXPECT_EQ(Managers::Game().fireGas(), gas);
    ASSERT_TRUE(Tap("Btn_Abandon"));
    ASSERT_TRUE(Tap("Btn_Abandon"));
    ASSERT_TRUE(StepUntil([this] { return !ContinueShown(); }));
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
    EXPECT_FALSE(OpenOnService());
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
    EXPECT_FALSE(OpenOnService()) << "the service closed the day";
    EXPECT_EQ(Managers::Game().burnGold(), goldBefore) << "the day's takings are not paid";
    EXPECT_FALSE(ContinueShown());

    Quit();
    Relaunch();
    LaunchToLobby();
    EXPECT_FALSE(ContinueShown());
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
}
