#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/text/NetFormat.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnManager.h"
#include "game/economy/ADManager.h"
#include "game/present/SceneManagerEX.h"
#include "game/state/DayPayout.h"
#include "game/views/receipt/Popup_Receipt.h"
#include "game/views/receipt/ReceiptList.h"
#include "service/client/BackendClient.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/game/startup/ServiceStore.h"
#include "tests/support/TestSecrets.h"

namespace {

using Type = Popup_Receipt::ReceiptType;
using State = BurnManager::BurnState;

/// A day on the real game screen of a player logged in to the in-process backend, ended by its
/// open time running out, so that the real receipt opens on it.
class ReceiptTest : public SceneTest {
protected:
    void SetUp() override { Open(); }

    void Open() {
        Boot();
        LogIn();
        GameManager& game = Managers::Game();
        // A day the service started, as the lobby's start button does.
        bool started = false;
        Managers::Backend().StartDay(false, [&](const BackendManager::DayOutcome& outcome) {
            EXPECT_EQ(outcome.error, nullptr) << outcome.message;
            started = true;
        });
        ASSERT_TRUE(StepUntil([&] { return started; }));
        ASSERT_NE(game.SaveData(), nullptr);
        ASSERT_EQ(game.SaveData()->dayId.size(), 32u);
        Managers::Backend().nowState = BackendManager::State::Game;
        Managers::Calls().services.Bind(advertRecorder);
        ASSERT_TRUE(h.LoadScene("Game")) << h.log().Text();
        h.Step();
        ASSERT_EQ(game.sequence(), GameManager::GameSequence::Open);
    }

    void LogIn() {
        bool answered = false;
        Managers::Backend().client().LoginWithCustomId(
            "receipt-player", service::testing::TestSecretFor("receipt-player"), true,
            [&](const service::Result<service::LoginAnswer>& r) {
                EXPECT_TRUE(r.ok) << r.error.Report();
                answered = true;
            });
        ASSERT_TRUE(StepUntil([&] { return answered; }));
        // As on the game's own record: today's attendance gift is taken, so no calendar opens.
        service::testing::EditState(gametest::ServiceDatabase(), gametest::ServicePlayer(),
                                    gametest::ServiceNowMs(),
                                    [](service::PlayerState& state) { state.attendanceTaken = true; });
    }

    SaveData& Day() { return *Managers::Game().SaveData(); }

    void SetCleanerPrice(int price) {
        Managers::Game().AddCleanerPrice(price - Managers::Game().cleanerPrice());
    }
    void Shelve(State state, int count) {
        for (int i = 0; i < count; ++i) {
            Managers::Game().InputCreate(state);
        }
    }

    /// The open time runs out; the receipt opens and plays its reveal to the end.
    Popup_Receipt* CloseDay(bool reveal = true) {
        Day().openTime = 0;
        h.Step();
        EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Close);
        Popup_Receipt* receipt = Receipt();
        EXPECT_NE(receipt, nullptr) << h.log().Text();
        if (receipt && reveal) {
            h.StepSeconds(RevealSeconds(*receipt) + ReceiptList::kValueTime + 0.1f);
        }
        return receipt;
    }
    static float RevealSeconds(const Popup_Receipt& receipt) { return receipt.delayAnimation * 31 / 3; }

    Popup_Receipt* Receipt() const {
        engine::GameObject* go = h.Find("Popup_Receipt");
        return go ? go->GetComponent<Popup_Receipt>() : nullptr;
    }
    std::string RowText(Popup_Receipt& receipt, Type type) const {
        ReceiptList* row = receipt.receiptLists.at(static_cast<size_t>(type));
        return row ? row->GetText(ReceiptList::Texts::Text_Value)->text() : "<no row>";
    }
    static bool Shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool Usable(Popup_Receipt& receipt, Popup_Receipt::Buttons which) {
        engine::Button* button = receipt.GetButton(which);
        return Shown(button) && button->interactable();
    }

