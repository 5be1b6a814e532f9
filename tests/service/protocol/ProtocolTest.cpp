/*
 * Drives the service through its protocol and checks status codes, error codes, balances and
 * stored player data, with each test run over both transports. A login comes first in nearly every
 * test, because the ticket it returns names the player in the calls that follow. The earlier tests
 * send raw requests and decode the answers; the later ones use the typed client, whose answers
 * arrive through callbacks run by Poll. Time comes from clock_, which the tests move by hand, so
 * recharge and expiry can be checked to the second. After a refusal the tests compare ledger rows,
 * balances or player data with their earlier state, to show that nothing was written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "tests/service/protocol/ProtocolFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using namespace std::chrono_literals;

// The last argument of LoginRequest allows the account to be created. Both requests set it, so the
// first login makes the player and the second must find that same player instead of failing or
// making another.
TEST_P(ProtocolTest, LoginTwiceWithTheSameIdReachesTheSamePlayer) {
    auto first = Protocol::DecodeLogin(
        Raw("POST", Protocol::kLogin, "", Protocol::LoginRequest("alice", TestSecretFor("alice"), true)));
    auto second = Protocol::DecodeLogin(
        Raw("POST", Protocol::kLogin, "", Protocol::LoginRequest("alice", TestSecretFor("alice"), true)));
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_TRUE(first.value.newlyCreated);
    EXPECT_FALSE(second.value.newlyCreated);
    EXPECT_EQ(first.value.playerId, second.value.playerId);
    // Each login issues a ticket of its own, and the earlier one stays valid; a client that logs
    // in again does not shut out one that is still running.
    EXPECT_NE(first.value.ticket, second.value.ticket);
    EXPECT_EQ(first.value.ticket.size(), 64u);

    // Both tickets work, on the same data.
    ASSERT_TRUE(Grant(first.value.ticket, "BG", 7).ok);
    // The grant of 7 went in through the first ticket. BG starts at 0, so reading exactly 7
    // through the second shows that both reach one balance.
    EXPECT_EQ(Balance(second.value.ticket, "BG"), 7);
}

// With creation switched off an unknown id is answered with not found. The same form of request
// then succeeds for an id that an ordinary login has already created, so the flag matters only
// while the account is missing.
TEST_P(ProtocolTest, LoginWithoutCreationNeedsAnExistingAccount) {
    auto missing = Protocol::DecodeLogin(
        Raw("POST", Protocol::kLogin, "", Protocol::LoginRequest("nobody", TestSecretFor("nobody"), false)));
    ASSERT_FALSE(missing.ok);
    EXPECT_EQ(missing.error.code, errc::kNotFound);
    Login("somebody");
    EXPECT_TRUE(
        Protocol::DecodeLogin(Raw("POST", Protocol::kLogin, "",
                                  Protocol::LoginRequest("somebody", TestSecretFor("somebody"), false)))
            .ok);
}

TEST_P(ProtocolTest, NewPlayerStartsWithTheConfiguredBalances) {
    Inventory inventory = InventoryOf(Login("alice"));
    ASSERT_EQ(inventory.currencies.size(), 3u);
    EXPECT_EQ(inventory.currencies["BG"].balance, 0);
    // BG has no recharge entry at all. Code that reads the recharge of a currency must check that
    // it is present first, as the test does for FG below.
    EXPECT_FALSE(inventory.currencies["BG"].recharge);
    EXPECT_EQ(inventory.currencies["BD"].balance, 10);
    const CurrencyBalance& gas = inventory.currencies["FG"];
    EXPECT_EQ(gas.balance, 30);
    ASSERT_TRUE(gas.recharge);
    EXPECT_EQ(gas.recharge->max, 30);
    EXPECT_EQ(gas.recharge->intervalSeconds, 300);
    // A currency that stands at its maximum accrues nothing, so the time to the next unit is 0
    // rather than a full interval of 300.
    EXPECT_EQ(gas.recharge->secondsToNext, 0);
}

// A random run of grants, take-backs and clock moves: every answer carries the signed change,
// refusals come exactly when the balance is short, and at the end every balance is its ledger's sum.
TEST_P(ProtocolTest, LedgerEqualsBalanceAfterARandomSequence) {
    std::string ticket = Login("alice");
    // The fixed seed gives the same sequence on every run and on both transports, so a failure at
    // a given step can be reproduced.
    std::mt19937 random(12345);
    // The model follows BG and BD from their starting balances. FG is left out because its balance
    // also rises with the clock, and predicting it would mean repeating the recharge rules here.
    std::map<std::string, int64_t> model = {{"BG", 0}, {"BD", 10}};
    const std::string codes[] = {"BG", "BD", "FG"};
    int refusals = 0;
    for (int step = 0; step < 300; ++step) {
        const std::string& code = codes[random() % 3];
        bool add = random() % 2 == 0;
        // Amounts run from 1 to 20, so neither zero nor a negative amount is ever sent.
        int64_t amount = 1 + random() % 20;
        // About one step in ten moves the clock by 0 to 899 seconds. That is enough for FG to
        // recharge between steps, while the two modelled balances must not react to it.
        if (random() % 10 == 0) {
            clock_->Advance(std::chrono::seconds(random() % 900));
        }
        auto answer = add ? Grant(ticket, code, amount) : TakeBack(ticket, code, amount);
        // Without a model the test cannot say whether an FG take-back should pass. It still checks
        // that a success carries the signed change and that a refusal is for lack of funds.
        if (code == "FG") {
            if (answer.ok) {
                EXPECT_EQ(answer.value.change, add ? amount : -amount);
            } else {
                EXPECT_EQ(answer.error.code, errc::kInsufficientFunds);
            }
            continue;
        }
        // An addition should never be refused here, and a take-back only when it exceeds the
        // balance. With BD at 10, taking 11 is refused while taking 10 passes and leaves 0.
        bool shouldRefuse = !add && model[code] < amount;
        // This one is an assertion because once an answer differs from the model, every later
        // comparison would fail for the same reason and hide the first bad step.
        ASSERT_EQ(answer.ok, !shouldRefuse) << "step " << step << ": " << answer.error.Report();
        if (shouldRefuse) {
            EXPECT_EQ(answer.error.code, errc::kInsufficientFunds);
            ++refusals;
            continue;
        }
        model[code] += add ? amount : -amount;
        EXPECT_EQ(answer.value.change, add ? amount : -amount);
        EXPECT_EQ(answer.value.balance, model[code]);
    }
    // If the sequence never ran short, the refusal branch would go untested and the run would
    // prove less than it seems to.
    EXPECT_GT(refusals, 0);
    Inventory inventory = InventoryOf(ticket);
    EXPECT_EQ(inventory.currencies["BG"].balance, model["BG"]);
    EXPECT_EQ(inventory.currencies["BD"].balance, model["BD"]);
    EXPECT_THAT(service_->Audit(), ::testing::IsEmpty());
}

TEST_P(ProtocolTest, OverdraftIsRefusedAndChangesNothing) {
    std::string ticket = Login("alice");
    // The inventory is read before the ledger rows are counted. The first read of a new player can
    // itself add rows for the starting balances, which would otherwise look like rows written by a
    // refused call.
    Inventory before = InventoryOf(ticket);
    // All of FG's 30 units are present, so an hour adds nothing to it. The balances read above are
    // therefore still exact when they are used below.
    clock_->Advance(1h);
    int64_t ledgerBefore = LedgerRows();
    for (const auto& [code, entry] : before.currencies) {
        // One more than the balance is the smallest amount that must fail: 1 for BG, 11 for BD and
        // 31 for FG.
        auto answer = TakeBack(ticket, code, entry.balance + 1);
        ASSERT_FALSE(answer.ok) << code;
        EXPECT_EQ(answer.error.code, errc::kInsufficientFunds);
        // The message names the currency that was short, which the error code alone does not tell.
        EXPECT_THAT(answer.error.message, ::testing::HasSubstr(code));
    }
    EXPECT_EQ(LedgerRows(), ledgerBefore);
    Inventory after = InventoryOf(ticket);
    for (const auto& [code, entry] : before.currencies) {
        EXPECT_EQ(after.currencies[code].balance, entry.balance) << code;
    }
    // Taking exactly the balance is allowed and leaves zero.
    auto all = TakeBack(ticket, "BD", 10);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.value.change, -10);
    EXPECT_EQ(all.value.balance, 0);
}

TEST_P(ProtocolTest, BalanceCeilingIsNeverPassed) {
    std::string ticket = Login("alice");
    // The ceiling lies at or above 2,000,000,000 and below 2,200,000,000, which is all this test
    // fixes. The second grant would pass it, and it is refused whole instead of being cut down to
    // what still fits.
    ASSERT_TRUE(Grant(ticket, "BG", 2'000'000'000).ok);
    auto over = Grant(ticket, "BG", 200'000'000);
    ASSERT_FALSE(over.ok);
    EXPECT_EQ(over.error.code, errc::kBalanceLimit);
    EXPECT_EQ(Balance(ticket, "BG"), 2'000'000'000);
}

TEST_P(ProtocolTest, MissingWrongAndExpiredTicketsAreRefusedEverywhere) {
    std::string ticket = Login("alice");
    struct Call {
        const char* method;
        const char* path;
        const char* body;
    };
    // The bodies have the form their calls expect, so a 401 can be put down to the ticket. A call
    // that failed to check its ticket would show up with some other status.
    const Call calls[] = {
        {"GET", Protocol::kTitleData, ""},
        {"POST", Protocol::kPlayerDataGet, "{}"},
        {"POST", Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"x"}})"},
        {"GET", Protocol::kInventory, ""},
        {"POST", Protocol::kDayStart, R"({"operationId":"refused-start"})"},
        {"POST", Protocol::kPurchase, R"({"operationId":"refused-buy","kind":"trade_gold"})"},
    };
    // This has the length of a real ticket and uses a valid hexadecimal digit, so it is turned
    // down for being unknown and not for its form.
    std::string unknown(64, 'a');
    std::string altered = ticket;
    // The last character is replaced by one that is sure to differ: a final 0 becomes 1 and
    // anything else becomes 0.
    altered.back() = altered.back() == '0' ? '1' : '0';
    // The same ticket in capitals decodes to the same bytes, but it is not the text that was issued.
    std::string upper = ticket;
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // A ticket made of digits alone would be unchanged in capitals and would rightly be accepted,
    // so the case is worth running only if the two texts differ.
    ASSERT_NE(upper, ticket);
    for (const auto& call : calls) {
        // Each of the six calls is tried with seven bad tickets: empty, too short, unknown,
        // altered, too long, in capitals, and with a leading space. The last shows that the text
        // is not trimmed before it is compared.
        for (const std::string& bad :
             {std::string(), std::string("abc"), unknown, altered, ticket + "00", upper, " " + ticket}) {
            auto answer = Raw(call.method, call.path, bad, call.body);
            EXPECT_EQ(answer.status, 401) << call.path << " with \"" << bad << "\"";
            EXPECT_EQ(Protocol::DecodeError(answer).code, errc::kUnauthorized);
        }
    }
    // The update in the table carried a valid Notes value, so an empty result shows that none of
    // the refused calls reached this player's data.
    EXPECT_TRUE(OwnDataOf(ticket).empty());

    // A ticket lasts 30 days from login. One second before the end it still works and at exactly
    // 30 days it does not, so the end itself is outside the valid span. The successful read just
    // before does not extend it.
    clock_->Advance(std::chrono::hours(24 * 30) - 1s);
    EXPECT_EQ(Raw("GET", Protocol::kInventory, ticket, "").status, 200);
    clock_->Advance(1s);
    for (const auto& call : calls) {
        EXPECT_EQ(Raw(call.method, call.path, ticket, call.body).status, 401) << "expired, " << call.path;
    }
    // Expiry ends the ticket and not the account: logging in again under the same id gives a
    // ticket that works.
    EXPECT_EQ(Raw("GET", Protocol::kInventory, Login("alice"), "").status, 200);
}

TEST_P(ProtocolTest, ATicketReachesOnlyItsOwnPlayer) {
    std::string alice = Login("alice");
    std::string bob = Login("bob");
    ASSERT_EQ(Raw("POST", Protocol::kPlayerDataUpdate, alice, R"({"data":{"Notes":"alice's"}})").status, 200);
    ASSERT_TRUE(Grant(alice, "BG", 500).ok);
    // Each player gets a change the other must not show: Alice gains 500 BG and a note, and Bob
    // goes from 30 FG to 25.
    SpendGas(bob, 5);

    EXPECT_TRUE(OwnDataOf(bob).empty());
    auto keyed =
        Protocol::DecodePlayerData(Raw("POST", Protocol::kPlayerDataGet, bob, R"({"keys":["Notes"]})"));
    // Asking by name for a key that only another player holds is a successful call with an empty
    // answer, not an error.
    ASSERT_TRUE(keyed.ok);
    EXPECT_TRUE(keyed.value.empty());
    EXPECT_EQ(Balance(bob, "BG"), 0);
    EXPECT_EQ(Balance(bob, "FG"), 25);

    EXPECT_EQ(OwnDataOf(alice), (PlayerDataMap{{"Notes", "alice's"}}));
    EXPECT_EQ(Balance(alice, "BG"), 500);
    EXPECT_EQ(Balance(alice, "FG"), 30);
}

TEST_P(ProtocolTest, MalformedAndOversizeRequestsAreRefusedAndWriteNothing) {
    std::string ticket = Login("alice");
    int64_t ledgerBefore = LedgerRows();
    std::string longKey(65, 'k');
    // One byte more than 8 KiB. It is paired below with an acceptable Notes value, so a partly
    // applied update would be noticed.
    std::string bigValue(8 * 1024 + 1, 'v');
    const std::string secret = TestSecretFor("carol");
    std::string upperSecret = secret;
    for (char& c : upperSecret) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // This value would break the limit for a single value too, yet the expected code is the one
    // for an oversize body. The size of the whole body is therefore judged before its contents.
    std::string hugeBody = R"({"data":{"Notes":")" + std::string(70 * 1024, 'v') + R"("}})";
    // Each case gives the path, the body and the error code it must produce. The expected status
    // is not listed but worked out from the code by StatusFor.
    struct Case {
        const char* path;
        std::string body;
        const char* code;
    };
    // The codes follow a pattern that new cases should keep. Broken JSON, a wrong type, or a
    // missing or unknown member is a bad request; a well-formed body with an unacceptable name, id
    // or secret is an invalid argument; too many keys or too long a value exceeds a limit.
    const Case cases[] = {
        {Protocol::kPlayerDataUpdate, "not json", errc::kBadRequest},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"x"})", errc::kBadRequest},
        {Protocol::kPlayerDataUpdate, "[]", errc::kBadRequest},
        {Protocol::kPlayerDataUpdate, "", errc::kBadRequest},
        {Protocol::kPlayerDataUpdate, R"({"data":"Notes"})", errc::kBadRequest},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"x","SaveData":1}})", errc::kBadRequest},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"x","SaveData":null}})", errc::kBadRequest},
        {Protocol::kPlayerDataUpdate, R"({"data":{}})", errc::kInvalidArgument},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Game Data":"x"}})", errc::kInvalidArgument},
        {Protocol::kPlayerDataUpdate, R"({"data":{"":"x"}})", errc::kInvalidArgument},
        {Protocol::kPlayerDataUpdate, R"({"data":{")" + longKey + R"(":"x"}})", errc::kInvalidArgument},
        {Protocol::kPlayerDataUpdate, R"({"data":{"a":"1","b":"2","c":"3","d":"4","e":"5"}})",
         errc::kLimitExceeded},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"x","SaveData":")" + bigValue + R"("}})",
         errc::kLimitExceeded},
        {Protocol::kPlayerDataUpdate, hugeBody, errc::kPayloadTooLarge},
        {Protocol::kPlayerDataGet, R"({"keys":"Notes"})", errc::kBadRequest},
        {Protocol::kPlayerDataGet, R"({"keys":["Notes",3]})", errc::kBadRequest},
        {Protocol::kPlayerDataGet, R"({"keys":["Game Data"]})", errc::kInvalidArgument},
        {Protocol::kLogin, R"({"customId":"","secret":")" + secret + R"("})", errc::kInvalidArgument},
        {Protocol::kLogin, R"({"customId":"a b","createAccount":true,"secret":")" + secret + R"("})",
         errc::kInvalidArgument},
        {Protocol::kLogin,
         R"({"customId":")" + std::string(129, 'x') + R"(","createAccount":true,"secret":")" + secret +
             R"("})",
         errc::kInvalidArgument},
        {Protocol::kLogin, R"({"customId":5,"secret":")" + secret + R"("})", errc::kBadRequest},
        {Protocol::kLogin, R"({"customId":"carol","createAccount":"yes","secret":")" + secret + R"("})",
         errc::kBadRequest},
        // The id alone is no credential, and the secret has the one form the game makes.
        {Protocol::kLogin, R"({"customId":"carol","createAccount":true})", errc::kBadRequest},
        {Protocol::kLogin, R"({"customId":"carol","createAccount":true,"secret":5})", errc::kBadRequest},
        {Protocol::kLogin, R"({"customId":"carol","createAccount":true,"secret":""})",
         errc::kInvalidArgument},
        {Protocol::kLogin,
         R"({"customId":"carol","createAccount":true,"secret":")" + secret.substr(1) + R"("})",
         errc::kInvalidArgument},
        {Protocol::kLogin, R"({"customId":"carol","createAccount":true,"secret":")" + upperSecret + R"("})",
         errc::kInvalidArgument},
        {Protocol::kLogin,
         R"({"customId":"carol","createAccount":true,"secret":")" + secret + R"(","pin":1})",
         errc::kBadRequest},
    };
    for (const auto& c : cases) {
        auto answer = Raw("POST", c.path, ticket, c.body);
        // Only the first 80 characters of the body go into the failure message, since one of the
        // bodies is over 70 KiB long.
        EXPECT_EQ(Protocol::DecodeError(answer).code, c.code) << c.path << " " << c.body.substr(0, 80);
        EXPECT_EQ(answer.status, Protocol::StatusFor(c.code)) << c.path << " " << c.body.substr(0, 80);
    }
    EXPECT_TRUE(OwnDataOf(ticket).empty());
    EXPECT_EQ(LedgerRows(), ledgerBefore);
    // Several refused logins asked for carol to be created. A login that may not create her must
    // therefore still fail, which shows that none of them left an account behind.
    EXPECT_FALSE(Protocol::DecodeLogin(Raw("POST", Protocol::kLogin, "",
                                           Protocol::LoginRequest("carol", TestSecretFor("carol"), false)))
                     .ok);
}

// Bodies must be exactly one JSON value of the expected shape: nothing after it, no member twice,
// no number beyond every type. Each is a bad request that writes nothing.
TEST_P(ProtocolTest, RequestBodiesAreReadStrictly) {
    // These bodies differ from acceptable ones in small ways that a lenient JSON reader would let
    // through, such as by keeping the last of two equal members or by ignoring text after the
    // value.
    std::string ticket = Login("alice");
    int64_t ledgerBefore = LedgerRows();
    struct Case {
        const char* path;
        std::string body;
    };
    // The number 1e400 is beyond the range of a double, and the long integer is beyond 64 bits.
    // The body with a zero byte is built from std::string so that its full length is sent; a
    // reader that stopped at that byte would see a complete, valid request.
    const Case cases[] = {
        {Protocol::kDayCheckpoint, R"({"dayId":"d","seq":1e400,"state":"{}"})"},
        {Protocol::kDayCheckpoint, R"({"dayId":"d","seq":-1e400,"state":"{}"})"},
        {Protocol::kDayCheckpoint, R"({"dayId":"d","seq":99999999999999999999999,"state":"{}"})"},
        {Protocol::kDayStart, R"({"operationId":"s1"} {"operationId":"s1"})"},
        {Protocol::kDayStart, R"({"operationId":"s1"} x)"},
        {Protocol::kDayStart, std::string(R"({"operationId":"s1"})") + '\0' + "trailing"},
        {Protocol::kDayStart, R"({"operationId":"s1","boost":false,"boost":true})"},
        {Protocol::kDayStart, R"({"operationId":"s1","operationId":"s2"})"},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"a","Notes":"b"}})"},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"a"},"data":{"SaveData":"b"}})"},
        {Protocol::kPlayerDataUpdate, R"({"data":{"Notes":"a"}} {})"},
        {Protocol::kPlayerDataGet, R"({"keys":["Notes"]}])"},
        {Protocol::kPlayerDataGet, std::string(40, '[') + std::string(40, ']')},
        {Protocol::kDaySettle, R"({"dayId":"a","payout":5,"dayId":"b"})"},
        {Protocol::kDaySettle, R"({"dayId":"a","payout":1e400})"},
        {Protocol::kAdvertClaim, R"({"viewId":"v","code":"BG","amount":1,"amount":2})"},
        {Protocol::kPurchase, R"({"operationId":"p1","kind":"daily_box","kind":"trade_gold"})"},
        {Protocol::kPurchase, R"({"operationId":"p2","kind":"repair_random","skill":1e400})"},
        {Protocol::kLogin, R"({"customId":"carol","createAccount":true,"customId":"dave"})"},
        {Protocol::kLogin, R"({"customId":"carol","createAccount":true}})"},
    };
    for (const auto& c : cases) {
        // Logins are sent without a ticket. The path is turned into a std::string because
        // comparing two char pointers would compare addresses and not text.
        std::string sent = c.path == std::string(Protocol::kLogin) ? std::string() : ticket;
        auto answer = Raw("POST", c.path, sent, c.body);
        EXPECT_EQ(answer.status, 400) << c.path << " " << c.body;
        EXPECT_EQ(Protocol::DecodeError(answer).code, errc::kBadRequest) << c.path << " " << c.body;
    }
    EXPECT_EQ(LedgerRows(), ledgerBefore);
    EXPECT_TRUE(OwnDataOf(ticket).empty());
    EXPECT_FALSE(Protocol::DecodeLogin(Raw("POST", Protocol::kLogin, "",
                                           Protocol::LoginRequest("carol", TestSecretFor("carol"), false)))
                     .ok);
    EXPECT_EQ(Balance(ticket, "FG"), 30) << "no refused start spent gas";
    // Whitespace around the value is still fine.
    EXPECT_EQ(Raw("POST", Protocol::kDayStart, ticket, " {\"operationId\":\"spaced\"}\n").status, 200);
}

TEST_P(ProtocolTest, KeyLimitCountsEveryKeyAPlayerHolds) {
    std::string ticket = Login("alice");
    // The lambda keeps the ticket and the path fixed, so the steps below differ in their bodies
    // alone.
    auto update = [&](const std::string& body) {
        return Raw("POST", Protocol::kPlayerDataUpdate, ticket, body);
    };
    ASSERT_EQ(update(R"({"data":{"a":"1","b":"1","c":"1","d":"1"}})").status, 200);
    // The player holds four keys, and three new ones would make seven, which is refused. The
    // update is refused as a whole: the count stays at 4, although two of the three would have
    // fitted, as the next update shows by reaching 6.
    auto refused = update(R"({"data":{"e":"1","f":"1","g":"1"}})");
    EXPECT_EQ(Protocol::DecodeError(refused).code, errc::kLimitExceeded);
    EXPECT_EQ(OwnDataOf(ticket).size(), 4u);
    EXPECT_EQ(update(R"({"data":{"e":"1","f":"1"}})").status, 200);
    // Overwriting held keys adds none.
    EXPECT_EQ(update(R"({"data":{"a":"2","b":"2","e":"2","f":"2"}})").status, 200);
    EXPECT_EQ(OwnDataOf(ticket).size(), 6u);
    EXPECT_EQ(OwnDataOf(ticket)["a"], "2");
}

TEST_P(ProtocolTest, UnknownPathsAndWrongMethodsAreRefused) {
    std::string ticket = Login("alice");
    // A valid ticket is sent so that the answer depends on the path and cannot be a refusal for a
    // missing login.
    auto missing = Raw("POST", "/v1/nothing", ticket, "{}");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(Protocol::DecodeError(missing).code, errc::kNotFound);
    // The login path exists but takes POST, so a GET is answered with 405 and its own error code,
    // which sets it apart from an unknown path.
    auto wrongMethod = Raw("GET", Protocol::kLogin, "", "");
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_EQ(Protocol::DecodeError(wrongMethod).code, errc::kMethodNotAllowed);
}

TEST_P(ProtocolTest, FireGasRechargesWithTimeUpToItsMaximum) {
    std::string ticket = Login("alice");
    // The inventory is fetched anew at each use, because the balance and the seconds to the next
    // unit depend on where the clock stands at that moment.
    auto gas = [&] { return InventoryOf(ticket).currencies["FG"]; };
    // The player starts at the maximum of 30, where no unit is accruing. Falling to 20 starts the
    // first interval at this moment, so a full 300 seconds remain.
    SpendGas(ticket, 10);
    EXPECT_EQ(gas().balance, 20);
    EXPECT_EQ(gas().recharge->secondsToNext, 300);

    clock_->Advance(299s);
    EXPECT_EQ(gas().balance, 20);
    EXPECT_EQ(gas().recharge->secondsToNext, 1);
    clock_->Advance(1s);
    EXPECT_EQ(gas().balance, 21);
    EXPECT_EQ(gas().recharge->secondsToNext, 300);

    // Spending below the maximum does not restart the unit already accruing.
    clock_->Advance(100s);
    // At this point the balance is 21 and 100 seconds of the next unit have passed. Taking 5
    // leaves 16, and 200 seconds remain; a restarted interval would show 300.
    auto spent = TakeBack(ticket, "FG", 5);
    ASSERT_TRUE(spent.ok);
    EXPECT_EQ(spent.value.balance, 16);
    EXPECT_EQ(gas().recharge->secondsToNext, 200);

    // A hundred intervals would bring 16 to 116, but recharge stops at 30 and the time to the next
    // unit goes back to 0.
    clock_->Advance(std::chrono::seconds(300 * 100));
    EXPECT_EQ(gas().balance, 30);
    EXPECT_EQ(gas().recharge->secondsToNext, 0);

    // Above the maximum a balance stays where additions put it and does not recharge.
    ASSERT_TRUE(Grant(ticket, "FG", 10).ok);
    // Ten hours hold 120 intervals, yet the balance stays at 40. The maximum limits recharge and
    // not grants, and nothing above it is taken away.
    clock_->Advance(10h);
    EXPECT_EQ(gas().balance, 40);
    SpendGas(ticket, 5);
    clock_->Advance(10h);
    EXPECT_EQ(gas().balance, 35);
    // Falling below the maximum starts the clock from that moment.
    SpendGas(ticket, 10);
    // The spend took the balance from 35 to 25 and so across the maximum. The ten idle hours
    // before it count for nothing, and the new interval starts full.
    EXPECT_EQ(gas().recharge->secondsToNext, 300);
    clock_->Advance(300s);
    EXPECT_EQ(gas().balance, 26);

    EXPECT_THAT(service_->Audit(), ::testing::IsEmpty());
}

TEST_P(ProtocolTest, TypedClientRoundTripsEveryCall) {
    // Await hands its lambda a callback, passed on here as done, and returns the result that
    // callback receives. This lets the test treat the client's asynchronous calls as if they were
    // synchronous.
    auto client = Client();
    auto login = Await<LoginAnswer>(
        *client, [&](auto done) { client->LoginWithCustomId("alice", TestSecretFor("alice"), true, done); });
    ASSERT_TRUE(login.ok) << login.error.Report();

    auto titleData = Await<TitleDataMap>(*client, [&](auto done) { client->GetTitleData(done); });
    ASSERT_TRUE(titleData.ok);
    EXPECT_EQ(titleData.value, FixtureTitleData());

    auto empty = Await<PlayerDataMap>(*client, [&](auto done) { client->GetPlayerData(done); });
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.value.size(), 1u) << "only the economy record the service renders";

    // The value holds Korean text, escaped quotes, a backslash sequence and a closing newline. It
    // travels as a string inside another JSON document and must come back byte for byte.
    const std::string gameData = "{\"이름\":\"붕어\",\"quote\":\"\\\"\",\"line\":\"a\\nb\"}\n";
    auto saved = Await<Done>(*client, [&](auto done) {
        client->UpdatePlayerData({{"Notes", gameData}, {"SaveData", "null"}}, done);
    });
    ASSERT_TRUE(saved.ok) << saved.error.Report();
    auto all = Await<PlayerDataMap>(*client, [&](auto done) {
        client->GetPlayerData({"Notes", "SaveData"}, done);
    });
    // SaveData holds the four letters null as text. It must stay a string and not turn into a JSON
    // null or a missing key.
    EXPECT_EQ(all.value, (PlayerDataMap{{"Notes", gameData}, {"SaveData", "null"}}));
    auto some = Await<PlayerDataMap>(*client, [&](auto done) {
        client->GetPlayerData({"SaveData", "Nope"}, done);
    });
    // A requested key that the player does not hold is left out of the answer, and the call as a
    // whole still succeeds.
    EXPECT_EQ(some.value, (PlayerDataMap{{"SaveData", "null"}}));

    // A new player's first day is the free guided one; the next costs its gas.
    auto guided = Await<DayStarted>(*client, [&](auto done) { client->StartDay("guided", false, done); });
    ASSERT_TRUE(guided.ok) << guided.error.Report();
    EXPECT_TRUE(guided.value.tutorial);
    EXPECT_EQ(guided.value.changes["FG"], 0);
    // A player can have one day open at a time, so the guided day must be closed before the next
    // start, which would otherwise be refused with a conflict.
    ASSERT_TRUE(
        Await<DayAbandoned>(*client, [&](auto done) { client->AbandonDay(guided.value.dayId, done); }).ok);
    auto started =
        Await<DayStarted>(*client, [&](auto done) { client->StartDay("round-trip", false, done); });
    ASSERT_TRUE(started.ok) << started.error.Report();
    EXPECT_EQ(started.value.changes["FG"], -5);
    EXPECT_EQ(started.value.balances["FG"], 25);
    auto refused = Await<DayStarted>(*client, [&](auto done) { client->StartDay("second-day", true, done); });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, errc::kConflict) << "one day is open already";
    auto abandoned =
        Await<DayAbandoned>(*client, [&](auto done) { client->AbandonDay(started.value.dayId, done); });
    ASSERT_TRUE(abandoned.ok) << abandoned.error.Report();

    auto inventory = Await<Inventory>(*client, [&](auto done) { client->GetInventory(done); });
    ASSERT_TRUE(inventory.ok);
    EXPECT_EQ(inventory.value.currencies["BD"].balance, 10);
    // The 5 gas paid for the second day are not given back when it is abandoned. The clock has not
    // moved since they were spent, so a full interval is still to run.
    EXPECT_EQ(inventory.value.currencies["FG"].balance, 25);
    EXPECT_EQ(inventory.value.currencies["FG"].recharge->secondsToNext, 300);
}

TEST_P(ProtocolTest, TypedClientRefusesTextThatIsNotUtf8WithoutSendingIt) {
    auto client = Client();
    // The client logs in first so that the update is not refused merely for want of a ticket,
    // which would give a different error code.
    ASSERT_TRUE(Await<LoginAnswer>(*client, [&](auto done) {
                    client->LoginWithCustomId("alice", TestSecretFor("alice"), true, done);
                }).ok);
    auto refused = Await<Done>(*client, [&](auto done) {
        // The bytes 0xff and 0xfe never occur in valid UTF-8, so this text cannot be carried in a
        // JSON string.
        client->UpdatePlayerData({{"Notes", "\xff\xfe"}}, done);
    });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, errc::kInvalidArgument);
}

TEST_P(ProtocolTest, CallsBeforeLoginAreRefused) {
    auto client = Client();
    // The refusal reaches the caller through the usual callback, so code using the client handles
    // it like any other failed answer.
    auto answer = Await<Inventory>(*client, [&](auto done) { client->GetInventory(done); });
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error.code, errc::kUnauthorized);
}

// Continuations run only inside Poll, in call order; in the test mode every call made before a Poll
// is answered by it, and a call made by a continuation waits for the next Poll.
TEST_P(ProtocolTest, ContinuationsRunInsidePollInCallOrder) {
    auto client = Client();
    std::vector<std::string> order;
    client->LoginWithCustomId("alice", TestSecretFor("alice"), true, [&](const Result<LoginAnswer>& r) {
        order.push_back(r.ok ? "login" : "login failed");
        // This call is made from inside a continuation while Poll is running, which is the case
        // that must wait for the next round.
        client->GetInventory(
            [&](const Result<Inventory>& inv) { order.push_back(inv.ok ? "nested" : "nested failed"); });
    });
    // The second start is refused only if the first was applied before it.
    client->StartDay("first", false, [&](const Result<DayStarted>& r) {
        order.push_back(r.ok && r.value.tutorial ? "start" : "start failed");  // the free guided day
    });
    client->StartDay("second", false, [&](const Result<DayStarted>& r) {
        order.push_back(!r.ok && r.error.code == errc::kConflict ? "second refused" : "second wrong");
    });
    // Three calls have been made and none has been answered. The two starts are issued before the
    // login has given its ticket, so they can succeed only if the calls are carried out in order.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(client->PendingCount(), 3u);

    client->Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"login", "start", "second refused"}));
    // The poll answered the three calls it found, and the inventory call made by the login's
    // continuation is the one left over.
    EXPECT_EQ(client->PendingCount(), 1u);
    client->Poll();
    EXPECT_EQ(order.back(), "nested");
    EXPECT_EQ(client->PendingCount(), 0u);
}

// Each test runs once in process and once over HTTP, so a difference between the two transports
// shows up as a failure in one of them. KindName supplies the name that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(BothTransports, ProtocolTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace
}  // namespace service::testing
