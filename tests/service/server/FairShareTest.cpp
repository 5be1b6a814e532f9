// bungeo-server's shares per address and its rate limits: one address that opens every connection,
// holds every byte or never reads its answers leaves the others served; accounts, logins,
// settlements and advert loads come no faster than the limits let them, and weak ids are no way in.
// Several callers are several addresses of the loopback network (Linux routes all of 127/8 to lo).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "tests/service/server/RawConnection.h"
#include "tests/service/server/ServerFixture.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr auto kPatience = 10s;

class FairShareTest : public ServerProcessTest {
protected:
    int Serve(std::vector<std::string> extra = {}) {
        extra.push_back("--title-data");
        extra.push_back((dir_ / "td").string());
        return Launch(server_, extra);
    }

    /// One call on a connection of its own from `from`; the whole answer as it came.
    std::string Call(const char* from, const std::string& method, const std::string& path,
                     const std::string& ticket, const std::string& body) {
        RawConnection connection(port_, from);
        connection.Send(Request(method, path, ticket, body));
        return connection.Receive(kPatience);
    }

    static std::string Request(const std::string& method, const std::string& path, const std::string& ticket,
                               const std::string& body, bool close = true) {
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: t\r\n";
        if (close) {
            request += "Connection: close\r\n";
        }
        if (!ticket.empty()) {
            request += "Authorization: Bearer " + ticket + "\r\n";
        }
        return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    std::string LoginFrom(const char* from, const std::string& customId, bool create = true) {
        return Call(from, "POST", Protocol::kLogin, "",
                    Protocol::LoginRequest(customId, TestSecretFor(customId), create));
    }

    static std::string TicketOf(const std::string& answer) {
        auto body = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
        return body.is_object() && body.contains("ticket") ? body["ticket"].get<std::string>()
                                                           : std::string();
    }

    std::string Save(const char* from, const std::string& ticket) {
        return Call(from, "POST", Protocol::kPlayerDataUpdate, ticket,
                    Protocol::PlayerDataUpdateRequest({{"SaveData", "{\"day\":1}"}}).value);
    }

    ServerProcess server_;
    int port_ = 0;
};

// 400 connections that never finish their head, all from one address, against a server that serves
// 300: the address gets its share (256 by default) and is told 503 past it; a player from
// another address still logs in and saves, and the probe answers at once.
TEST_F(FairShareTest, OneAddressCannotTakeEveryConnection) {
    RawConnection::RaiseDescriptorLimit();
    port_ = Serve({"--max-connections", "300", "--header-timeout-ms", TlsTestMode::On() ? "30000" : "10000"});
    ASSERT_GT(port_, 0);
    std::vector<RawConnection> hogs;
    for (int i = 0; i < 400; ++i) {
        hogs.emplace_back(port_, "127.0.0.1");
        hogs.back().Send("POST /v1/login HTTP/1.1\r\nHost: t\r\n");
    }
    std::string refused = Call("127.0.0.1", "GET", "/health", "", "");
    EXPECT_EQ(RawConnection::Status(refused), 503) << refused;
    EXPECT_THAT(refused, HasSubstr("this address has as many connections open as it may"));

    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RawConnection::Status(Call("127.0.0.2", "GET", "/health", "", "")), 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    std::string login = LoginFrom("127.0.0.2", "neighbour");
    ASSERT_EQ(RawConnection::Status(login), 200) << login;
    EXPECT_EQ(RawConnection::Status(Save("127.0.0.2", TicketOf(login))), 200);
}

// One address sends the start of large bodies on many connections and stops: past its share of
// held bytes (32 MiB by default) it is told 503, long before the server's whole budget (256 MiB)
// is taken, so another address's save goes through.
TEST_F(FairShareTest, OneAddressCannotHoldEveryRequestByte) {
    RawConnection::RaiseDescriptorLimit();
    port_ = Serve({"--max-connections-per-address", "400"});
    ASSERT_GT(port_, 0);
    std::string hog = TicketOf(LoginFrom("127.0.0.1", "hog"));
    ASSERT_FALSE(hog.empty());
    const std::string part(900 * 1024, 'x');
    std::vector<RawConnection> partial;
    int accepted = 0;
    for (int i = 0; i < 300; ++i) {
        partial.emplace_back(port_, "127.0.0.1");
        std::string head = "POST /v1/player-data/update HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " + hog +
                           "\r\nContent-Length: 1000000\r\n\r\n{\"data\":{\"SaveData\":\"";
        if (partial.back().Send(head) && partial.back().Send(part)) {
            ++accepted;
        }
    }
    // Refused ones may take their bytes before they are told; the answers say it.
    int refused = 0;
    for (auto& connection : partial) {
        std::string said = connection.Receive(50ms);
        if (RawConnection::Status(said) == 503) {
            ++refused;
            EXPECT_THAT(said, HasSubstr("this address has as many requests and answers held"));
        }
    }
    EXPECT_GT(refused, 200) << accepted << " accepted";

    std::string login = LoginFrom("127.0.0.2", "neighbour");
    ASSERT_EQ(RawConnection::Status(login), 200) << login;
    std::string saved = Save("127.0.0.2", TicketOf(login));
    EXPECT_EQ(RawConnection::Status(saved), 200) << saved;
}

// A player holding 12 MiB asks for all of it on many connections and reads none of the answers:
// the address has at most its share of calls under way (8 here) and is told 503 past it, another
// address is served meanwhile, and once the answer deadline has passed the unread connections are
// closed and the address may call again.
TEST_F(FairShareTest, UnreadAnswersAreBoundedAndClosedAtTheirDeadline) {
    port_ = Serve({"--max-stored-bytes", std::to_string(16 << 20), "--max-calls-per-address", "8",
                   "--write-timeout-ms", "3000"});
    ASSERT_GT(port_, 0);
    std::string hoarder = TicketOf(LoginFrom("127.0.0.1", "hoarder"));
    ASSERT_FALSE(hoarder.empty());
    const std::string value(250 * 1024, 'v');
    for (int batch = 0; batch < 16; ++batch) {
        PlayerDataMap data;
        for (int k = 0; k < 3; ++k) {
            data["Slot" + std::to_string(batch * 3 + k)] = value;
        }
        std::string saved = Call("127.0.0.1", "POST", Protocol::kPlayerDataUpdate, hoarder,
                                 Protocol::PlayerDataUpdateRequest(data).value);
        ASSERT_EQ(RawConnection::Status(saved), 200) << saved.substr(0, 300);
    }
    const size_t answerBytes = 48 * value.size();

    std::vector<RawConnection> unread;
    for (int i = 0; i < 8; ++i) {
        unread.emplace_back(port_, "127.0.0.1");
        ASSERT_TRUE(unread.back().Send(Request("POST", Protocol::kPlayerDataGet, hoarder, "{}", false)));
    }
    const auto sent = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    std::string refused = Call("127.0.0.1", "GET", Protocol::kInventory, hoarder, "");
    EXPECT_EQ(RawConnection::Status(refused), 503) << refused;
    EXPECT_THAT(refused, HasSubstr("Retry-After:"));
    // Held answers or calls under way, whichever it meets first.
    EXPECT_THAT(refused, HasSubstr("this address has as many"));

    std::string other = LoginFrom("127.0.0.2", "reader");
    ASSERT_EQ(RawConnection::Status(other), 200) << other;
    EXPECT_EQ(RawConnection::Status(Call("127.0.0.2", "GET", Protocol::kInventory, TicketOf(other), "")),
              200);

    // Nothing read until the deadline has surely passed (it starts when an answer is ready, which
    // takes a while for 12 MiB): then each connection gives what the kernel had
    // buffered, and ends.
    std::this_thread::sleep_until(sent + 6500ms);
    for (auto& connection : unread) {
        std::string received;
        EXPECT_TRUE(connection.ClosedWithin(kPatience, &received)) << "an unread answer is held for ever";
        EXPECT_LT(received.size(), answerBytes) << "the answer was cut off at its deadline";
    }
    EXPECT_EQ(RawConnection::Status(Call("127.0.0.1", "GET", Protocol::kInventory, hoarder, "")), 200);
}

// Accounts from one address: 30 in a row, then one every two seconds. A player of an existing
// account still logs in from there (the game always asks to create), and another address creates
// as before.
TEST_F(FairShareTest, NewAccountsPerAddressAreRateLimited) {
    port_ = Serve();
    ASSERT_GT(port_, 0);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(RawConnection::Status(LoginFrom("127.0.0.3", "fresh-" + std::to_string(i))), 200) << i;
    }
    std::string held = LoginFrom("127.0.0.3", "fresh-30");
    EXPECT_EQ(RawConnection::Status(held), 429) << held;
    EXPECT_THAT(held, HasSubstr("Retry-After:"));
    EXPECT_THAT(held, HasSubstr("too many new accounts from this address"));
    EXPECT_EQ(RawConnection::Status(LoginFrom("127.0.0.3", "fresh-0")), 200) << "an existing account";
    EXPECT_EQ(RawConnection::Status(LoginFrom("127.0.0.4", "fresh-30")), 200);
}

