/*
 * Plays a day from the lobby to its receipt and checks what the triple cash-up does when its
 * advert is watched, closed early or cannot be reached. The set-up leaves a test on a fully
 * revealed receipt with the starting balance noted. The test then scripts the advert or the
 * network, taps, and compares the balance with that note.
 */
#include <gtest/gtest.h>

#include "engine/net/Http.h"
#include "engine/ui/Button.h"
#include "game/economy/AdvertOverlay.h"
#include "game/present/SceneManagerEX.h"
#include "game/present/UIManager.h"
#include "game/state/SaveData.h"
#include "game/views/receipt/Popup_Receipt.h"
#include "tests/game/economy/AdvertFixture.h"

namespace {

using Buttons = Popup_Receipt::Buttons;

/// The triple cash-up against the real advert front and house cards, on both transports: a day
/// started from the lobby runs out and its receipt offers the receipt advert.
class ReceiptAdvertTest : public AdvertTest {
protected:
    void SetUp() override {
        AdvertTest::SetUp();
        ASSERT_TRUE(LoadScene("Lobby"));
        ASSERT_TRUE(StepUntil([] { return Managers::Backend().nowState == BackendManager::State::Lobby; }));
        // A new player's lobby opens today's attendance gift; the player closes it and starts.
        Managers::UI().CloseAllPopupUI();
        Step();
        ASSERT_TRUE(Tap("Btn_GameStart"));
        ASSERT_TRUE(StepUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Open; }))
            << log().Text();
        // With 100 as the day's whole payout, a normal cash-up adds 100 and a triple one 300.
        Managers::Game().SaveData()->burnGold = 100;
        Managers::Game().SaveData()->openTime = 0;
        ASSERT_TRUE(StepUntil([this] { return Receipt() != nullptr; }, 5));
        // The buttons appear only after 31/3 delays of the reveal; the extra 0.1 s carries the
        // steps past that point, or the next check could find no button.
        StepSeconds(Receipt()->delayAnimation * 31 / 3 + 0.1f);
        ASSERT_TRUE(Usable(Buttons::Btn_TripleCashUp)) << log().Text();
        goldBefore = Balance("BG");
    }

    Popup_Receipt* Receipt() const {
        engine::GameObject* go = Find("Popup_Receipt");
        return go ? go->GetComponent<Popup_Receipt>() : nullptr;
    }
    // A cooling-down button is visible but not interactable, so both are checked; no receipt
    // counts as not usable.
    bool Usable(Buttons which) const {
        engine::Button* button = Receipt() ? Receipt()->GetButton(which) : nullptr;
        return button && button->gameObject()->activeInHierarchy() && button->interactable();
    }
    bool Overlay() const { return Find("AdvertOverlay") != nullptr; }
    bool InLobby() {
        return StepUntil([] { return Managers::Scene().CurrentSceneName() == "Lobby"; }, 900);
    }

    int64_t goldBefore = 0;
};

TEST_P(ReceiptAdvertTest, WatchingTheAdvertToItsEndPaysTheDayThreeTimes) {
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::Rewarded);
    ASSERT_TRUE(Tap("Btn_TripleCashUp"));
    ASSERT_TRUE(InLobby()) << log().Text();
    // Being in the lobby does not itself prove that the backend has answered, so pending calls are
    // drained before the balance is read.
    StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 30);
    EXPECT_EQ(Balance("BG"), goldBefore + 300);
    EXPECT_TRUE(record().delay_receipt_check);  // its cooldown runs on in the lobby
    EXPECT_EQ(log().Count("Rewarded_Receipt 보상"), 1);
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
}

TEST_P(ReceiptAdvertTest, AnAdvertClosedEarlyLeavesTheReceiptAsItWas) {
    AdvertKit::Test().shows.push_back(AdvertKit::ScriptedShow::ClosedEarly);
    ASSERT_TRUE(Tap("Btn_TripleCashUp"));
    Step(30);
    EXPECT_FALSE(Overlay());
    ASSERT_NE(Receipt(), nullptr);
    EXPECT_TRUE(Usable(Buttons::Btn_NormalCashUp));
    EXPECT_FALSE(record().delay_receipt_check);
    EXPECT_EQ(Balance("BG"), goldBefore);
    // The normal cash-up still pays the 100 once, so the abandoned advert has not settled the day.
    ASSERT_TRUE(Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(InLobby());
    StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 30);
    EXPECT_EQ(Balance("BG"), goldBefore + 100);
}

TEST_P(ReceiptAdvertTest, OfflineTripleKeepsBothButtonsUsable) {
    // Offline covers the tap and the ten steps after it; the network is back before the balance is
    // compared.
    engine::net::Http::SetOffline(true);
    ASSERT_TRUE(Tap("Btn_TripleCashUp"));
    Step(10);
    engine::net::Http::SetOffline(false);
    EXPECT_FALSE(Overlay());
    EXPECT_TRUE(Usable(Buttons::Btn_TripleCashUp));
    EXPECT_TRUE(Usable(Buttons::Btn_NormalCashUp));
    EXPECT_EQ(Balance("BG"), goldBefore);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, ReceiptAdvertTest,
                         ::testing::Values(AdTransport::InProcess, AdTransport::Http), AdTransportName);

}  // namespace
