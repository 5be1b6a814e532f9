/*
 * Declares the Transport that speaks HTTP; httplib::Client is only forward-declared, so including
 * this header does not pull in httplib.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "service/client/Transport.h"

namespace httplib {
class Client;
}

namespace service {

struct HttpTransportOptions {
    /// "http://host:port".
    std::string baseUrl = "http://127.0.0.1:8470";
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds readTimeout{10000};
};

/// A `bungeo-server` over HTTP, on one keep-alive connection with TCP_NODELAY.
class HttpTransport : public Transport {
public:
    explicit HttpTransport(HttpTransportOptions options);
    // Defined in the source file, because destroying the unique_ptr needs the complete
    // httplib::Client type.
    ~HttpTransport() override;

    WireResponse Send(const WireRequest& request) override;

private:
    HttpTransportOptions options_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace service