// Settlements and advert loads from one address count together across its accounts.
TEST_F(FairShareTest, SettlementsAndAdvertLoadsPerAddressAreRateLimited) {
    port_ = Serve({"--settlements-per-address-burst", "3", "--settlements-per-address-per-minute", "1",
                   "--advert-loads-per-address-burst", "3", "--advert-loads-per-address-per-minute", "1"});
    ASSERT_GT(port_, 0);
    const std::string first = TicketOf(LoginFrom("127.0.0.5", "first"));
    const std::string second = TicketOf(LoginFrom("127.0.0.5", "second"));
    const std::string elsewhere = TicketOf(LoginFrom("127.0.0.6", "elsewhere"));
    struct Case {
        const char* what;
        const char* path;
        std::string body;
    };
    const Case cases[] = {
        {"settlements", Protocol::kDaySettle,
         Protocol::Encode(DaySettleRequest{std::string(32, 'a'), 0, false, ""})},
        {"advert loads", Protocol::kAdvertLoad,
         Protocol::AdvertLoadRequest("interstitial", "house-interstitial")},
    };
    for (const auto& c : cases) {
        for (const std::string* ticket : {&first, &second, &first}) {
            EXPECT_NE(RawConnection::Status(Call("127.0.0.5", "POST", c.path, *ticket, c.body)), 429)
                << c.what;
        }
        std::string held = Call("127.0.0.5", "POST", c.path, second, c.body);
        EXPECT_EQ(RawConnection::Status(held), 429) << c.what << held;
        EXPECT_THAT(held, HasSubstr(std::string("too many ") + c.what + " from this address"));
        EXPECT_NE(RawConnection::Status(Call("127.0.0.6", "POST", c.path, elsewhere, c.body)), 429) << c.what;
    }
}