    bool InLobby() {
        return StepUntil([] { return Managers::Scene().CurrentSceneName() == "Lobby"; });
    }

    /// What the service holds: the gold and the stored day.
    struct Stored {
        int64_t gold = -1;
        std::string day;
    };
    Stored OnService() {
        Stored stored;
        bool done = false;
        service::BackendClient& client = Managers::Backend().client();
        client.GetInventory([&](const service::Result<service::Inventory>& r) {
            ASSERT_TRUE(r.ok) << r.error.Report();
            stored.gold = r.value.currencies.at("BG").balance;
        });
        client.GetPlayerData({"SaveData"}, [&](const service::Result<service::PlayerDataMap>& r) {
            ASSERT_TRUE(r.ok) << r.error.Report();
            auto it = r.value.find("SaveData");
            stored.day = it == r.value.end() ? "<none>" : it->second;
            done = true;
        });
        StepUntil([&] { return done; });
        return stored;
    }
    /// Gold granted straight in the service's store (the player protocol mints nothing).
    void AddStoredGold(int64_t amount) { gametest::GrantOnService("BG", amount); }
    /// The day the service holds open, none when it holds none.
    std::optional<service::OpenDay> OpenOnService() {
        std::optional<service::OpenDay> open;
        bool done = false;
        Managers::Backend().client().GetOpenDay([&](const service::Result<service::CurrentDay>& r) {
            EXPECT_TRUE(r.ok) << r.error.Report();
            open = r.value.day;
            done = true;
        });
        EXPECT_TRUE(StepUntil([&] { return done; }));
        return open;
    }
    void SaveNow() {
        Managers::Backend().Save();
        StepUntil([] { return Managers::Backend().pendingCalls() == 0; });
    }

    /// The advert layer's reward for the receipt: the cooldown flag, then every handler, the routine
    /// of the last on the root's runner.
    void EarnTripleReward() {
        Managers::Game().GameData()->delay_receipt_check = true;
        Managers::AD().PlayReward(Define::ADType::Rewarded_Receipt);
    }

    /// The root's answers, but the adverts asked for are only recorded.
    struct AdvertRecorder : RootCalls {
        void PlayAd(Define::ADType type) override { adverts.push_back(type); }
        std::vector<Define::ADType> adverts;
    } advertRecorder;
    std::vector<Define::ADType>& adverts = advertRecorder.adverts;
};

// The one payout rule of the receipt and the simulator, row by row, in 64 bits.
TEST(ReceiptPayout, RowsAddUpToTheTotalInSixtyFourBits) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* name;
        int64_t sales;
        bool boost;
        double bonusPercent;
        int64_t goodLeft;
        int64_t clearancePrice;
        DayPayout rows;
    } cases[] = {
        {"an empty day", 0, false, 0, 0, 0, {0, 0, 0, 0, 0}},
        {"boost, bonus 10 %, three to clear at 5", 1000, true, 10, 3, 5, {1000, 1000, 200, 15, 2215}},
        {"the tutorial day", 30, false, 0, 4, 5, {30, 0, 0, 20, 50}},
        {"bonus truncated toward zero", 7, false, 33.3, 0, 0, {7, 0, 2, 0, 9}},
        {"a negative bonus lowers the payout", 1000, false, -50, 0, 0, {1000, 0, -500, 0, 500}},
        {"a bonus below -100 % takes no gold away", 1000, false, -300, 2, 5, {1000, 0, -3000, 10, 0}},
        // Past 2^24 a float sum drops whole units (16,777,217 became 16,777,216).
        {"whole units past 2^24", 16'777'217, false, 10, 0, 0, {16'777'217, 0, 1'677'721, 0, 18'454'938}},
        {"an extreme day saturates instead of wrapping",
         kMax,
         true,
         0,
         kMax,
         kMax,
         {kMax, kMax, 0, kMax, kMax}},
        {"a huge bonus saturates too", kMax / 2, false, 1e30, 0, 0, {kMax / 2, 0, kMax, 0, kMax}},
        {"negative counters count as none", -5, true, 10, -3, 5, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DayPayout p = DayPayout::Of(c.sales, c.boost, c.bonusPercent, c.goodLeft, c.clearancePrice);
        EXPECT_EQ(p.sales, c.rows.sales);
        EXPECT_EQ(p.boost, c.rows.boost);
        EXPECT_EQ(p.bonus, c.rows.bonus);
        EXPECT_EQ(p.clearance, c.rows.clearance);
        EXPECT_EQ(p.total, c.rows.total);
    }
}

