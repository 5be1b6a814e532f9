#include "service/http/HttpServer.h"

#include <httplib.h>
#include <cctype>
#include <chrono>

#include "service/api/Protocol.h"

namespace service {

namespace {

constexpr const char* kJson = "application/json";

std::string BearerTicket(const httplib::Request& request) {
    std::string header = request.get_header_value("Authorization");
    static constexpr std::string_view kScheme = "bearer ";
    if (header.size() <= kScheme.size()) {
        return {};
    }
    for (size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) {
            return {};
        }
    }
    return header.substr(kScheme.size());
}

Error ErrorForStatus(int status) {
    switch (status) {
        case 413:
            return {errc::kPayloadTooLarge, "the body is larger than the server accepts"};
        case 404:
            return {errc::kNotFound, "there is no call at this path"};
        case 405:
            return {errc::kMethodNotAllowed, "this method is not served here"};
        case 400:
            return {errc::kBadRequest, "the request could not be read"};
        default:
            return {status >= 500 ? errc::kInternal : errc::kBadRequest, "HTTP " + std::to_string(status)};
    }
}

}  // namespace

HttpServer::HttpServer(Service& service, HttpServerOptions options)
    : service_(service),
      router_(service),
      options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()) {
    size_t threads = options_.workerThreads;
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(100000);
    server_->set_keep_alive_timeout(2);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    server_->set_payload_max_length(service_.Limits().maxBodyBytes);
    Route();
}

HttpServer::~HttpServer() {
    Stop();
    if (background_.joinable()) {
        background_.join();
    }
    if (bound_ && !runEntered_) {
        // httplib closes a bound socket only when stopping its loop, so run the loop briefly;
        // otherwise the port would stay bound and accept connections nobody serves.
        std::atomic<bool> finished{false};
        std::thread closer([&] {
            server_->listen_after_bind();
            finished = true;
        });
        while (!finished) {
            server_->stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        closer.join();
    }
}

void HttpServer::Route() {
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        WireResponse answer =
            router_.Handle({request.method, request.path, BearerTicket(request), request.body});
        response.status = answer.status;
        response.set_content(std::move(answer.body), kJson);
    };
    server_->Get("/health", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok\n", "text/plain");
    });
    server_->Get("/version", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(options_.versionDocument, "text/tab-separated-values; charset=utf-8");
    });
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    server_->Put(".*", serve);
    server_->Delete(".*", serve);
    server_->Patch(".*", serve);
    // Failures that httplib answers itself (oversize body, unreadable request) get the same error
    // body as ours; answers that already carry a body are left alone.
    server_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            WireResponse answer = Protocol::ErrorResponse(ErrorForStatus(response.status));
            response.set_content(answer.body, kJson);
            return httplib::Server::HandlerResponse::Handled;
        }));
}

bool HttpServer::Bind(std::string& error) {
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.host);
        if (port_ <= 0) {
            error = "cannot listen on " + options_.host + " at any port";
            return false;
        }
        bound_ = true;
        return true;
    }
    if (!server_->bind_to_port(options_.host, options_.port)) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) +
                " (address in use or not available)";
        return false;
    }
    port_ = options_.port;
    bound_ = true;
    return true;
}

void HttpServer::Run() {
    runEntered_ = true;
    if (!stopRequested_) {
        server_->listen_after_bind();
    }
    runFinished_ = true;
}

void HttpServer::Stop() {
    stopRequested_ = true;
    // httplib ignores a stop that comes before its loop has started, so keep asking until `Run`
    // has returned. Together with the flags this covers a stop that races the start.
    while (runEntered_ && !runFinished_) {
        server_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool HttpServer::Start(std::string& error) {
    if (!Bind(error)) {
        return false;
    }
    background_ = std::thread([this] { Run(); });
    return true;
}

}  // namespace service
