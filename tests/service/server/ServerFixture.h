#pragma once

// Tests that run the real bungeo-server: a scratch directory with the shipped title data, and a
// server on a free loopback port.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/admin/AdminRouter.h"
#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/service/StoreHelpers.h"
#include "tests/service/TlsTestMode.h"
#include "tests/service/server/ServerProcess.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {

class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(ServerProcess::Binary()))
            << ServerProcess::Binary() << " is missing; build the bungeo-server target first";
        CopyShippedTitleData(dir_ / "td");
    }

    /// The `--db` of the test: a SQLite file, or a PostgreSQL schema of its own in the second run.
    std::string Db() const { return db_.Location(); }

    /// Gold (or another currency) for the player to spend, granted straight into the database (the
    /// protocol mints none).
    void Fund(const std::string& customId, int64_t gold, const char* code = "BG") {
        auto db = OpenConnection(Db(), Connection::Access::ReadOnly);
        auto query = db->Prepare("SELECT id FROM players WHERE custom_id = ?1");
        query.Bind(1, customId);
        ASSERT_TRUE(query.Step()) << "no player " << customId;
        ASSERT_TRUE(GrantCurrency(Db(), query.ColumnInt(0), code, gold, 0).ok);
    }

    /// The player id of an account, as the operator's calls name it.
    std::string PlayerIdOf(const std::string& customId, const std::string& location = {}) {
        auto db = OpenConnection(location.empty() ? Db() : location, Connection::Access::ReadOnly);
        auto query = db->Prepare("SELECT id FROM players WHERE custom_id = ?1");
        query.Bind(1, customId);
        EXPECT_TRUE(query.Step()) << "no player " << customId;
        return std::to_string(query.ColumnInt(0));
    }

    /// A take-back (or grant) of `amount` of `code` on the operator's listener that `admin` reaches.
    static Result<CurrencyChange> OperatorChange(HttpTransport& admin, const std::string& playerId,
                                                 const std::string& code, int64_t amount,
                                                 const std::string& operationId, bool takeBack = true) {
        nlohmann::json body = {{"playerId", playerId}, {"code", code},
                               {"amount", amount},     {"operationId", operationId},
                               {"operator", "test"},   {"reason", "test correction"}};
        return Protocol::DecodeCurrencyChange(
            admin.Send({"POST", takeBack ? AdminRouter::kTakeBack : AdminRouter::kGrant,
                        ServerProcess::kAdminKey, body.dump()}));
    }

    /// Starts a server on a free port of the loopback; returns its port.
    int Launch(ServerProcess& server, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--db", Db(), "--listen", "127.0.0.1:0", "--threads", "16"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_TRUE(server.Start(args));
        int port = server.WaitForPort();
        EXPECT_GT(port, 0) << server.Stderr();
        return port;
    }

    static std::string Login(HttpTransport& transport, const std::string& customId, bool create) {
        auto answer = Protocol::DecodeLogin(
            transport.Send({"POST", Protocol::kLogin, "",
                            Protocol::LoginRequest(customId, TestSecretFor(customId), create)}));
        EXPECT_TRUE(answer.ok) << customId << ": " << answer.error.Report();
        return answer.value.ticket;
    }

    static std::string Url(int port) { return TestUrl(port); }

    ScratchDir dir_;
    TestDatabase db_{dir_.Path()};
};

}  // namespace service::testing
