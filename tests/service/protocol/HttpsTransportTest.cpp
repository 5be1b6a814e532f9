#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/api/Protocol.h"
#include "service/client/HttpTransport.h"
#include "service/http/HttpServer.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestSecrets.h"

namespace service::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class HttpsTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureTitleData(dir_ / "td");
        ServiceOptions options;
        options.databasePath = dir_ / "backend.sqlite";
        options.titleDataDir = dir_ / "td";
        auto opened = Service::Open(options);
        ASSERT_TRUE(opened.service) << opened.problems.at(0);
        service_ = std::move(opened.service);
    }

    /// A server on a free loopback port serving `cert` (plain HTTP without one).
    std::unique_ptr<HttpServer> Serve(const bungeo::testing::TestCertificates::Issued* cert) {
        HttpServerOptions http{"127.0.0.1", 0, 2, "0.1.0"};
        if (cert != nullptr) {
            http.tlsCertFile = cert->certFile;
            http.tlsKeyFile = cert->keyFile;
        }
        auto server = std::make_unique<HttpServer>(*service_, http);
        std::string error;
        EXPECT_TRUE(server->Start(error)) << error;
        return server;
    }

    WireResponse Login(const HttpTransportOptions& options) {
        HttpTransport transport(options);
        return transport.Send(
            {"POST", Protocol::kLogin, "", Protocol::LoginRequest("kim", TestSecretFor("kim"), true)});
    }

    ScratchDir dir_;
    std::unique_ptr<Service> service_;
    bungeo::testing::TestCertificates ca_{dir_ / "ca"};
};

// The game reaches a server only when its certificate chains to a trusted authority, is in date
// and names the host it asked for. Every refusal is a failure to reach the server (never a
// fallback to http), told to the player in Korean, with the reason in the log.
TEST_F(HttpsTransportTest, OnlyAVerifiedServerIsReached) {
    bungeo::testing::TestCertificates stranger(dir_ / "stranger", "another authority");
    struct Case {
        const char* name;
        bungeo::testing::TestCertificates::Issued cert;
        const char* host;
        bool reached;
    };
    const Case cases[] = {
        {"valid", ca_.Issue("valid", "DNS:localhost,IP:127.0.0.1"), "127.0.0.1", true},
        {"by name", ca_.Issue("named", "DNS:localhost"), "localhost", true},
        {"another host", ca_.Issue("elsewhere", "DNS:shop.bungeo.test"), "127.0.0.1", false},
        {"an address for a name", ca_.Issue("named-only", "DNS:localhost"), "127.0.0.1", false},
        {"expired", ca_.Issue("expired", "IP:127.0.0.1", -7200, -3600), "127.0.0.1", false},
        {"unknown authority", stranger.Issue("stranger", "IP:127.0.0.1"), "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = Serve(&c.cert);
        HttpTransportOptions options;
        options.baseUrl = std::string("https://") + c.host + ":" + std::to_string(server->Port());
        options.caFile = ca_.CaFile();
        WireResponse answer = Login(options);
        if (c.reached) {
            EXPECT_EQ(answer.status, 200) << answer.body;
            EXPECT_TRUE(Protocol::DecodeLogin(answer).ok);
        } else {
            EXPECT_EQ(answer.status, 0) << answer.body;
            Error error = Protocol::DecodeLogin(answer).error;
            EXPECT_EQ(error.code, errc::kUnreachable);
            EXPECT_THAT(error.message, HasSubstr("보안 인증서"));
        }
    }
}

// The system's store is what the game trusts by default: a certificate from the test authority
// is refused there. A server that speaks only plain HTTP fails the handshake.
TEST_F(HttpsTransportTest, TheSystemStoreAndAPlainServerAreRefused) {
    auto cert = ca_.Issue("valid", "IP:127.0.0.1");
    auto tls = Serve(&cert);
    WireResponse untrusted = Login(HttpTransportOptions{"https://127.0.0.1:" + std::to_string(tls->Port())});
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_THAT(untrusted.body, HasSubstr("보안 인증서"));

    auto plain = Serve(nullptr);
    HttpTransportOptions options;
    options.baseUrl = "https://127.0.0.1:" + std::to_string(plain->Port());
    options.caFile = ca_.CaFile();
    options.readTimeout = std::chrono::milliseconds(500);  // it waits for the rest of a "request"
    WireResponse notTls = Login(options);
    EXPECT_EQ(notTls.status, 0);
    EXPECT_THAT(notTls.body, HasSubstr("보안 연결"));
}

// Plain http sends the ticket in the clear: it goes to the loopback, and elsewhere only when the
// player asked for it. The refusal comes before any name is looked up or connection tried.
TEST_F(HttpsTransportTest, PlainHttpGoesOnlyToTheLoopback) {
    auto plain = Serve(nullptr);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        WireResponse answer =
            Login(HttpTransportOptions{"http://" + std::string(host) + ":" + std::to_string(plain->Port())});
        EXPECT_EQ(answer.status, 200) << host << ": " << answer.body;
    }
    for (const char* url :
         {"http://shop.bungeo.invalid:8470", "http://[2001:db8::1]:8470", "HTTP://shop.bungeo.invalid"}) {
        WireResponse refused = Login(HttpTransportOptions{url});
        EXPECT_EQ(refused.status, 0) << url;
        EXPECT_THAT(refused.body, HasSubstr("암호화되지 않은")) << url;
    }
    EXPECT_FALSE(HttpTransport::RefuseAddress("http://shop.bungeo.invalid:8470", true));
    EXPECT_FALSE(HttpTransport::RefuseAddress("https://shop.bungeo.invalid", false));
    for (const char* bad : {"ftp://127.0.0.1", "shop.bungeo.invalid:8470", "https://"}) {
        auto refusal = HttpTransport::RefuseAddress(bad, true);
        ASSERT_TRUE(refusal) << bad;
        EXPECT_THAT(*refusal, HasSubstr("서버 주소가 올바르지 않습니다")) << bad;
    }
    EXPECT_THAT(Login(HttpTransportOptions{"http://127.0.0.1:1"}).body, Not(HasSubstr("암호화")));
}

// A server given a certificate it cannot use does not start.
TEST_F(HttpsTransportTest, AServerRefusesAnUnusableCertificate) {
    auto one = ca_.Issue("one", "IP:127.0.0.1");
    auto two = ca_.Issue("two", "IP:127.0.0.1");
    WriteFile(dir_ / "junk.pem", "not a certificate\n");
    struct Case {
        std::string cert;
        std::string key;
        const char* said;
    } cases[] = {
        {one.certFile, two.keyFile, "does not belong"},
        {(dir_ / "junk.pem").string(), one.keyFile, "cannot read the TLS certificate"},
        {one.certFile, (dir_ / "junk.pem").string(), "cannot read the TLS key"},
        {one.certFile, "", "both"},
    };
    for (const auto& c : cases) {
        HttpServerOptions http{"127.0.0.1", 0, 2, ""};
        http.tlsCertFile = c.cert;
        http.tlsKeyFile = c.key;
        HttpServer server(*service_, http);
        std::string error;
        EXPECT_FALSE(server.Bind(error)) << c.said;
        EXPECT_THAT(error, HasSubstr(c.said));
    }
}

}  // namespace
}  // namespace service::testing
