/*
 * Exercises the operator's calls through the router and checks their effects in three places: the
 * answers, the service's view of the player and the rows in the store. The tests cover who may
 * call, corrections applied once under an operation id, refusals that leave no trace, export and
 * deletion, ending sessions, lookups and the request log. Most follow one pattern: sign players
 * in, note the state before, send requests, then compare answers and state. Starting balances come
 * from the fixture's currencies, so the expected numbers depend on BG starting at 0, BD at 10 and
 * FG at 30.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "service/admin/RequestLog.h"
#include "service/store/Connection.h"
#include "tests/service/admin/AdminFixture.h"

namespace service::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The POST calls that the key test walks through; the metrics page is a GET and is checked
// separately there. A new operator path has to be added here to be covered.
const char* const kAdminPaths[] = {AdminRouter::kFindPlayer, AdminRouter::kPlayer,   AdminRouter::kLedger,
                                   AdminRouter::kGrant,      AdminRouter::kTakeBack, AdminRouter::kRevoke,
                                   AdminRouter::kExport,     AdminRouter::kDelete};

// Only the operator's key opens the operator's calls: a player's ticket, a near miss of the key or
// no bearer at all is refused before anything is read or changed, and the players' router knows none
// of these paths even when it is given the key.
TEST_F(AdminTest, OnlyTheOperatorsKeyOpensTheOperatorsCalls) {
    Account alice = NewPlayer("alice");
    // Leaves a balance of 50, so that a grant or take-back of 50 slipping through below would show
    // up as 100 or 0.
    ASSERT_EQ(Admin(AdminRouter::kGrant, Change(alice, "BG", 50, "seed")).status, 200);
    const int64_t ledgerBefore = LedgerRows();
    std::string upper = kKey;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string key = kKey;
    // Besides no bearer and a real ticket, these are near misses of the key: one character short
    // or long, other letter case, a space on either side, a scheme in front, and a wrong text of
    // the right length.
    const std::string refused[] = {"",        alice.ticket,    key.substr(0, key.size() - 1),
                                   key + "x", upper,           " " + key,
                                   key + " ", "Bearer " + key, std::string(key.size(), 'a')};
    // Well formed and under an unused id, so for a grant or take-back the bearer is the one thing
    // left to refuse.
    const json body = Change(alice, "BG", 50, "refused");
    for (const char* path : kAdminPaths) {
        for (const std::string& bearer : refused) {
            WireResponse answer = Admin(path, body, bearer);
            EXPECT_EQ(answer.status, 401) << path << " with \"" << bearer << "\"";
            EXPECT_EQ(Protocol::DecodeError(answer).code, errc::kUnauthorized);
            EXPECT_TRUE(admin_->IdentityRefused(path, answer)) << "a wrong key counts against its address";
        }
        // Admit is not handed the body, so the refusal has to come from the request line and the
        // bearer.
        auto admission = admin_->Admit("POST", path, alice.ticket, 10);
        ASSERT_TRUE(admission.refusal) << path << ": refused before its body is read";
        EXPECT_TRUE(admission.checksIdentity);
        // The players' side has no such call, whatever it is given.
        EXPECT_EQ(Player("POST", path, kKey, body.dump()).status, 404) << path;
        EXPECT_EQ(Player("POST", path, alice.ticket, body.dump()).status, 404) << path;
    }
    // The metrics page follows the same rule as the calls: a player's ticket gets 401, the key
    // gets the page, and the players' router does not know the path.
    EXPECT_EQ(admin_->Handle({"GET", AdminRouter::kMetrics, alice.ticket, ""}, nullptr).status, 401);
    WireResponse metrics = admin_->Handle({"GET", AdminRouter::kMetrics, kKey, ""}, nullptr);
    EXPECT_EQ(metrics.status, 200);
    EXPECT_THAT(metrics.contentType, HasSubstr("text/plain"));
    EXPECT_EQ(Player("GET", AdminRouter::kMetrics, alice.ticket, "").status, 404);
    // With the right key the router tells a known path called with the wrong method (405) from an
    // unknown path (404).
    EXPECT_EQ(admin_->Handle({"GET", AdminRouter::kGrant, kKey, ""}, nullptr).status, 405);
    EXPECT_EQ(admin_->Handle({"POST", "/admin/v1/nothing", kKey, "{}"}, nullptr).status, 404);

    EXPECT_EQ(LedgerRows(), ledgerBefore);
    EXPECT_EQ(Balance(alice, "BG"), 50);
}

TEST(AdminKeyTest, ShortOrUnprintableKeysAreRefused) {
    // CheckKey answers with a problem, so a false result means the key is accepted. The minimum
    // length itself passes, and one byte less is refused below.
    EXPECT_FALSE(AdminRouter::CheckKey(std::string(AdminRouter::kMinKeyBytes, 'k')));
    // In turn: empty, one byte short, a space inside, a newline at the end, two bytes outside
    // ASCII, and 513 plain characters, which are refused for their length.
    for (const std::string& bad :
         {std::string(), std::string(AdminRouter::kMinKeyBytes - 1, 'k'),
          std::string(12, 'k') + " " + std::string(12, 'k'), std::string(24, 'k') + "\n",
          std::string(24, 'k') + "\xc3\xa9", std::string(513, 'k')}) {
        EXPECT_TRUE(AdminRouter::CheckKey(bad)) << "\"" << bad << "\"";
    }
}

// A grant and a take-back are each one id-named ledger row: the same id again answers the first
// answer and changes nothing, even sent from many threads at once; an id names one kind of change.
TEST_F(AdminTest, GrantsAndTakeBacksAreIdNamedAndApplyOnce) {
    Account alice = NewPlayer("alice");
    ASSERT_EQ(Balance(alice, "BG"), 0);
    const int64_t ledgerBefore = LedgerRows();
    WireResponse first = Admin(AdminRouter::kGrant, Change(alice, "BG", 500, "refund-17"));
    ASSERT_EQ(first.status, 200) << first.body;
    auto granted = Protocol::DecodeCurrencyChange(first);
    ASSERT_TRUE(granted.ok);
    EXPECT_EQ(granted.value.change, 500);
    EXPECT_EQ(granted.value.balance, 500);
    // A retry, even one that got the amount wrong, is the same change.
    WireResponse again = Admin(AdminRouter::kGrant, Change(alice, "BG", 900, "refund-17"));
    EXPECT_EQ(again.status, 200);
    // The retry asked for 900, yet its answer has to equal the first one byte for byte, still
    // reporting 500.
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(Balance(alice, "BG"), 500);
    EXPECT_EQ(LedgerRows(), ledgerBefore + 1);
    // The id already stands for a grant, so a take-back under it is refused, and the message names
    // the kind of change on record.
    WireResponse reused = Admin(AdminRouter::kTakeBack, Change(alice, "BG", 10, "refund-17"));
    EXPECT_EQ(Protocol::DecodeError(reused).code, errc::kInvalidArgument);
    EXPECT_THAT(Protocol::DecodeError(reused).message, HasSubstr("admin_grant"));

    std::vector<std::thread> senders;
    // Sized before the threads start, so each writes its own element and the vector is not moved
    // while they run. `i` is captured by value because the loop goes on changing it.
    std::vector<int> statuses(8);
    for (int i = 0; i < 8; ++i) {
        senders.emplace_back(
            [&, i] { statuses[i] = Admin(AdminRouter::kGrant, Change(alice, "BD", 7, "gift-once")).status; });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    EXPECT_THAT(statuses, ::testing::Each(200));
    // BD starts at 10, so one grant of 7 makes 17; if all eight had applied it would be 66.
    EXPECT_EQ(Balance(alice, "BD"), 17);

    // One more than the 500 held, so the whole take-back is refused instead of taking what is
    // there.
    auto over = Admin(AdminRouter::kTakeBack, Change(alice, "BG", 501, "too-much"));
    EXPECT_EQ(Protocol::DecodeError(over).code, errc::kInsufficientFunds);
    auto taken =
        Protocol::DecodeCurrencyChange(Admin(AdminRouter::kTakeBack, Change(alice, "BG", 200, "undo-1")));
    ASSERT_TRUE(taken.ok) << taken.error.Report();
    // A take-back is sent with a positive amount, and the change comes back negative.
    EXPECT_EQ(taken.value.change, -200);
    EXPECT_EQ(Admin(AdminRouter::kTakeBack, Change(alice, "BG", 200, "undo-1")).status, 200);
    // 500 less a single 200: the repeat under "undo-1" was answered with 200 but took nothing
    // more.
    EXPECT_EQ(Balance(alice, "BG"), 300);
    // The refused take-back was not recorded under its id: it may be sent again once it fits.
    EXPECT_EQ(Admin(AdminRouter::kTakeBack, Change(alice, "BG", 300, "too-much")).status, 200);
    EXPECT_EQ(Balance(alice, "BG"), 0);

    // The id has the right form but belongs to nobody, so the answer is not_found and not a
    // complaint about the request.
    Account nobody{"", "999999"};
    EXPECT_EQ(Protocol::DecodeError(Admin(AdminRouter::kGrant, Change(nobody, "BG", 5, "ghost"))).code,
              errc::kNotFound);

    // Each row says who and why.
    auto ledger = json::parse(Admin(AdminRouter::kLedger, {{"playerId", alice.id}, {"limit", 10}}).body);
    std::vector<std::string> reasons;
    for (const auto& row : ledger["ledger"]) {
        // Rows for the starting balances are skipped, leaving one row per applied change:
        // refund-17, gift-once, undo-1 and too-much. The retries and refusals above add none.
        if (row["reason"] != "initial") {
            reasons.push_back(row["reason"]);
        }
    }
    EXPECT_EQ(reasons,
              (std::vector<std::string>{
                  "grant by mina: refund for a lost day", "grant by mina: refund for a lost day",
                  "take-back by mina: refund for a lost day", "take-back by mina: refund for a lost day"}));
    EXPECT_THAT(service_->Audit(), IsEmpty());
}

// What the old raw currency call refused, the operator's corrections refuse too, before changing
// anything: amounts out of range or of the wrong type, unknown currencies and players, missing or
// multi-line reasons, members the call does not know, and bodies that are not exactly one object.
TEST_F(AdminTest, MalformedCorrectionsAreRefusedAndChangeNothing) {
    Account alice = NewPlayer("alice");
    const int64_t ledgerBefore = LedgerRows();
    const std::string id = alice.id;
    // Supplies the valid members shared by most cases, so that each case can get a single thing
    // wrong.
    auto body = [&](const std::string& members) {
        return R"({"playerId":")" + id + R"(","operationId":"op","operator":"mina",)" + members + "}";
    };
    struct Case {
        std::string body;
        const char* code;
    };
    // The expected codes follow a pattern: bad_request for a body of the wrong shape or type,
    // invalid_argument for a well-formed value that is not allowed, not_found for an unknown
    // currency. 3000000000 is above the 32-bit maximum of 2147483647, 18446744073709551615 would
    // turn into -1 if squeezed into a signed 64-bit integer, and 1e400 is too large for a double.
    // Adding '\0' to a std::string keeps the byte, so that body really ends in a NUL.
    const Case cases[] = {
        {body(R"("code":"BG","amount":0,"reason":"r")"), errc::kInvalidArgument},
        {body(R"("code":"BG","amount":-5,"reason":"r")"), errc::kInvalidArgument},
        {body(R"("code":"BD","amount":3000000000,"reason":"r")"), errc::kInvalidArgument},
        {body(R"("code":"BG","amount":18446744073709551615,"reason":"r")"), errc::kInvalidArgument},
        {body(R"("code":"BG","amount":1.5,"reason":"r")"), errc::kBadRequest},
        {body(R"("code":"BG","amount":"5","reason":"r")"), errc::kBadRequest},
        {body(R"("code":"BG","reason":"r")"), errc::kBadRequest},
        {body(R"("code":5,"amount":1,"reason":"r")"), errc::kBadRequest},
        {body(R"("code":"XX","amount":1,"reason":"r")"), errc::kNotFound},
        {body(R"("code":"BG","amount":1)"), errc::kBadRequest},
        {body(R"("code":"BG","amount":1,"reason":"")"), errc::kBadRequest},
        {body(R"("code":"BG","amount":1,"reason":"two\nlines")"), errc::kBadRequest},
        {body(R"("code":"BG","amount":1,"reason":"r","note":"x")"), errc::kBadRequest},
        {body(R"("code":"BG","amount":1e400,"reason":"r")"), errc::kBadRequest},
        {body(R"("code":"BG","amount":1,"amount":2,"reason":"r")"), errc::kBadRequest},
        {body(R"("code":"BG","amount":1,"reason":"r")") + " x", errc::kBadRequest},
        {body(R"("code":"BG","amount":1,"reason":"r")") + '\0', errc::kBadRequest},
        {R"({"playerId":7,"operationId":"op","operator":"m","code":"BG","amount":1,"reason":"r"})",
         errc::kBadRequest},
        {R"({"playerId":"-3","operationId":"op","operator":"m","code":"BG","amount":1,"reason":"r"})",
         errc::kBadRequest},
        {R"({"playerId":")" + id +
             R"(","operationId":"no spaces","operator":"m","code":"BG","amount":1,"reason":"r"})",
         errc::kInvalidArgument},
        {"[]", errc::kBadRequest},
        {"", errc::kBadRequest},
    };
    for (const char* path : {AdminRouter::kGrant, AdminRouter::kTakeBack}) {
        for (const auto& c : cases) {
            // Goes to the router directly because the Admin helper takes parsed JSON, which cannot
            // hold a repeated member, trailing text or an empty body.
            WireResponse answer = admin_->Handle({"POST", path, kKey, c.body}, nullptr);
            EXPECT_EQ(Protocol::DecodeError(answer).code, c.code) << path << " " << c.body;
            // The status has to be the one the protocol assigns to the code, so the two cannot
            // drift apart.
            EXPECT_EQ(answer.status, Protocol::StatusFor(c.code)) << path << " " << c.body;
        }
    }
    EXPECT_EQ(LedgerRows(), ledgerBefore);
    EXPECT_EQ(Balance(alice, "BG"), 0);
    EXPECT_EQ(Balance(alice, "BD"), 10);
    // Most cases share the operation id "op", and none of them may have claimed it: a refused
    // request leaves its id free.
    EXPECT_EQ(db_.Rows("applied_operations"), 0);
}

/// Every table holding a player_id column, as the store's own catalogue lists them.
std::vector<std::string> TablesNamingPlayers(const std::string& location) {
    auto db = OpenConnection(location, Connection::Access::ReadOnly);
    // Asking the catalogue means that a table added later with a player_id column joins the
    // deletion test by itself. On PostgreSQL the search is limited to the current schema, which
    // the test's connection address sets to the test's own.
    auto query = db->Prepare(
        db->Kind() == Connection::Dialect::Postgres
            ? "SELECT table_name FROM information_schema.columns WHERE table_schema = current_schema() "
              "AND column_name = 'player_id' ORDER BY table_name"
            : "SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
              "WHERE m.type = 'table' AND p.name = 'player_id' ORDER BY m.name");
    std::vector<std::string> tables;
    while (query.Step()) {
        tables.push_back(query.ColumnText(0));
    }
    return tables;
}

int64_t RowsOf(const std::string& location, const std::string& table, const std::string& column, int64_t id) {
    auto db = OpenConnection(location, Connection::Access::ReadOnly);
    // Table and column names cannot be bound as parameters, so they are joined into the statement
    // and must come from the test itself; the id is bound.
    auto query = db->Prepare(("SELECT COUNT(*) FROM " + table + " WHERE " + column + " = ?1").c_str());
    query.Bind(1, id);
    // COUNT(*) gives one row even for an empty table, so the result of Step needs no check.
    query.Step();
    return query.ColumnInt(0);
}

// A player's data on request: the export holds every part of it (and no ticket), and the deletion
// that follows leaves no row of the player in any table, while another player keeps all of theirs.
TEST_F(AdminTest, ExportThenDeleteLeavesNothingOfThePlayer) {
    Account alice = NewPlayer("alice");
    Account bob = NewPlayer("bob");
    // A second sign-in under the same identifier opens another session of the same player, which
    // gives the export two sessions to count and two tickets to keep out.
    const std::string secondTicket = NewPlayer("alice").ticket;
    // Both players go through the same calls, so bob has rows of the same kinds that a deletion
    // reaching too far would remove.
    for (const Account& who : {alice, bob}) {
        ASSERT_EQ(
            Player("POST", Protocol::kPlayerDataUpdate, who.ticket, R"({"data":{"Notes":"mine"}})").status,
            200);
        ASSERT_EQ(Admin(AdminRouter::kGrant, Change(who, "BG", 5000, "start-" + who.id)).status, 200);
        ASSERT_EQ(Balance(who, "BD"), 10);
        auto started = Protocol::DecodeDayStarted(
            Player("POST", Protocol::kDayStart, who.ticket, Protocol::DayStartRequest("day-1", false)));
        ASSERT_TRUE(started.ok) << started.error.Report();
        // The checkpoint needs the day id from the answer to the day's start, so the two calls
        // cannot be swapped.
        auto checkpoint = Protocol::DayCheckpointRequest(started.value.dayId, 1, R"({"cartLv":3})");
        ASSERT_EQ(Player("POST", Protocol::kDayCheckpoint, who.ticket, checkpoint.value).status, 200);
        ASSERT_EQ(Player("POST", Protocol::kAdvertLoad, who.ticket,
                         Protocol::AdvertLoadRequest("rewarded", "house-rewarded-refresh"))
                      .status,
                  200);
    }
    const int64_t aliceId = std::stoll(alice.id);
    const int64_t bobId = std::stoll(bob.id);
    const std::vector<std::string> tables = TablesNamingPlayers(db_.Location());
    // Guards the catalogue query: if it found no tables, the loops below would pass without
    // checking anything.
    ASSERT_THAT(tables, ::testing::IsSupersetOf({"sessions", "player_data", "balances", "ledger",
                                                 "applied_operations", "advert_views", "player_state",
                                                 "business_days"}));
    for (const auto& table : tables) {
        // A count of zero after the deletion proves something only if there were rows before. A
        // new table with a player_id column fails here until the loop above also writes a row to
        // it.
        ASSERT_GT(RowsOf(db_.Location(), table, "player_id", aliceId), 0) << table << ": nothing to delete";
    }

    const json who = {
        {"playerId", alice.id}, {"operator", "mina"}, {"reason", "the player asked for a copy"}};
    WireResponse exported = Admin(AdminRouter::kExport, who);
    ASSERT_EQ(exported.status, 200) << exported.body;
    EXPECT_THAT(exported.body, Not(HasSubstr(alice.ticket)));
    EXPECT_THAT(exported.body, Not(HasSubstr(secondTicket)));
    json document = json::parse(exported.body);
    EXPECT_EQ(document["player"]["customId"], "alice");
    EXPECT_EQ(document["sessions"], 2);
    EXPECT_EQ(document["records"]["Notes"]["value"], "mine");
    // Gold and gems; the free guided day left the gas unspent, and an unspent balance is not stored.
    EXPECT_EQ(document["balances"].size(), 2u);
    EXPECT_GE(document["ledger"].size(), 2u);
    EXPECT_EQ(document["operations"].size(), 2u);  // the grant and the day's start
    ASSERT_EQ(document["days"].size(), 1u);
    // The checkpoint's state is exported as the text that was sent, so it is compared as a string
    // and not as an object.
    EXPECT_EQ(document["days"][0]["state"], R"({"cartLv":3})");
    EXPECT_EQ(document["advertViews"].size(), 1u);
    EXPECT_TRUE(document["state"].is_object());

    std::map<std::string, int64_t> bobBefore;
    for (const auto& table : tables) {
        // Counted right before the deletion, so any difference afterwards comes from that call.
        bobBefore[table] = RowsOf(db_.Location(), table, "player_id", bobId);
    }
    WireResponse deleted = Admin(AdminRouter::kDelete, who);
    ASSERT_EQ(deleted.status, 200) << deleted.body;
    EXPECT_GT(json::parse(deleted.body)["deletedRows"].get<int64_t>(), 10);
    for (const auto& table : tables) {
        EXPECT_EQ(RowsOf(db_.Location(), table, "player_id", aliceId), 0) << table;
        EXPECT_EQ(RowsOf(db_.Location(), table, "player_id", bobId), bobBefore[table]) << table;
    }
    // The players table identifies its rows by `id`, not `player_id`, so the catalogue's list does
    // not include it and it is checked separately.
    EXPECT_EQ(RowsOf(db_.Location(), "players", "id", aliceId), 0);
    EXPECT_EQ(RowsOf(db_.Location(), "players", "id", bobId), 1);

    // Alice's ticket stops working along with her account, while bob's still opens his inventory.
    EXPECT_EQ(Player("GET", Protocol::kInventory, alice.ticket, "").status, 401);
    EXPECT_EQ(Player("GET", Protocol::kInventory, bob.ticket, "").status, 200);
    EXPECT_EQ(Admin(AdminRouter::kPlayer, {{"playerId", alice.id}}).status, 404);
    // Unlike a repeated grant, a repeated deletion is not answered as before: the player is gone,
    // so it gets 404.
    EXPECT_EQ(Admin(AdminRouter::kDelete, who).status, 404);
    EXPECT_EQ(Admin(AdminRouter::kFindPlayer, {{"customId", "alice"}}).status, 404);
    EXPECT_THAT(service_->Audit(), IsEmpty());
}

TEST_F(AdminTest, RevokingEndsEveryTicketOfOnePlayerOnly) {
    Account alice = NewPlayer("alice");
    // Three sign-ins under one identifier give three tickets that are valid side by side; the
    // count of 3 below shows that a later sign-in does not end an earlier one.
    const std::string tickets[] = {alice.ticket, NewPlayer("alice").ticket, NewPlayer("alice").ticket};
    Account bob = NewPlayer("bob");
    WireResponse revoked = Admin(AdminRouter::kRevoke,
                                 {{"playerId", alice.id}, {"operator", "mina"}, {"reason", "stolen phone"}});
    ASSERT_EQ(revoked.status, 200) << revoked.body;
    EXPECT_EQ(json::parse(revoked.body)["revoked"], 3);
    for (const auto& ticket : tickets) {
        EXPECT_EQ(Player("GET", Protocol::kInventory, ticket, "").status, 401);
    }
    EXPECT_EQ(Player("GET", Protocol::kInventory, bob.ticket, "").status, 200);
    // Revoking ends sessions, not the account: the same identifier and secret still get a new
    // ticket that works.
    EXPECT_EQ(Player("GET", Protocol::kInventory, NewPlayer("alice").ticket, "").status, 200)
        << "the player may sign in again";
}

// What an operator answering a player needs: the id of a custom identifier, the balances, records
// and days, and the newest ledger rows in order.
TEST_F(AdminTest, LookupsShowTheAccountItsBalancesRecordsDaysAndLedger) {
    Account alice = NewPlayer("alice");
    ASSERT_EQ(Player("POST", Protocol::kPlayerDataUpdate, alice.ticket, R"({"data":{"Notes":"hi"}})").status,
              200);
    for (int i = 1; i <= 3; ++i) {
        // Amounts of 100, 200 and 300 make a total of 600, and because they rise, the order of the
        // amounts also shows the order in which the rows were written.
        ASSERT_EQ(Admin(AdminRouter::kGrant, Change(alice, "BG", i * 100, "g" + std::to_string(i))).status,
                  200);
    }
    auto started = Protocol::DecodeDayStarted(
        Player("POST", Protocol::kDayStart, alice.ticket, Protocol::DayStartRequest("d1", false)));
    ASSERT_TRUE(started.ok);

    EXPECT_EQ(json::parse(Admin(AdminRouter::kFindPlayer, {{"customId", "alice"}}).body)["playerId"],
              alice.id);
    EXPECT_EQ(Admin(AdminRouter::kFindPlayer, {{"customId", "nobody"}}).status, 404);

    // Alice's first day is the free guided one, so her latest rows are the grants (with the initial
    // rows), oldest first.
    json ledger = json::parse(Admin(AdminRouter::kLedger, {{"playerId", alice.id}, {"limit", 3}}).body);
    ASSERT_EQ(ledger["ledger"].size(), 3u);
    std::vector<int64_t> grants;
    for (const auto& row : ledger["ledger"]) {
        // The last three rows may include starting balances, so only BG grants are kept for the
        // order check.
        if (row["code"] == "BG" && row["reason"] != "initial") {
            grants.push_back(row["change"].get<int64_t>());
        }
    }
    // is_sorted is true for an empty list, so the check below would mean nothing without this one.
    EXPECT_FALSE(grants.empty());
    EXPECT_TRUE(std::is_sorted(grants.begin(), grants.end())) << ledger.dump();
    // The ids are compared too, which covers the order of the rows that the filter above left out.
    EXPECT_LT(ledger["ledger"][0]["id"].get<int64_t>(), ledger["ledger"][2]["id"].get<int64_t>());

    json player = json::parse(Admin(AdminRouter::kPlayer, {{"playerId", alice.id}}).body);
    EXPECT_EQ(player["customId"], "alice");
    EXPECT_EQ(player["sessions"], 1);
    EXPECT_EQ(player["records"]["Notes"], "hi");
    // Gathered into a map so that the order in which the balances are listed does not matter.
    std::map<std::string, int64_t> balances;
    for (const auto& row : player["balances"]) {
        balances[row["code"]] = row["balance"];
    }
    // BG holds the three grants, while BD and FG still show their starting 10 and 30: the free
    // first day took no gas.
    EXPECT_EQ(balances, (std::map<std::string, int64_t>{{"BD", 10}, {"BG", 600}, {"FG", 30}}));
    ASSERT_EQ(player["days"].size(), 1u);
    EXPECT_EQ(player["days"][0]["dayId"], started.value.dayId);
    EXPECT_EQ(player["days"][0]["status"], "open");

    // A limit of zero is refused as an invalid argument and not answered with an empty list.
    EXPECT_EQ(Protocol::DecodeError(Admin(AdminRouter::kLedger, {{"playerId", alice.id}, {"limit", 0}})).code,
              errc::kInvalidArgument);
}

// The request log names the call, its player and its id, and never the caller's own text: an id
// that is not of the service's form is left out rather than written.
TEST_F(AdminTest, TheRequestLogNamesCallsWithoutTheCallersText) {
    Account alice = NewPlayer("alice");
    // The router fills these notes in while it handles the call; the other tests pass no notes.
    CallNotes notes;
    WireResponse bought =
        players_->Handle({"POST", Protocol::kDayStart, alice.ticket, R"({"operationId":"start-9"})"}, &notes);
    ASSERT_EQ(bought.status, 200);
    EXPECT_EQ(notes.playerId, std::stoll(alice.id));
    EXPECT_EQ(notes.operationId, "start-9");
    // The record takes the route's label and not the raw path, and holds a pointer to the notes,
    // so the notes have to outlive it.
    CallRecord call{"player", players_->RouteLabel(Protocol::kDayStart), 200, std::chrono::microseconds(1500),
                    &notes};
    // The time is in milliseconds since the epoch: 1,700,000,000 seconds are 22:13:20 on that day
    // in UTC, and the remaining 123 become the fraction.
    json line = json::parse(RequestLog::Line(call, 1'700'000'000'123));
    // The whole object is compared, so an extra member in the line would fail the test as much as
    // a missing one. The latency of 1500 microseconds comes out as 1.5 milliseconds.
    EXPECT_EQ(line, (json{{"time", "2023-11-14T22:13:20.123Z"},
                          {"listener", "player"},
                          {"route", "/v1/day/start"},
                          {"status", 200},
                          {"latencyMs", 1.5},
                          {"playerId", alice.id},
                          {"operationId", "start-9"}}));

    CallNotes forged;
    // Once decoded, this id holds quotes and a line break, which written out raw would look like
    // further members and a second log line. The call is refused and the id is left out of the
    // notes.
    players_->Handle({"POST", Protocol::kPurchase, alice.ticket,
                      R"({"operationId":"x\",\"status\":200 \n forged","kind":"trade_gold"})"},
                     &forged);
    EXPECT_TRUE(forged.operationId.empty());
    EXPECT_EQ(forged.errorCode, errc::kInvalidArgument);
    // Unknown paths share one label on both routers, so text chosen by the caller does not reach
    // the log through the route either.
    EXPECT_EQ(players_->RouteLabel("/v1/anything-a-stranger-sends"), "other");
    EXPECT_EQ(admin_->RouteLabel("/admin/v1/anything"), "other");

    CallNotes refused;
    admin_->Handle({"POST", AdminRouter::kGrant, "wrong", "{}"}, &refused);
    // A call refused for its key leaves the notes without a player.
    EXPECT_FALSE(refused.playerId);
}

}  // namespace
}  // namespace service::testing
