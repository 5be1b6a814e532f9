// Accounts on both transports: the secret a login needs beside the id, accounts from before secrets,
// logout, the bytes a player may store, and the rate limits per account.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "service/store/Store.h"
#include "tests/service/protocol/ProtocolFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

class AccountTest : public ProtocolTest {
protected:
    void Configure(ServiceOptions& options) override {
        options.limits.maxStoredBytes = 20 * 1024;
        // One every ten seconds after a burst of three, on the service's (manual) clock.
        options.limits.loginsPerAccount = {3, 6};
        options.limits.settlementsPerAccount = {3, 6};
        options.limits.advertLoadsPerAccount = {3, 6};
        options.limits.adoptFirstSecret = adoptFirstSecret_;
    }

    Result<LoginAnswer> LoginAs(const std::string& customId, const std::string& secret, bool create = true) {
        return Protocol::DecodeLogin(
            Raw("POST", Protocol::kLogin, "", Protocol::LoginRequest(customId, secret, create)));
    }

    /// An account as a build before secrets made it: an id, no secret.
    int64_t MakeAccountWithoutSecret(const std::string& customId) {
        auto db = OpenConnection(StoreLocation(), Connection::Access::ReadWrite);
        return Store(*db).CreatePlayer(customId, clock_->Now().count());
    }

    Result<Done> Update(const std::string& ticket, const PlayerDataMap& data) {
        return Protocol::DecodeUpdate(
            Raw("POST", Protocol::kPlayerDataUpdate, ticket, Protocol::PlayerDataUpdateRequest(data).value));
    }

    bool adoptFirstSecret_ = true;
};

TEST_P(AccountTest, ALoginNeedsTheSecretTheAccountWasMadeWith) {
    const std::string secret = TestSecretFor("alice");
    auto made = LoginAs("alice", secret);
    ASSERT_TRUE(made.ok) << made.error.Report();
    EXPECT_TRUE(made.value.newlyCreated);

    // Knowing the id is not enough, with or without asking to create the account.
    for (bool create : {false, true}) {
        auto guessed = LoginAs("alice", TestSecretFor("a guess"), create);
        ASSERT_FALSE(guessed.ok);
        EXPECT_EQ(guessed.error.code, errc::kUnauthorized);
        EXPECT_TRUE(guessed.value.ticket.empty());
    }
    // Guesses spend none of the account's own logins (three in a row here).
    auto again = LoginAs("alice", secret, false);
    ASSERT_TRUE(again.ok) << again.error.Report();
    EXPECT_TRUE(LoginAs("alice", secret, false).ok);
    EXPECT_FALSE(again.value.newlyCreated);
    EXPECT_EQ(again.value.playerId, made.value.playerId);

    // Only a digest of the secret is stored.
    auto db = OpenConnection(StoreLocation(), Connection::Access::ReadOnly);
    const std::string stored = Store(*db).PlayerSecretHash(std::stoll(made.value.playerId));
    EXPECT_EQ(stored.size(), 64u);
    EXPECT_NE(stored, secret);
}

TEST_P(AccountTest, AnAccountFromBeforeSecretsTakesTheFirstSecretItLogsInWith) {
    const int64_t player = MakeAccountWithoutSecret("player-old");
    const std::string first = TestSecretFor("first");
    auto adopted = LoginAs("player-old", first, false);
    ASSERT_TRUE(adopted.ok) << adopted.error.Report();
    EXPECT_FALSE(adopted.value.newlyCreated);
    EXPECT_EQ(adopted.value.playerId, std::to_string(player));

    // From then on it is an account like any other: another secret is refused, its own works.
    auto other = LoginAs("player-old", TestSecretFor("second"));
    ASSERT_FALSE(other.ok);
    EXPECT_EQ(other.error.code, errc::kUnauthorized);
    EXPECT_TRUE(LoginAs("player-old", first).ok);
}

class NoAdoptionTest : public AccountTest {
protected:
    void SetUp() override {
        adoptFirstSecret_ = false;
        AccountTest::SetUp();
    }
};

TEST_P(NoAdoptionTest, AnAccountWithoutASecretCannotLogInWhenAdoptionIsOff) {
    MakeAccountWithoutSecret("player-old");
    auto refused = LoginAs("player-old", TestSecretFor("first"));
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, errc::kUnauthorized);
    // New accounts are made as ever.
    EXPECT_TRUE(LoginAs("player-new", TestSecretFor("new")).ok);
}

