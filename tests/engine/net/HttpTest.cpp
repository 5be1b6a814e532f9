/*
 * Exercises the static Http client end to end, against plain and TLS servers on threads of the
 * test process and against in-process handlers. A request starts with Http::Get and its
 * continuation runs later, inside a poll: the helper Fetch reaches that poll through
 * Engine::Frame, other tests call Http::Poll themselves. Local hosts, offline mode, the delivery
 * setting and pending requests are state shared through Http, so tests call Reset before and after
 * their work. With SetDeliverAtNextPoll(true) a poll waits for the answers outstanding when it
 * starts, so no retry loop is needed.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameWake.h"
#include "engine/net/Http.h"
#include "tests/support/TestCertificates.h"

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
        // The bind happens here and not on the thread, so port_ is set before the thread starts
        // and Url can read it without a lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        // stop() makes listen_after_bind return, which lets join() finish; a std::thread destroyed
        // while still joinable would end the whole process.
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

/// An https server on a free loopback port serving /ok with the certificate it is given.
class TlsServer {
public:
    TlsServer(const std::string& certFile, const std::string& keyFile)
        : server_(certFile.c_str(), keyFile.c_str()) {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("1.0.3", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~TlsServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& host, const std::string& path) const {
        return "https://" + host + ":" + std::to_string(port_) + path;
    }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Http::Reset();
        // Without this, a single frame could come before the answer has arrived and Fetch would
        // see no call.
        Http::SetDeliverAtNextPoll(true);
    }
    void TearDown() override { Http::Reset(); }

    /// The answer to one GET, delivered through a frame as the game receives it.
    HttpResponse Fetch(const std::string& url, const engine::net::HttpRequestOptions& options = {}) {
        // Both locals are captured by reference, so the continuation must run before Fetch
        // returns; the frame below is where it does.
        HttpResponse got;
        bool called = false;
        Http::Get(
            url,
            [&](const HttpResponse& r) {
                got = r;
                called = true;
            },
            options);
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
        // An empty body in the table means "not compared": the 404 row leaves its text open, and
        // the unanswered rows are judged by their error instead.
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
    // "/nope" reaches the handler and gets its 404, while "elsewhere" has no handler and so counts
    // as not answered at all.
    EXPECT_FALSE(Fetch("local://backend/nope").Succeeded());
    EXPECT_FALSE(Fetch("local://elsewhere/health").answered);

    // Offline mode covers in-process hosts as well as sockets, and the handler stays registered
    // through it, as the fetch after SetOffline(false) shows.
    Http::SetOffline(true);
    EXPECT_TRUE(Http::offline());
    for (const std::string& url : {std::string("local://backend/health"), server.Url("/ok")}) {
        HttpResponse r = Fetch(url);
        EXPECT_FALSE(r.answered) << url;
        EXPECT_NE(r.error.find("offline"), std::string::npos) << r.error;
    }
    Http::SetOffline(false);
    EXPECT_TRUE(Fetch("local://backend/health").Succeeded());

    Http::SetLocalHost("backend", nullptr);
    EXPECT_FALSE(Fetch("local://backend/health").answered);
}

TEST_F(HttpTest, AnAnswerWakesTheFrameLoopAtOnce) {
    // Turned off so that the sleep below, and not Poll, does the waiting for the answer.
    Http::SetDeliverAtNextPoll(false);
    Http::SetLocalHost("backend", [](const std::string&) {
        HttpResponse r;
        r.answered = true;
        r.status = 200;
        return r;
    });
    engine::FrameWake::Begin();
    bool answered = false;
    Http::Get("local://backend/health", [&](const HttpResponse&) { answered = true; });
    // A minute's wait that only the answer can cut short.
    ASSERT_TRUE(engine::FrameWake::SleepUntil(engine::FrameWake::Now() + 60));
    Http::Poll();
    EXPECT_TRUE(answered);
}

TEST_F(HttpTest, ContinuationsRunInRequestOrderAndMayMakeNewRequests) {
    std::vector<std::string> order;
    Http::SetLocalHost("slow", [](const std::string& path) {
        // The delay would let "/second" finish first if requests ran side by side, so the expected
        // order has to come from the order of the Get calls and not from the order of finishing.
        if (path == "/first") {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return HttpResponse{true, 200, path, {}};
    });
    Http::Get("local://slow/first", [&](const HttpResponse& r) {
        order.push_back(r.body);
        Http::Get("local://slow/third", [&](const HttpResponse& again) { order.push_back(again.body); });
    });
    Http::Get("local://slow/second", [&](const HttpResponse& r) { order.push_back(r.body); });
    EXPECT_EQ(Http::pendingCount(), 2u);
    // Delivers the two requests pending at its start, waiting out the 30 ms. "/third" is added
    // while it runs and stays pending, so a continuation that keeps asking cannot hold a poll
    // forever.
    Http::Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"/first", "/second"}));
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
    Http::Poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(Http::pendingCount(), 0u);
}

// https is fetched only from a server whose certificate chains to a trusted authority, is in date
// and names the host asked for; any other is refused before a request goes out, with a sentence
// for the player beside the reason for the log.
TEST(HttpsTest, OnlyAVerifiedServerIsFetched) {
    // No fixture here, so the test clears Http and sets the delivery mode itself, and clears it
    // again at the end.
    Http::Reset();
    Http::SetDeliverAtNextPoll(true);
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/bungeo-https-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    bungeo::testing::TestCertificates ca(dir);
    bungeo::testing::TestCertificates stranger(dir / "stranger", "another authority");
    engine::net::HttpRequestOptions trusting;
    trusting.caFile = ca.CaFile();
    struct Case {
        const char* name;
        bungeo::testing::TestCertificates::Issued cert;
        const char* host;
        bool fetched;
        const char* logged;
    };
    // The alternative names must match the host in the address: "named" lists just DNS:localhost,
    // so it is asked for by name. The two numbers bound the validity period relative to now: -7200
    // to -3600 is already over, 3600 to 7200 has not begun.
    const Case cases[] = {
        {"valid", ca.Issue("valid", "DNS:localhost,IP:127.0.0.1"), "127.0.0.1", true, ""},
        {"by name", ca.Issue("named", "DNS:localhost"), "localhost", true, ""},
        {"another host", ca.Issue("elsewhere", "DNS:shop.bungeo.test"), "127.0.0.1", false, "host name"},
        {"expired", ca.Issue("expired", "IP:127.0.0.1", -7200, -3600), "127.0.0.1", false, "expired"},
        {"not yet valid", ca.Issue("early", "IP:127.0.0.1", 3600, 7200), "127.0.0.1", false, "not yet valid"},
        {"unknown authority", stranger.Issue("stranger", "IP:127.0.0.1"), "127.0.0.1", false, "self-signed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsServer server(c.cert.certFile, c.cert.keyFile);
        HttpResponse got;
        bool called = false;
        Http::Get(
            server.Url(c.host, "/ok"),
            [&](const HttpResponse& r) {
                got = r;
                called = true;
            },
            trusting);
        Http::Poll();
        ASSERT_TRUE(called);
        EXPECT_EQ(got.Succeeded(), c.fetched) << got.Describe();
        if (c.fetched) {
            EXPECT_EQ(got.body, "1.0.3");
        } else {
            EXPECT_FALSE(got.answered);
            EXPECT_NE(got.error.find(c.logged), std::string::npos) << got.error;
            EXPECT_NE(got.playerMessage.find("인증서"), std::string::npos) << got.playerMessage;
        }
    }
    std::filesystem::remove_all(dir);
    Http::Reset();
}

// Plain http carries everything in the clear: it goes only to the loopback, unless the player
// asked for it with --insecure-http. The refusal happens before any name is looked up or any
// connection tried; all of 127.0.0.0/8 counts as the loopback.
TEST_F(HttpTest, PlainHttpGoesOnlyToTheLoopback) {
    LoopbackServer server;
    for (const char* host : {"127.0.0.1", "localhost", "127.0.0.2"}) {
        SCOPED_TRACE(host);
        std::string url = server.Url("/ok");
        url.replace(url.find("127.0.0.1"), 9, host);
        HttpResponse loopback = Fetch(url);
        if (std::string(host) != "127.0.0.2") {
            EXPECT_TRUE(loopback.Succeeded()) << loopback.Describe();
        }
        EXPECT_TRUE(loopback.playerMessage.empty());
    }
    HttpResponse refused = Fetch("http://shop.bungeo.invalid:8470/health");
    EXPECT_FALSE(refused.answered);
    EXPECT_NE(refused.error.find("https://"), std::string::npos) << refused.error;
    EXPECT_NE(refused.playerMessage.find("http://"), std::string::npos) << refused.playerMessage;
}
