/*
 * Gives each test its own folder, store, service and pair of routers, so that a change made
 * through one router can be seen through the other. SetUp writes the title data and a card, opens
 * the service on them and then builds both routers from that one service. Tests sign players in
 * with NewPlayer, send requests through Admin and Player, and check the effect with Balance, which
 * asks the service, and LedgerRows, which reads the store over a connection of its own.
 */
#pragma once

// A service on either store with the operator's router in front of it, and a player router beside it,
// both called in-process.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "service/admin/AdminRouter.h"
#include "service/api/ApiRouter.h"
#include "service/api/Protocol.h"
#include "service/api/Service.h"
#include "service/util/ManualClock.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/service/StoreHelpers.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {

class AdminTest : public ::testing::Test {
protected:
    static constexpr const char* kKey = "operator-key-for-tests-0123456789";

    void SetUp() override {
        WriteFixtureTitleData(dir_ / "td");
        WriteCard(dir_ / "cards", "tip", R"({"title": "카드", "text": "설명", "image": "tip.png"})");
        ServiceOptions options;
        // The same file name that TestDatabase uses by default, so db_ reads the store the service
        // writes. The two have to change together.
        options.databasePath = dir_ / "backend.sqlite";
        if (db_.Postgres()) {
            options.databaseUrl = db_.Location();
        }
        options.titleDataDir = dir_ / "td";
        options.clock = clock_;
        options.sessionSweepInterval = std::chrono::milliseconds(0);
        options.adverts.dir = dir_ / "cards";
        options.adverts.fillPercent = 100;
        auto opened = Service::Open(options);
        ASSERT_TRUE(opened.service) << opened.problems.at(0);
        service_ = std::move(opened.service);
        admin_ = std::make_unique<AdminRouter>(*service_, kKey, [] { return std::string("# metrics\n"); });
        players_ = std::make_unique<ApiRouter>(*service_);
    }

    // Sends the operator's key unless a test passes another bearer. The body is dumped from JSON,
    // so malformed text has to go to admin_->Handle directly.
    WireResponse Admin(const char* path, const nlohmann::json& body, const std::string& bearer = kKey) {
        return admin_->Handle({"POST", path, bearer, body.dump()}, nullptr);
    }
    WireResponse Player(const char* method, const char* path, const std::string& ticket,
                        const std::string& body) {
        return players_->Handle({method, path, ticket, body});
    }

    struct Account {
        std::string ticket;
        std::string id;
    };
    Account NewPlayer(const std::string& customId) {
        auto login = service_->Login(customId, TestSecretFor(customId), true);
        EXPECT_TRUE(login.ok) << login.error.Report();
        return {login.value.ticket, login.value.playerId};
    }

    // The operator and reason are fixed, and the ledger test expects these exact words in its
    // rows.
    static nlohmann::json Change(const Account& who, const std::string& code, int64_t amount,
                                 const std::string& operationId) {
        return {{"playerId", who.id},         {"code", code},       {"amount", amount},
                {"operationId", operationId}, {"operator", "mina"}, {"reason", "refund for a lost day"}};
    }

    int64_t Balance(const Account& who, const std::string& code) {
        auto inventory = service_->GetInventory(std::stoll(who.id));
        EXPECT_TRUE(inventory.ok) << inventory.error.Report();
        return inventory.value.currencies[code].balance;
    }

    int64_t LedgerRows() { return db_.Rows("ledger"); }

    // The order matters: db_ is built from the folder's path and the routers from the service.
    // Destruction runs backwards, so the routers and the service are gone before the schema is
    // dropped and the folder removed.
    ScratchDir dir_;
    TestDatabase db_{dir_.Path()};
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<Service> service_;
    std::unique_ptr<AdminRouter> admin_;
    std::unique_ptr<ApiRouter> players_;
};

}  // namespace service::testing