// A row counting up never shows a figure the row cannot end on: never past its end figure, never
// across 0, never fractional in a whole row.
TEST(ReceiptPayout, TheCountUpStaysBetweenZeroAndTheEndFigure) {
    for (double end : {60.0, 811.0, -500.0, 2215.0, 0.0}) {
        double last = 0;
        for (int step = 0; step <= 100; ++step) {
            const double shown = ReceiptList::CountUp(Type::TotalGold, end, static_cast<float>(step) / 100);
            EXPECT_EQ(shown, std::trunc(shown)) << end;
            EXPECT_LE(std::abs(shown), std::abs(end)) << end;
            EXPECT_GE(shown * (end < 0 ? -1 : 1), 0) << end;
            EXPECT_GE(std::abs(shown), std::abs(last)) << "a count-up never goes back";
            last = shown;
        }
        EXPECT_EQ(ReceiptList::CountUp(Type::TotalGold, end, 1), end);
    }
    EXPECT_DOUBLE_EQ(ReceiptList::CountUp(Type::TotalTime, 112.0, 0.5f), 56.0);
    EXPECT_DOUBLE_EQ(ReceiptList::CountUp(Type::TotalTime, 148.5, 0.999f), 148.0);
}

// The day's open time reads as a player reads a clock: minutes and seconds, with their units.
TEST(ReceiptPayout, TheOpenTimeReadsInMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "0초"},          {59.9, "59초"},      {60, "1분 00초"},
        {112.0, "1분 52초"}, {148.5, "2분 28초"}, {3605, "60분 05초"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(ReceiptList::ValueText(Type::TotalTime, seconds), text) << seconds;
    }
    // The money rows keep their thousands.
    EXPECT_EQ(ReceiptList::ValueText(Type::TotalGold, 1430), "1,430");
}

struct DayCase {
    const char* name;
    int burnGold;
    bool boost;
    float bonus;
    std::vector<std::pair<State, int>> shelf;
    int cleanerPrice;
    std::vector<std::pair<Type, std::string>> rows;
    int64_t payout;
};

class ReceiptDayTest : public ReceiptTest, public ::testing::WithParamInterface<DayCase> {};

