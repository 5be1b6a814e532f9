/*
 * Checks house adverts from the card files on disk to the reward in a player's balance. The
 * catalog test loads a directory of good and faulty cards directly. The protocol tests run over
 * both transports and follow a view through its calls: load gives a view id, report records the
 * outcome, and claim pays only for a view reported as earned. Configure writes the cards and
 * limits, and the manual clock decides which seasonal cards are on show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "service/adverts/AdvertCatalog.h"
#include "tests/service/protocol/ProtocolFixture.h"

namespace service::testing {

namespace {

std::string Card(const std::string& image, const std::string& extra = "") {
    // The extra text goes in just before the closing brace, so it has to start with a comma of its
    // own.
    return R"({"title": "카드", "text": "설명", "image": ")" + image + "\"" + extra + "}";
}

}  // namespace

TEST(AdvertCatalogTest, ReadsOnlyPlainCardsInsideItsDirectory) {
    ScratchDir dir;
    const auto cards = dir / "cards";
    WriteCard(cards, "good", Card("good.png"));
    WriteCard(cards, "rewarded-only", Card("rewarded-only.png", R"(, "formats": ["rewarded"], "weight": 7)"));
    // These are real images, so a card pointing at one is refused because of where it lies or how
    // it is reached, not because of its contents.
    WriteFile(dir / "outside.png", TinyPng());
    WriteFile(dir / "secret.png", TinyPng());
    std::filesystem::create_symlink(dir / "secret.png", cards / "linked.png");
    WriteFile(cards / "sub" / "deep.png", TinyPng());
    struct Bad {
        const char* id;
        std::string json;
        const char* problem;
    };
    // Each entry has one fault and a text its problem must contain. The id becomes the file name,
    // which is how a problem is matched to its card further down.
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
    // The name ends in .png but the bytes start like a GIF, so this card passes the name check and
    // has to fail on content.
    WriteFile(cards / "fake.png", "GIF89a and then some more bytes");
    WriteFile(cards / "fake.json", Card("fake.png"));

    const AdvertCatalog::Loaded loaded = AdvertCatalog::Load(cards, 1024);
    std::vector<std::string> ids;
    for (const auto& card : loaded.cards) {
        ids.push_back(card.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"good", "rewarded-only"}));
    // Listing only \"rewarded\" under formats switches the interstitial format off.
    EXPECT_FALSE(loaded.cards[1].interstitial);
    EXPECT_EQ(loaded.cards[1].weight, 7);
    // One problem for each bad entry plus one for the fake image; a card that was reported twice
    // or silently skipped would break the count.
    ASSERT_EQ(loaded.problems.size(), bad.size() + 1);
    for (const Bad& b : bad) {
        bool named = false;
        for (const auto& problem : loaded.problems) {
            // The colon after the file name ties the problem to exactly this card.
            named = named || (problem.starts_with(std::string(b.id) + ".json:") &&
                              problem.find(b.problem) != std::string::npos);
        }
        EXPECT_TRUE(named) << b.id;
    }
    // Ten bytes is too small for any PNG, whose signature alone takes eight, so the size limit
    // rejects even the good cards.
    const auto tooBig = AdvertCatalog::Load(cards, 10);
    EXPECT_TRUE(tooBig.cards.empty());
    EXPECT_FALSE(AdvertCatalog::Load(dir / "none", 1024).problems.empty());
}

class AdvertProtocolTest : public ProtocolTest {
protected:
    void Configure(ServiceOptions& options) override {
        const auto cards = dir_ / "cards";
        WriteCard(cards, "tip", Card("tip.png", R"(, "formats": ["rewarded"])"));
        // The only interstitial card is limited to December, so an interstitial request in another
        // month finds nothing to show.
        WriteCard(cards, "winter", Card("winter.png", R"(, "months": [12], "formats": ["interstitial"])"));
        options.adverts.dir = cards;
        options.adverts.rewardedSeconds = 5;
        options.adverts.interstitialSkipSeconds = 2;
        options.adverts.maxReward = 500;
        // Read from the member when Configure runs, so a derived fixture has to set it before
        // calling this version.
        options.adverts.fillPercent = fillPercent;
    }

    Result<AdvertView> Load(const std::string& ticket, const std::string& format) {
        return Protocol::DecodeAdvertView(
            Raw("POST", Protocol::kAdvertLoad, ticket, Protocol::AdvertLoadRequest(format, "house-test")));
    }
    Result<Done> Report(const std::string& ticket, const std::string& viewId, const std::string& outcome) {
        return Protocol::DecodeReported(
            Raw("POST", Protocol::kAdvertReport, ticket, Protocol::AdvertReportRequest(viewId, outcome)));
    }
    // Claims are always made in BG, the currency whose balance the tests read.
    Result<CurrencyChange> Claim(const std::string& ticket, const std::string& viewId, int64_t amount) {
        return Protocol::DecodeCurrencyChange(
            Raw("POST", Protocol::kAdvertClaim, ticket, Protocol::AdvertClaimRequest(viewId, "BG", amount)));
    }

    int fillPercent = 100;
};

class AdvertNoFillTest : public AdvertProtocolTest {
protected:
    void Configure(ServiceOptions& options) override {
        // Set before the base call, which copies the value into the options. The cards stay the
        // same, so only the rate can stop them being served.
        fillPercent = 0;
        AdvertProtocolTest::Configure(options);
    }
};

TEST_P(AdvertProtocolTest, AnEarnedViewPaysOnceHoweverOftenItIsClaimed) {
    const std::string player = Login("viewer");
    auto view = Load(player, "rewarded");
    ASSERT_TRUE(view.ok) << view.error.Report();
    EXPECT_EQ(view.value.cardId, "tip");
    EXPECT_EQ(view.value.image, TinyPng()) << "the image travels intact";
    EXPECT_EQ(view.value.countdownSeconds, 5);
    EXPECT_EQ(view.value.viewId.size(), 32u);

    // Not earned yet: nothing to pay.
    EXPECT_EQ(Claim(player, view.value.viewId, 100).error.code, errc::kConflict);
    ASSERT_TRUE(Report(player, view.value.viewId, "earned").ok);
    // A view takes a single outcome, so a later \"closed\" cannot replace \"earned\".
    EXPECT_EQ(Report(player, view.value.viewId, "closed").error.code, errc::kConflict) << "reported once";

    auto paid = Claim(player, view.value.viewId, 100);
    ASSERT_TRUE(paid.ok) << paid.error.Report();
    EXPECT_EQ(paid.value.change, 100);
    // The same claim again succeeds but pays nothing more: the balance stays at 100 instead of
    // reaching 200.
    auto again = Claim(player, view.value.viewId, 100);
    ASSERT_TRUE(again.ok) << "a repeat after a lost answer gets the first answer";
    EXPECT_EQ(again.value.balance, paid.value.balance);
    EXPECT_EQ(Balance(player, "BG"), 100);

    // Another player cannot claim or report this view.
    const std::string other = Login("other");
    // To another player the view looks as if it did not exist, even though it has already been
    // paid to its owner.
    EXPECT_EQ(Claim(other, view.value.viewId, 100).error.code, errc::kNotFound);
    EXPECT_EQ(Report(other, view.value.viewId, "earned").error.code, errc::kNotFound);
    EXPECT_EQ(Balance(other, "BG"), 0);
}

TEST_P(AdvertProtocolTest, ClosedViewsAndBadClaimsPayNothing) {
    const std::string player = Login("closer");
    auto closed = Load(player, "rewarded");
    ASSERT_TRUE(closed.ok);
    ASSERT_TRUE(Report(player, closed.value.viewId, "closed").ok);
    EXPECT_EQ(Claim(player, closed.value.viewId, 10).error.code, errc::kConflict);

    clock_->Advance(std::chrono::hours(24 * 20));  // December, when the interstitial card shows
    auto interstitial = Load(player, "interstitial");
    ASSERT_TRUE(interstitial.ok) << interstitial.error.Report();
    EXPECT_EQ(interstitial.value.skipSeconds, 2);
    // Interstitials can be skipped and carry no reward, so \"earned\" is not a valid outcome for
    // them.
    EXPECT_EQ(Report(player, interstitial.value.viewId, "earned").error.code, errc::kInvalidArgument);

    auto earned = Load(player, "rewarded");
    ASSERT_TRUE(Report(player, earned.value.viewId, "earned").ok);
    struct Case {
        std::string viewId;
        int64_t amount;
        const char* code;
    };
    // The view is earned, so only the arguments can be at fault. Amounts 0 and 501 lie just
    // outside the range of 1 to 500. The first bad id has the wrong form, while the second has the
    // right length of 32 but belongs to no view.
    const std::vector<Case> cases = {
        {earned.value.viewId, 0, errc::kInvalidArgument},
        {earned.value.viewId, 501, errc::kInvalidArgument},
        {"not-a-view", 10, errc::kInvalidArgument},
        {std::string(32, 'a'), 10, errc::kNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Claim(player, c.viewId, c.amount).error.code, c.code) << c.viewId << " " << c.amount;
    }
    // Covers the closed view and all the refused claims above at once.
    EXPECT_EQ(Balance(player, "BG"), 0);

    // Members a call does not know are refused rather than ignored.
    auto strict = Raw("POST", Protocol::kAdvertLoad, player,
                      R"({"format": "rewarded", "unit": "house-test", "reward": 1000})");
    EXPECT_EQ(Protocol::DecodeError(strict).code, errc::kBadRequest);
    // An unknown format is an error in the request, unlike a known format with no card to show,
    // which gives kNoFill.
    EXPECT_EQ(Load(player, "banner").error.code, errc::kInvalidArgument);
}

TEST_P(AdvertProtocolTest, SeasonalCardsShowOnlyInTheirMonths) {
    const std::string player = Login("season");
    // The clock starts in November: the only interstitial card is December's.
    EXPECT_EQ(Load(player, "interstitial").error.code, errc::kNoFill);
    // Twenty days move the clock into December, and the ticket from before the jump must still be
    // accepted.
    clock_->Advance(std::chrono::hours(24 * 20));
    auto december = Load(player, "interstitial");
    ASSERT_TRUE(december.ok) << december.error.Report();
    EXPECT_EQ(december.value.cardId, "winter");
}

TEST_P(AdvertNoFillTest, AFillRateOfZeroNeverServes) {
    const std::string player = Login("unlucky");
    for (int i = 0; i < 5; ++i) {
        auto view = Load(player, "rewarded");
        EXPECT_EQ(view.error.code, errc::kNoFill);
        // The same code also means that no card fits, so the message is checked to tell the two
        // reasons apart.
        EXPECT_NE(view.error.message.find("fill rate"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(BothTransports, AdvertProtocolTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);
// A derived fixture's parameterized tests need their own instantiation; the one above does not
// cover them.
INSTANTIATE_TEST_SUITE_P(BothTransports, AdvertNoFillTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace service::testing
