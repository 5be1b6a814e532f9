#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "service/client/Transport.h"

namespace httplib {
class Client;
}

namespace service {

struct HttpTransportOptions {
    /// "https://host[:port]", or "http://host:port" for a server on this machine's loopback.
    std::string baseUrl = "http://127.0.0.1:8470";
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds readTimeout{10000};
    /// A PEM file of the certificate authorities trusted for https; empty for the system's store
    /// (/etc/ssl/certs). The server's certificate and host name are always checked.
    std::string caFile;
    /// Lets http:// go to a host other than the loopback, where anyone on the path can read the
    /// ticket; only for a test network (`bungeo --insecure-http`).
    bool allowInsecureHttp = false;
};

/// A `bungeo-server` over HTTPS (or plain HTTP on the loopback), on one keep-alive connection with
/// TCP_NODELAY. Every failure to reach the server, a refused certificate included, answers status
/// 0 with a message for the player; the details go to the log.
class HttpTransport : public Transport {
public:
    explicit HttpTransport(HttpTransportOptions options);
    // Defined in the source file, because destroying the unique_ptr needs the complete
    // httplib::Client type.
    ~HttpTransport() override;

    WireResponse Send(const WireRequest& request) override;

    /// Why `url` is not a backend address this client will use (the player's text), or nothing.
    /// Logs a warning for http:// to a host off the loopback when `allowInsecureHttp` lets it go.
    static std::optional<std::string> RefuseAddress(const std::string& url, bool allowInsecureHttp);

private:
    HttpTransportOptions options_;
    std::optional<std::string> refusal_;
#ifndef __EMSCRIPTEN__
    std::unique_ptr<httplib::Client> client_;
#endif
};

}  // namespace service
