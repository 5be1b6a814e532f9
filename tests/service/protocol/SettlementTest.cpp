/*
 * Checks that settling a day pays a player and clears the day stored for that player as one step,
 * and that a settlement id pays at most once per player. A typical test logs in, stores a day,
 * settles it through the wire protocol, then compares the answer with the balance, the stored
 * records and the row counts. Those counts come straight from the database, so a write the answers
 * do not show is still caught. Tests that compare ledger counts must read the inventory first,
 * because that read creates the balances and their start grants.
 */
#include <gtest/gtest.h>

#include "tests/service/protocol/ProtocolFixture.h"

namespace service::testing {
namespace {

class SettlementTest : public ProtocolTest {
protected:
    Result<Settlement> Settle(const std::string& ticket, const std::string& id, int64_t payout) {
        return Protocol::DecodeSettlement(
            Raw("POST", Protocol::kDaySettle, ticket, Protocol::SettleDayRequest(id, payout)));
    }

    // Writes both records on every call, so "Notes" is there as a control that a settlement must
    // leave alone. The ASSERT returns from this helper only; the calling test runs on after a
    // failure.
    void StoreDay(const std::string& ticket, const std::string& day) {
        auto body = Protocol::PlayerDataUpdateRequest({{"Notes", "{}"}, {"SaveData", day}});
        ASSERT_EQ(Raw("POST", Protocol::kPlayerDataUpdate, ticket, body.value).status, 200);
    }