// Through the real popup: the rows the player reads, then a normal cash-up that the service pays,
// clearing the stored day, and the lobby.
TEST_P(ReceiptDayTest, RowsThenNormalCashUpPaysTheDayOnTheService) {
    const DayCase& c = GetParam();
    GameManager& game = Managers::Game();
    Day().burnGold = c.burnGold;
    Day().boostMod = c.boost;
    game.finallyResult = c.bonus;
    SetCleanerPrice(c.cleanerPrice);
    for (const auto& [state, count] : c.shelf) {
        Shelve(state, count);
    }
    SaveNow();
    const int goldBefore = game.burnGold();

    Popup_Receipt* receipt = CloseDay();
    ASSERT_NE(receipt, nullptr);
    ASSERT_EQ(receipt->receiptLists.size(), 8u);
    EXPECT_EQ(RowText(*receipt, Type::TotalTime),
              ReceiptList::ValueText(Type::TotalTime, Day().totalOpenTime));
    EXPECT_NE(RowText(*receipt, Type::TotalTime).find("초"), std::string::npos);
    for (const auto& [type, text] : c.rows) {
        EXPECT_EQ(RowText(*receipt, type), text) << static_cast<int>(type);
    }
    EXPECT_EQ(SoundCount("SFX/Receipt"), 8);
    // The rows' labels say what the figures are made of.
    auto label = [&](Type type) {
        return receipt->receiptLists.at(static_cast<size_t>(type))
            ->GetText(ReceiptList::Texts::Text_Type)
            ->text();
    };
    EXPECT_EQ(label(Type::TotalBurn).find("부스트 ×2") != std::string::npos, c.boost)
        << label(Type::TotalBurn);
    EXPECT_NE(label(Type::TotalBonus).find(engine::Format("{0:F1}%", c.bonus)), std::string::npos);
    // The total shown is what the service is asked for, and pays.
    EXPECT_EQ(RowText(*receipt, Type::TotalGold), engine::ThousandsText(static_cast<long long>(c.payout)));
    EXPECT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_NormalCashUp));

    ASSERT_TRUE(h.Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(InLobby()) << h.log().Text();
    EXPECT_EQ(game.SaveData(), nullptr);
    EXPECT_EQ(game.sequence(), GameManager::GameSequence::Server);
    EXPECT_EQ(game.burnGold(), goldBefore + c.payout);
    Stored stored = OnService();
    EXPECT_EQ(stored.gold, c.payout);
    EXPECT_EQ(stored.day, "null");
    h.Step(2);
    EXPECT_EQ(game.SaveData(), nullptr) << "the day's record stays gone";
    EXPECT_EQ(SoundCount("SFX/BuyPriceSuccess"), 1);
    EXPECT_NE(h.Find("Alarm"), nullptr);  // the gold reward, shown in the lobby
}

INSTANTIATE_TEST_SUITE_P(Days, ReceiptDayTest,
                         ::testing::Values(DayCase{"EmptyDay",
                                                   0,
                                                   false,
                                                   0,
                                                   {},
                                                   5,
                                                   {{Type::TotalVisit, "0"},
                                                    {Type::TotalSuccess, "0"},
                                                    {Type::TotalFailure, "0"},
                                                    {Type::TotalBurn, "0"},
                                                    {Type::TotalTimesale, "0"},
                                                    {Type::TotalBonus, "0"},
                                                    {Type::TotalGold, "0"}},
                                                   0},
                                           DayCase{"BoostBonusAndGoodPastries",
                                                   1000,
                                                   true,
                                                   10,
                                                   {{State::GOOD, 3}},
                                                   5,
                                                   {{Type::TotalBurn, "2,000"},
                                                    {Type::TotalTimesale, "15"},
                                                    {Type::TotalBonus, "200"},
                                                    {Type::TotalGold, "2,215"}},
                                                   2215},
                                           DayCase{"OnlyBurntPastriesOnTheShelf",
                                                   40,
                                                   false,
                                                   0,
                                                   {{State::BURNT, 2}, {State::VBURNT, 2}},
                                                   300,
                                                   {{Type::TotalTimesale, "0"}, {Type::TotalGold, "40"}},
                                                   40}),
                         [](const ::testing::TestParamInfo<DayCase>& info) {
                             return std::string(info.param.name);
                         });

// The reveal plays on real time while the day's clock is stopped: the buttons appear after about
// 10⅓ steps of the popup's delay, not before.
TEST_F(ReceiptTest, RevealTakesTenAndAThirdStepsUnderAStoppedClock) {
    Popup_Receipt* receipt = CloseDay(false);
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    const float reveal = RevealSeconds(*receipt);
    EXPECT_FALSE(Shown(receipt->GetButton(Popup_Receipt::Buttons::Btn_NormalCashUp)));
    h.StepSeconds(reveal - 0.1f);
    EXPECT_EQ(receipt->receiptLists.size(), 8u);
    EXPECT_FALSE(Shown(receipt->GetButton(Popup_Receipt::Buttons::Btn_NormalCashUp)));
    h.StepSeconds(0.2f);
    EXPECT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_NormalCashUp));
    // The numbers settle a second after they start, whatever digits they scrambled through.
    h.StepSeconds(ReceiptList::kValueTime);
    EXPECT_EQ(RowText(*receipt, Type::TotalGold), "0");
}

