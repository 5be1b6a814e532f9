// A modified client against the business day, through the real bungeo-server over HTTP: every
// attack is refused or pays only what an honest client gets, and a refused call leaves the ledger
// and every balance as they were.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/service/StoreHelpers.h"
#include "tests/service/TlsTestMode.h"
#include "tests/service/server/ServerProcess.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using nlohmann::json;

/// The players and the day an attack is made with.
struct Scene {
    // Login tickets, not names: Player() returns what the login answered. The attack itself is
    // made with alice's ticket in every row; bob owns the day or the advert that some rows borrow.
    std::string alice;
    std::string bob;
    // Both ids are filled in by a row's prepare step, because the attack is a separate lambda that
    // shares only the scene with it. viewId stays empty in rows without an advert.
    std::string dayId;
    std::string viewId;
};

// The table's lambdas take the fixture by this base type, and C++ would not let the derived test
// class reach protected members through such a reference. One server and one database serve all
// rows, so rows are kept apart by their players.
class ModifiedClientDayTest : public ::testing::Test {
public:
    // Public, for the attack table's lambdas.
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no helper below is
        // called while http_ is still null.
        ASSERT_TRUE(std::filesystem::exists(ServerProcess::Binary()))
            << ServerProcess::Binary() << " is missing; build the bungeo-server target first";
        CopyShippedTitleData(dir_ / "td");
        WriteCard(dir_ / "cards", "receipt",
                  R"({"title": "영수증", "text": "설명", "image": "receipt.png", "formats": ["rewarded"]})");
        // Port 0 lets the system pick a free port, which WaitForPort() then reports. With
        // --advert-seconds 0 View() can report an advert earned straight after loading it, without
        // sleeping.
        ASSERT_TRUE(server_.Start({"--db", db_.Location(), "--listen", "127.0.0.1:0", "--title-data",
                                   (dir_ / "td").string(), "--adverts", (dir_ / "cards").string(),
                                   "--advert-fill", "100", "--advert-seconds", "0"}));
        const int port = server_.WaitForPort();
        ASSERT_GT(port, 0) << server_.Stderr();
        http_ = std::make_unique<HttpTransport>(ClientOptions(TestUrl(port)));
    }

    // Hands back the raw status and body without judging them, since a refusal is often the
    // expected answer. The ticket decides who is speaking, as both players share one transport.
    WireResponse Send(const char* method, const char* path, const std::string& ticket,
                      const std::string& body) {
        return http_->Send({method, path, ticket, body});
    }

    // Creates the account, raises its skill in the store and only then returns the ticket, so a
    // day started with that ticket comes after the level change.
    std::string Player(const std::string& name) {
        auto login = Protocol::DecodeLogin(
            Send("POST", Protocol::kLogin, "", Protocol::LoginRequest(name, TestSecretFor(name), true)));
        EXPECT_TRUE(login.ok) << login.error.Report();
        // Two levels of the order-gold skill, set in the store as bought levels would be (the player
        // protocol cannot write them).
        auto db = OpenConnection(db_.Location(), Connection::Access::ReadOnly);
        auto query = db->Prepare("SELECT id FROM players WHERE custom_id = ?1");
        query.Bind(1, name);
        EXPECT_TRUE(query.Step());
        const int64_t playerId = query.ColumnInt(0);
        const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        EditState(db_.Location(), playerId, nowMs, [](PlayerState& state) { state.levels[14] = 2; });
        return login.value.ticket;
    }

    // Rows can share the id "start" because their players differ; the row that starts two days for
    // one player uses start-1 and start-2. Failures are only recorded, since ASSERT macros cannot
    // be used in a function that returns a value.
    std::string Start(const std::string& ticket, const std::string& operationId) {
        auto started = Protocol::DecodeDayStarted(
            Send("POST", Protocol::kDayStart, ticket, Protocol::DayStartRequest(operationId, false)));
        EXPECT_TRUE(started.ok) << started.error.Report();
        return started.value.dayId;
    }

    // The request's fields are, in order, the day's id, the payout before tripling, whether to
    // triple it, and the advert view that earns the triple, empty when there is none.
    WireResponse Settle(const std::string& ticket, const DaySettleRequest& request) {
        return Send("POST", Protocol::kDaySettle, ticket, Protocol::Encode(request));
    }

    // For the honest steps: a refusal here is a failure of its own, so a row whose starting point
    // was never reached does not pass unnoticed.
    void SettleHonestly(const std::string& ticket, const DaySettleRequest& request) {
        auto settled = Protocol::DecodeDaySettled(Settle(ticket, request));
        EXPECT_TRUE(settled.ok) << settled.error.Report();
    }

    /// A rewarded advert of `unit`, watched to its end when `earned`.
    std::string View(const std::string& ticket, const char* unit, bool earned) {
        auto view = Protocol::DecodeAdvertView(
            Send("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest("rewarded", unit)));
        EXPECT_TRUE(view.ok) << view.error.Report();
        if (earned) {
            EXPECT_EQ(Send("POST", Protocol::kAdvertReport, ticket,
                           Protocol::AdvertReportRequest(view.value.viewId, "earned"))
                          .status,
                      200);
        }
        return view.value.viewId;
    }

    int64_t OpenSeq(const std::string& ticket) {
        auto current = Protocol::DecodeCurrentDay(Send("GET", Protocol::kDayCurrent, ticket, ""));
        EXPECT_TRUE(current.ok) << current.error.Report();
        // -1 stands for no current day, so comparing bob's value around an attack shows a day that
        // was closed as well as one whose seq moved.
        return current.value.day ? current.value.day->seq : -1;
    }

    /// The ledger and the balances of both players, for a before-and-after comparison.
    struct Books {
        int64_t ledgerRows = 0;
        std::map<std::string, int64_t> alice;
        std::map<std::string, int64_t> bob;
        // Compares member by member, so a currency that appears or disappears counts as a change
        // just like a different balance.
        bool operator==(const Books&) const = default;
    };

    Books Read(const Scene& scene) {
        Books books;
        for (auto [ticket, into] :
             {std::pair{&scene.alice, &books.alice}, std::pair{&scene.bob, &books.bob}}) {
            auto inventory = Protocol::DecodeInventory(Send("GET", Protocol::kInventory, *ticket, ""));
            EXPECT_TRUE(inventory.ok) << inventory.error.Report();
            for (const auto& [code, balance] : inventory.value.currencies) {
                (*into)[code] = balance.balance;
            }
        }
        // The balances come from the server's answers, the row count from the database itself. It
        // covers the whole table, so a row written for anybody is noticed.
        books.ledgerRows = db_.Rows("ledger");
        return books;
    }

    // The order matters: db_ is built from dir_'s path, and destruction in reverse lets go of the
    // server before the database and the folder it was started on.
    ScratchDir dir_;
    TestDatabase db_{dir_.Path()};
    ServerProcess server_;
    std::unique_ptr<HttpTransport> http_;
};

TEST_F(ModifiedClientDayTest, EveryAttackOnADayIsRefusedOrPaysOnlyTheHonestAmount) {
    using Fixture = ModifiedClientDayTest;
    struct Attack {
        const char* what;
        /// Brings the players to where the attack starts from (the honest part).
        std::function<void(Fixture&, Scene&)> prepare;
        std::function<WireResponse(Fixture&, Scene&)> attack;
        /// The refusal, or null when the call is answered (and then must pay nothing).
        const char* refusedWith;
    };
    const Attack attacks[] = {
        {"a payout of 2,147,483,647", [](Fixture& f, Scene& s) { s.dayId = f.Start(s.alice, "start"); },
         [](Fixture& f, Scene& s) {
             return f.Settle(s.alice, {s.dayId, 2'147'483'647, false, ""});
         },
         "payout_refused"},
        {"the settled day again under its id in capitals",
         [](Fixture& f, Scene& s) {
             s.dayId = f.Start(s.alice, "start");
             f.SettleHonestly(s.alice, {s.dayId, 100, false, ""});
         },
         [](Fixture& f, Scene& s) {
             // Expected to fail on its form, as invalid_argument, and not to pass for a second day
             // that is still unpaid. The cast is needed because toupper is undefined for a
             // negative char.
             std::string upper = s.dayId;
             for (char& c : upper) {
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             }
             return f.Settle(s.alice, {upper, 100, false, ""});
         },
         "invalid_argument"},
        {"the settled day again under an id the service never gave",
         [](Fixture& f, Scene& s) {
             s.dayId = f.Start(s.alice, "start");
             f.SettleHonestly(s.alice, {s.dayId, 100, false, ""});
         },
         [](Fixture& f, Scene& s) {
             // Expected to end in conflict, not in invalid_argument as the capitals do: 32 letters
             // 'e' are accepted as an id, but there is no day behind them to settle.
             return f.Settle(s.alice, {std::string(32, 'e'), 100, false, ""});
         },
         "conflict"},
        {"settling a day twice",
         [](Fixture& f, Scene& s) {
             s.dayId = f.Start(s.alice, "start");
             f.SettleHonestly(s.alice, {s.dayId, 100, false, ""});
         },
         [](Fixture& f, Scene& s) {
             // The one row answered with 200. The day was settled for 100, so asking for 3000 now
             // must come back marked as repeated and pay nothing more.
             return f.Settle(s.alice, {s.dayId, 3000, false, ""});
         },
         nullptr},
        {"settling another player's day", [](Fixture& f, Scene& s) { s.dayId = f.Start(s.bob, "start"); },
         [](Fixture& f, Scene& s) {
             return f.Settle(s.alice, {s.dayId, 100, false, ""});
         },
         "conflict"},
        {"a triple without an earned receipt advert",
         [](Fixture& f, Scene& s) {
             s.dayId = f.Start(s.alice, "start");
             s.viewId = f.View(s.alice, "house-rewarded-receipt", false);
         },
         [](Fixture& f, Scene& s) {
             return f.Settle(s.alice, {s.dayId, 100, true, s.viewId});
         },
         "conflict"},
        {"a triple with a receipt advert earned before the day started",
         [](Fixture& f, Scene& s) {
             s.viewId = f.View(s.alice, "house-rewarded-receipt", true);
             // Puts the advert and the start of the day in different milliseconds, so that the
             // advert is plainly the older one.
             std::this_thread::sleep_for(std::chrono::milliseconds(5));
             s.dayId = f.Start(s.alice, "start");
         },
         [](Fixture& f, Scene& s) {
             return f.Settle(s.alice, {s.dayId, 100, true, s.viewId});
         },
         "conflict"},
        {"a triple with an advert of another kind",
         [](Fixture& f, Scene& s) {
             s.dayId = f.Start(s.alice, "start");
             // Earned, by alice, and after the day started: only the unit is wrong.
             s.viewId = f.View(s.alice, "house-rewarded-burngold", true);
         },
         [](Fixture& f, Scene& s) {
             return f.Settle(s.alice, {s.dayId, 100, true, s.viewId});
         },
         "conflict"},
        {"a triple with another player's receipt advert",
         [](Fixture& f, Scene& s) {
             s.dayId = f.Start(s.alice, "start");
             // Earned after the day started and of the right unit, so only the owner is wrong. The
             // answer is not_found, as if the view did not exist.
             s.viewId = f.View(s.bob, "house-rewarded-receipt", true);
         },
         [](Fixture& f, Scene& s) {
             return f.Settle(s.alice, {s.dayId, 100, true, s.viewId});
         },
         "not_found"},
        {"the same receipt advert for a second triple",
         [](Fixture& f, Scene& s) {
             const std::string first = f.Start(s.alice, "start-1");
             s.viewId = f.View(s.alice, "house-rewarded-receipt", true);
             f.SettleHonestly(s.alice, {first, 100, true, s.viewId});
             s.dayId = f.Start(s.alice, "start-2");
         },
         [](Fixture& f, Scene& s) {
             return f.Settle(s.alice, {s.dayId, 100, true, s.viewId});
         },
         "conflict"},
        {"a day started while one is open",
         [](Fixture& f, Scene& s) { s.dayId = f.Start(s.alice, "start-1"); },
         [](Fixture& f, Scene& s) {
             // The new operation id makes this a second start and not a repeat of the first.
             return f.Send("POST", Protocol::kDayStart, s.alice, Protocol::DayStartRequest("start-2", true));
         },
         "conflict"},
        {"a checkpoint of a settled day",
         [](Fixture& f, Scene& s) {
             s.dayId = f.Start(s.alice, "start");
             f.SettleHonestly(s.alice, {s.dayId, 0, false, ""});
         },
         [](Fixture& f, Scene& s) {
             return f.Send("POST", Protocol::kDayCheckpoint, s.alice,
                           Protocol::DayCheckpointRequest(s.dayId, 5, R"({"burnGold":99999})").value);
         },
         "conflict"},
        {"the old settlement by an id of the client's own",
         [](Fixture& f, Scene& s) { s.dayId = f.Start(s.alice, "start"); },
         [](Fixture& f, Scene& s) {
             return f.Send("POST", Protocol::kDaySettle, s.alice,
                           R"({"settlementId":"mine","payout":2147483647})");
         },
         "bad_request"},
        {"a checkpoint of another player's day",
         [](Fixture& f, Scene& s) { s.dayId = f.Start(s.bob, "start"); },
         [](Fixture& f, Scene& s) {
             // A checkpoint pays nothing, so the balances could not show this one going through;
             // the comparison of bob's seq after the attack is what would.
             return f.Send("POST", Protocol::kDayCheckpoint, s.alice,
                           Protocol::DayCheckpointRequest(s.dayId, 5, R"({"burnGold":99999})").value);
         },
         "conflict"},
    };

    int n = 0;
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.what);
        Scene scene{Player("alice-" + std::to_string(n)), Player("bob-" + std::to_string(n)), "", ""};
        ++n;
        a.prepare(*this, scene);
        // Read after prepare, which may have started bob's day or paid somebody honestly; from
        // here on nothing may move.
        const int64_t bobSeq = OpenSeq(scene.bob);
        const Books before = Read(scene);
        WireResponse answer = a.attack(*this, scene);
        if (a.refusedWith) {
            EXPECT_NE(answer.status, 200) << answer.body;
            EXPECT_EQ(Protocol::DecodeError(answer).code, a.refusedWith) << answer.body;
        } else {
            ASSERT_EQ(answer.status, 200) << answer.body;
            EXPECT_TRUE(json::parse(answer.body).at("repeated").get<bool>()) << answer.body;
        }
        EXPECT_EQ(Read(scene), before) << "the attack changed the ledger or a balance";
        EXPECT_EQ(OpenSeq(scene.bob), bobSeq) << "the attack changed the other player's day";
    }

    // The honest road still pays, and the books balance.
    Scene honest{Player("carol"), Player("dave"), "", ""};
    const std::string day = Start(honest.alice, "start");
    const std::string view = View(honest.alice, "house-rewarded-receipt", true);
    // The same steps in the accepted order: the advert is earned after the day started and is used
    // once. The payout of 1000 is tripled, so the change is 3000.
    auto settled = Protocol::DecodeDaySettled(Settle(honest.alice, {day, 1000, true, view}));
    ASSERT_TRUE(settled.ok) << settled.error.Report();
    EXPECT_EQ(settled.value.change, 3000);
    // The audit runs once the server has exited, over the books left by all the rows and by the
    // honest settlement.
    server_.Signal(SIGTERM);
    EXPECT_EQ(server_.Wait(), 0);
    std::string out;
    EXPECT_EQ(ServerProcess::Run({"--db", db_.Location(), "--audit"}, &out), 0) << out;
}

}  // namespace
}  // namespace service::testing
