#include <gtest/gtest.h>

#include "game/views/popups/Popup_Internet.h"
#include "game/views/shop/Popup_Shop.h"
#include "service/api/Service.h"
#include "service/http/HttpServer.h"
#include "tests/game/lobby/LobbyFixture.h"
#include "tests/game/startup/ServiceStore.h"

namespace {

constexpr const char* kGoldBuy = "Panel/Layer_Goods/Layer_Goods_Firegas/Trade_Gold/Btn_Buy";

/// The lobby on the HTTP transport, against a server in this process that the test can take down
/// and bring back on the same port, as a real one would go away and come back.
class PurchaseOverHttpTest : public LobbyPopupTest {
protected:
    void SetUp() override {
        const auto titleData = h.dataDir() / "server-title-data";
        std::filesystem::create_directories(titleData);
        for (const char* file : {"TitleData.json", "Currencies.json"}) {
            std::filesystem::copy_file(std::filesystem::path(BUNGEO_SOURCE_DIR) / "assets/TitleData" / file,
                                       titleData / file, std::filesystem::copy_options::overwrite_existing);
        }
        service::ServiceOptions options;
        options.databasePath = h.dataDir() / "server.sqlite";
        gametest::ServerDatabase() = options.databasePath.string();
        options.titleDataDir = titleData;
        auto opened = service::Service::Open(options);
        ASSERT_TRUE(opened.service) << opened.problems.at(0);
        service_ = std::move(opened.service);
        Listen(0);
        BackendSettings::Current().transport = BackendSettings::Transport::Http;
        BackendSettings::Current().httpUrl = "http://127.0.0.1:" + std::to_string(port_);
        Enter();
    }
    void TearDown() override {
        engine::World::Get().Reset();
        server_.reset();
        gametest::ServerDatabase().clear();
    }

    void Listen(int port) {
        server_ = std::make_unique<service::HttpServer>(
            *service_, service::HttpServerOptions{"127.0.0.1", port, 8, "0.1.0"});
        std::string error;
        ASSERT_TRUE(server_->Start(error)) << error;
        port_ = server_->Port();
    }

    std::unique_ptr<service::Service> service_;
    std::unique_ptr<service::HttpServer> server_;
    int port_ = 0;
};

}  // namespace

// The server goes away with a trade on its way: the connection popup offers a retry and nothing
// changes; once the server is back, the retry settles the trade exactly once.
TEST_F(PurchaseOverHttpTest, NoAnswerOffersARetryThatSettlesTheTradeOnce) {
    Give(600);
    Popup_Shop* shop = Open<Popup_Shop>("Popup_Shop");
    server_.reset();
    TapIn(shop->gameObject(), kGoldBuy);
    ASSERT_TRUE(StepUntil([this] { return h.Find("Popup_Internet") != nullptr; }, 600)) << h.log().Text();
    EXPECT_EQ(Managers::Game().burnGold(), 600);
    EXPECT_EQ(Managers::Game().fireGas(), 30);
    EXPECT_EQ(Record().gasChargeCount_Gold, 3);
    EXPECT_FALSE(Interactable(shop->gameObject(), kGoldBuy));  // still waiting for its answer

    Listen(port_);
    ASSERT_TRUE(h.Tap("Btn_Retry"));
    Settle();
    EXPECT_EQ(Managers::Game().burnGold(), 300);
    EXPECT_EQ(Managers::Game().fireGas(), 35);
    EXPECT_EQ(Record().gasChargeCount_Gold, 2);
    EXPECT_EQ(StoredBalances()["BG"], 300);
    EXPECT_EQ(StoredRecord()["gasChargeCount_Gold"], 2);
    EXPECT_TRUE(service_->Audit().empty());
}
