#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "service/api/ApiRouter.h"
#include "service/api/Service.h"

namespace httplib {
class Server;
}

namespace service {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    /// 0 picks a free port (tests); `Port()` tells which.
    int port = 8470;
    /// Each open keep-alive connection holds a worker while it lasts, so this bounds the clients
    /// served at once; further connections wait for a free worker.
    size_t workerThreads = 128;
    /// Body of GET /version: the published version document, one line of tab-separated text.
    std::string versionDocument;
};

/// The service over HTTP: JSON bodies, bearer tickets, keep-alive, TCP_NODELAY, plus GET /health
/// and GET /version. docs/backend.md lists the endpoints.
class HttpServer {
public:
    HttpServer(Service& service, HttpServerOptions options);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    /// Binds the listening socket; false with `error` filled when the address is unusable.
    bool Bind(std::string& error);
    int Port() const { return port_; }
    /// Serves until `Stop`; call after a successful `Bind`.
    void Run();
    /// Stops accepting, lets the requests in progress finish and makes `Run` return. Any thread.
    void Stop();

    /// Binds and serves on a thread of its own (tests, benchmarks); the destructor stops it.
    bool Start(std::string& error);

private:
    void Route();

    Service& service_;
    ApiRouter router_;
    HttpServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    bool bound_ = false;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> runEntered_{false};
    std::atomic<bool> runFinished_{false};
    std::thread background_;
};

}  // namespace service
