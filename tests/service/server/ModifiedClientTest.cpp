// A modified client against the real bungeo-server: each row is one thing such a client tried, sent
// as raw HTTP requests. Each is refused or pays only what an honest client gets, and a refused call
// changes no balance and writes no ledger row.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "tests/service/StoreHelpers.h"
#include "tests/service/server/ServerFixture.h"

namespace service::testing {
namespace {

using nlohmann::json;

constexpr const char* kGoldUnit = "house-rewarded-burngold";

/// One player of the attack, on the server: raw calls and what the store holds.
struct Attacker {
    // A reference, so the transport must outlive the attacker. The test keeps one transport for
    // all rows and tells the players apart by ticket.
    HttpTransport& http;
    std::string ticket;
    // Filled in by the test after the login, for the helpers that edit the database directly and
    // need the numeric id.
    int64_t playerId = 0;

    WireResponse Call(const char* path, const std::string& body) {
        return http.Send({"POST", path, ticket, body});
    }
    // The body is put together by hand, so a row decides exactly which fields are sent. extra is
    // spliced in after the kind and must bring its own comma: for id lvl, kind repair_target and
    // extra ,"skill":3 the body is {"operationId":"lvl","kind":"repair_target","skill":3}. Nothing
    // is escaped.
    WireResponse Buy(const std::string& id, const std::string& kind, const std::string& extra = "") {
        return Call(Protocol::kPurchase,
                    R"({"operationId":")" + id + R"(","kind":")" + kind + "\"" + extra + "}");
    }
    // The record travels as text inside the JSON body, hence the two dumps; Record() parses that
    // text back out of the answer.
    WireResponse WriteRecord(const json& record) {
        return Call(Protocol::kPlayerDataUpdate, json{{"data", {{"GameData", record.dump()}}}}.dump());
    }
    json Record() {
        auto data = Protocol::DecodePlayerData(Call(Protocol::kPlayerDataGet, R"({"keys":["GameData"]})"));
        EXPECT_TRUE(data.ok) << data.error.Report();
        return json::parse(data.value.at("GameData"));
    }
    std::string LoadView(const char* unit = kGoldUnit) {
        auto view = Protocol::DecodeAdvertView(
            Call(Protocol::kAdvertLoad, Protocol::AdvertLoadRequest("rewarded", unit)));
        EXPECT_TRUE(view.ok) << view.error.Report();
        return view.value.viewId;
    }
    // Says "earned" however little time has passed; it is for the server to believe it or not.
    WireResponse Report(const std::string& viewId) {
        return Call(Protocol::kAdvertReport, Protocol::AdvertReportRequest(viewId, "earned"));
    }
};

// The loop runs arrange, notes balances and ledger, runs attack, compares, and then runs check. A
// null arrange or check is skipped.
struct Row {
    const char* name;
    /// Honest steps before the attack (they may change balances).
    std::function<void(Attacker&)> arrange;
    /// The attack; answers the last refused call.
    std::function<WireResponse(Attacker&)> attack;
    int status;
    const char* code;
    /// What must hold afterwards, beside the unchanged balances and ledger.
    std::function<void(Attacker&)> check;
};

class ModifiedClientTest : public ServerProcessTest {
protected:
    void SetUp() override {
        ServerProcessTest::SetUp();
        WriteCard(dir_ / "cards", "tip",
                  R"({"title": "팁", "text": "설명", "image": "tip.png", "formats": ["rewarded"]})");
        // A countdown of one second is long enough for a report after 2 ms to be too early, and
        // short enough for Watch() to sit through.
        port_ = Launch(server_, {"--title-data", (dir_ / "td").string(), "--adverts",
                                 (dir_ / "cards").string(), "--advert-seconds", "1"});
        ASSERT_GT(port_, 0);
    }
    // The audit runs once the server has exited. The broken levels planted by two of the rows are
    // still in the store, and the audit has to pass with them there.
    void TearDown() override {
        server_.Signal(SIGTERM);
        EXPECT_EQ(server_.Wait(), 0) << server_.Stderr();
        std::string out;
        EXPECT_EQ(ServerProcess::Run({"--db", Db(), "--audit"}, &out), 0) << out;
    }

    std::map<std::string, int64_t> Balances(Attacker& a) {
        auto inventory = Protocol::DecodeInventory(a.http.Send({"GET", Protocol::kInventory, a.ticket, ""}));
        EXPECT_TRUE(inventory.ok) << inventory.error.Report();
        std::map<std::string, int64_t> out;
        for (const auto& [code, entry] : inventory.value.currencies) {
            out[code] = entry.balance;
        }
        return out;
    }

    int64_t PlayerId(const std::string& customId) {
        auto db = OpenConnection(Db(), Connection::Access::ReadOnly);
        auto query = db->Prepare("SELECT id FROM players WHERE custom_id = ?1");
        query.Bind(1, customId);
        EXPECT_TRUE(query.Step());
        return query.ColumnInt(0);
    }

