#pragma once

// A running service behind either transport, so that every protocol test runs against both: the
// in-process transport, and the HTTP server on a free loopback port with the HTTP transport.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/api/Protocol.h"
#include "service/api/Service.h"
#include "service/client/BackendClient.h"
#include "service/client/HttpTransport.h"
#include "service/client/InProcessTransport.h"
#include "service/http/HttpServer.h"
#include "service/util/ManualClock.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/service/StoreHelpers.h"
#include "tests/service/TlsTestMode.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {

enum class TransportKind { InProcess, Http };

// GoogleTest needs parameter names that are unique and made of letters, digits or underscores. The
// result ends the test's full name, as in `/Http`.
inline std::string KindName(const ::testing::TestParamInfo<TransportKind>& info) {
    return info.param == TransportKind::InProcess ? "InProcess" : "Http";
}

/// Forwards to a transport that outlives it (the fixture's in-process service, shared by a client).
class BorrowedTransport : public Transport {
public:
    // Keeps only a reference, so the target must stay alive for as long as this object is used.
    explicit BorrowedTransport(Transport& target) : target_(target) {}
    WireResponse Send(const WireRequest& request) override { return target_.Send(request); }

private:
    Transport& target_;
};

class ProtocolTest : public ::testing::TestWithParam<TransportKind> {
protected:
    // Low enough for short inputs to cross: a fifth key in one update, a seventh key in total, or
    // a value of 8193 bytes.
    static ServiceLimits SmallLimits() {
        ServiceLimits limits;
        limits.maxBodyBytes = 64 * 1024;
        limits.maxValueBytes = 8 * 1024;
        limits.maxKeysPerUpdate = 4;
        limits.maxKeysTotal = 6;
        return limits;
    }

    /// The title data the service starts on; a suite may write its own.
    virtual void WriteTitleData(const std::filesystem::path& dir) { WriteFixtureTitleData(dir); }
    /// A suite's own service settings, applied before the service opens.
    virtual void Configure(ServiceOptions&) {}

    void SetUp() override {
        WriteTitleData(dir_ / "td");
        ServiceOptions options;
        options.databasePath = dir_ / "backend.sqlite";
        if (db_.Postgres()) {
            options.databaseUrl = db_.Location();
        }
        options.titleDataDir = dir_ / "td";
        options.limits = SmallLimits();
        options.clock = clock_;
        Configure(options);
        if (GetParam() == TransportKind::InProcess) {
            auto transport = std::make_unique<InProcessTransport>(options);
            ASSERT_TRUE(transport->GetService()) << transport->Problems().at(0);
            service_ = transport->GetService();
            transport_ = std::move(transport);
        } else {
            auto opened = Service::Open(options);
            ASSERT_TRUE(opened.service) << opened.problems.at(0);
            ownedService_ = std::move(opened.service);
            service_ = ownedService_.get();
            HttpServerOptions http{"127.0.0.1", 0, 8, "0.1.0"};
            if (TlsTestMode::On()) {
                http.tlsCertFile = TlsTestMode::Get().certFile;
                http.tlsKeyFile = TlsTestMode::Get().keyFile;
            }
            server_ = std::make_unique<HttpServer>(*service_, http);
            std::string error;
            ASSERT_TRUE(server_->Start(error)) << error;
            baseUrl_ = TestUrl(server_->Port());
            transport_ = std::make_unique<HttpTransport>(ClientOptions(baseUrl_));
        }
    }

    // Releases users before what they use: the transport, then the server that refers to the
    // service, then the service. In process, the first reset also destroys the service and the
    // other two do nothing.
    void TearDown() override {
        transport_.reset();
        server_.reset();
        ownedService_.reset();
    }

    /// A client on the fixture's service, answering at the next Poll.
    std::unique_ptr<BackendClient> Client() {
        BackendClient::Options options{true};
        if (GetParam() == TransportKind::InProcess) {
            Transport& shared = *transport_;
            return std::make_unique<BackendClient>(
                [&shared]() -> std::unique_ptr<Transport> {
                    return std::make_unique<BorrowedTransport>(shared);
                },
                options);
        }
        return BackendClient::Http(ClientOptions(baseUrl_), options);
    }

    // Skips the typed client, so tests can send bodies, tickets and paths that the client would
    // not produce.
    WireResponse Raw(const char* method, const char* path, const std::string& ticket,
                     const std::string& body) {
        return transport_->Send(WireRequest{method, path, ticket, body});
    }

    std::string Login(const std::string& customId) {
        auto answer = Protocol::DecodeLogin(Raw(
            "POST", Protocol::kLogin, "", Protocol::LoginRequest(customId, TestSecretFor(customId), true)));
        EXPECT_TRUE(answer.ok) << answer.error.Report();
        return answer.value.ticket;
    }

