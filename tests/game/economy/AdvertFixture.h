#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/files/Paths.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendSettings.h"
#include "game/economy/ADManager.h"
#include "game/economy/AdvertAd.h"
#include "game/economy/AdvertKit.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "service/api/Service.h"
#include "service/http/HttpServer.h"
#include "service/util/FrameClock.h"
#include "tests/game/startup/ServiceStore.h"
#include "tests/game/startup/StartupFixture.h"

enum class AdTransport { InProcess, Http };

inline std::string AdTransportName(const ::testing::TestParamInfo<AdTransport>& info) {
    return info.param == AdTransport::InProcess ? "InProcess" : "Http";
}

/// The game after its start-up road, on the in-process service or on a `bungeo-server`-style HTTP
/// server in this process, both serving the shipped house cards; the advert layer's test mode is on
/// with nothing scripted.
class AdvertTest : public StartupTest, public ::testing::WithParamInterface<AdTransport> {
protected:
    void SetUp() override {
        AdvertKit::Reset();
        AdvertKit::Test().enabled = true;
        if (GetParam() == AdTransport::Http) {
            StartServer();
        } else {
            BackendSettings::Current().adverts.fillPercent = fillPercent;
        }
        Boot();
    }
    void TearDown() override {
        engine::World::Get().Reset();
        server_.reset();
        service_.reset();
        gametest::ServerDatabase().clear();
        AdvertKit::Reset();
    }

    void StartServer() {
        const auto titleData = dataDir() / "server-title-data";
        std::filesystem::create_directories(titleData);
        for (const char* file : {"TitleData.json", "Currencies.json"}) {
            std::filesystem::copy_file(std::filesystem::path(BUNGEO_SOURCE_DIR) / "assets/TitleData" / file,
                                       titleData / file, std::filesystem::copy_options::overwrite_existing);
        }
        service::ServiceOptions options;
        options.databasePath = dataDir() / "server.sqlite";
        gametest::ServerDatabase() = options.databasePath.string();
        options.titleDataDir = titleData;
        options.adverts.dir = engine::Paths::AssetRoot() / "Adverts";
        options.adverts.fillPercent = fillPercent;
        options.clock = serviceClock();
        auto opened = service::Service::Open(options);
        ASSERT_TRUE(opened.service) << opened.problems.at(0);
        service_ = std::move(opened.service);
        service::HttpServerOptions http;
        http.host = "127.0.0.1";
        http.port = 0;
        http.workerThreads = 64;  // the probes open connections of their own beside the client's
        server_ = std::make_unique<service::HttpServer>(*service_, http);
        std::string error;
        ASSERT_TRUE(server_->Start(error)) << error;
        BackendSettings::Current().transport = BackendSettings::Transport::Http;
        BackendSettings::Current().httpUrl = "http://127.0.0.1:" + std::to_string(server_->Port());
    }

    /// The loading road up to the loaded records, then the lobby's advert start-up, stepped until
    /// every kind that is not cooling down has its advert.
    void Boot() {
        ASSERT_TRUE(LoadScene("Loading"));
        Step();
        ASSERT_NO_FATAL_FAILURE(SignIn());
        ASSERT_TRUE(StepUntil([] { return LoadFinished() && Managers::Backend().pendingCalls() == 0; }))
            << log().Text();
        ad().Init();
        StepUntil([this] { return Settled(); }, 120);
    }

    /// Nothing in flight and each kind without a running cooldown loaded.
    bool Settled() {
        if (Managers::Backend().pendingCalls() != 0) {
            return false;
        }
        for (Define::ADType kind : GameData::kRewardedKinds) {
            if (!ADManager::RewardedGift::CheckDelay(kind) && !ad().rewarded.CheckLoaded(kind)) {
                return false;
            }
        }
        return true;
    }

    static ADManager& ad() { return Managers::AD(); }
    static GameData& record() { return *Managers::Game().GameData(); }

    /// The player's balance of `code` on the service.
    int64_t Balance(const std::string& code) {
        auto inventory =
            Ask<service::Inventory>([](service::BackendClient& c, auto done) { c.GetInventory(done); });
        return inventory.value.currencies[code].balance;
    }

    int fillPercent = 100;
    std::unique_ptr<service::Service> service_;
    std::unique_ptr<service::HttpServer> server_;
};
