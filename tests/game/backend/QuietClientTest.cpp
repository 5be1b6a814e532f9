// The lobby's fire-gas timer over a backend that is slow to answer, then down: while the next unit
// is due the game asks for the balances, but never with a request already on its way, and after
// failures less and less often, however many frames pass.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "game/backend/BackendManager.h"
#include "game/backend/BackendSettings.h"
#include "game/state/GameManager.h"
#include "service/api/Service.h"
#include "service/http/HttpServer.h"
#include "tests/game/startup/StartupFixture.h"
#include "tests/support/TestSecrets.h"

namespace {

using namespace std::chrono_literals;

/// bungeo-server's HTTP front on a throwaway database, behind a proxy that holds every request for
/// a quarter of a second (a backend a long way off) or, once `down`, answers 503 at once.
class SlowBackend {
public:
    explicit SlowBackend(const std::filesystem::path& dir) {
        service::ServiceOptions options;
        options.databasePath = dir / "slow.sqlite";
        options.titleDataDir = std::filesystem::path(BUNGEO_SOURCE_DIR) / "assets" / "TitleData";
        opened_ = service::Service::Open(options);
        if (!opened_.service) {
            return;
        }
        server_ = std::make_unique<service::HttpServer>(*opened_.service,
                                                        service::HttpServerOptions{"127.0.0.1", 0, 8, ""});
        std::string error;
        if (!server_->Start(error)) {
            server_.reset();
            return;
        }
        auto forward = [this, port = server_->Port()](const httplib::Request& req, httplib::Response& res) {
            if (down) {
                res.status = 503;
                return;
            }
            std::this_thread::sleep_for(250ms);
            httplib::Client upstream("127.0.0.1", port);
            httplib::Headers headers;
            if (req.has_header("Authorization")) {
                headers.emplace("Authorization", req.get_header_value("Authorization"));
            }
            const std::string type = req.get_header_value("Content-Type");
            auto answer = req.method == "GET" ? upstream.Get(req.path, headers)
                                              : upstream.Post(req.path, headers, req.body,
                                                              type.empty() ? "application/json" : type);
            if (!answer) {
                res.status = 502;
                return;
            }
            res.status = answer->status;
            res.set_content(answer->body, answer->get_header_value("Content-Type"));
        };
        proxy_.Get(".*", forward);
        proxy_.Post(".*", forward);
        proxyPort_ = proxy_.bind_to_any_port("127.0.0.1");
        proxyThread_ = std::thread([this] { proxy_.listen_after_bind(); });
    }
    ~SlowBackend() {
        proxy_.stop();
        if (proxyThread_.joinable()) {
            proxyThread_.join();
        }
    }
    bool ready() const { return server_ && proxyPort_ > 0; }
    std::atomic<bool> down{false};
    std::string url() const { return "http://127.0.0.1:" + std::to_string(proxyPort_); }

private:
    service::Service::Opened opened_;
    std::unique_ptr<service::HttpServer> server_;
    httplib::Server proxy_;
    int proxyPort_ = -1;
    std::thread proxyThread_;
};

class QuietClientTest : public StartupTest {
protected:
    /// Steps frames, letting real time pass for the answers, until `done` holds (10 s at most).
    bool WaitFor(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) {
            Step();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
};

}  // namespace

TEST_F(QuietClientTest, TheGasTimerAsksOneAtATimeAndAtMostOnceASecondOverASlowBackend) {
    SlowBackend slow(dataDir());
    ASSERT_TRUE(slow.ready());
    BackendSettings& settings = BackendSettings::Current();
    settings.transport = BackendSettings::Transport::Http;
    settings.httpUrl = slow.url();
    settings.deliverAtNextPoll = false;

    BackendManager& backend = Managers::Backend();
    bool loggedIn = false;
    backend.client().LoginWithCustomId(
        "quiet-player", service::testing::TestSecretFor("quiet-player"), true,
        [&](const service::Result<service::LoginAnswer>& r) { loggedIn = r.ok; });
    ASSERT_TRUE(WaitFor([&] { return loggedIn; }));
    backend.GetTitleData();
    ASSERT_TRUE(WaitFor([&] { return backend.isLoad_TitleData(); })) << log().Text();
    backend.GetUserData();
    backend.GetVirtualCurrencies();
    ASSERT_TRUE(
        WaitFor([&] { return backend.pendingCalls() == 0 && backend.isLoad_VirtualCurrencieData(); }));

    // The lobby with the gas below its maximum and the next unit due now.
    GameManager& game = Managers::Game();
    backend.nowState = BackendManager::State::Lobby;
    game.SetFireGas(0);
    game.SetFireGasTimer(-0.01f);

    // The next unit is due: one request, in flight for a quarter of a second of real time while
    // frames go on (a few milliseconds each).
    int sent = 0;
    size_t mostInFlight = 0;
    size_t before = backend.pendingCalls();
    auto frames = [&](int n) {
        for (int frame = 0; frame < n; ++frame) {
            Step();
            std::this_thread::sleep_for(1ms);
            const size_t now = backend.pendingCalls();
            sent += now > before ? static_cast<int>(now - before) : 0;
            mostInFlight = std::max(mostInFlight, now);
            before = now;
        }
    };
    frames(200);
    EXPECT_EQ(mostInFlight, 1u) << "one request on its way at a time";
    EXPECT_EQ(sent, 1);

    // The backend goes down: a minute of the game's clock (1/60 s a frame) asks again after 1, 2,
    // 4, 8, 16 and then 30 s, not every frame.
    ASSERT_TRUE(WaitFor([&] { return backend.pendingCalls() == 0; }));
    before = 0;
    slow.down = true;
    game.SetFireGas(0);
    game.SetFireGasTimer(-0.01f);
    sent = 0;
    mostInFlight = 0;
    frames(60 * 60);
    EXPECT_LE(mostInFlight, 1u);
    EXPECT_GE(sent, 3) << "the timer keeps trying";
    EXPECT_LE(sent, 8) << "with a growing back-off";
    EXPECT_TRUE(WaitFor([&] { return backend.pendingCalls() == 0; }));
}
