/*
 * Drives a player's business day through the protocol: start it, checkpoint its state, read it
 * back, then settle it for gold or abandon it. The service holds one open day per player, and the
 * tests check that repeats, refusals and malformed calls leave gas, gold and ledger as they were.
 * Day length comes from the shared test clock, so advancing it between start and settlement sets
 * how much may be paid. Most tests first use up the free guided day through a helper, because
 * later starts cost gas. The last test repeats the flow through the typed client.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "service/api/DayCeiling.h"
#include "service/api/TitleDataSet.h"
#include "tests/service/protocol/ProtocolFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using nlohmann::json;

// Business days on the shipped title data: a start costs 5 fire gas (10 boosted) of the 30 a new
// player has, after the player's first day (the guided one, free); a day's ceiling is 4,262 gold
// with no time passed and no levels (DayCeilingTest).
class BusinessDayTest : public ProtocolTest {
protected:
    void WriteTitleData(const std::filesystem::path& dir) override { CopyShippedTitleData(dir); }
    void Configure(ServiceOptions& options) override {
        WriteCard(dir_ / "cards", "receipt",
                  R"({"title": "영수증", "text": "설명", "image": "receipt.png", "formats": ["rewarded"]})");
        options.adverts.dir = dir_ / "cards";
        options.adverts.fillPercent = 100;
        // With no countdown, a receipt advert can be loaded and reported in the same instant, so
        // earning one does not lengthen the day and raise its ceiling.
        options.adverts.rewardedSeconds = 0;
    }

    /// A player past their first day (the guided one, started and abandoned), with `levels`.
    std::string Player(const std::string& name, const json& levels = json::object()) {
        std::string ticket = Login(name);
        // The guided day has to come before the levels are stored, since a player who already
        // holds levels gets no free day. It costs nothing, so the full 30 gas is left for the
        // test.
        auto guided = Start(ticket, "guided-" + name);
        EXPECT_TRUE(guided.ok && guided.value.tutorial) << guided.error.Report();
        // Needed because an open day makes the next start a conflict.
        EXPECT_TRUE(Abandon(ticket, guided.value.dayId).ok);
        // The levels are the service's to keep: set straight in the store, as a bought level would be.
        EditState(StoreLocation(), PlayerOf(ticket), clock_->Now().count(), [&](PlayerState& state) {
            // JSON object keys are strings, so a skill such as "14" is turned back into its number
            // here.
            for (const auto& [skill, level] : levels.items()) {
                state.levels[std::stoi(skill)] = level.get<int64_t>();
            }
        });
        return ticket;
    }

    /// Every title skill's level as the service answers them: those named, the others at 0.
    static RepairLevels Levels(std::initializer_list<std::pair<const int, int64_t>> named) {
        // Skills 0 to 15 are filled with zero first because the tests compare the whole map: an
        // answer that left out an unbought skill would not be equal.
        RepairLevels all;
        for (int skill = 0; skill < 16; ++skill) {
            all[skill] = 0;
        }
        for (const auto& [skill, level] : named) {
            all[skill] = level;
        }
        return all;
    }

    Result<DayStarted> Start(const std::string& ticket, const std::string& operationId, bool boost = false) {
        return Protocol::DecodeDayStarted(
            Raw("POST", Protocol::kDayStart, ticket, Protocol::DayStartRequest(operationId, boost)));
    }

    // `state` is JSON text carried as a string member, not as a nested object; the malformed-body
    // test shows the object form being refused.
    Result<DayCheckpoint> Checkpoint(const std::string& ticket, const std::string& dayId, int64_t seq,
                                     const std::string& state) {
        return Protocol::DecodeDayCheckpoint(Raw("POST", Protocol::kDayCheckpoint, ticket,
                                                 Protocol::DayCheckpointRequest(dayId, seq, state).value));
    }

    Result<CurrentDay> Current(const std::string& ticket) {
        return Protocol::DecodeCurrentDay(Raw("GET", Protocol::kDayCurrent, ticket, ""));
    }

    // Callers fill the request in order: day id, payout before any tripling, whether to triple,
    // and the advert view that pays for it, empty when there is none.
    Result<DaySettled> Settle(const std::string& ticket, const DaySettleRequest& request) {
        return Protocol::DecodeDaySettled(
            Raw("POST", Protocol::kDaySettle, ticket, Protocol::Encode(request)));
    }

    Result<DayAbandoned> Abandon(const std::string& ticket, const std::string& dayId) {
        return Protocol::DecodeDayAbandoned(
            Raw("POST", Protocol::kDayAbandon, ticket, Protocol::DayAbandonRequest(dayId)));
    }

    // Returns the id of a view that is earned but not yet spent, ready to go into a triple
    // settlement. The load and report happen without moving the clock, which the zero countdown
    // allows.
    std::string ReceiptView(const std::string& ticket, const char* unit = "house-rewarded-receipt") {
        auto view = Protocol::DecodeAdvertView(
            Raw("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest("rewarded", unit)));
        EXPECT_TRUE(view.ok) << view.error.Report();
        EXPECT_TRUE(Protocol::DecodeReported(Raw("POST", Protocol::kAdvertReport, ticket,
                                                 Protocol::AdvertReportRequest(view.value.viewId, "earned")))
                        .ok);
        return view.value.viewId;
    }
};

TEST_P(BusinessDayTest, AStartSpendsTheGasAndRecordsTheDayOnceWhateverTheRepeats) {
    std::string ticket = Player("alice", {{"14", 3}, {"1", 2}});
    auto started = Start(ticket, "start-1");
    ASSERT_TRUE(started.ok) << started.error.Report();
    const DayStarted& day = started.value;
    EXPECT_EQ(day.dayId.size(), 32u);
    EXPECT_EQ(day.dayId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(day.operationId, "start-1");
    EXPECT_FALSE(day.repeated);
    EXPECT_EQ(day.changes.at("FG"), -5);
    // The guided day was free, so 30 less 5 leaves 25.
    EXPECT_EQ(day.balances.at("FG"), 25);
    EXPECT_EQ(day.startedAt, clock_->Now().count());
    EXPECT_FALSE(day.boost);
    EXPECT_EQ(day.levels, Levels({{1, 2}, {14, 3}}));
    EXPECT_EQ(Balance(ticket, "FG"), 25);

    // A lost answer: the same id answers the same day and spends nothing more.
    clock_->Advance(std::chrono::seconds(3));
    // The retry asks for a boost on purpose. The operation id decides the answer, so the changed
    // argument must neither charge 10 gas nor alter the day, and `startedAt` stays put although
    // three seconds have passed.
    auto again = Start(ticket, "start-1", true);
    ASSERT_TRUE(again.ok) << again.error.Report();
    EXPECT_TRUE(again.value.repeated);
    EXPECT_EQ(again.value.dayId, day.dayId);
    EXPECT_EQ(again.value.seed, day.seed);
    EXPECT_EQ(again.value.startedAt, day.startedAt);
    EXPECT_EQ(Balance(ticket, "FG"), 25);

    // Another start while the day is open names the open day and changes nothing.
    const int64_t ledger = LedgerRows();
    // The refusal carries the open day's id, so a caller can find the day that stands in the way.
    auto second = Start(ticket, "start-2", true);
    ASSERT_FALSE(second.ok);
    EXPECT_EQ(second.error.code, "conflict");
    EXPECT_NE(second.error.message.find(day.dayId), std::string::npos) << second.error.message;
    EXPECT_EQ(Balance(ticket, "FG"), 25);
    EXPECT_EQ(LedgerRows(), ledger);

    // Once abandoned, a boosted start costs twice the gas and draws a new day.
    ASSERT_TRUE(Abandon(ticket, day.dayId).ok);
    // "start-2" was refused above and is accepted now, so a refused start must not tie its
    // operation id to an outcome.
    auto boosted = Start(ticket, "start-2", true);
    ASSERT_TRUE(boosted.ok) << boosted.error.Report();
    EXPECT_TRUE(boosted.value.boost);
    EXPECT_EQ(boosted.value.changes.at("FG"), -10);
    EXPECT_NE(boosted.value.dayId, day.dayId);
    EXPECT_NE(boosted.value.seed, day.seed);
    // Abandoning gave nothing back: 25 less 10 is 15, where a refund of the first start would have
    // left 20.
    EXPECT_EQ(Balance(ticket, "FG"), 15);
}

TEST_P(BusinessDayTest, ARefusedStartSpendsNothingAndOpensNoDay) {
    struct Case {
        const char* what;
        const char* plantedLevel;  // stored for title skill 14 straight in the store, or none
        int64_t gasSpentBefore;
        bool boost;
        const char* code;
    };
    // Spending 25 of the 30 gas leaves 5, enough for a plain start but not for a boosted one at
    // 10; spending 30 leaves nothing. The planted levels need no spending, as those starts should
    // fail on the stored value while the gas is still there. The huge level would fit a 64-bit
    // integer, so its refusal rests on a range check and not on parsing.
    const Case cases[] = {
        {"a boosted start with 5 gas", nullptr, 25, true, "insufficient_funds"},
        {"a start with no gas", nullptr, 30, false, "insufficient_funds"},
        {"a negative stored level", "-1", 0, false, "storage_error"},
        {"a huge stored level", "1000000000000", 0, false, "storage_error"},
        {"a level that is not a whole number", "2.5", 0, false, "storage_error"},
        {"a level that is no number", "abc", 0, false, "storage_error"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new player for each case keeps spent gas and planted levels from reaching the next
        // one.
        std::string ticket = Player("p" + std::to_string(n++));
        if (c.plantedLevel != nullptr) {
            // Written as text, because values such as "abc" or "2.5" could not be put into the
            // integer levels that EditState works on.
            PlantLevel(StoreLocation(), PlayerOf(ticket), 14, c.plantedLevel);
        }
        if (c.gasSpentBefore > 0) {
            SpendGas(ticket, c.gasSpentBefore);
            // A fatal assertion inside a helper ends that helper alone, so the test has to ask
            // whether one failed before it goes on.
            ASSERT_FALSE(HasFatalFailure());
        }
        const int64_t gas = Balance(ticket, "FG");
        // Counted after the balance is read, so a row that the reading itself might add belongs to
        // the baseline.
        const int64_t ledger = LedgerRows();
        auto started = Start(ticket, "start", c.boost);
        ASSERT_FALSE(started.ok);
        EXPECT_EQ(started.error.code, c.code) << started.error.message;
        EXPECT_EQ(Balance(ticket, "FG"), gas);
        EXPECT_EQ(LedgerRows(), ledger);
        // A failed start must not leave a day behind, or the player would meet a conflict on the
        // next try.
        auto current = Current(ticket);
        ASSERT_TRUE(current.ok);
        EXPECT_FALSE(current.value.day);
    }
}

TEST_P(BusinessDayTest, CheckpointsKeepTheLatestStateAndAnotherMachineSeesTheDay) {
    std::string ticket = Player("alice", {{"5", 4}});
    auto day = Start(ticket, "start").value;
    auto empty = Current(ticket);
    ASSERT_TRUE(empty.ok && empty.value.day);
    // Zero stands for a day without a checkpoint, which is why sequence numbers sent by a client
    // have to start at 1.
    EXPECT_EQ(empty.value.day->seq, 0);
    EXPECT_FALSE(empty.value.day->state);

    // `answeredSeq` is the highest number stored so far, whichever number the call itself sent.
    struct Step {
        int64_t seq;
        const char* state;
        bool stored;
        int64_t answeredSeq;
    };
    // Numbers may skip, as 3 follows 1, but may not go back: 2 arrives late, is not stored, and is
    // answered with 3. Retries and late arrivals still succeed, so a client can tell them from
    // real errors by `stored`.
    const Step steps[] = {
        {1, R"({"openTime":148})", true, 1},
        {1, R"({"openTime":148})", false, 1},  // a retry
        {3, R"({"openTime":120,"selectCount":1})", true, 3},
        {2, R"({"openTime":130})", false, 3},  // an older one arriving late
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seq);
        auto kept = Checkpoint(ticket, day.dayId, step.seq, step.state);
        ASSERT_TRUE(kept.ok) << kept.error.Report();
        EXPECT_EQ(kept.value.stored, step.stored);
        EXPECT_EQ(kept.value.seq, step.answeredSeq);
        EXPECT_EQ(kept.value.dayId, day.dayId);
    }

    // A second login (another machine) is offered the same day from its last checkpoint.
    std::string elsewhere = Login("alice");
    // The new ticket belongs to the same player, so this reads what the service kept and nothing
    // from the first session.
    auto current = Current(elsewhere);
    ASSERT_TRUE(current.ok) << current.error.Report();
    ASSERT_TRUE(current.value.day);
    const OpenDay& open = *current.value.day;
    EXPECT_EQ(open.dayId, day.dayId);
    EXPECT_EQ(open.startedAt, day.startedAt);
    EXPECT_EQ(open.seed, day.seed);
    EXPECT_EQ(open.levels, Levels({{5, 4}}));
    EXPECT_EQ(open.seq, 3);
    EXPECT_EQ(open.state, R"({"openTime":120,"selectCount":1})");

    // Malformed checkpoints store nothing.
    struct Bad {
        int64_t seq;
        std::string state;
        const char* code;
    };
    // The entries with 9 use a number above the stored 3, so they would be accepted if their state
    // were good. In the last one the wrapping {"x":" and "} adds 8 bytes to a string that already
    // has the maximum length, putting the value 8 over the limit.
    const Bad bad[] = {
        {0, "{}", "invalid_argument"},
        {-4, "{}", "invalid_argument"},
        {9, "not json", "invalid_argument"},
        {9, "[1,2]", "invalid_argument"},
        {9, "", "invalid_argument"},
        {9, "{\"x\":\"" + std::string(SmallLimits().maxValueBytes, 'a') + "\"}", "limit_exceeded"},
    };
    for (const Bad& b : bad) {
        auto refused = Checkpoint(ticket, day.dayId, b.seq, b.state);
        ASSERT_FALSE(refused.ok) << b.state.substr(0, 20);
        EXPECT_EQ(refused.error.code, b.code);
    }
    // The id has the right form but names no day of this player, so it is a conflict and not an
    // invalid argument.
    auto forged = Checkpoint(ticket, std::string(32, 'a'), 10, "{}");
    EXPECT_EQ(forged.error.code, "conflict");
    // Still the last good checkpoint, after the six malformed calls and the forged one.
    EXPECT_EQ(Current(ticket).value.day->seq, 3);
}

TEST_P(BusinessDayTest, ASettlementPaysOnceUnderTheCeilingClosesTheDayAndClearsTheRecord) {
    std::string ticket = Player("alice");
    auto day = Start(ticket, "start").value;
    ASSERT_TRUE(Checkpoint(ticket, day.dayId, 1, R"({"burnGold":900})").ok);

    // No time has passed: the ceiling is 4,262 gold; above it nothing is paid and the day stays open.
    InventoryOf(ticket);  // every balance made, with its start grant
    // Counted after the inventory call, so that the start grants are not mistaken for rows written
    // by the refused settlement.
    const int64_t ledger = LedgerRows();
    // One gold over the ceiling is enough to be refused, and the answer names the limit.
    auto refused = Settle(ticket, {day.dayId, 4263, false, ""});
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, "payout_refused");
    EXPECT_NE(refused.error.message.find("4262"), std::string::npos) << refused.error.message;
    EXPECT_EQ(Balance(ticket, "BG"), 0);
    EXPECT_EQ(LedgerRows(), ledger);
    EXPECT_TRUE(Current(ticket).value.day);

    // Ten seconds later the same day may pay up to 5,830.
    clock_->Advance(std::chrono::seconds(10));
    // Ten seconds raise the ceiling by 1,568, from 4,262 to 5,830, and the payout takes it
    // exactly. The earlier refusal left the day open, which is why the same id can still be
    // settled.
    auto settled = Settle(ticket, {day.dayId, 5830, false, ""});
    ASSERT_TRUE(settled.ok) << settled.error.Report();
    EXPECT_EQ(settled.value.dayId, day.dayId);
    EXPECT_EQ(settled.value.code, "BG");
    EXPECT_EQ(settled.value.change, 5830);
    EXPECT_EQ(settled.value.balance, 5830);
    EXPECT_FALSE(settled.value.repeated);
    EXPECT_FALSE(settled.value.triple);
    EXPECT_EQ(Balance(ticket, "BG"), 5830);
    // The saved day is cleared to the JSON text null, held as a string, so the member itself is
    // still present.
    EXPECT_EQ(DataOf(ticket)["SaveData"], "null");
    EXPECT_FALSE(Current(ticket).value.day);

    // A repeat, whatever it asks, is the first answer and pays nothing.
    auto again = Settle(ticket, {day.dayId, 5, false, ""});
    ASSERT_TRUE(again.ok) << again.error.Report();
    EXPECT_TRUE(again.value.repeated);
    EXPECT_EQ(again.value.change, 5830);
    EXPECT_EQ(Balance(ticket, "BG"), 5830);
    // Nor can the settled day be checkpointed or abandoned.
    EXPECT_EQ(Checkpoint(ticket, day.dayId, 2, "{}").error.code, "conflict");
    EXPECT_EQ(Abandon(ticket, day.dayId).error.code, "conflict");
    EXPECT_TRUE(service_->Audit().empty());
}

// The ceiling follows the day's length on the service's clock: an honest day passes, a day that
// claims twice what it could have earned is refused, and so is anything above the opening's
// ceiling when the day is settled the moment it started.
TEST_P(BusinessDayTest, TheCeilingFollowsTheLengthOfTheDayOnTheServicesClock) {
    TitleDataSet shipped;
    // Load answers with a list of problems, so an empty list means the data was read.
    ASSERT_TRUE(TitleDataSet::Load(std::filesystem::path(BUNGEO_SOURCE_DIR) / "assets" / "TitleData",
                                   2'147'483'647, shipped)
                    .empty());
    // Takes the expected ceilings from the shared calculation on the shipped data, so the table
    // needs no copied totals. What the cases then pin down is that the service feeds it the right
    // levels, boost and elapsed seconds.
    auto ceiling = [&](const RepairLevels& levels, bool boost, int seconds) {
        auto value = DayCeiling(shipped.values, levels, boost, seconds);
        EXPECT_TRUE(value.ok) << value.error.Report();
        return value.value;
    };
    struct Case {
        const char* what;
        json levels;
        bool boost;
        int seconds;
        int64_t payout;
        bool paid;
    };
    // The ceiling is inclusive: the exact value is paid and one gold more is refused. With no time
    // passed it is 4,262 without levels, so three honest days' takings, 1,835 times 3 or 5,505,
    // are too much.
    const Case cases[] = {
        // A careful first day of the simulator: 38 guests served in 186 s of open time.
        {"an honest first day", json::object(), false, 186, 1835, true},
        {"an honest boosted day with upgrades", {{"14", 4}, {"1", 3}}, true, 290, 7700, true},
        {"the ceiling itself", json::object(), false, 186, ceiling({}, false, 186), true},
        {"twice the ceiling", json::object(), false, 186, 2 * ceiling({}, false, 186), false},
        {"one gold above it", json::object(), false, 186, ceiling({}, false, 186) + 1, false},
        {"settled at once after the start, at the opening's ceiling", json::object(), false, 0,
         ceiling({}, false, 0), true},
        {"settled at once after the start, an honest day's takings", json::object(), false, 0, 1835 * 3,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string ticket = Player("c" + std::to_string(n++), c.levels);
        auto day = Start(ticket, "start", c.boost);
        ASSERT_TRUE(day.ok) << day.error.Report();
        // The clock runs on from case to case, but each day starts at its current reading, so just
        // these seconds count towards the ceiling.
        clock_->Advance(std::chrono::seconds(c.seconds));
        InventoryOf(ticket);
        const int64_t ledger = LedgerRows();
        auto settled = Settle(ticket, {day.value.dayId, c.payout, false, ""});
        EXPECT_EQ(settled.ok, c.paid) << settled.error.Report();
        if (c.paid) {
            EXPECT_EQ(Balance(ticket, "BG"), c.payout);
        } else {
            EXPECT_EQ(settled.error.code, "payout_refused");
            EXPECT_EQ(Balance(ticket, "BG"), 0);
            // A refusal writes no ledger row and leaves the day open, so the player can still
            // settle for a lower amount.
            EXPECT_EQ(LedgerRows(), ledger);
            EXPECT_TRUE(Current(ticket).value.day);
        }
    }
}

// The first day a player starts is the guided one: free of fire gas and never boosted. The
// service knows it from the days it holds, so neither a second guided start, nor a repeat under
// another id, nor a player who already holds repair levels gets another free day.
TEST_P(BusinessDayTest, OnlyThePlayersFirstDayIsTheFreeGuidedDay) {
    std::string ticket = Login("newcomer");
    // A boost is requested but not granted: the guided day starts unboosted instead of being
    // refused.
    auto guided = Start(ticket, "first", true);
    ASSERT_TRUE(guided.ok) << guided.error.Report();
    EXPECT_TRUE(guided.value.tutorial);
    EXPECT_FALSE(guided.value.boost);
    // The gas entry is present even when nothing is spent, so a caller can look it up without a
    // special case.
    EXPECT_EQ(guided.value.changes.at("FG"), 0);
    EXPECT_EQ(Balance(ticket, "FG"), 30);
    // Its repeat is the same day, still free; a second start while it is open is refused.
    auto again = Start(ticket, "first", true);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.value.repeated);
    EXPECT_EQ(again.value.dayId, guided.value.dayId);
    EXPECT_EQ(Start(ticket, "second").error.code, "conflict");
    EXPECT_EQ(Balance(ticket, "FG"), 30);
    // It pays like any day, under the same ceiling.
    clock_->Advance(std::chrono::seconds(60));
    // Settling closes the guided day, which the first case below needs before the same player can
    // start again.
    ASSERT_TRUE(Settle(ticket, {guided.value.dayId, 50, false, ""}).ok);

    // Every later start costs, whichever way the first day ended.
    struct Case {
        const char* what;
        std::function<std::string()> player;
    };
    // Each player is built by a function, so the set-up runs inside the loop under its own trace.
    // The skipper reuses the operation id "first" and still gets a day of their own, so ids are
    // kept apart by player.
    const Case cases[] = {{"after a settled first day", [&] { return ticket; }},
                          {"after an abandoned first day (the guide skipped)",
                           [&] {
                               std::string skipper = Login("skipper");
                               auto day = Start(skipper, "first");
                               EXPECT_TRUE(day.ok && day.value.tutorial);
                               EXPECT_TRUE(Abandon(skipper, day.value.dayId).ok);
                               return skipper;
                           }},
                          {"a player who already holds repair levels", [&] {
                               // This player has never started a day, so it is the stored level
                               // alone that rules out the free one.
                               std::string veteran = Login("veteran");
                               EditState(StoreLocation(), PlayerOf(veteran), clock_->Now().count(),
                                         [](PlayerState& state) { state.levels[5] = 1; });
                               return veteran;
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string player = c.player();
        // Read before the start, so the check holds whatever gas the player's history has left.
        const int64_t gas = Balance(player, "FG");
        auto day = Start(player, "later");
        ASSERT_TRUE(day.ok) << day.error.Report();
        EXPECT_FALSE(day.value.tutorial);
        EXPECT_EQ(day.value.changes.at("FG"), -5);
        EXPECT_EQ(Balance(player, "FG"), gas - 5);
    }
}

TEST_P(BusinessDayTest, ATripleSettlementSpendsAReceiptAdvertEarnedDuringTheDay) {
    std::string ticket = Player("alice");
    auto day = Start(ticket, "start").value;
    // Moves on a second so that the advert is earned after the day began and not at the same
    // instant.
    clock_->Advance(std::chrono::seconds(1));
    std::string view = ReceiptView(ticket);
    // The request carries the base payout, and the service multiplies it: 1,000 becomes 3,000.
    auto settled = Settle(ticket, {day.dayId, 1000, true, view});
    ASSERT_TRUE(settled.ok) << settled.error.Report();
    EXPECT_TRUE(settled.value.triple);
    EXPECT_EQ(settled.value.change, 3000);
    EXPECT_EQ(Balance(ticket, "BG"), 3000);
    // The view paid; it pays nothing else.
    auto claim = Protocol::DecodeCurrencyChange(
        Raw("POST", Protocol::kAdvertClaim, ticket, Protocol::AdvertClaimRequest(view)));
    EXPECT_FALSE(claim.ok);
    EXPECT_EQ(Balance(ticket, "BG"), 3000);
}

TEST_P(BusinessDayTest, AnAbandonedDayIsClosedUnpaidAndARepeatAnswersTheSame) {
    std::string ticket = Player("alice");
    auto day = Start(ticket, "start").value;
    // The second pass finds the day already closed and has to give the same answer, so a client
    // that lost the first reply can simply ask again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto abandoned = Abandon(ticket, day.dayId);
        ASSERT_TRUE(abandoned.ok) << abandoned.error.Report();
        EXPECT_EQ(abandoned.value.dayId, day.dayId);
    }
    EXPECT_FALSE(Current(ticket).value.day);
    // An abandoned day has no stored payout to repeat, so settling it is a conflict, while
    // settling a settled day again returns the first answer.
    EXPECT_EQ(Settle(ticket, {day.dayId, 10, false, ""}).error.code, "conflict");
    EXPECT_EQ(Balance(ticket, "BG"), 0);
    // Another player's day is a conflict and a badly formed id an invalid argument, so the form of
    // the id is told apart from its ownership.
    EXPECT_EQ(Abandon(Login("bob"), day.dayId).error.code, "conflict");
    EXPECT_EQ(Abandon(ticket, "not-a-day").error.code, "invalid_argument");
}

// The day calls read their bodies as strictly as the others.
TEST_P(BusinessDayTest, MalformedDayBodiesAreRefused) {
    std::string ticket = Player("alice");
    const std::string dayId = Start(ticket, "start").value.dayId;
    struct Case {
        const char* path;
        std::string body;
    };
    // The bodies fail in three ways: a member of the wrong type, a required member left out, or
    // one the call does not know. `triple` and `viewId` also depend on each other, so sending
    // either without the other is refused.
    const Case cases[] = {
        {Protocol::kDayStart, R"({"operationId":"x","boost":1})"},
        {Protocol::kDayStart, R"({"boost":false})"},
        {Protocol::kDayStart, R"({"operationId":"x","cost":0})"},
        {Protocol::kDayCheckpoint, R"({"dayId":")" + dayId + R"(","seq":"1","state":"{}"})"},
        {Protocol::kDayCheckpoint, R"({"dayId":")" + dayId + R"(","seq":1,"state":{}})"},
        {Protocol::kDayAbandon, R"({"dayId":")" + dayId + R"(","reason":"x"})"},
        {Protocol::kDaySettle, R"({"dayId":")" + dayId + R"(","payout":"10"})"},
        {Protocol::kDaySettle, R"({"dayId":")" + dayId + R"(","payout":10,"triple":"yes"})"},
        {Protocol::kDaySettle, R"({"dayId":")" + dayId + R"(","payout":10,"viewId":"x"})"},
        {Protocol::kDaySettle, R"({"dayId":")" + dayId + R"(","payout":10,"triple":true})"},
        {Protocol::kDaySettle, R"({"dayId":")" + dayId + R"(","payout":10,"settlementId":"x"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Raw("POST", c.path, ticket, c.body).status, 400);
    }
    // This body is well formed, so the negative payout is turned down as a value, with its own
    // error code.
    EXPECT_EQ(Settle(ticket, {dayId, -1, false, ""}).error.code, "invalid_argument");
    EXPECT_EQ(Balance(ticket, "BG"), 0);
    // The day is still open and without a checkpoint, so none of the refused bodies was partly
    // applied.
    EXPECT_EQ(Current(ticket).value.day->seq, 0);
    EXPECT_EQ(Raw("GET", Protocol::kDayCurrent, "", "").status, 401);
}

TEST_P(BusinessDayTest, TheTypedClientCarriesEveryDayCall) {
    auto client = Client();
    ASSERT_TRUE(Await<LoginAnswer>(*client, [&](auto done) {
                    client->LoginWithCustomId("alice", TestSecretFor("alice"), true, done);
                }).ok);
    // This player has not been through the Player helper, so the first start here opens the guided
    // day.
    auto started = Await<DayStarted>(*client, [&](auto done) { client->StartDay("op-1", false, done); });
    ASSERT_TRUE(started.ok) << started.error.Report();
    const std::string dayId = started.value.dayId;
    // The checkpoint is read back through the client below, which shows that the state text
    // survives the trip both ways unchanged.
    auto kept = Await<DayCheckpoint>(*client,
                                     [&](auto done) { client->CheckpointDay(dayId, 1, R"({"a":1})", done); });
    ASSERT_TRUE(kept.ok && kept.value.stored) << kept.error.Report();
    auto open = Await<CurrentDay>(*client, [&](auto done) { client->GetOpenDay(done); });
    ASSERT_TRUE(open.ok && open.value.day);
    EXPECT_EQ(open.value.day->state, R"({"a":1})");
    auto settled = Await<DaySettled>(*client, [&](auto done) {
        client->SettleDay(DaySettleRequest{dayId, 40, false, ""}, done);
    });
    ASSERT_TRUE(settled.ok) << settled.error.Report();
    EXPECT_EQ(settled.value.balance, 40);
    // The first day is settled and can no longer be abandoned, so a second one is opened to
    // exercise that call.
    auto next = Await<DayStarted>(*client, [&](auto done) { client->StartDay("op-2", false, done); });
    ASSERT_TRUE(next.ok);
    auto abandoned =
        Await<DayAbandoned>(*client, [&](auto done) { client->AbandonDay(next.value.dayId, done); });
    EXPECT_TRUE(abandoned.ok) << abandoned.error.Report();
    // Having no open day is a successful answer with an empty `day`, not an error.
    auto none = Await<CurrentDay>(*client, [&](auto done) { client->GetOpenDay(done); });
    ASSERT_TRUE(none.ok);
    EXPECT_FALSE(none.value.day);
}

// Runs each test once per transport, so the in-process and HTTP paths are held to the same
// results.
INSTANTIATE_TEST_SUITE_P(BothTransports, BusinessDayTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace
}  // namespace service::testing
