/*
 * Checks the HTTP client with real requests to a loopback server and with hosts answered inside
 * the process. Get only starts a request; its continuation runs later, when a frame or a direct
 * Poll delivers the answer. The fixture resets the client around each test and switches on a mode
 * in which the next poll delivers everything pending, so that no test depends on network timing.
 * One test switches it off to see that an arriving answer wakes a sleeping frame loop.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameWake.h"
#include "engine/net/Http.h"

using engine::net::Http;
using engine::net::HttpResponse;

namespace {

/// A real HTTP server on a free loopback port, serving /ok, /missing (404) and /broken (500).
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("1.0.3", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& r) {
            r.status = 500;
            r.set_content("down for repairs", "text/plain");
        });
        // Binding comes before the thread starts, so the port chosen by the system is known as
        // soon as the constructor is done.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server really accepts requests, so neither the first request nor an
        // early stop can come too soon.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        // Stopping makes the listen call return; without it the join would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Http::Reset();
        // Polls then wait for answers still on their way, which lets one frame or one Poll be
        // enough in the tests below.
        Http::SetDeliverAtNextPoll(true);
    }
    void TearDown() override { Http::Reset(); }

    /// The answer to one GET, delivered through a frame as the game receives it.
    HttpResponse Fetch(const std::string& url) {
        // The continuation writes to these locals by reference, which works because the frame
        // below delivers the answer before the function returns.
        HttpResponse got;
        bool called = false;
        Http::Get(url, [&](const HttpResponse& r) {
            got = r;
            called = true;
        });
        EXPECT_FALSE(called) << "a continuation must not run inside Get";
        engine::Engine::Frame(1.f / 60);
        EXPECT_TRUE(called) << url;
        return got;
    }
};

}  // namespace

TEST_F(HttpTest, OutcomesOfRealRequestsCountAsOnlineOnlyBelowStatus400) {
    LoopbackServer server;
    struct Case {
        std::string url;
        bool answered;
        int status;
        bool succeeded;
        std::string body;
    };
    // Being answered and having succeeded are separate: a 404 or 500 comes from a server that was
    // reached, while a refused connection, an unsupported scheme or a malformed address leaves the
    // status at 0.
    const std::vector<Case> cases = {
        {server.Url("/ok"), true, 200, true, "1.0.3"},
        {server.Url("/missing"), true, 404, false, ""},
        {server.Url("/broken"), true, 500, false, "down for repairs"},
        // Nothing listens on port 1.
        {"http://127.0.0.1:1/health", false, 0, false, ""},
        {"ftp://127.0.0.1/file", false, 0, false, ""},
        {"not an address", false, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpResponse r = Fetch(c.url);
        EXPECT_EQ(r.answered, c.answered);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.Succeeded(), c.succeeded);
        // An empty body in the table means that the body is not checked, as for the server's own
        // 404 page.
        if (!c.body.empty()) {
            EXPECT_EQ(r.body, c.body);
        }
        if (!c.answered) {
            EXPECT_FALSE(r.error.empty());
            EXPECT_EQ(r.Describe(), r.error);
        }
    }
}

TEST_F(HttpTest, LocalHostsAnswerInProcessAndOfflineModeFailsEverything) {
    LoopbackServer server;
    Http::SetLocalHost("backend", [](const std::string& path) {
        HttpResponse r;
        r.answered = true;
        r.status = path == "/health" ? 200 : 404;
        r.body = "ok:" + path;
        return r;
    });
    HttpResponse health = Fetch("local://backend/health");
    EXPECT_TRUE(health.Succeeded());
    EXPECT_EQ(health.body, "ok:/health");
    EXPECT_FALSE(Fetch("local://backend/nope").Succeeded());
    // A host name that nobody registered counts as unreachable, not as a 404.
    EXPECT_FALSE(Fetch("local://elsewhere/health").answered);

    Http::SetOffline(true);
    EXPECT_TRUE(Http::offline());
    // Offline mode outranks local hosts too, and its error text says so, which sets it apart from
    // a failed connection.
    for (const std::string& url : {std::string("local://backend/health"), server.Url("/ok")}) {
        HttpResponse r = Fetch(url);
        EXPECT_FALSE(r.answered) << url;
        EXPECT_NE(r.error.find("offline"), std::string::npos) << r.error;
    }
    Http::SetOffline(false);
    EXPECT_TRUE(Fetch("local://backend/health").Succeeded());

    // A null handler takes the host away again.
    Http::SetLocalHost("backend", nullptr);
    EXPECT_FALSE(Fetch("local://backend/health").answered);
}

TEST_F(HttpTest, AnAnswerWakesTheFrameLoopAtOnce) {
    Http::SetDeliverAtNextPoll(false);
    Http::SetLocalHost("backend", [](const std::string&) {
        HttpResponse r;
        r.answered = true;
        r.status = 200;
        return r;
    });
    // Clears wake requests made earlier; a leftover one would end the sleep below before the
    // answer arrived.
    engine::FrameWake::Begin();
    bool answered = false;
    Http::Get("local://backend/health", [&](const HttpResponse&) { answered = true; });
    // A minute's wait that only the answer can cut short.
    ASSERT_TRUE(engine::FrameWake::SleepUntil(engine::FrameWake::Now() + 60));
    // The wake only ends the sleep. The continuation still waits for a poll, which runs it on this
    // thread.
    Http::Poll();
    EXPECT_TRUE(answered);
}

TEST_F(HttpTest, ContinuationsRunInRequestOrderAndMayMakeNewRequests) {
    std::vector<std::string> order;
    Http::SetLocalHost("slow", [](const std::string& path) {
        if (path == "/first") {
            // Holds back the first answer, so that delivery in order of completion could put the
            // second one ahead.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return HttpResponse{true, 200, path, {}};
    });
    Http::Get("local://slow/first", [&](const HttpResponse& r) {
        order.push_back(r.body);
        // Starts a request while the poll is still handing out answers, so the pending list
        // changes under the running delivery.
        Http::Get("local://slow/third", [&](const HttpResponse& again) { order.push_back(again.body); });
    });
    Http::Get("local://slow/second", [&](const HttpResponse& r) { order.push_back(r.body); });
    EXPECT_EQ(Http::pendingCount(), 2u);
    Http::Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"/first", "/second"}));
    // Leaving the new request for the next poll also keeps a continuation that always asks again
    // from trapping one poll forever.
    EXPECT_EQ(Http::pendingCount(), 1u);  // made by a continuation: answered at the next poll
    Http::Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"/first", "/second", "/third"}));
    EXPECT_EQ(Http::pendingCount(), 0u);
}

TEST_F(HttpTest, ResetDropsAnswersNotYetDelivered) {
    bool called = false;
    Http::SetLocalHost("x", [](const std::string&) { return HttpResponse{true, 200, "late", {}}; });
    Http::Get("local://x/", [&](const HttpResponse&) { called = true; });
    Http::Reset();
    // Gives the dropped answer its chance to arrive. The continuation holds a reference to a
    // local, so running it after a reset could touch a variable that no longer exists.
    Http::Poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(Http::pendingCount(), 0u);
}