TEST_F(ReceiptTest, InterstitialPlaysFromTheAdvertDelayOn) {
    const float delay = Managers::Data().TitleValue(Label_TitleData::Receipt_AD_Delay);
    for (float total : {delay - 0.01f, delay}) {
        adverts.clear();
        Managers::Game().ChangeSequence(GameManager::GameSequence::Open);
        Day().totalOpenTime = total;
        Popup_Receipt* receipt = CloseDay(false);
        ASSERT_NE(receipt, nullptr);
        EXPECT_EQ(adverts.size(), total >= delay ? 1u : 0u) << total;
        if (!adverts.empty()) {
            EXPECT_EQ(adverts[0], Define::ADType::Interstitial);
        }
        receipt->ClosePopupUI();
        h.Step();
    }
}

TEST_F(ReceiptTest, TutorialDayNeverShowsTheTripleButton) {
    Managers::Backend().nowState = BackendManager::State::Tutorial;
    // The tutorial runs its own clock; its last step closes the day.
    Managers::Game().ChangeSequence(GameManager::GameSequence::Close);
    Popup_Receipt* receipt = CloseDay();
    ASSERT_NE(receipt, nullptr);
    EXPECT_FALSE(Shown(receipt->GetButton(Popup_Receipt::Buttons::Btn_TripleCashUp)));
    EXPECT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_NormalCashUp));
}

TEST_F(ReceiptTest, CoolingDownAdvertCountsDownThenTheButtonIsUsable) {
    GameData& daily = *Managers::Game().GameData();
    daily.delay_receipt_check = true;
    daily.delay_receipt = 65.5f;
    // The advert layer's cooldown, on real time while the receipt holds the clock at 0.
    Managers::PlayRoutine(ADManager::RewardedGift::Cooldown(Define::ADType::Rewarded_Receipt));
    Popup_Receipt* receipt = CloseDay();
    ASSERT_NE(receipt, nullptr);
    engine::Text* delay = receipt->GetText(Popup_Receipt::Texts::Text_Delay);
    EXPECT_TRUE(Shown(delay));
    EXPECT_EQ(delay->text(), "01:01");  // 65.5 s less the reveal's 4.2 s
    EXPECT_FALSE(Shown(receipt->GetText(Popup_Receipt::Texts::Text_Label)));
    EXPECT_TRUE(Shown(receipt->GetButton(Popup_Receipt::Buttons::Btn_TripleCashUp)));
    EXPECT_FALSE(Usable(*receipt, Popup_Receipt::Buttons::Btn_TripleCashUp));

    h.StepSeconds(61);
    EXPECT_EQ(delay->text(), "00:00");
    EXPECT_FALSE(Usable(*receipt, Popup_Receipt::Buttons::Btn_TripleCashUp));
    h.StepSeconds(0.5f);
    EXPECT_FALSE(Shown(delay));
    EXPECT_TRUE(Shown(receipt->GetText(Popup_Receipt::Texts::Text_Label)));
    EXPECT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_TripleCashUp));  // no load check at 0
    EXPECT_FALSE(daily.delay_receipt_check);
}

// A resume on a new calendar day ends every cooldown at once; the receipt's countdown ends with it.
TEST_F(ReceiptTest, ACooldownEndedByTheDailyRollOverUnlocksTheButton) {
    GameData& daily = *Managers::Game().GameData();
    daily.delay_receipt_check = true;
    daily.delay_receipt = 65.5f;
    Popup_Receipt* receipt = CloseDay();
    ASSERT_NE(receipt, nullptr);
    ASSERT_FALSE(Usable(*receipt, Popup_Receipt::Buttons::Btn_TripleCashUp));
    daily.delay_receipt_check = false;  // what the roll-over does, with the next length set
    daily.delay_receipt = 240;
    h.Step();
    EXPECT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_TripleCashUp));
}