    int64_t AppliedRows() { return db_.Rows("applied_operations"); }
};

TEST_P(SettlementTest, PaysTheGoldAndClearsTheStoredDayTogether) {
    std::string ticket = Login("alice");
    StoreDay(ticket, R"({"burnGold":1000,"openTime":-0.01})");
    InventoryOf(ticket);  // every balance made, with its start grant
    // Counted after the inventory read, so the difference below is the settlement's own row and
    // not the start grants.
    int64_t ledgerBefore = LedgerRows();

    auto settled = Settle(ticket, "day-1", 2215);
    ASSERT_TRUE(settled.ok) << settled.error.Report();
    EXPECT_EQ(settled.value.settlementId, "day-1");
    EXPECT_EQ(settled.value.code, "BG");
    EXPECT_EQ(settled.value.change, 2215);
    EXPECT_EQ(settled.value.balance, 2215);
    EXPECT_FALSE(settled.value.repeated);

    EXPECT_EQ(Balance(ticket, "BG"), 2215);
    PlayerDataMap data = DataOf(ticket);
    EXPECT_EQ(data["SaveData"], "null");
    EXPECT_EQ(data["Notes"], "{}");  // the other records are not touched
    EXPECT_EQ(LedgerRows(), ledgerBefore + 1);
    EXPECT_TRUE(service_->Audit().empty());
}

// A retry after a lost answer: nothing is paid again, the first answer comes back, and a day the
// game stored meanwhile under the same id is not cleared twice.
TEST_P(SettlementTest, ARepeatedIdPaysOnceAndAnswersTheFirstAnswer) {
    std::string ticket = Login("alice");
    StoreDay(ticket, R"({"burnGold":10})");
    ASSERT_TRUE(Settle(ticket, "day-1", 6645).ok);
    // Moves the live balance to 6645 + 5 = 6650, so the retries can tell the remembered answer
    // (6645) from the current balance.
    ASSERT_TRUE(Grant(ticket, "BG", 5).ok);
    // Puts a new day where the first settlement left none; a retry that cleared again would turn
    // this record into "null".
    StoreDay(ticket, R"({"burnGold":0})");

    for (int attempt = 0; attempt < 3; ++attempt) {
        auto again = Settle(ticket, "day-1", 6645);
        ASSERT_TRUE(again.ok) << again.error.Report();
        EXPECT_TRUE(again.value.repeated);
        EXPECT_EQ(again.value.change, 6645);
        EXPECT_EQ(again.value.balance, 6645);
    }
    EXPECT_EQ(Balance(ticket, "BG"), 6650);
    EXPECT_EQ(DataOf(ticket)["SaveData"], R"({"burnGold":0})");
    // One row for all the attempts, and the Grant in between adds none.
    EXPECT_EQ(AppliedRows(), 1);

    // Even a different payout under the same id is the same settlement.
    auto other = Settle(ticket, "day-1", 1);
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(other.value.change, 6645);
    EXPECT_EQ(Balance(ticket, "BG"), 6650);
}

TEST_P(SettlementTest, AnEmptyDayPaysZeroAndStillClearsTheDay) {
    std::string ticket = Login("alice");
    StoreDay(ticket, R"({"burnGold":0})");
    InventoryOf(ticket);
    int64_t ledgerBefore = LedgerRows();
    auto settled = Settle(ticket, "empty-day", 0);
    ASSERT_TRUE(settled.ok) << settled.error.Report();
    EXPECT_EQ(settled.value.change, 0);
    EXPECT_EQ(DataOf(ticket)["SaveData"], "null");
    EXPECT_EQ(LedgerRows(), ledgerBefore);  // a payout of 0 writes no ledger row
    // The id is remembered even though a payout of 0 left no ledger row, so spotting a repeat
    // cannot depend on the ledger.
    EXPECT_TRUE(Settle(ticket, "empty-day", 0).value.repeated);
}

TEST_P(SettlementTest, SettlementIdsBelongToOnePlayer) {
    std::string alice = Login("alice");
    std::string bob = Login("bob");
    ASSERT_TRUE(Settle(alice, "same-id", 100).ok);
    auto bobs = Settle(bob, "same-id", 40);
    ASSERT_TRUE(bobs.ok);
    EXPECT_FALSE(bobs.value.repeated);
    EXPECT_EQ(Balance(alice, "BG"), 100);
    EXPECT_EQ(Balance(bob, "BG"), 40);
}

// At the ceiling nothing happens: the gold and the stored day stay as they were, and the id is not
// used up, so the same settlement goes through once there is room.
TEST_P(SettlementTest, ARefusedSettlementKeepsTheDayAndItsId) {
    std::string ticket = Login("alice");
    // Leaves room for 647 below 2147483647, the largest signed 32-bit value, so a payout of 700
    // does not fit.
    ASSERT_TRUE(Grant(ticket, "BG", 2'147'483'000).ok);
    StoreDay(ticket, R"({"burnGold":700})");
    auto refused = Settle(ticket, "day-9", 700);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, errc::kBalanceLimit);
    EXPECT_EQ(Balance(ticket, "BG"), 2'147'483'000);
    EXPECT_EQ(DataOf(ticket)["SaveData"], R"({"burnGold":700})");
    EXPECT_EQ(AppliedRows(), 0);

    // Brings the balance to 2147482000; adding 700 then gives the 2147482700 expected below.
    ASSERT_TRUE(Change(ticket, Protocol::kCurrencySubtract, "BG", 1000).ok);
    auto retried = Settle(ticket, "day-9", 700);
    ASSERT_TRUE(retried.ok) << retried.error.Report();
    // A refusal that had used up the id would answer as a repeat here and pay nothing.
    EXPECT_FALSE(retried.value.repeated);
    EXPECT_EQ(Balance(ticket, "BG"), 2'147'482'700);
    EXPECT_TRUE(service_->Audit().empty());
}

TEST_P(SettlementTest, MalformedSettlementsAreRefusedAndChangeNothing) {
    std::string ticket = Login("alice");
    StoreDay(ticket, R"({"burnGold":5})");
    // Made only of a letter that ids may contain, so its length is the one reason to refuse it.
    const std::string longId(65, 'a');
    // kBadRequest covers bodies of the wrong shape: not an object, a member missing, or a wrong
    // type such as 5.5. kInvalidArgument covers well-formed values outside the rules. 2147483648
    // is one above the signed 32-bit maximum, and 18446744073709551615 would become -1 if it were
    // narrowed to 64 signed bits before the range check.
    struct Case {
        std::string body;
        const char* code;
    } cases[] = {
        {"", errc::kBadRequest},
        {"[]", errc::kBadRequest},
        {R"({"payout":5})", errc::kBadRequest},
        {R"({"settlementId":"d"})", errc::kBadRequest},
        {R"({"settlementId":7,"payout":5})", errc::kBadRequest},
        {R"({"settlementId":"d","payout":"5"})", errc::kBadRequest},
        {R"({"settlementId":"d","payout":5.5})", errc::kBadRequest},
        {R"({"settlementId":"d","payout":-1})", errc::kInvalidArgument},
        {R"({"settlementId":"d","payout":2147483648})", errc::kInvalidArgument},
        {R"({"settlementId":"d","payout":18446744073709551615})", errc::kInvalidArgument},
        {R"({"settlementId":"","payout":5})", errc::kInvalidArgument},
        {R"({"settlementId":"a b","payout":5})", errc::kInvalidArgument},
        {R"({"settlementId":"x'; DROP TABLE ledger;--","payout":5})", errc::kInvalidArgument},
        {R"({"settlementId":")" + longId + R"(","payout":5})", errc::kInvalidArgument},
    };
    for (const Case& c : cases) {
        WireResponse response = Raw("POST", Protocol::kDaySettle, ticket, c.body);
        EXPECT_EQ(Protocol::DecodeError(response).code, c.code) << c.body;
    }
    // The body is valid here, so the empty ticket alone causes the 401.
    EXPECT_EQ(Raw("POST", Protocol::kDaySettle, "", R"({"settlementId":"d","payout":5})").status, 401);
    EXPECT_EQ(Raw("GET", Protocol::kDaySettle, ticket, "").status, 405);
    // Checked once after all the cases: a single one that paid, cleared the day or used up an id
    // would show here.
    EXPECT_EQ(Balance(ticket, "BG"), 0);
    EXPECT_EQ(DataOf(ticket)["SaveData"], R"({"burnGold":5})");
    EXPECT_EQ(AppliedRows(), 0);
}

TEST_P(SettlementTest, TypedClientSettlesAndRepeats) {
    auto client = Client();
    auto login =
        Await<LoginAnswer>(*client, [&](auto done) { client->LoginWithCustomId("carol", true, done); });
    ASSERT_TRUE(login.ok);
    auto first = Await<Settlement>(*client, [&](auto done) { client->SettleDay("c-1", 321, done); });
    auto second = Await<Settlement>(*client, [&](auto done) { client->SettleDay("c-1", 321, done); });
    ASSERT_TRUE(first.ok && second.ok) << first.error.Report() << second.error.Report();
    EXPECT_FALSE(first.value.repeated);
    EXPECT_TRUE(second.value.repeated);
    // 321 and not 642: the second call answers with the first result and pays nothing.
    EXPECT_EQ(second.value.balance, 321);
    auto inventory = Await<Inventory>(*client, [&](auto done) { client->GetInventory(done); });
    EXPECT_EQ(inventory.value.currencies["BG"].balance, 321);
}

// Runs every test above once in process and once over HTTP, so both transports must give the same
// answers.
INSTANTIATE_TEST_SUITE_P(BothTransports, SettlementTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace
}  // namespace service::testing
