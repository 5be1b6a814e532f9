/*
 * Decides once, at construction, whether the configured address may be used, and then sends calls
 * to it. A refused address is remembered as a text that answers each later call, so no client is
 * built for it. Otherwise the native build keeps one configured httplib client for all calls,
 * while the browser build hands each call to the fetch. Failures come back as status 0 with a
 * message, and the TLS ones are also logged with their cause.
 */
#include "service/client/HttpTransport.h"

#include <arpa/inet.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#ifdef __EMSCRIPTEN__
#include "service/client/FetchTransport.h"
#else
#include <httplib.h>
#include <openssl/x509.h>

#include "service/util/PipeSignalGuard.h"
#endif

namespace service {

namespace {

struct Address {
    std::string scheme;
    std::string host;  // without brackets or port
};

std::optional<Address> ParseAddress(const std::string& url) {
    size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) {
        return std::nullopt;
    }
    Address address;
    address.scheme = url.substr(0, sep);
    std::transform(address.scheme.begin(), address.scheme.end(), address.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Without a slash, `find` returns npos and the count becomes huge, which `substr` cuts to the
    // end of the string.
    std::string authority = url.substr(sep + 3, url.find('/', sep + 3) - (sep + 3));
    // An IPv6 host has colons of its own, so it is taken from between the brackets: "[::1]:8470"
    // gives "::1". The other branch cuts at the first colon.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        address.host = authority.substr(1, close - 1);
    } else {
        address.host = authority.substr(0, authority.find(':'));
    }
    std::transform(address.host.begin(), address.host.end(), address.host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (address.host.empty()) {
        return std::nullopt;
    }
    return address;
}

/// The loopback by name or number: traffic to it never leaves this machine.
bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") {
        return true;
    }
    // inet_pton takes numbers only and does no name lookup. The whole 127 block counts, since just
    // the top byte of the host-order value is compared.
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

#ifndef __EMSCRIPTEN__
const char* kCertificateRefused =
    "서버의 보안 인증서를 확인할 수 없어 접속하지 않았습니다. 서버 주소가 맞는지 확인해 주세요.";
const char* kSecureConnectionFailed = "서버와 보안 연결을 맺지 못했습니다. 잠시 후 다시 시도해 주세요.";
#endif

}  // namespace

std::optional<std::string> HttpTransport::RefuseAddress(const std::string& url, bool allowInsecureHttp) {
    auto address = ParseAddress(url);
    if (!address || (address->scheme != "http" && address->scheme != "https")) {
        spdlog::error("backend: \"{}\" is not an http:// or https:// address", url);
        return "서버 주소가 올바르지 않습니다: " + url;
    }
    // https passes for any host; http passes silently only on the loopback. Elsewhere
    // `allowInsecureHttp` turns the refusal into a warning.
    if (address->scheme == "http" && !IsLoopback(address->host)) {
        if (!allowInsecureHttp) {
            spdlog::error(
                "backend: refused {}: plain http to another machine would send the session ticket in the "
                "clear; use https:// (or --insecure-http on a test network)",
                url);
            return "암호화되지 않은 주소(http://)로는 접속하지 않습니다. https:// 주소를 써 주세요.";
        }
        spdlog::warn("backend: {} is plain http to another machine: the session ticket travels in the clear",
                     url);
    }
    return std::nullopt;
}

// `options_` is declared before `refusal_`, so the check reads the options after they were moved
// in. After a refusal `client_` stays null, which is why Send has to test `refusal_` before it
// uses the client.
HttpTransport::HttpTransport(HttpTransportOptions options)
    : options_(std::move(options)), refusal_(RefuseAddress(options_.baseUrl, options_.allowInsecureHttp)) {
    if (refusal_) {
        return;
    }
#ifndef __EMSCRIPTEN__
    client_ = std::make_unique<httplib::Client>(options_.baseUrl);
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
    client_->set_connection_timeout(options_.connectTimeout);
    client_->set_read_timeout(options_.readTimeout);
    // There is no write timeout among the options, so sending gets the same limit as reading.
    client_->set_write_timeout(options_.readTimeout);
    client_->enable_server_certificate_verification(true);
    if (!options_.caFile.empty()) {
        client_->set_ca_cert_path(options_.caFile);
    }
#endif
}

HttpTransport::~HttpTransport() = default;

WireResponse HttpTransport::Send(const WireRequest& request) {
    if (refusal_) {
        return WireResponse{0, *refusal_};
    }
#ifdef __EMSCRIPTEN__
    // The browser checks certificates itself and keeps its own connections.
    return FetchCall(options_.baseUrl, request, options_.connectTimeout + options_.readTimeout);
#else
    if (!client_->is_valid()) {
        spdlog::error("backend: cannot set up a client for {}", options_.baseUrl);
        return WireResponse{0, "서버 주소가 올바르지 않습니다: " + options_.baseUrl};
    }
    // A server that closed the kept-alive connection must fail the TLS write, not end the game.
    PipeSignalGuard pipeGuard;
    httplib::Headers headers;
    if (!request.ticket.empty()) {
        headers.emplace("Authorization", "Bearer " + request.ticket);
    }
    // A method other than "GET" goes out as a POST with a JSON body.
    httplib::Result answer = request.method == "GET"
                                 ? client_->Get(request.path, headers)
                                 : client_->Post(request.path, headers, request.body, "application/json");
    // The result is true for any HTTP answer, error statuses included; the switch below sees only
    // calls that got none.
    if (answer) {
        return WireResponse{answer->status, answer->body};
    }
    switch (answer.error()) {
        case httplib::Error::SSLServerVerification: {
            // A chain that verified although the certificate was refused leaves the host name as
            // the reason, so X509_V_OK gets its own text.
            long verify = client_->get_openssl_verify_result();
            spdlog::error("backend: refused the certificate of {}: {}", options_.baseUrl,
                          verify != X509_V_OK ? X509_verify_cert_error_string(verify)
                                              : "it was not issued for this host name");
            return WireResponse{0, kCertificateRefused};
        }
        case httplib::Error::SSLLoadingCerts:
            spdlog::error("backend: cannot load the trusted certificate authorities ({})",
                          options_.caFile.empty() ? "the system store" : options_.caFile);
            return WireResponse{0, kCertificateRefused};
        case httplib::Error::SSLConnection:
            spdlog::error("backend: the TLS handshake with {} failed", options_.baseUrl);
            return WireResponse{0, kSecureConnectionFailed};
        default:
            return WireResponse{0, "cannot reach the backend at " + options_.baseUrl + ": " +
                                       httplib::to_string(answer.error())};
    }
#endif
}

}  // namespace service