// Accounts with ids anyone could guess: trying them, with or without asking to create, finds none
// of them, and the guessing address is held off after its burst of refusals.
TEST_F(FairShareTest, GuessedIdsOpenNoAccount) {
    port_ = Serve({"--login-failures-burst", "20"});
    ASSERT_GT(port_, 0);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(RawConnection::Status(LoginFrom("127.0.0.7", "user" + std::to_string(i))), 200);
    }
    int answered401 = 0, held = 0;
    for (int i = 0; i < 30; ++i) {
        const std::string id = "user" + std::to_string(i % 10);
        std::string body = i % 3 == 0 ? R"({"customId":")" + id + R"(","createAccount":true})"
                                      : Protocol::LoginRequest(id, TestSecretFor("guess"), i % 2 == 0);
        std::string answer = Call("127.0.0.8", "POST", Protocol::kLogin, "", body);
        EXPECT_TRUE(TicketOf(answer).empty()) << answer;
        int status = RawConnection::Status(answer);
        answered401 += status == 401;
        held += status == 429;
        EXPECT_TRUE(status == 400 || status == 401 || status == 429) << answer;
    }
    EXPECT_GT(answered401, 0);
    EXPECT_GT(held, 0) << "guessing is never held off";
    // The owners are not locked out by it.
    EXPECT_EQ(RawConnection::Status(LoginFrom("127.0.0.7", "user3")), 200);
}

}  // namespace
}  // namespace service::testing