    Inventory InventoryOf(const std::string& ticket) {
        auto answer = Protocol::DecodeInventory(Raw("GET", Protocol::kInventory, ticket, ""));
        EXPECT_TRUE(answer.ok) << answer.error.Report();
        return answer.value;
    }

    int64_t Balance(const std::string& ticket, const std::string& code) {
        return InventoryOf(ticket).currencies[code].balance;
    }

    // A body without `keys` asks for all of the player's data.
    PlayerDataMap DataOf(const std::string& ticket) {
        auto answer = Protocol::DecodePlayerData(Raw("POST", Protocol::kPlayerDataGet, ticket, "{}"));
        EXPECT_TRUE(answer.ok) << answer.error.Report();
        return answer.value;
    }

    /// The keys the player wrote: all player data but the economy record the service renders.
    PlayerDataMap OwnDataOf(const std::string& ticket) {
        PlayerDataMap data = DataOf(ticket);
        EXPECT_EQ(data.count("GameData"), 1u) << "the service always renders the economy record";
        data.erase("GameData");
        return data;
    }

    /// Takes `amount` of `code` back from the player as an operator would (the player protocol has
    /// no call that takes currency by itself), each time under a new operation id.
    Result<CurrencyChange> TakeBack(const std::string& ticket, const std::string& code, int64_t amount) {
        AdminGrant grant{"take-" + std::to_string(++takeBacks_), code, amount, "test correction", "tester"};
        return service_->AdminChangeCurrency(PlayerOf(ticket), grant, true);
    }

    /// Spends fire gas as a player can: by starting days and giving them up (the fixture's day
    /// costs 5, a boosted one 10; a new player's first day is the free guided one and counts
    /// nothing). `amount` must be a multiple of 5.
    void SpendGas(const std::string& ticket, int64_t amount) {
        ASSERT_EQ(amount % 5, 0);
        int freeDays = 0;
        while (amount > 0) {
            auto started = Protocol::DecodeDayStarted(
                Raw("POST", Protocol::kDayStart, ticket,
                    Protocol::DayStartRequest("spend-" + std::to_string(++spends_), amount >= 10)));
            ASSERT_TRUE(started.ok) << started.error.Report();
            ASSERT_EQ(
                Raw("POST", Protocol::kDayAbandon, ticket, Protocol::DayAbandonRequest(started.value.dayId))
                    .status,
                200);
            if (started.value.tutorial) {
                ASSERT_EQ(++freeDays, 1) << "only a player's first day is free";
                continue;
            }
            amount -= started.value.boost ? 10 : 5;
        }
    }

    /// Gold, gems or gas straight into the store (the player protocol has no call that mints).
    Result<CurrencyChange> Grant(const std::string& ticket, const std::string& code, int64_t amount) {
        auto player = service_->Authenticate(ticket);
        EXPECT_TRUE(player.ok) << player.error.Report();
        return GrantCurrency(StoreLocation(), player.value, code, amount, clock_->Now().count());
    }

    int64_t PlayerOf(const std::string& ticket) {
        auto player = service_->Authenticate(ticket);
        EXPECT_TRUE(player.ok) << player.error.Report();
        return player.value;
    }

    std::string StoreLocation() const {
        return db_.Postgres() ? db_.Location() : (dir_ / "backend.sqlite").string();
    }

    int64_t LedgerRows() { return db_.Rows("ledger"); }
    int spends_ = 0;
    int takeBacks_ = 0;

    // Must stay ahead of `db_`, whose initializer uses its path.
    ScratchDir dir_;
    TestDatabase db_{dir_.Path()};
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    // Not owned. It points into `transport_` in process and at `ownedService_` over HTTP.
    Service* service_ = nullptr;
    std::unique_ptr<Service> ownedService_;
    std::unique_ptr<HttpServer> server_;
    std::unique_ptr<Transport> transport_;
    std::string baseUrl_;
};

/// Issues one call on `client` and returns its answer from the next Poll.
template <typename T, typename Issue>
Result<T> Await(BackendClient& client, Issue issue) {
    // Empty until the continuation runs, which tells a missing answer from a failed one. The
    // continuation writes to this local, so it must run within the Poll below: use Await only with
    // clients in the test mode.
    std::optional<Result<T>> got;
    issue([&](const Result<T>& result) { got = result; });
    client.Poll();
    EXPECT_TRUE(got) << "no answer at the next Poll";
    // Without an answer the caller gets a failed result to check, instead of reading an empty
    // optional.
    return got.value_or(Result<T>::Failure("test", "no answer"));
}

}  // namespace service::testing