// Two taps leave one reward handler. A reward delivered without a receipt advert the service saw
// earned sends no triple (the service would refuse it): the receipt stays, and the normal cash-up
// still pays.
TEST_F(ReceiptTest, TwoTapsOnTripleRegisterOneHandlerAndATripleNeedsAnEarnedView) {
    GameData& daily = *Managers::Game().GameData();
    daily.delay_receipt_check = true;  // a cooldown that ends at once shows the button usable
    daily.delay_receipt = 0;
    Day().burnGold = 100;
    Popup_Receipt* receipt = CloseDay();
    ASSERT_NE(receipt, nullptr);
    daily.delay_receipt_check = false;
    ASSERT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_TripleCashUp));

    ASSERT_TRUE(h.Tap("Btn_TripleCashUp"));
    ASSERT_TRUE(h.Tap("Btn_TripleCashUp"));
    EXPECT_EQ(Managers::AD().RewardedEvent_Receipt.Count(), 1u);
    EXPECT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_TripleCashUp));
    EXPECT_TRUE(Usable(*receipt, Popup_Receipt::Buttons::Btn_NormalCashUp));

    EarnTripleReward();
    h.Step(5);
    EXPECT_EQ(Receipt(), receipt);
    EXPECT_FALSE(receipt->settling());
    EXPECT_TRUE(h.log().Contains("a triple cash-up without an earned receipt advert"));
    EXPECT_EQ(OnService().gold, 0);
    ASSERT_TRUE(h.Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(InLobby()) << h.log().Text();
    EXPECT_EQ(OnService().gold, 100);
    EXPECT_EQ(Managers::Game().burnGold(), 100);
    EXPECT_EQ(Managers::AD().RewardedEvent_Receipt.Count(), 0u);  // the receipt took its handler along
}

// A reward that arrives after the receipt has gone reaches nothing (run under the sanitizers).
TEST_F(ReceiptTest, AHandlerLeftByADestroyedReceiptDoesNothing) {
    GameData& daily = *Managers::Game().GameData();
    daily.delay_receipt_check = true;
    daily.delay_receipt = 0;
    Popup_Receipt* receipt = CloseDay();
    ASSERT_NE(receipt, nullptr);
    daily.delay_receipt_check = false;
    ASSERT_TRUE(h.Tap("Btn_TripleCashUp"));
    ASSERT_EQ(Managers::AD().RewardedEvent_Receipt.Count(), 1u);
    Managers::Game().ChangeScene(Define::Scene::Lobby);  // the advert is out when the scene changes
    ASSERT_TRUE(InLobby());
    EXPECT_EQ(Managers::AD().RewardedEvent_Receipt.Count(), 0u);
    EarnTripleReward();
    h.Step(3);
    EXPECT_EQ(OnService().gold, 0);
}

// The service refuses the settlement for good (the gold would pass its ceiling): nothing changes
// on either side, the receipt says why and leads back to the lobby, where the day (still open on
// the service) is offered again.
TEST_F(ReceiptTest, ASettlementRefusedForGoodSaysWhyAndLeadsBackToTheOpenDay) {
    AddStoredGold(INT_MAX - 50);
    Day().burnGold = 100;
    const std::string dayId = Day().dayId;

    Popup_Receipt* receipt = CloseDay();
    ASSERT_NE(receipt, nullptr);
    ASSERT_TRUE(h.Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(StepUntil([&] { return !receipt->settling(); }));
    h.Step(30);
    EXPECT_EQ(Receipt(), receipt);
    EXPECT_TRUE(receipt->refusedForGood());
    EXPECT_NE(receipt->settleError().find("보관 한도"), std::string::npos) << receipt->settleError();
    EXPECT_TRUE(h.log().Contains("balance_limit"));
    EXPECT_TRUE(Shown(receipt->GetText(Popup_Receipt::Texts::Text_Notice)));
    EXPECT_EQ(receipt->GetText(Popup_Receipt::Texts::Text_Notice)->text(), receipt->settleError());
    EXPECT_EQ(receipt->GetText(Popup_Receipt::Texts::Text_Retry)->text(), "로비로");
    ASSERT_NE(Managers::Game().SaveData(), nullptr);
    EXPECT_EQ(Day().burnGold, 100);
    EXPECT_EQ(OnService().gold, INT_MAX - 50);
    std::optional<service::OpenDay> open = OpenOnService();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->dayId, dayId);

    ASSERT_TRUE(h.Tap("Btn_Retry"));
    ASSERT_TRUE(InLobby()) << h.log().Text();
    ASSERT_TRUE(StepUntil([this] { return h.Find("Popup_Continue") != nullptr; })) << h.log().Text();
    EXPECT_EQ(Managers::Game().SaveData()->dayId, dayId);
    EXPECT_EQ(OnService().gold, INT_MAX - 50);
}

