/*
 * Checks house adverts at two levels: the catalog that reads card files from a directory, and the
 * load, report and claim calls made through the protocol. A view is loaded, watched on the test
 * clock, reported as earned or closed, and then claimed for currency. Each step depends on what
 * the service stored for the one before, so the tests move the shared clock between calls to cross
 * countdowns, cooldowns, days and months. The protocol tests run over both an in-process and an
 * HTTP transport.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "service/adverts/AdvertCatalog.h"
#include "tests/service/protocol/ProtocolFixture.h"

namespace service::testing {

namespace {

using nlohmann::json;

// Both arguments are spliced in unescaped, so `extra` has to start with its own comma: passing ,
// "weight": 0 puts that member after the image and before the closing brace.
std::string Card(const std::string& image, const std::string& extra = "") {
    return R"({"title": "카드", "text": "설명", "image": ")" + image + "\"" + extra + "}";
}

}  // namespace

TEST(AdvertCatalogTest, ReadsOnlyPlainCardsInsideItsDirectory) {
    ScratchDir dir;
    const auto cards = dir / "cards";
    WriteCard(cards, "good", Card("good.png"));
    WriteCard(cards, "rewarded-only", Card("rewarded-only.png", R"(, "formats": ["rewarded"], "weight": 7)"));
    // These images really exist, so the cards naming them can fail for their path or file type but
    // not for a missing file. The link sits inside the directory under an ordinary name, which
    // leaves its being a link as the reason to refuse it.
    WriteFile(dir / "outside.png", TinyPng());
    WriteFile(dir / "secret.png", TinyPng());
    std::filesystem::create_symlink(dir / "secret.png", cards / "linked.png");
    WriteFile(cards / "sub" / "deep.png", TinyPng());
    struct Bad {
        const char* id;
        std::string json;
        // Text that the reported problem has to contain, which ties the refusal to its intended
        // cause.
        const char* problem;
    };
    // Each entry breaks one rule. No file is written for .hidden.png or not-png.txt, yet both
    // expect the name complaint, so the name has to be judged before the file is looked for.
    const std::vector<Bad> bad = {
        {"escape", Card("../outside.png"), "bare name"},
        {"absolute", Card((dir / "outside.png").string()), "bare name"},
        {"folder", Card("sub/deep.png"), "bare name"},
        {"hidden", Card(".hidden.png"), "bare name"},
        {"link", Card("linked.png"), "not a plain file"},
        {"missing", Card("nothing.png"), "does not exist"},
        {"not-png", Card("not-png.txt"), "bare name"},
        {"no-title", R"({"image": "good.png"})", "\"title\" is missing"},
        {"bad-format", Card("good.png", R"(, "formats": ["banner"])"), "\"formats\""},
        {"bad-weight", Card("good.png", R"(, "weight": 0)"), "\"weight\""},
        {"bad-month", Card("good.png", R"(, "months": [13])"), "\"months\""},
        {"broken", "{not json", "broken.json"},
    };
    for (const Bad& b : bad) {
        WriteFile(cards / (std::string(b.id) + ".json"), b.json);
    }
    // The name passes as a PNG but the bytes do not, so the loader has to look at the content.
    // This card stays out of `bad` and accounts for the extra one in the problem count.
    WriteFile(cards / "fake.png", "GIF89a and then some more bytes");
    WriteFile(cards / "fake.json", Card("fake.png"));

    const AdvertCatalog::Loaded loaded = AdvertCatalog::Load(cards, 1024);
    std::vector<std::string> ids;
    for (const auto& card : loaded.cards) {
        ids.push_back(card.id);
    }
    // The comparison is ordered, and the checks on cards[1] below rely on that order.
    EXPECT_EQ(ids, (std::vector<std::string>{"good", "rewarded-only"}));
    EXPECT_FALSE(loaded.cards[1].interstitial);
    EXPECT_EQ(loaded.cards[1].weight, 7);
    // Twelve bad entries plus the fake image make 13. An exact count also shows that neither
    // accepted card raised a problem and that no bad one was reported twice.
    ASSERT_EQ(loaded.problems.size(), bad.size() + 1);
    for (const Bad& b : bad) {
        bool named = false;
        for (const auto& problem : loaded.problems) {
            named = named || (problem.starts_with(std::string(b.id) + ".json:") &&
                              problem.find(b.problem) != std::string::npos);
        }
        EXPECT_TRUE(named) << b.id;
    }
    // The same directory yields two cards with a limit of 1024 and none with 10, so the second
    // argument alone decides here.
    const auto tooBig = AdvertCatalog::Load(cards, 10);
    EXPECT_TRUE(tooBig.cards.empty());
    EXPECT_FALSE(AdvertCatalog::Load(dir / "none", 1024).problems.empty());
}

// On the shipped title data: the free-gold box pays 100 to 300 gold once a day with a 600 s
// cooldown, the free-gem box 1 to 3 gems three times a day, the fire-gas advert 5 gas.
class AdvertProtocolTest : public ProtocolTest {
protected:
    static constexpr const char* kGold = "house-rewarded-burngold";
    static constexpr const char* kGem = "house-rewarded-burngem";
    static constexpr const char* kRefresh = "house-rewarded-refresh";

    void WriteTitleData(const std::filesystem::path& dir) override { CopyShippedTitleData(dir); }
    void Configure(ServiceOptions& options) override {
        const auto cards = dir_ / "cards";
        // One card per format keeps the choice predictable: a rewarded view shows "tip", and an
        // interstitial can show "winter" in month 12 alone.
        WriteCard(cards, "tip", Card("tip.png", R"(, "formats": ["rewarded"])"));
        WriteCard(cards, "winter", Card("winter.png", R"(, "months": [12], "formats": ["interstitial"])"));
        options.adverts.dir = cards;
        options.adverts.rewardedSeconds = 5;
        options.adverts.interstitialSkipSeconds = 2;
        options.adverts.maxReward = 500;
        // Copied from the member at this moment, so a derived fixture has to set `fillPercent`
        // before it calls this method.
        options.adverts.fillPercent = fillPercent;
    }

    Result<AdvertView> Load(const std::string& ticket, const std::string& format,
                            const std::string& unit = "house-rewarded-burngold") {
        return Protocol::DecodeAdvertView(
            Raw("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest(format, unit)));
    }
    Result<Done> Report(const std::string& ticket, const std::string& viewId, const std::string& outcome) {
        return Protocol::DecodeReported(
            Raw("POST", Protocol::kAdvertReport, ticket, Protocol::AdvertReportRequest(viewId, outcome)));
    }
    Result<CurrencyChange> Claim(const std::string& ticket, const std::string& viewId) {
        return Protocol::DecodeCurrencyChange(
            Raw("POST", Protocol::kAdvertClaim, ticket, Protocol::AdvertClaimRequest(viewId)));
    }
    /// A view of `unit` loaded, watched for its countdown and reported earned.
    std::string Earned(const std::string& ticket, const std::string& unit) {
        auto view = Load(ticket, "rewarded", unit);
        // A plain EXPECT, because the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(view.ok) << view.error.Report();
        // Matches `rewardedSeconds` exactly. The clock is shared, so each call also moves every
        // running cooldown on by five seconds.
        clock_->Advance(std::chrono::seconds(5));
        EXPECT_TRUE(Report(ticket, view.value.viewId, "earned").ok);
        return view.value.viewId;
    }

    int fillPercent = 100;
};

// Sets the rate to zero first and then reuses the base configuration, which copies it into the
// options; the other order would leave the rate at 100.
class AdvertNoFillTest : public AdvertProtocolTest {
protected:
    void Configure(ServiceOptions& options) override {
        fillPercent = 0;
        AdvertProtocolTest::Configure(options);
    }
};

TEST_P(AdvertProtocolTest, AnEarnedViewPaysWhatItsKindFixesOnceHoweverOftenItIsClaimed) {
    const std::string player = Login("viewer");
    auto view = Load(player, "rewarded");
    ASSERT_TRUE(view.ok) << view.error.Report();
    EXPECT_EQ(view.value.cardId, "tip");
    EXPECT_EQ(view.value.image, TinyPng()) << "the image travels intact";
    EXPECT_EQ(view.value.countdownSeconds, 5);
    EXPECT_EQ(view.value.viewId.size(), 32u);

    // Not earned yet: nothing to pay; and it cannot be earned before its countdown has run.
    EXPECT_EQ(Claim(player, view.value.viewId).error.code, errc::kConflict);
    // Probes the edge of the 5 s countdown: 4,999 ms is refused, and one more millisecond makes
    // exactly 5,000 and is accepted. The refused report must not use up the view, or the later one
    // would fail.
    clock_->Advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(Report(player, view.value.viewId, "earned").error.code, errc::kConflict);
    EXPECT_EQ(Claim(player, view.value.viewId).error.code, errc::kConflict) << "it stays unearned";
    clock_->Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(Report(player, view.value.viewId, "earned").ok);
    EXPECT_EQ(Report(player, view.value.viewId, "closed").error.code, errc::kConflict) << "reported once";

    auto paid = Claim(player, view.value.viewId);
    ASSERT_TRUE(paid.ok) << paid.error.Report();
    EXPECT_EQ(paid.value.code, "BG");
    EXPECT_GE(paid.value.change, 100);
    EXPECT_LE(paid.value.change, 300);
    auto again = Claim(player, view.value.viewId);
    ASSERT_TRUE(again.ok) << "a repeat after a lost answer gets the first answer";
    EXPECT_EQ(again.value.balance, paid.value.balance);
    // The balance began at zero, so equality with a single change proves that the second claim
    // added nothing.
    EXPECT_EQ(Balance(player, "BG"), paid.value.change);
    EXPECT_EQ(json::parse(DataOf(player).at("GameData"))["freeGoldCount_AD"], 0);

    // Another player cannot claim or report this view.
    const std::string other = Login("other");
    // A foreign view is answered as not found, not as a conflict, unlike the owner's own unearned
    // view.
    EXPECT_EQ(Claim(other, view.value.viewId).error.code, errc::kNotFound);
    EXPECT_EQ(Report(other, view.value.viewId, "earned").error.code, errc::kNotFound);
    EXPECT_EQ(Balance(other, "BG"), 0);
}

TEST_P(AdvertProtocolTest, TheGemBoxPaysGems) {
    const std::string player = Login("gems");
    auto paid = Claim(player, Earned(player, kGem));
    ASSERT_TRUE(paid.ok) << paid.error.Report();
    EXPECT_EQ(paid.value.code, "BD");
    EXPECT_GE(paid.value.change, 1);
    EXPECT_LE(paid.value.change, 3);
}

// The cooldown starts when a view earns; while it runs no view of the kind loads or earns, and a
// kind's uses of the day are its cap whatever the client keeps.
TEST_P(AdvertProtocolTest, CooldownsAndDailyCapsAreTheServicesOwn) {
    const std::string player = Login("capped");
    // Timeline: this view loads at 0 s, the next one earns at 5 s and starts the 600 s cooldown,
    // and this one is reported at 10 s. Its own countdown is long over by then, so the cooldown is
    // what refuses it.
    auto early = Load(player, "rewarded", kGold);  // loaded before the first one earns
    ASSERT_TRUE(early.ok);
    ASSERT_TRUE(Claim(player, Earned(player, kGold)).ok);
    const int64_t gold = Balance(player, "BG");

    auto cooling = Load(player, "rewarded", kGold);
    EXPECT_EQ(cooling.error.code, errc::kLimitReached) << cooling.error.Report();
    clock_->Advance(std::chrono::seconds(5));
    EXPECT_EQ(Report(player, early.value.viewId, "earned").error.code, errc::kLimitReached)
        << "a view loaded earlier earns nothing during the cooldown";
    EXPECT_EQ(Claim(player, early.value.viewId).error.code, errc::kConflict);
    json record = json::parse(DataOf(player).at("GameData"));
    EXPECT_EQ(record["delay_free_gold_check"], true);
    // The cooldown has run for 5 of its 600 s, leaving about 595.
    EXPECT_GT(record["delay_free_gold"].get<double>(), 590.0);

    // Now 605 s after the earning, past the cooldown, so a refusal here can come from the daily
    // cap.
    clock_->Advance(std::chrono::seconds(600));
    auto capped = Load(player, "rewarded", kGold);
    EXPECT_EQ(capped.error.code, errc::kLimitReached) << "the free-gold box is once a day";
    EXPECT_EQ(Balance(player, "BG"), gold);

    // Another kind has its own cooldown and cap; a refresh pays no currency.
    const std::string refresh = Earned(player, kRefresh);
    EXPECT_EQ(Claim(player, refresh).error.code, errc::kInvalidArgument);

    clock_->Advance(std::chrono::hours(24));  // the next day refills the box
    EXPECT_TRUE(Load(player, "rewarded", kGold).ok);
}

TEST_P(AdvertProtocolTest, ClosedViewsAndBadClaimsPayNothing) {
    const std::string player = Login("closer");
    auto closed = Load(player, "rewarded");
    ASSERT_TRUE(closed.ok);
    ASSERT_TRUE(Report(player, closed.value.viewId, "closed").ok);
    EXPECT_EQ(Claim(player, closed.value.viewId).error.code, errc::kConflict);

    clock_->Advance(std::chrono::hours(24 * 20));  // December, when the interstitial card shows
    auto interstitial = Load(player, "interstitial", "house-interstitial");
    ASSERT_TRUE(interstitial.ok) << interstitial.error.Report();
    EXPECT_EQ(interstitial.value.skipSeconds, 2);
    clock_->Advance(std::chrono::seconds(5));
    EXPECT_EQ(Report(player, interstitial.value.viewId, "earned").error.code, errc::kInvalidArgument);
    EXPECT_EQ(Claim(player, interstitial.value.viewId).error.code, errc::kInvalidArgument);

    // This view is really claimable, so the first two bodies below fail for their extra member.
    // Were such a member ignored, the claim would pay and the zero balance at the end would catch
    // it.
    const std::string earned = Earned(player, kGold);
    struct Case {
        std::string body;
        const char* code;
    };
    // The two made-up ids differ in form: one is not shaped like a view id and is invalid, the
    // other has the right 32 characters but matches no view.
    const std::vector<Case> cases = {
        {R"({"viewId":")" + earned + R"(","code":"BD"})", errc::kBadRequest},
        {R"({"viewId":")" + earned + R"(","amount":100000})", errc::kBadRequest},
        {R"({"viewId":"not-a-view"})", errc::kInvalidArgument},
        {R"({"viewId":")" + std::string(32, 'a') + R"("})", errc::kNotFound},
        {R"({})", errc::kBadRequest},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Protocol::DecodeError(Raw("POST", Protocol::kAdvertClaim, player, c.body)).code, c.code)
            << c.body;
    }
    EXPECT_EQ(Balance(player, "BG"), 0);

    // Members a call does not know are refused rather than ignored; a unit fixes its format.
    auto strict = Raw("POST", Protocol::kAdvertLoad, player,
                      R"({"format": "rewarded", "unit": "house-rewarded-burngold", "reward": 1000})");
    EXPECT_EQ(Protocol::DecodeError(strict).code, errc::kBadRequest);
    EXPECT_EQ(Load(player, "banner").error.code, errc::kInvalidArgument);
    EXPECT_EQ(Load(player, "rewarded", "house-test").error.code, errc::kInvalidArgument);
    // The mismatch is tried in both directions, a rewarded unit as an interstitial and the
    // reverse.
    EXPECT_EQ(Load(player, "interstitial", kGold).error.code, errc::kInvalidArgument);
    EXPECT_EQ(Load(player, "rewarded", "house-interstitial").error.code, errc::kInvalidArgument);
}

TEST_P(AdvertProtocolTest, SeasonalCardsShowOnlyInTheirMonths) {
    const std::string player = Login("season");
    // The clock starts in November: the only interstitial card is December's.
    EXPECT_EQ(Load(player, "interstitial", "house-interstitial").error.code, errc::kNoFill);
    clock_->Advance(std::chrono::hours(24 * 20));
    auto december = Load(player, "interstitial", "house-interstitial");
    ASSERT_TRUE(december.ok) << december.error.Report();
    EXPECT_EQ(december.value.cardId, "winter");
}

TEST_P(AdvertNoFillTest, AFillRateOfZeroNeverServes) {
    const std::string player = Login("unlucky");
    // Several tries, since a small non-zero rate could refuse a single load by chance.
    for (int i = 0; i < 5; ++i) {
        auto view = Load(player, "rewarded");
        EXPECT_EQ(view.error.code, errc::kNoFill);
        // An out-of-season card gives the same code, so the message has to show that the rate was
        // the cause.
        EXPECT_NE(view.error.message.find("fill rate"), std::string::npos);
    }
}

// A value-parameterised suite runs only where it is instantiated, and a derived fixture does not
// inherit this, so each of the two has its own line.
INSTANTIATE_TEST_SUITE_P(BothTransports, AdvertProtocolTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);
INSTANTIATE_TEST_SUITE_P(BothTransports, AdvertNoFillTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace service::testing
