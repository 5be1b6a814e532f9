/*
 * Makes purchases through the protocol and checks that the currency changes, the player's economy
 * record and the ledger agree, whether a purchase is accepted, refused, repeated or made in
 * parallel with others. The usual path is to log in, write a starting state straight into the
 * store, grant currency, buy, and then read the balances and the rendered record back. Expected
 * prices and rewards come from the shipped title data, so a change to that data changes the
 * numbers here. Advert trades need a watched view first, and earning one moves the test clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/service/protocol/ProtocolFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using nlohmann::json;

// Purchases on the shipped title data: the first random repair costs 150 gold and each level bought
// adds 75; a targeted level costs 30 gems; 300 gold buy 5 fire gas three times a day, 10 gems buy 10
// twice a day, an advert buys 5 three times a day; the daily box gives 300 gold, 5 gems, 10 gas.
class PurchaseTest : public ProtocolTest {
protected:
    static constexpr const char* kGasUnit = "house-rewarded-firegas";
    // The base fixture's own title data is replaced here, which is why these tests see the shipped
    // prices and 16 repair skills.
    void WriteTitleData(const std::filesystem::path& dir) override { CopyShippedTitleData(dir); }
    void Configure(ServiceOptions& options) override {
        // One rewarded card is put in place and the fill rate set to 100 percent, so an advert
        // load in these tests does not fail for want of an advert to show.
        WriteCard(dir_ / "cards", "gas",
                  R"({"title": "가스", "text": "설명", "image": "gas.png", "formats": ["rewarded"]})");
        options.adverts.dir = dir_ / "cards";
        options.adverts.fillPercent = 100;
    }

    /// A rewarded advert watched to its end, which may pay for one advert trade.
    std::string EarnedView(const std::string& ticket) {
        // The checks in this helper use EXPECT because the ASSERT macros return from the function
        // without a value and so do not compile in one that returns a string.
        auto view = Protocol::DecodeAdvertView(
            Raw("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest("rewarded", kGasUnit)));
        EXPECT_TRUE(view.ok) << view.error.Report();
        // Each call moves the shared clock forward by 5 seconds and leaves the rewarded kind
        // cooling down. A test that needs a second view must first let that pass, as the advert
        // test does with 300 seconds.
        clock_->Advance(std::chrono::seconds(5));  // the countdown, on the service's clock
        EXPECT_TRUE(Protocol::DecodeReported(Raw("POST", Protocol::kAdvertReport, ticket,
                                                 Protocol::AdvertReportRequest(view.value.viewId, "earned")))
                        .ok);
        return view.value.viewId;
    }

    // This is the state a new player has: 16 skills at level 0, all trades of the day unused,
    // nothing taken, and attendance on day 1. The skill keys are strings because JSON object keys
    // must be.
    static json FreshRecord() {
        json levels = json::object();
        for (int k = 0; k < 16; ++k) {
            levels[std::to_string(k)] = 0;
        }
        return json{{"repairSkillDict", levels}, {"gasChargeCount_Gold", 3},   {"gasChargeCount_Gem", 2},
                    {"gasChargeCount_AD", 3},    {"delay_daily_check", false}, {"attendance_check", false},
                    {"attendance_count", 1}};
    }

    // The login id is always buyer, so calling this twice in one test would reach the same player
    // and add to its currency. The gems come on top of the 10 a new player starts with, so 100
    // extra make 110.
    std::string Player(const json& record, int64_t gold = 0, int64_t extraGems = 0) {
        std::string ticket = Login("buyer");
        StoreRecord(ticket, record);
        if (gold > 0) {
            EXPECT_TRUE(Grant(ticket, "BG", gold).ok);
        }
        if (extraGems > 0) {
            EXPECT_TRUE(Grant(ticket, "BD", extraGems).ok);
        }
        return ticket;
    }

    /// Sets the player's state to what `record` (in the GameData record's terms) says, straight in
    /// the store: the player protocol cannot write it.
    void StoreRecord(const std::string& ticket, const json& record) {
        EditState(StoreLocation(), PlayerOf(ticket), clock_->Now().count(), [&](PlayerState& state) {
            // Every field is read with at, which throws when it is missing, so a record passed in
            // needs all seven. Tests start from FreshRecord and change single values for that
            // reason.
            for (const auto& [skill, level] : record.at("repairSkillDict").items()) {
                state.levels[std::stoi(skill)] = level.get<int64_t>();
            }
            state.tradeGoldLeft = record.at("gasChargeCount_Gold").get<int64_t>();
            state.tradeGemLeft = record.at("gasChargeCount_Gem").get<int64_t>();
            state.tradeAdvertLeft = record.at("gasChargeCount_AD").get<int64_t>();
            state.dailyBoxTaken = record.at("delay_daily_check").get<bool>();
            state.attendanceTaken = record.at("attendance_check").get<bool>();
            state.attendanceDay = record.at("attendance_count").get<int64_t>();
        });
    }

    // The record comes back as a string holding JSON, so it is parsed a second time before its
    // fields can be read.
    json Record(const std::string& ticket) { return json::parse(DataOf(ticket).at("GameData")); }

    Result<PurchaseAnswer> Buy(const std::string& ticket, PurchaseKind kind, const std::string& id,
                               int64_t skill = -1, int64_t day = 0) {
        // A skill of -1 and a day of 0 stand for not given, as most kinds use neither. For an
        // advert trade a new view is earned on the spot, so such a call also moves the clock and
        // uses up the advert cooldown.
        PurchaseRequest request{id, kind, skill, day,
                                kind == PurchaseKind::TradeAdvert ? EarnedView(ticket) : ""};
        return Protocol::DecodePurchase(Raw("POST", Protocol::kPurchase, ticket, Protocol::Encode(request)));
    }

    // Reduces the inventory to plain amounts by currency code, so that two snapshots can be
    // compared with a single equality check.
    std::map<std::string, int64_t> Balances(const std::string& ticket) {
        std::map<std::string, int64_t> out;
        for (const auto& [code, entry] : InventoryOf(ticket).currencies) {
            out[code] = entry.balance;
        }
        return out;
    }
};

TEST_P(PurchaseTest, EachKindTakesItsPriceAndGrantsItsGoodsWithTheRecordChange) {
    // Each case lists the exact currency changes and the one record field that should move, with
    // its value afterwards. The repair cases leave that value null because they are checked
    // through the skill levels instead.
    struct Case {
        const char* name;
        PurchaseKind kind;
        int64_t skill;
        int64_t day;
        std::map<std::string, int64_t> changes;
        const char* field;
        json fieldAfter;
    };
    const Case cases[] = {
        {"random repair", PurchaseKind::RepairRandom, -1, 0, {{"BG", -150}}, "repairSkillDict", nullptr},
        {"targeted repair", PurchaseKind::RepairTarget, 9, 0, {{"BD", -30}}, "repairSkillDict", nullptr},
        {"gold trade", PurchaseKind::TradeGold, -1, 0, {{"BG", -300}, {"FG", 5}}, "gasChargeCount_Gold", 2},
        {"gem trade", PurchaseKind::TradeGem, -1, 0, {{"BD", -10}, {"FG", 10}}, "gasChargeCount_Gem", 1},
        {"advert trade", PurchaseKind::TradeAdvert, -1, 0, {{"FG", 5}}, "gasChargeCount_AD", 2},
        {"daily box",
         PurchaseKind::DailyBox,
         -1,
         0,
         {{"BG", 300}, {"BD", 5}, {"FG", 10}},
         "delay_daily_check",
         true},
        {"attendance day 1", PurchaseKind::Attendance, -1, 1, {{"BG", 200}}, "attendance_check", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a player of its own, so the trade counters are full and the repair price
        // is at its lowest whatever the earlier cases bought.
        std::string ticket = Login("buyer-" + std::to_string(n));
        StoreRecord(ticket, FreshRecord());
        // The grants cover the dearest case of each currency: 1000 gold against a price of 300,
        // and 60 gems, counting the 10 at the start, against 30.
        ASSERT_TRUE(Grant(ticket, "BG", 1000).ok);
        ASSERT_TRUE(Grant(ticket, "BD", 50).ok);
        auto before = Balances(ticket);

        auto bought = Buy(ticket, c.kind, "op-" + std::to_string(n++), c.skill, c.day);
        ASSERT_TRUE(bought.ok) << bought.error.Report();
        EXPECT_FALSE(bought.value.repeated);
        // The whole map is compared, so a currency that changed without being expected fails the
        // test as well.
        EXPECT_EQ(bought.value.changes, c.changes);
        auto after = Balances(ticket);
        for (const auto& [code, change] : c.changes) {
            // Gas starts at its maximum of 30 and bought gas is added above it, so a trade for 5
            // ends at 35. The 5 seconds an advert takes cannot blur this, since a full balance
            // does not recharge.
            EXPECT_EQ(after[code], before[code] + change) << code;
            EXPECT_EQ(bought.value.balances.at(code), after[code]) << code;
        }
        json record = Record(ticket);
        if (c.kind == PurchaseKind::RepairRandom || c.kind == PurchaseKind::RepairTarget) {
            // The random repair's skill is the service's draw; the answer names it.
            ASSERT_TRUE(bought.value.skill);
            // For a targeted repair the expected skill is the one asked for, so the next check
            // proves that the answer names it. For a random one the test has to take the skill
            // from the answer and then look for it in the record.
            const int64_t skill = c.kind == PurchaseKind::RepairTarget ? c.skill : *bought.value.skill;
            EXPECT_EQ(*bought.value.skill, skill);
            EXPECT_EQ(record["repairSkillDict"][std::to_string(skill)], 1);
            EXPECT_EQ(bought.value.level, 1);
            EXPECT_EQ(bought.value.levels.at(skill), 1);
            // The answer carries the levels of all 16 skills and not just the one that changed, so
            // a client can replace its copy outright.
            EXPECT_EQ(bought.value.levels.size(), 16u);
        } else {
            EXPECT_EQ(record[c.field], c.fieldAfter);
        }
        // What the purchase did not touch is kept.
        EXPECT_EQ(record["attendance_count"], 1);
    }
    EXPECT_TRUE(service_->Audit().empty());
}

TEST_P(PurchaseTest, RandomRepairPriceGrowsWithEveryLevelBought) {
    json record = FreshRecord();
    record["repairSkillDict"]["2"] = 2;  // two levels bought earlier, of any kind
    std::string ticket = Player(record, 10000, 100);
    // The targeted repair comes first to show that a level paid for in gems also raises the gold
    // price of the next random one.
    ASSERT_TRUE(Buy(ticket, PurchaseKind::RepairTarget, "t1", 7).ok);  // the third level, for gems
    auto random = Buy(ticket, PurchaseKind::RepairRandom, "r1");
    ASSERT_TRUE(random.ok) << random.error.Report();
    // Two levels of skill 2 and one of skill 7 make three, so the price is 150 + 3 * 75 = 375
    // gold. It depends on the total over all skills and not on the level of the skill that is
    // drawn.
    EXPECT_EQ(random.value.changes.at("BG"), -(150 + 3 * 75));
}

// Every refusal leaves balances, the record and the ledger exactly as they were.
TEST_P(PurchaseTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        // Changes a fresh record into the state the case needs; cases that are about money alone
        // leave it as it is.
        std::function<void(json&)> setRecord;
        int64_t gold;
        PurchaseKind kind;
        int64_t skill;
        int64_t day;
        const char* code;
    };
    // The limit on a skill is judged before the price. The player in that case has 10 gems, too
    // few for the 30 a targeted repair costs, and the expected answer is still that the limit is
    // reached.
    const Case cases[] = {
        {"gold one short of a trade", [](json&) {}, 299, PurchaseKind::TradeGold, -1, 0,
         errc::kInsufficientFunds},
        {"gold one short of a repair", [](json&) {}, 149, PurchaseKind::RepairRandom, -1, 0,
         errc::kInsufficientFunds},
        {"10 gems, 30 short of a targeted repair", [](json&) {}, 0, PurchaseKind::RepairTarget, 0, 0,
         errc::kInsufficientFunds},
        {"no gold trades left", [](json& r) { r["gasChargeCount_Gold"] = 0; }, 1000, PurchaseKind::TradeGold,
         -1, 0, errc::kLimitReached},
        {"skill at its maximum", [](json& r) { r["repairSkillDict"]["5"] = 10; }, 1000,
         PurchaseKind::RepairTarget, 5, 0, errc::kLimitReached},
        {"daily box taken", [](json& r) { r["delay_daily_check"] = true; }, 0, PurchaseKind::DailyBox, -1, 0,
         errc::kLimitReached},
        {"attendance taken", [](json& r) { r["attendance_check"] = true; }, 0, PurchaseKind::Attendance, -1,
         1, errc::kLimitReached},
        {"not the current attendance day", [](json& r) { r["attendance_count"] = 3; }, 0,
         PurchaseKind::Attendance, -1, 4, errc::kInvalidArgument},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ticket = Login("refused-" + std::to_string(n));
        json record = FreshRecord();
        c.setRecord(record);
        StoreRecord(ticket, record);
        if (c.gold > 0) {
            ASSERT_TRUE(Grant(ticket, "BG", c.gold).ok);
        }
        // The balances are read before the rows are counted, because a player's first read can add
        // ledger rows for the starting amounts and the later comparison would then see a
        // difference.
        auto before = Balances(ticket);
        const int64_t rows = LedgerRows();
        // The record is kept as text, so even a change in its layout would be noticed. The clock
        // stands still in this test, which keeps the times in it equal too.
        const std::string stored = DataOf(ticket).at("GameData");

        auto refused = Buy(ticket, c.kind, "refused-" + std::to_string(n++), c.skill, c.day);
        ASSERT_FALSE(refused.ok);
        EXPECT_EQ(refused.error.code, c.code) << refused.error.Report();
        EXPECT_EQ(Balances(ticket), before);
        EXPECT_EQ(LedgerRows(), rows);
        EXPECT_EQ(DataOf(ticket).at("GameData"), stored);
    }
}

// An advert trade is paid by a view that earned its reward, and each view pays once, whether for a
// trade or as a plain advert reward.
TEST_P(PurchaseTest, AnAdvertTradeNeedsAnEarnedViewThatHasNotPaid) {
    std::string ticket = Player(FreshRecord());
    const std::string earned = EarnedView(ticket);
    auto unseen = Protocol::DecodeAdvertView(
        Raw("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest("rewarded", kGasUnit)));
    EXPECT_EQ(unseen.error.code, errc::kLimitReached) << "the kind cools down once a view has earned";
    // After 300 seconds the kind can be loaded again. The view earned earlier is not used up by
    // the wait, as it pays for a trade further down.
    clock_->Advance(std::chrono::seconds(300));
    unseen = Protocol::DecodeAdvertView(
        Raw("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest("rewarded", kGasUnit)));
    ASSERT_TRUE(unseen.ok) << unseen.error.Report();
    // The second player has a full set of advert trades, so its refusal below comes from the view
    // and not from a used-up counter.
    const std::string stranger = Login("stranger");
    StoreRecord(stranger, FreshRecord());
    struct Case {
        const char* name;
        std::string ticket;
        std::string view;
        const char* code;
    };
    // A view of another player and a view that does not exist give the same code, so the answer
    // does not tell a player which of the two it was. The text seen does not have the form of a
    // view id and is refused as an invalid argument.
    const Case cases[] = {
        {"a view still running", ticket, unseen.value.viewId, errc::kConflict},
        {"another player's view", stranger, earned, errc::kNotFound},
        {"no such view", ticket, std::string(32, 'a'), errc::kNotFound},
        {"not a view id", ticket, "seen", errc::kInvalidArgument},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request is built by hand because Buy would earn a new view and send that one instead
        // of the view under test.
        auto refused = Protocol::DecodePurchase(
            Raw("POST", Protocol::kPurchase, c.ticket,
                Protocol::Encode(
                    PurchaseRequest{"ad-" + std::to_string(n++), PurchaseKind::TradeAdvert, -1, 0, c.view})));
        ASSERT_FALSE(refused.ok);
        EXPECT_EQ(refused.error.code, c.code) << refused.error.Report();
    }
    // The stranger's attempt with this view was refused before, and it still pays here. A refused
    // purchase therefore does not use the view up.
    auto traded = Protocol::DecodePurchase(
        Raw("POST", Protocol::kPurchase, ticket,
            Protocol::Encode(PurchaseRequest{"ad-ok", PurchaseKind::TradeAdvert, -1, 0, earned})));
    ASSERT_TRUE(traded.ok) << traded.error.Report();
    // The new operation id matters: with the old one this would count as a repeat of the first
    // trade and be answered with success.
    auto twice = Protocol::DecodePurchase(
        Raw("POST", Protocol::kPurchase, ticket,
            Protocol::Encode(PurchaseRequest{"ad-again", PurchaseKind::TradeAdvert, -1, 0, earned})));
    ASSERT_FALSE(twice.ok);
    EXPECT_EQ(twice.error.code, errc::kConflict);
    auto claimed = Protocol::DecodeCurrencyChange(
        Raw("POST", Protocol::kAdvertClaim, ticket, Protocol::AdvertClaimRequest(earned)));
    EXPECT_FALSE(claimed.ok) << "the view has paid for the trade";
    // The counter went from 3 to 2 for the one trade that passed, and none of the refused attempts
    // took anything from it.
    EXPECT_EQ(Record(ticket)["gasChargeCount_AD"], 2);
}

TEST_P(PurchaseTest, ExactlyThePriceGoesThroughAndLeavesZero) {
    // This is the other side of the refusal at 299 gold: a balance equal to the price of 300 is
    // enough.
    std::string ticket = Player(FreshRecord(), 300);
    auto bought = Buy(ticket, PurchaseKind::TradeGold, "exact");
    ASSERT_TRUE(bought.ok) << bought.error.Report();
    EXPECT_EQ(Balance(ticket, "BG"), 0);
}

// A player the service has never held starts as the game starts a new player: every counter of the
// day full, nothing taken, every repair level 0.
TEST_P(PurchaseTest, ANewPlayerBuysOnAFreshState) {
    // No record is stored for this player, so the service has to supply the starting state itself
    // when the first purchase arrives.
    std::string ticket = Login("new");
    auto box = Buy(ticket, PurchaseKind::DailyBox, "early");
    ASSERT_TRUE(box.ok) << box.error.Report();
    auto gems = Buy(ticket, PurchaseKind::TradeGem, "gems");
    ASSERT_TRUE(gems.ok) << gems.error.Report();
    // The gem trade took one of the two uses a day allows. The gold trades, checked below, keep
    // all three because each kind counts on its own.
    EXPECT_EQ(gems.value.usesLeft, 1);
    json record = Record(ticket);
    EXPECT_EQ(record["delay_daily_check"], true);
    EXPECT_EQ(record["gasChargeCount_Gold"], 3);
    EXPECT_EQ(record["repairSkillDict"].size(), 16u);
    EXPECT_EQ(record["attendance_count"], 1);
}

TEST_P(PurchaseTest, ARepeatedIdAppliesOnceAndAnswersTheSame) {
    std::string ticket = Player(FreshRecord(), 1000, 100);
    auto first = Buy(ticket, PurchaseKind::TradeGold, "same-id");
    ASSERT_TRUE(first.ok);
    InventoryOf(ticket);  // every balance exists from here on, so a read adds no ledger row
    const int64_t rows = LedgerRows();
    // A client that never saw the first answer can send the request again with the same id. It
    // gets the same changes back, marked as repeated, and pays once: the gold stays at 700, where
    // a second trade would leave 400.
    auto again = Buy(ticket, PurchaseKind::TradeGold, "same-id");
    ASSERT_TRUE(again.ok) << again.error.Report();
    EXPECT_TRUE(again.value.repeated);
    EXPECT_EQ(again.value.changes, first.value.changes);
    // The repeated answer shows the 2 uses left after the purchase, not the 1 that a second trade
    // would leave.
    EXPECT_EQ(again.value.usesLeft, 2);
    EXPECT_EQ(Balance(ticket, "BG"), 700);
    EXPECT_EQ(Record(ticket)["gasChargeCount_Gold"], 2);
    EXPECT_EQ(LedgerRows(), rows);

    // The id names that one purchase: used for another, it is refused.
    auto other = Buy(ticket, PurchaseKind::TradeGem, "same-id");
    // The player could afford the gem trade, so the refusal is due to the id alone. Answering with
    // the earlier gold trade would make the client believe it had bought something else.
    ASSERT_FALSE(other.ok);
    EXPECT_EQ(other.error.code, errc::kInvalidArgument);
    // So is the same id for another skill.
    ASSERT_TRUE(Buy(ticket, PurchaseKind::RepairTarget, "repair-id", 3).ok);
    // The first repair took 30 of 110 gems, so there are enough for another. What makes the
    // request invalid is the id, which is already tied to skill 3.
    auto otherSkill = Buy(ticket, PurchaseKind::RepairTarget, "repair-id", 4);
    ASSERT_FALSE(otherSkill.ok);
    EXPECT_EQ(otherSkill.error.code, errc::kInvalidArgument);
    // Ids belong to their player: another player may use the same one.
    std::string stranger = Login("stranger");
    StoreRecord(stranger, FreshRecord());
    ASSERT_TRUE(Grant(stranger, "BG", 300).ok);
    auto theirs = Buy(stranger, PurchaseKind::TradeGold, "same-id");
    ASSERT_TRUE(theirs.ok);
    EXPECT_FALSE(theirs.value.repeated);
}

TEST_P(PurchaseTest, RequestsAreDecodedStrictly) {
    // The 1000 gold make a wrongly accepted body visible: a trade would take 300 and a daily box
    // would add 300, and the balance is checked at the end.
    std::string ticket = Player(FreshRecord(), 1000);
    const char* bodies[] = {
        R"({"operationId":"a","kind":"trade_gold","price":1})",     // a price from the client is refused
        R"({"operationId":"a","kind":"repair_random","skill":4})",  // the service draws it
        R"({"operationId":"a","kind":"repair_target"})",            // a targeted repair names its skill
        R"({"operationId":"a","kind":"trade_gold","skill":1})",     // only it does
        R"({"operationId":"a","kind":"attendance"})",               // attendance names its day
        R"({"operationId":"a","kind":"buy_everything"})",
        R"({"operationId":7,"kind":"daily_box"})",
        R"({"kind":"daily_box"})",
        R"([1,2])",
    };
    // All of these are faults in the shape of the request, so they are bad requests whatever the
    // player could afford.
    for (const char* body : bodies) {
        auto answer = Protocol::DecodePurchase(Raw("POST", Protocol::kPurchase, ticket, body));
        ASSERT_FALSE(answer.ok) << body;
        EXPECT_EQ(answer.error.code, errc::kBadRequest) << body;
    }
    for (const char* id :
         {"", "has space", "é", "0123456789012345678901234567890123456789012345678901234567890123x"}) {
        auto answer = Buy(ticket, PurchaseKind::DailyBox, id);
        ASSERT_FALSE(answer.ok) << id;
        // Here the body has the right shape and the id itself is unacceptable: empty, with a
        // space, outside ASCII, or too long. That makes it an invalid argument and not a bad
        // request.
        EXPECT_EQ(answer.error.code, errc::kInvalidArgument) << id;
    }
    EXPECT_EQ(Balance(ticket, "BG"), 1000);
}

// Sixteen clients of one player buy at once with gold for two trades and uses for three: exactly
// two go through and the balance never goes below zero.
TEST_P(PurchaseTest, ConcurrentPurchasesNeverOverdraw) {
    // The player gets 899 gold: enough for two trades at 300 and one short of a third. The three
    // uses would allow another, so it is the gold that must stop it.
    std::string ticket = Player(FreshRecord(), 2 * 300 + 299);
    // The counters are atomic because all the buyer threads raise them at the same time.
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> buyers;
    for (int b = 0; b < 16; ++b) {
        // The buyer number is captured by value since the loop goes on changing it while the
        // thread runs. It gives each buyer its own operation id, so none of the purchases is taken
        // for a repeat of another.
        buyers.emplace_back([&, b] {
            auto answer = Buy(ticket, PurchaseKind::TradeGold, "buyer-" + std::to_string(b));
            if (answer.ok) {
                ++accepted;
            } else if (answer.error.code == errc::kInsufficientFunds) {
                // Failures of any other kind are not counted, so a lock or transport error would
                // leave the two totals short of 16 and fail the test.
                ++refused;
            }
        });
    }
    for (auto& buyer : buyers) {
        // All threads must have ended before the totals are read and before the variables they
        // refer to go out of scope.
        buyer.join();
    }
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(refused, 14);
    EXPECT_EQ(Balance(ticket, "BG"), 299);
    // Two of the three uses are gone, so the counter and the gold moved together: a refused buyer
    // did not use up a trade.
    EXPECT_EQ(Record(ticket)["gasChargeCount_Gold"], 1);
    EXPECT_TRUE(service_->Audit().empty());
}

TEST_P(PurchaseTest, TheTypedClientCarriesAPurchase) {
    std::string ticket = Player(FreshRecord());
    auto client = Client();
    // The login may not create an account, and it names the id that Player uses, so the client
    // works on the player whose state was stored above.
    Await<LoginAnswer>(
        *client, [&](auto done) { client->LoginWithCustomId("buyer", TestSecretFor("buyer"), false, done); });
    auto answer = Await<PurchaseAnswer>(*client, [&](auto done) {
        client->Purchase(PurchaseRequest{"typed-1", PurchaseKind::Attendance, -1, 1}, done);
    });
    ASSERT_TRUE(answer.ok) << answer.error.Report();
    EXPECT_EQ(answer.value.day, 1);
    EXPECT_EQ(answer.value.changes.at("BG"), 200);
}

// The economy record is the service's: an update naming it is refused whole, and what the game
// reads is rendered from the state in the record's own JSON form.
TEST_P(PurchaseTest, TheEconomyRecordIsRenderedByTheServiceAndRefusedFromTheClient) {
    // The record below is compared as text with dates and a +00:00 offset, and the daily change is
    // expected at midnight UTC. The time zone is therefore set before the player's record is first
    // made.
    setenv("TZ", "UTC", 1);
    tzset();
    std::string ticket = Login("record");
    auto refused = Raw("POST", Protocol::kPlayerDataUpdate, ticket,
                       R"({"data":{"GameData":"{\"delay_daily_check\":false}","SaveData":"{}"}})");
    EXPECT_EQ(refused.status, 400);
    const Error error = Protocol::DecodeError(refused);
    EXPECT_EQ(error.code, errc::kInvalidArgument);
    EXPECT_THAT(error.message, ::testing::HasSubstr("kept by the service"));
    // SaveData is a key the client may write, and it was sent along with the forbidden one. Its
    // absence shows that the update was not applied in part.
    EXPECT_EQ(OwnDataOf(ticket).count("SaveData"), 0u) << "nothing of the update is stored";

    // A new player, as the game makes one: every title skill at 0, the day's counters full.
    std::string levels;
    for (int k = 0; k < 16; ++k) {
        // A comma goes before every entry but the first. The skills follow in numeric order, with
        // 10 after 9, where sorting the keys as text would put it before 2.
        levels += (k ? "," : "") + ("\"" + std::to_string(k) + "\":0");
    }
    // The comparison is on the full text, so the order of the fields, the .0 on whole decimals and
    // the seven digits of the fraction all count. The date is where the test clock starts.
    EXPECT_EQ(DataOf(ticket).at("GameData"),
              "{\"repairSkillDict\":{" + levels +
                  "},\"log_year\":2023,\"log_month\":11,\"log_day\":14,"
                  "\"laterDate\":\"2023-11-14T22:13:20.0000000+00:00\",\"freeGoldCount_AD\":1,"
                  "\"freeGemCount_AD\":3,\"gasChargeCount_Gold\":3,\"gasChargeCount_Gem\":2,"
                  "\"gasChargeCount_AD\":3,\"delay_receipt_check\":false,\"delay_refresh_check\":false,"
                  "\"delay_free_gold_check\":false,\"delay_free_gem_check\":false,"
                  "\"delay_free_gas_check\":false,\"delay_receipt\":240.0,\"delay_refresh\":180.0,"
                  "\"delay_free_gold\":600.0,\"delay_free_gem\":600.0,\"delay_free_gas\":300.0,"
                  "\"delay_daily_check\":false,\"attendance_check\":false,\"attendance_count\":1}");

    // The daily roll-over on the service's clock: counters refilled, the gift day advanced.
    ASSERT_TRUE(Buy(ticket, PurchaseKind::Attendance, "day-1", -1, 1).ok);
    ASSERT_TRUE(Buy(ticket, PurchaseKind::TradeGem, "gem-1").ok);
    // The clock stood at 22:13:20 on the 14th, so two hours bring it to 00:13:20 on the 15th.
    clock_->Advance(std::chrono::hours(2));  // past midnight
    json record = Record(ticket);
    EXPECT_EQ(record["log_day"], 15);
    // The gem trade had brought this counter down to 1. The new day fills it again, and the gift
    // taken the day before no longer counts as taken.
    EXPECT_EQ(record["gasChargeCount_Gem"], 2);
    EXPECT_EQ(record["attendance_count"], 2);
    EXPECT_EQ(record["attendance_check"], false);
}

// A player from before the service kept the state has the record the game wrote; it is taken over
// once, every value brought into its range.
TEST_P(PurchaseTest, AStoredRecordIsImportedOnceInRange) {
    std::string ticket = Login("old");
    {
        // The connection lives in a block of its own so that it is closed before the service is
        // asked for the record.
        auto db = OpenConnection(StoreLocation(), Connection::Access::ReadWrite);
        // The logged date is the day the test clock is on. An older date would call for the daily
        // change, and the counters would then be refilled before they could be checked.
        Store(*db).PutPlayerData(PlayerOf(ticket), "GameData",
                                 R"({"repairSkillDict":{"0":3,"1":99,"2":-4},"log_year":2023,"log_month":11,)"
                                 R"("log_day":14,"gasChargeCount_Gem":1000000,"gasChargeCount_Gold":1,)"
                                 R"("attendance_count":5,"attendance_check":true,"delay_daily_check":true})",
                                 0);
    }
    json record = Record(ticket);
    EXPECT_EQ(record["repairSkillDict"]["0"], 3);
    EXPECT_EQ(record["repairSkillDict"]["1"], 10) << "clamped to the skill's maximum";
    EXPECT_EQ(record["repairSkillDict"]["2"], 0);
    // Each value is brought to the nearest one allowed: a level of 99 becomes 10, a level of -4
    // becomes 0, and a million gem trades become 2. Values already in range, such as the single
    // gold trade, are kept.
    EXPECT_EQ(record["gasChargeCount_Gem"], 2) << "never more than a day holds";
    EXPECT_EQ(record["gasChargeCount_Gold"], 1);
    EXPECT_EQ(record["attendance_count"], 5);
    EXPECT_EQ(record["delay_daily_check"], true);
    // The imported flag counts in later purchases and not just in the rendered record: the box is
    // already taken.
    EXPECT_EQ(Buy(ticket, PurchaseKind::DailyBox, "box").error.code, errc::kLimitReached);
    ASSERT_TRUE(Grant(ticket, "BD", 30).ok);
    auto repair = Buy(ticket, PurchaseKind::RepairTarget, "r", 0);
    ASSERT_TRUE(repair.ok) << repair.error.Report();
    // The repair goes on from the imported level 3 to 4, and the 10 starting gems plus the 30
    // granted cover its price of 30.
    EXPECT_EQ(repair.value.level, 4);
}

// The purchases run over both transports too, including the parallel one, so the results must not
// depend on how the requests reach the service.
INSTANTIATE_TEST_SUITE_P(BothTransports, PurchaseTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace
}  // namespace service::testing
