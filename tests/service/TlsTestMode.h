#pragma once

// The protocol and server suites run twice in ./test: once over plain HTTP on the loopback, and
// once (service/protocol-tls, service/server-tls, with BUNGEO_TEST_TLS=1) over https, the servers
// serving a certificate from a throwaway authority and every client trusting only that authority.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <httplib.h>

#include "service/client/HttpTransport.h"
#include "tests/support/TestCertificates.h"

namespace service::testing {

class TlsTestMode {
public:
    static bool On() {
        const char* value = std::getenv("BUNGEO_TEST_TLS");
        return value != nullptr && *value != '\0' && std::string(value) != "0";
    }

    /// The process's authority and the server certificate for 127.0.0.1 and localhost, made once.
    static const TlsTestMode& Get() {
        static TlsTestMode mode;
        return mode;
    }

    std::string caFile;
    std::string certFile;
    std::string keyFile;

private:
    TlsTestMode() {
        char pattern[] = "/tmp/bungeo-tls-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("cannot make a folder for the test certificates");
        }
        dir_ = pattern;
        bungeo::testing::TestCertificates ca(dir_);
        auto issued = ca.Issue("server", "DNS:localhost,IP:127.0.0.1");
        caFile = ca.CaFile();
        certFile = issued.certFile;
        keyFile = issued.keyFile;
    }
    ~TlsTestMode() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path dir_;
};

/// The address of a test server on the loopback, https in the TLS run.
inline std::string TestUrl(int port) {
    return std::string(TlsTestMode::On() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
}

/// Client settings for `url`, trusting the test authority in the TLS run.
inline HttpTransportOptions ClientOptions(const std::string& url) {
    HttpTransportOptions options;
    options.baseUrl = url;
    if (TlsTestMode::On()) {
        options.caFile = TlsTestMode::Get().caFile;
    }
    return options;
}

/// A test's own httplib client trusts the test authority in the TLS run.
inline void TrustTestAuthority(httplib::Client& client) {
    if (TlsTestMode::On()) {
        client.set_ca_cert_path(TlsTestMode::Get().caFile);
        client.enable_server_certificate_verification(true);
    }
}

/// What a bungeo-server command line needs to serve the TLS run's certificate (nothing otherwise).
inline std::vector<std::string> ServerTlsArgs() {
    if (!TlsTestMode::On()) {
        return {};
    }
    const auto& mode = TlsTestMode::Get();
    return {"--tls-cert", mode.certFile, "--tls-key", mode.keyFile};
}

}  // namespace service::testing