TEST_P(AccountTest, LogoutEndsItsOwnTicketOnly) {
    const std::string kept = Login("alice");
    const std::string ended = Login("alice");
    auto out = Protocol::DecodeLoggedOut(Raw("POST", Protocol::kLogout, ended, ""));
    ASSERT_TRUE(out.ok) << out.error.Report();

    auto refused = Protocol::DecodeInventory(Raw("GET", Protocol::kInventory, ended, ""));
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, errc::kUnauthorized);
    EXPECT_EQ(Protocol::DecodeError(Raw("POST", Protocol::kLogout, ended, "")).code, errc::kUnauthorized);
    EXPECT_TRUE(Protocol::DecodeInventory(Raw("GET", Protocol::kInventory, kept, "")).ok);

    // The typed client forgets its ticket with it.
    auto client = Client();
    ASSERT_TRUE(Await<LoginAnswer>(*client, [&](auto done) {
                    client->LoginWithCustomId("bob", TestSecretFor("bob"), true, done);
                }).ok);
    ASSERT_TRUE(Await<Done>(*client, [&](auto done) { client->Logout(done); }).ok);
    auto after = Await<Inventory>(*client, [&](auto done) { client->GetInventory(done); });
    ASSERT_FALSE(after.ok);
    EXPECT_EQ(after.error.code, errc::kUnauthorized);
}

TEST_P(AccountTest, StoredBytesPerPlayerAreBoundedAndAnUpdatePastThemStoresNothing) {
    const std::string ticket = Login("alice");
    const std::string eightK(8 * 1024, 'x');
    ASSERT_TRUE(Update(ticket, {{"A", eightK}}).ok);
    ASSERT_TRUE(Update(ticket, {{"B", eightK}}).ok);

    // 3 x 8 KiB is past 20 KiB: refused whole, the small key with it.
    auto refused = Update(ticket, {{"C", eightK}, {"D", "small"}});
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.code, errc::kPayloadTooLarge);
    EXPECT_THAT(refused.error.message, HasSubstr("at most 20480 bytes"));
    EXPECT_EQ(OwnDataOf(ticket), (PlayerDataMap{{"A", eightK}, {"B", eightK}}));

    // A value replaced counts once, at its new size: shrinking one makes room for another.
    ASSERT_TRUE(Update(ticket, {{"B", eightK}}).ok);
    ASSERT_TRUE(Update(ticket, {{"A", "short"}}).ok);
    ASSERT_TRUE(Update(ticket, {{"C", eightK}}).ok);
    // The bound is the player's own.
    EXPECT_TRUE(Update(Login("bob"), {{"A", eightK}, {"B", eightK}}).ok);
}

TEST_P(AccountTest, LoginsSettlementsAndAdvertLoadsAreRateLimitedPerAccount) {
    std::map<std::string, std::string> tickets;
    auto ticketOf = [&](const std::string& name) -> const std::string& {
        if (!tickets.count(name)) {
            tickets[name] = Login(name);
        }
        return tickets[name];
    };
    struct Case {
        const char* what;
        std::function<WireResponse(const std::string& name)> call;
    };
    const Case cases[] = {
        {"login",
         [&](const std::string& name) {
             return Raw("POST", Protocol::kLogin, "",
                        Protocol::LoginRequest(name, TestSecretFor(name), true));
         }},
        {"settlement",
         [&](const std::string& name) {
             DaySettleRequest settle{std::string(32, 'a'), 0, false, ""};
             return Raw("POST", Protocol::kDaySettle, ticketOf(name), Protocol::Encode(settle));
         }},
        {"advert load",
         [&](const std::string& name) {
             return Raw("POST", Protocol::kAdvertLoad, ticketOf(name),
                        Protocol::AdvertLoadRequest("interstitial", "house-interstitial"));
         }},
    };
    const int kTooMany = Protocol::StatusFor(errc::kTooManyRequests);
    for (const auto& c : cases) {
        // Logins spend their own budget: a fresh pair of accounts for each kind.
        const std::string name = std::string("busy-") + c.what[0];
        const std::string other = std::string("calm-") + c.what[0];
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(c.call(name).status, kTooMany) << c.what << " " << i;
        }
        WireResponse refused = c.call(name);
        EXPECT_EQ(refused.status, kTooMany) << c.what;
        EXPECT_THAT(Protocol::DecodeError(refused).message, HasSubstr("for this account")) << c.what;
        EXPECT_NE(c.call(other).status, kTooMany) << c.what << ": another account is not held off";
        clock_->Advance(10s);
        EXPECT_NE(c.call(name).status, kTooMany) << c.what << ": one earned back after 10 s";
        EXPECT_EQ(c.call(name).status, kTooMany) << c.what;
        clock_->Advance(60s);
    }
}

INSTANTIATE_TEST_SUITE_P(BothTransports, AccountTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);
INSTANTIATE_TEST_SUITE_P(BothTransports, NoAdoptionTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), KindName);

}  // namespace
}  // namespace service::testing