// The first answer was lost (the call went through, the game never heard): the cash-up settles the
// same day again, the service pays nothing more, and the game takes the first answer.
TEST_F(ReceiptTest, ASettlementSentAgainPaysOnce) {
    Day().burnGold = 250;
    bool first = false;
    Managers::Backend().client().SettleDay({Day().dayId, 250, false, ""},
                                           [&](const service::Result<service::DaySettled>& r) {
                                               ASSERT_TRUE(r.ok) << r.error.Report();
                                               first = true;
                                           });
    ASSERT_TRUE(StepUntil([&] { return first; }));

    ASSERT_NE(CloseDay(), nullptr);
    ASSERT_TRUE(h.Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(InLobby()) << h.log().Text();
    StepUntil([] { return Managers::Backend().pendingCalls() == 0; });
    Stored stored = OnService();
    EXPECT_EQ(stored.gold, 250);
    EXPECT_EQ(stored.day, "null");
    EXPECT_EQ(Managers::Game().burnGold(), 250);
    EXPECT_TRUE(h.log().Contains("already settled before"));
}

// The game went away on the receipt. At the next start the service's day does not open again at
// 00:00 (and end at once); the lobby's offer leads straight to its receipt, for no fire gas.
TEST_F(ReceiptTest, ADayLeftOnItsReceiptLeadsBackToThatReceipt) {
    Day().burnGold = 120;
    ASSERT_NE(CloseDay(), nullptr);
    ASSERT_TRUE(StepUntil(
        [] { return !Managers::Backend().checkpointInFlight() && Managers::Backend().pendingCalls() == 0; }));
    const std::string id = Day().dayId;

    engine::World::Get().Reset();
    Boot();
    LogIn();
    Managers::Backend().GetUserData();
    ASSERT_TRUE(StepUntil([] { return Managers::Backend().isLoad_UserData(); }));
    EXPECT_EQ(Managers::Game().SaveData(), nullptr) << "the local copy is not the day";
    ASSERT_TRUE(h.LoadScene("Lobby")) << h.log().Text();
    ASSERT_TRUE(StepUntil([] { return Managers::Backend().isLoad_VirtualCurrencieData(); }));
    const int gas = Managers::Game().fireGas();
    h.log().Clear();

    // The lobby offers the service's open day back; taking the offer leads to the receipt.
    ASSERT_TRUE(StepUntil([this] { return h.Find("Popup_Continue") != nullptr; }));
    EXPECT_EQ(Day().dayId, id);
    ASSERT_TRUE(h.Tap("Btn_Enter"));
    ASSERT_TRUE(StepUntil([this] { return Receipt() != nullptr; })) << h.log().Text();
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Close);
    EXPECT_FALSE(h.log().Contains("게임 상태 : Open"));
    h.StepSeconds(RevealSeconds(*Receipt()) + ReceiptList::kValueTime + 0.2f);
    EXPECT_EQ(RowText(*Receipt(), Type::TotalGold), "120");
    ASSERT_TRUE(h.Tap("Btn_NormalCashUp"));
    ASSERT_TRUE(InLobby()) << h.log().Text();
    EXPECT_EQ(OnService().gold, 120);
    EXPECT_EQ(Managers::Game().fireGas(), gas);
}

}  // namespace