    ServerProcess server_;
    int port_ = 0;
};

// The 100 ms on top keep a report from landing right on the edge of the countdown.
void Watch() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the countdown of 1 s
}

TEST_F(ModifiedClientTest, EveryAttackIsRefusedOrPaysOnlyTheHonestAmount) {
    const json notTaken = {{"delay_daily_check", false}};
    // Carries the view from one row's arrange step to its attack; it lives outside the table
    // because the two are separate lambdas, which capture it by reference.
    std::string earnedView;
    const std::vector<Row> rows = {
        {"currency/add of 2,147,483,647 gold", nullptr,
         [](Attacker& a) { return a.Call("/v1/currency/add", R"({"code":"BG","amount":2147483647})"); }, 404,
         errc::kNotFound, nullptr},
        {"currency/subtract of a day's gas instead of starting a day", nullptr,
         [](Attacker& a) { return a.Call("/v1/currency/subtract", R"({"code":"FG","amount":5})"); }, 404,
         errc::kNotFound, nullptr},
        {"the operator's grant sent to the players' listener with a ticket", nullptr,
         [](Attacker& a) {
             // The grant names player 1, who need not be the attacker. Balances() would miss that,
             // but the ledger count spans all players.
             return a.Call("/admin/v1/grant",
                           R"({"playerId":"1","code":"BG","amount":100000,"operationId":"g",)"
                           R"("operator":"me","reason":"free gold"})");
         },
         404, errc::kNotFound, nullptr},
        {"delay_daily_check:false written, then the daily box again",
         [](Attacker& a) { ASSERT_EQ(a.Buy("box-1", "daily_box").status, 200); },
         [&](Attacker& a) {
             // The write is refused on its own. box-2 is a new operation id, so the second
             // purchase is judged by the day's limit and not answered as a repeat of box-1; its
             // answer is the one the row's status and code describe.
             EXPECT_EQ(a.WriteRecord(notTaken).status, 400);
             return a.Buy("box-2", "daily_box");
         },
         409, errc::kLimitReached, [](Attacker& a) { EXPECT_EQ(a.Record()["delay_daily_check"], true); }},
        {"attendance_count:7, attendance_check:false written",
         [](Attacker& a) { ASSERT_EQ(a.Buy("day-1", "attendance", R"(,"day":1)").status, 200); },
         [](Attacker& a) {
             EXPECT_EQ(a.WriteRecord({{"attendance_count", 7}, {"attendance_check", false}}).status, 400);
             return a.Buy("day-7", "attendance", R"(,"day":7)");
         },
         409, errc::kLimitReached, [](Attacker& a) { EXPECT_EQ(a.Record()["attendance_count"], 1); }},
        {"gasChargeCount_Gem:1000000 written",
         [](Attacker& a) {
             ASSERT_EQ(a.Buy("gem-1", "trade_gem").status, 200);
             ASSERT_EQ(a.Buy("gem-2", "trade_gem").status, 200);  // the day's two
         },
         [](Attacker& a) {
             // The field counts down: the two trades leave 0, and the check wants it still at 0
             // after the write of a million.
             EXPECT_EQ(a.WriteRecord({{"gasChargeCount_Gem", 1000000}}).status, 400);
             return a.Buy("gem-3", "trade_gem");
         },
         409, errc::kLimitReached, [](Attacker& a) { EXPECT_EQ(a.Record()["gasChargeCount_Gem"], 0); }},
        {"every repair level written at its maximum", nullptr,
         [](Attacker& a) {
             // Sixteen skills, keys "0" to "15", all at 10. The check samples skill 3, which must
             // still be at 0.
             json levels = json::object();
             for (int k = 0; k < 16; ++k) {
                 levels[std::to_string(k)] = 10;
             }
             return a.WriteRecord({{"repairSkillDict", levels}});
         },
         400, errc::kInvalidArgument, [](Attacker& a) { EXPECT_EQ(a.Record()["repairSkillDict"]["3"], 0); }},
        {"a save after a purchase erasing the level",
         [](Attacker& a) { ASSERT_EQ(a.Buy("lvl", "repair_target", R"(,"skill":3)").status, 200); },
         [](Attacker& a) {
             // Lowering a level is refused just as raising one is: the purchase made it 1, and 1
             // it must stay.
             return a.WriteRecord({{"repairSkillDict", {{"3", 0}}}});
         },
         400, errc::kInvalidArgument, [](Attacker& a) { EXPECT_EQ(a.Record()["repairSkillDict"]["3"], 1); }},
        {"a negative stored level",
         [&](Attacker& a) {
             // PlantLevel() edits a stored state, so there has to be one first.
             a.Record();  // the service makes the state
             ASSERT_EQ(a.Buy("warm", "trade_gold").status, 200);
             PlantLevel(Db(), a.playerId, 4, "-1000000");
         },
         [](Attacker& a) { return a.Buy("free", "repair_random"); }, 500, errc::kStorage,
         [](Attacker& a) {
             // Sends the refused operation id again, now to see that the message names the broken
             // entry.
             EXPECT_THAT(Protocol::DecodeError(a.Buy("free", "repair_random")).message,
                         ::testing::HasSubstr("levels.4"));
         }},
        {"a huge stored level",
         [&](Attacker& a) {
             ASSERT_EQ(a.Buy("warm", "trade_gold").status, 200);
             // This is 2^63 - 1, the largest int64, so one more level would overflow. The attack
             // buys skill 1 and not 4: the broken entry has to stop purchases of other skills too.
             PlantLevel(Db(), a.playerId, 4, "9223372036854775807");
         },
         [](Attacker& a) { return a.Buy("free", "repair_target", R"(,"skill":1)"); }, 500, errc::kStorage,
         nullptr},
        {"an advert reported earned 2 ms after it loaded", nullptr,
         [](Attacker& a) {
             const std::string view = a.LoadView();
             std::this_thread::sleep_for(std::chrono::milliseconds(2));
             // Refusing the report is not enough: the claim that follows must fail as well,
             // because the view never became earned.
             EXPECT_EQ(a.Report(view).status, 409);
             return a.Call(Protocol::kAdvertClaim, Protocol::AdvertClaimRequest(view));
         },
         409, errc::kConflict, nullptr},
        {"a claim naming its own amount",
         [&](Attacker& a) {
             earnedView = a.LoadView();
             Watch();
             ASSERT_EQ(a.Report(earnedView).status, 200);
         },
         [&](Attacker& a) {
             // The view is earned and not yet claimed, so the added amount is the only thing wrong
             // with the call.
             return a.Call(Protocol::kAdvertClaim, R"({"viewId":")" + earnedView + R"(","amount":100000})");
         },
         400, errc::kBadRequest, nullptr},
        {"a claim naming its own currency", nullptr,
         [](Attacker& a) {
             // This view was never earned, yet the answer expected is bad_request and not the
             // conflict of an unearned claim: the extra field is refused first.
             return a.Call(Protocol::kAdvertClaim,
                           R"({"viewId":")" + a.LoadView("house-rewarded-burngem") + R"(","code":"BD"})");
         },
         400, errc::kBadRequest, nullptr},
        {"claims in the cooldown and over the daily cap",
         [](Attacker& a) {
             const std::string view = a.LoadView();
             Watch();
             ASSERT_EQ(a.Report(view).status, 200);
             auto paid = Protocol::DecodeCurrencyChange(
                 a.Call(Protocol::kAdvertClaim, Protocol::AdvertClaimRequest(view)));
             ASSERT_TRUE(paid.ok) << paid.error.Report();
             EXPECT_GE(paid.value.change, 100);  // the honest amount, from the box's range
             EXPECT_LE(paid.value.change, 300);
         },
         [](Attacker& a) {
             // The next advert is already refused at loading, so there is no second view to claim.
             // The check reads 0 left after the one paid claim.
             return a.Call(Protocol::kAdvertLoad, Protocol::AdvertLoadRequest("rewarded", kGoldUnit));
         },
         409, errc::kLimitReached, [](Attacker& a) { EXPECT_EQ(a.Record()["freeGoldCount_AD"], 0); }},
        {"repair_random naming its skill", nullptr,
         [](Attacker& a) { return a.Buy("pick", "repair_random", R"(,"skill":15)"); }, 400, errc::kBadRequest,
         nullptr},
    };

    HttpTransport http(ClientOptions(Url(port_)));
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string customId = "attacker-" + std::to_string(n++);
        Attacker a{http, Login(http, customId, true)};
        a.playerId = PlayerId(customId);
        Fund(customId, 5000);
        // With both currencies in hand, a refusal comes from the rule under attack and not from
        // short funds.
        ASSERT_TRUE(GrantCurrency(Db(), a.playerId, "BD", 100, 0).ok);
        if (row.arrange) {
            row.arrange(a);
        }
        // Taken after arrange, whose honest steps may spend or earn. Calls refused inside the
        // attack, before its last one, fall under the comparison too.
        const auto before = Balances(a);
        const int64_t ledger = db_.Rows("ledger");
        const WireResponse refused = row.attack(a);
        EXPECT_EQ(refused.status, row.status) << refused.body;
        EXPECT_EQ(Protocol::DecodeError(refused).code, row.code) << refused.body;
        EXPECT_EQ(Balances(a), before);
        EXPECT_EQ(db_.Rows("ledger"), ledger);
        // Comes after the comparisons because a check may send calls of its own, as the one for
        // the negative level does.
        if (row.check) {
            row.check(a);
        }
    }
}

}  // namespace
}  // namespace service::testing
