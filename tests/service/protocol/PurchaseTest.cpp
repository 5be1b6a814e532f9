/*
 * Sends purchases through the wire protocol and checks that the answer, the balances, the stored
 * record and the ledger agree afterwards. A test logs a player in, stores a GameData record, tops
 * up currencies and only then buys, because the counters and levels that decide a purchase are
 * read from that record. An advert trade needs one step more: a view loaded and reported as earned
 * before the request names it. The operation id ties a retry to its first purchase, so tests use
 * fresh ids unless the repeat itself is under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/service/protocol/ProtocolFixture.h"

namespace service::testing {
namespace {

using nlohmann::json;

// Purchases on the shipped title data: the first random repair costs 150 gold and each level bought
// adds 75; a targeted level costs 30 gems; 300 gold buy 5 fire gas three times a day, 10 gems buy 10
// twice a day, an advert buys 5 three times a day; the daily box gives 300 gold, 5 gems, 10 gas.
class PurchaseTest : public ProtocolTest {
protected:
    // The prices, limits and grants written out as numbers in the tests come from this data, so a
    // change to the shipped files can require new expected values here.
    void WriteTitleData(const std::filesystem::path& dir) override { CopyShippedTitleData(dir); }
    void Configure(ServiceOptions& options) override {
        // The card lists the "rewarded" format because that is what EarnedView asks for, and the
        // fill is set to its full percentage since EarnedView expects every load to give a view.
        WriteCard(dir_ / "cards", "gas",
                  R"({"title": "가스", "text": "설명", "image": "gas.png", "formats": ["rewarded"]})");
        options.adverts.dir = dir_ / "cards";
        options.adverts.fillPercent = 100;
    }

    /// A rewarded advert watched to its end, which may pay for one advert trade.
    std::string EarnedView(const std::string& ticket) {
        // The load has to come first, as its answer holds the view id that the report names.
        // EXPECT is used instead of ASSERT because ASSERT cannot be used in a function that
        // returns a value.
        auto view = Protocol::DecodeAdvertView(Raw("POST", Protocol::kAdvertLoad, ticket,
                                                   Protocol::AdvertLoadRequest("rewarded", "house-test")));
        EXPECT_TRUE(view.ok) << view.error.Report();
        EXPECT_TRUE(Protocol::DecodeReported(Raw("POST", Protocol::kAdvertReport, ticket,
                                                 Protocol::AdvertReportRequest(view.value.viewId, "earned")))
                        .ok);
        return view.value.viewId;
    }

    // A player with everything still to use: skills "0" to "15" at level 0, full trade counters,
    // nothing claimed, and attendance at day 1, so a request for day 1 is the valid one. The
    // log_day value is there to show that a purchase keeps fields it has no use for.
    static json FreshRecord() {
        json levels = json::object();
        for (int k = 0; k < 16; ++k) {
            levels[std::to_string(k)] = 0;
        }
        return json{{"repairSkillDict", levels},  {"gasChargeCount_Gold", 3},
                    {"gasChargeCount_Gem", 2},    {"gasChargeCount_AD", 3},
                    {"delay_daily_check", false}, {"attendance_check", false},
                    {"attendance_count", 1},      {"log_day", 24}};
    }

    // Always logs in as "buyer", so a second call within one test would reach the same player.
    // Gems are added to those a new player starts with, while gold starts at 0 and the amount
    // given here is the whole balance.
    std::string Player(const json& record, int64_t gold = 0, int64_t extraGems = 0) {
        std::string ticket = Login("buyer");
        StoreRecord(ticket, record);
        if (gold > 0) {
            EXPECT_TRUE(Change(ticket, Protocol::kCurrencyAdd, "BG", gold).ok);
        }
        if (extraGems > 0) {
            EXPECT_TRUE(Change(ticket, Protocol::kCurrencyAdd, "BD", extraGems).ok);
        }
        return ticket;
    }

    // The record travels as JSON text inside a string field, which is why it is dumped here and
    // parsed again in Record. A failed ASSERT leaves only this helper; the calling test runs on.
    void StoreRecord(const std::string& ticket, const json& record) {
        auto body = Protocol::PlayerDataUpdateRequest({{"GameData", record.dump()}});
        ASSERT_TRUE(Protocol::DecodeUpdate(Raw("POST", Protocol::kPlayerDataUpdate, ticket, body.value)).ok);
    }

    json Record(const std::string& ticket) { return json::parse(DataOf(ticket).at("GameData")); }

    // For an advert trade this watches a new advert on each call, so two calls never send the same
    // view. Tests about one particular view must build their request themselves. The defaults for
    // skill and day are meant for kinds that use neither.
    Result<PurchaseAnswer> Buy(const std::string& ticket, PurchaseKind kind, const std::string& id,
                               int64_t skill = -1, int64_t day = 0) {
        PurchaseRequest request{id, kind, skill, day,
                                kind == PurchaseKind::TradeAdvert ? EarnedView(ticket) : ""};
        return Protocol::DecodePurchase(Raw("POST", Protocol::kPurchase, ticket, Protocol::Encode(request)));
    }

    // Returns a copy, so a map taken before a purchase can be compared with one taken after it.
    // Reading the inventory may also create missing balances and their ledger rows, which matters
    // to tests that count rows.
    std::map<std::string, int64_t> Balances(const std::string& ticket) {
        std::map<std::string, int64_t> out;
        for (const auto& [code, entry] : InventoryOf(ticket).currencies) {
            out[code] = entry.balance;
        }
        return out;
    }
};

TEST_P(PurchaseTest, EachKindTakesItsPriceAndGrantsItsGoodsWithTheRecordChange) {
    // The changes are signed and keyed by currency code: a price is negative, a grant positive.
    // The last two members are read only for kinds without a skill; a repair is checked through
    // its skill level instead.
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
        {"random repair", PurchaseKind::RepairRandom, 4, 0, {{"BG", -150}}, "repairSkillDict", nullptr},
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
    // The number goes into both the login name and the operation id, giving each case its own
    // player. One case's spending or counters therefore cannot influence the next.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ticket = Login("buyer-" + std::to_string(n));
        StoreRecord(ticket, FreshRecord());
        // Enough for the dearest entries in the table, 300 gold and 30 gems, so no case can fail
        // for lack of funds.
        ASSERT_TRUE(Change(ticket, Protocol::kCurrencyAdd, "BG", 1000).ok);
        ASSERT_TRUE(Change(ticket, Protocol::kCurrencyAdd, "BD", 50).ok);
        auto before = Balances(ticket);

        auto bought = Buy(ticket, c.kind, "op-" + std::to_string(n++), c.skill, c.day);
        ASSERT_TRUE(bought.ok) << bought.error.Report();
        EXPECT_FALSE(bought.value.repeated);
        EXPECT_EQ(bought.value.changes, c.changes);
        auto after = Balances(ticket);
        // The same change is checked in two places: the balance read back and the balance in the
        // answer. For the gold trade, gold goes from 1000 to 700 in both. A currency absent from
        // the answer makes at() throw, which fails the test.
        for (const auto& [code, change] : c.changes) {
            EXPECT_EQ(after[code], before[code] + change) << code;
            EXPECT_EQ(bought.value.balances.at(code), after[code]) << code;
        }
        json record = Record(ticket);
        // Only repairs name a skill of 0 or more. All skills start at 0, so one purchase must
        // leave level 1 both in the record and in the answer.
        if (c.skill >= 0) {
            EXPECT_EQ(record["repairSkillDict"][std::to_string(c.skill)], 1);
            EXPECT_EQ(bought.value.skill, c.skill);
            EXPECT_EQ(bought.value.level, 1);
        } else {
            EXPECT_EQ(record[c.field], c.fieldAfter);
        }
        // What the purchase did not touch is kept as stored.
        EXPECT_EQ(record["log_day"], 24);
    }
    // Audited once after the loop, so it covers what all the cases wrote.
    EXPECT_TRUE(service_->Audit().empty());
}

TEST_P(PurchaseTest, RandomRepairPriceGrowsWithEveryLevelBought) {
    json record = FreshRecord();
    record["repairSkillDict"]["2"] = 2;  // two levels bought earlier, of any kind
    std::string ticket = Player(record, 10000, 100);
    ASSERT_TRUE(Buy(ticket, PurchaseKind::RepairTarget, "t1", 7).ok);  // the third level, for gems
    auto random = Buy(ticket, PurchaseKind::RepairRandom, "r1", 0);
    ASSERT_TRUE(random.ok) << random.error.Report();
    // The price counts levels over all skills, not those of the skill being repaired: skill 2 has
    // two and skill 7 one, so skill 0, itself still at 0, costs 150 + 225 = 375 gold.
    EXPECT_EQ(random.value.changes.at("BG"), -(150 + 3 * 75));
}

// Every refusal leaves balances, the record and the ledger exactly as they were.
TEST_P(PurchaseTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(json&)> setRecord;
        int64_t gold;
        PurchaseKind kind;
        int64_t skill;
        int64_t day;
        const char* code;
    };
    // Where funds are the cause, the gold cases stop one below the price: 299 against 300 and 149
    // against 150. The counter, maximum and wrong-type cases for gold purchases have 1000 gold, so
    // only the record can be the reason. The last case stores the counter as the string "3", which
    // must be refused and not converted.
    const Case cases[] = {
        {"gold one short of a trade", [](json&) {}, 299, PurchaseKind::TradeGold, -1, 0,
         errc::kInsufficientFunds},
        {"gold one short of a repair", [](json&) {}, 149, PurchaseKind::RepairRandom, 0, 0,
         errc::kInsufficientFunds},
        {"10 gems, 30 short of a targeted repair", [](json&) {}, 0, PurchaseKind::RepairTarget, 0, 0,
         errc::kInsufficientFunds},
        {"no gold trades left", [](json& r) { r["gasChargeCount_Gold"] = 0; }, 1000, PurchaseKind::TradeGold,
         -1, 0, errc::kLimitReached},
        {"no advert trades left", [](json& r) { r["gasChargeCount_AD"] = 0; }, 0, PurchaseKind::TradeAdvert,
         -1, 0, errc::kLimitReached},
        {"skill at its maximum", [](json& r) { r["repairSkillDict"]["5"] = 10; }, 1000,
         PurchaseKind::RepairRandom, 5, 0, errc::kLimitReached},
        {"daily box taken", [](json& r) { r["delay_daily_check"] = true; }, 0, PurchaseKind::DailyBox, -1, 0,
         errc::kLimitReached},
        {"attendance taken", [](json& r) { r["attendance_check"] = true; }, 0, PurchaseKind::Attendance, -1,
         1, errc::kLimitReached},
        {"not the current attendance day", [](json& r) { r["attendance_count"] = 3; }, 0,
         PurchaseKind::Attendance, -1, 4, errc::kInvalidArgument},
        {"a record that lies about a counter", [](json& r) { r["gasChargeCount_Gold"] = "3"; }, 1000,
         PurchaseKind::TradeGold, -1, 0, errc::kInvalidArgument},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ticket = Login("refused-" + std::to_string(n));
        json record = FreshRecord();
        c.setRecord(record);
        StoreRecord(ticket, record);
        if (c.gold > 0) {
            ASSERT_TRUE(Change(ticket, Protocol::kCurrencyAdd, "BG", c.gold).ok);
        }
        // The order matters: reading balances may write start grant rows to the ledger, so the
        // rows are counted only afterwards. Counted first, those rows would look like an effect of
        // the refused purchase.
        auto before = Balances(ticket);
        const int64_t rows = LedgerRows();
        // Kept as raw text and not parsed, so even a rewrite of the record with equal content but
        // another layout would be noticed.
        const std::string stored = DataOf(ticket).at("GameData");

        // In the advert case this also loads and reports a view before buying, and the ledger
        // count must stay put through that as well.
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
    // Loaded but never reported as earned, so this view exists and belongs to the player yet has
    // no reward to spend.
    auto unseen = Protocol::DecodeAdvertView(
        Raw("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest("rewarded", "house-test")));
    ASSERT_TRUE(unseen.ok);
    const std::string earned = EarnedView(ticket);
    const std::string stranger = Login("stranger");
    // The stranger needs a record of their own. Without one the purchase would be refused with
    // kNotFound anyway, the same code the case expects for a foreign view, and the test would
    // prove nothing.
    StoreRecord(stranger, FreshRecord());
    struct Case {
        const char* name;
        std::string ticket;
        std::string view;
        const char* code;
    };
    // A foreign view gets the same answer as one that does not exist, so the code does not reveal
    // that it belongs to somebody else. The 32 letters have an acceptable form but match no view,
    // while "seen" already fails on its form.
    const Case cases[] = {
        {"a view still running", ticket, unseen.value.viewId, errc::kConflict},
        {"another player's view", stranger, earned, errc::kNotFound},
        {"no such view", ticket, std::string(32, 'a'), errc::kNotFound},
        {"not a view id", ticket, "seen", errc::kInvalidArgument},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto refused = Protocol::DecodePurchase(
            Raw("POST", Protocol::kPurchase, c.ticket,
                Protocol::Encode(
                    PurchaseRequest{"ad-" + std::to_string(n++), PurchaseKind::TradeAdvert, -1, 0, c.view})));
        ASSERT_FALSE(refused.ok);
        EXPECT_EQ(refused.error.code, c.code) << refused.error.Report();
    }
    // The earned view still pays here, although the stranger's refused attempt named it before: a
    // refusal does not use a view up.
    auto traded = Protocol::DecodePurchase(
        Raw("POST", Protocol::kPurchase, ticket,
            Protocol::Encode(PurchaseRequest{"ad-ok", PurchaseKind::TradeAdvert, -1, 0, earned})));
    ASSERT_TRUE(traded.ok) << traded.error.Report();
    // A new operation id makes this a second purchase and not a retry, so the refusal comes from
    // the spent view.
    auto twice = Protocol::DecodePurchase(
        Raw("POST", Protocol::kPurchase, ticket,
            Protocol::Encode(PurchaseRequest{"ad-again", PurchaseKind::TradeAdvert, -1, 0, earned})));
    ASSERT_FALSE(twice.ok);
    EXPECT_EQ(twice.error.code, errc::kConflict);
    auto claimed = Protocol::DecodeCurrencyChange(
        Raw("POST", Protocol::kAdvertClaim, ticket, Protocol::AdvertClaimRequest(earned, "BG", 100)));
    EXPECT_FALSE(claimed.ok) << "the view has paid for the trade";
    // From 3 to 2: of all the attempts by this player, one trade was counted.
    EXPECT_EQ(Record(ticket)["gasChargeCount_AD"], 2);
}

TEST_P(PurchaseTest, ExactlyThePriceGoesThroughAndLeavesZero) {
    // Together with the refusal at 299 gold this fixes the boundary: a balance equal to the price
    // is enough.
    std::string ticket = Player(FreshRecord(), 300);
    auto bought = Buy(ticket, PurchaseKind::TradeGold, "exact");
    ASSERT_TRUE(bought.ok) << bought.error.Report();
    EXPECT_EQ(Balance(ticket, "BG"), 0);
}

TEST_P(PurchaseTest, NoPurchaseBeforeTheRecordIsStored) {
    std::string ticket = Login("new");
    // The daily box costs nothing, so a lack of funds cannot be what refuses it.
    auto refused = Buy(ticket, PurchaseKind::DailyBox, "early");
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, errc::kNotFound);
}

TEST_P(PurchaseTest, ARepeatedIdAppliesOnceAndAnswersTheSame) {
    std::string ticket = Player(FreshRecord(), 1000, 100);
    auto first = Buy(ticket, PurchaseKind::TradeGold, "same-id");
    ASSERT_TRUE(first.ok);
    InventoryOf(ticket);  // every balance exists from here on, so a read adds no ledger row
    const int64_t rows = LedgerRows();
    // The retry returns the stored outcome: usesLeft is 2 (3 less the one trade) and gold stays at
    // 1000 - 300 = 700. A second application would have left 400 gold and one use.
    auto again = Buy(ticket, PurchaseKind::TradeGold, "same-id");
    ASSERT_TRUE(again.ok) << again.error.Report();
    EXPECT_TRUE(again.value.repeated);
    EXPECT_EQ(again.value.changes, first.value.changes);
    EXPECT_EQ(again.value.usesLeft, 2);
    EXPECT_EQ(Balance(ticket, "BG"), 700);
    EXPECT_EQ(Record(ticket)["gasChargeCount_Gold"], 2);
    EXPECT_EQ(LedgerRows(), rows);

    // The id names that one purchase: used for another, it is refused.
    auto other = Buy(ticket, PurchaseKind::TradeGem, "same-id");
    ASSERT_FALSE(other.ok);
    EXPECT_EQ(other.error.code, errc::kInvalidArgument);
    // So is the same id for another skill.
    ASSERT_TRUE(Buy(ticket, PurchaseKind::RepairTarget, "repair-id", 3).ok);
    auto otherSkill = Buy(ticket, PurchaseKind::RepairTarget, "repair-id", 4);
    ASSERT_FALSE(otherSkill.ok);
    EXPECT_EQ(otherSkill.error.code, errc::kInvalidArgument);
    // Ids belong to their player: another player may use the same one.
    std::string stranger = Login("stranger");
    StoreRecord(stranger, FreshRecord());
    ASSERT_TRUE(Change(stranger, Protocol::kCurrencyAdd, "BG", 300).ok);
    // The stranger holds exactly 300 gold, so success with repeated false shows a real purchase
    // and not the first player's answer handed over.
    auto theirs = Buy(stranger, PurchaseKind::TradeGold, "same-id");
    ASSERT_TRUE(theirs.ok);
    EXPECT_FALSE(theirs.value.repeated);
}

TEST_P(PurchaseTest, RequestsAreDecodedStrictly) {
    std::string ticket = Player(FreshRecord(), 1000);
    // Written as raw text because these bodies have to reach the server without going through
    // Encode. Wrong fields, types or kinds give kBadRequest, whereas a well-formed request with an
    // unacceptable id, as in the loop below, gives kInvalidArgument.
    const char* bodies[] = {
        R"({"operationId":"a","kind":"trade_gold","price":1})",  // a price from the client is refused
        R"({"operationId":"a","kind":"repair_random"})",         // a repair names its skill
        R"({"operationId":"a","kind":"trade_gold","skill":1})",  // only a repair does
        R"({"operationId":"a","kind":"attendance"})",            // attendance names its day
        R"({"operationId":"a","kind":"buy_everything"})",
        R"({"operationId":7,"kind":"daily_box"})",
        R"({"kind":"daily_box"})",
        R"([1,2])",
    };
    for (const char* body : bodies) {
        auto answer = Protocol::DecodePurchase(Raw("POST", Protocol::kPurchase, ticket, body));
        ASSERT_FALSE(answer.ok) << body;
        EXPECT_EQ(answer.error.code, errc::kBadRequest) << body;
    }
    // Empty, with a space, with a letter outside ASCII, and 65 characters long. The daily box is
    // otherwise open to this player, so a wrongly accepted id would add 300 gold and break the
    // balance check at the end.
    for (const char* id :
         {"", "has space", "é", "0123456789012345678901234567890123456789012345678901234567890123x"}) {
        auto answer = Buy(ticket, PurchaseKind::DailyBox, id);
        ASSERT_FALSE(answer.ok) << id;
        EXPECT_EQ(answer.error.code, errc::kInvalidArgument) << id;
    }
    EXPECT_EQ(Balance(ticket, "BG"), 1000);
}

// Sixteen clients of one player buy at once with gold for five trades and uses for more: exactly
// five go through and the balance never goes below zero.
TEST_P(PurchaseTest, ConcurrentPurchasesNeverOverdraw) {
    json record = FreshRecord();
    // More uses than the sixteen buyers can take, so gold is the only limit they meet.
    record["gasChargeCount_Gold"] = 20;
    // 1799 gold pays for five trades and leaves 299, one short of a sixth.
    std::string ticket = Player(record, 5 * 300 + 299);
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> buyers;
    for (int b = 0; b < 16; ++b) {
        // The loop number is captured by value because it changes while the threads run.
        // Everything else is shared by reference, which holds because the threads are joined
        // before those locals go away.
        buyers.emplace_back([&, b] {
            // Each buyer has its own id; with a shared one, later requests would count as repeats
            // and be accepted without paying.
            auto answer = Buy(ticket, PurchaseKind::TradeGold, "buyer-" + std::to_string(b));
            if (answer.ok) {
                ++accepted;
            } else if (answer.error.code == errc::kInsufficientFunds) {
                // Other errors are counted nowhere, so they show up as a total below sixteen in
                // the checks for 5 and 11.
                ++refused;
            }
        });
    }
    for (auto& buyer : buyers) {
        buyer.join();
    }
    EXPECT_EQ(accepted, 5);
    EXPECT_EQ(refused, 11);
    EXPECT_EQ(Balance(ticket, "BG"), 299);
    EXPECT_EQ(Record(ticket)["gasChargeCount_Gold"], 15);
    EXPECT_TRUE(service_->Audit().empty());
}

TEST_P(PurchaseTest, TheTypedClientCarriesAPurchase) {
    std::string ticket = Player(FreshRecord());
    auto client = Client();
    // Logs in under the id Player used, so the client buys for the player whose record is already
    // stored.
    Await<LoginAnswer>(*client, [&](auto done) { client->LoginWithCustomId("buyer", false, done); });
    auto answer = Await<PurchaseAnswer>(*client, [&](auto done) {
        client->Purchase(PurchaseRequest{"typed-1", PurchaseKind::Attendance, -1, 1}, done);
    });
    ASSERT_TRUE(answer.ok) << answer.error.Report();
    EXPECT_EQ(answer.value.day, 1);
    EXPECT_EQ(answer.value.changes.at("BG"), 200);
}

// Runs each test above once per transport, so both must give the same answers and error codes.
INSTANTIATE_TEST_SUITE_P(BothTransports, PurchaseTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace
}  // namespace service::testing
