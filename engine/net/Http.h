#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace engine::net {

/// The outcome of one GET.
struct HttpResponse {
    /// False when no answer came back: no connection, a bad address, or offline mode. `error` says why.
    bool answered = false;
    int status = 0;
    std::string body;
    std::string error;
    /// For the player, when no request went out because it would not have been safe: an http://
    /// address off the loopback, or a server whose certificate failed the checks. Empty otherwise.
    std::string playerMessage;

    /// An answer with a status below 400. An answer whose body the caller cannot use still counts:
    /// the server was reached.
    bool Succeeded() const { return answered && status > 0 && status < 400; }
    /// One line for logs and messages: the reason there was no answer, or the status.
    std::string Describe() const;
};

struct HttpRequestOptions {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds readTimeout{10000};
    /// A PEM file of the certificate authorities trusted for https; empty for the system's store
    /// (/etc/ssl/certs).
    std::string caFile;
};

/// Asynchronous HTTP GET. A request runs on a worker thread; its continuation runs on the main
/// thread at FrameStage::Continuations of a later frame (or inside `Poll`). Requests are independent
/// and may run at the same time; continuations run in the order the requests were made among those
/// finished by then.
///
/// Addresses are "https://host[:port]/path", "http://host[:port]/path" or "local://name/path". An
/// https server's certificate and host name are checked, and a request to one that fails is not
/// sent. Plain http goes only to the loopback unless `SetInsecureHttpAllowed`. A local address is
/// answered by the handler registered under that name, in this process (the in-process backend
/// answers its health check and its version document this way). Nothing else is understood.
class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    /// Answers a local request for "/path?query". Runs on a worker thread, so it must be thread-safe;
    /// it may block (for example until a service it reports on has started).
    using LocalHandler = std::function<HttpResponse(const std::string& path)>;

    static void Get(const std::string& url, Callback done, const HttpRequestOptions& options = {});

    /// Offline mode: every request fails as if the network were down (`--offline`). Applies to the
    /// requests made after the call.
    static void SetOffline(bool offline);
    static bool offline();

    /// Lets http:// go to hosts off the loopback, in the clear (`--insecure-http`). Applies to the
    /// requests made after the call; each such request logs a warning.
    static void SetInsecureHttpAllowed(bool allowed);

    /// Serves "local://<name>/..." with `handler`; an empty handler removes the name.
    static void SetLocalHost(const std::string& name, LocalHandler handler);

    /// Tests: each `Poll` first waits until every request made before it has finished, so an answer
    /// always arrives at the first `Poll` after its request.
    static void SetDeliverAtNextPoll(bool on);

    /// Runs the continuations of the finished requests. Registered at FrameStage::Continuations by
    /// Install; callable directly by tools that step no frames.
    static void Poll();
    /// Requests made whose continuation has not run yet.
    static size_t pendingCount();
    /// Registers the continuation stage (once). `Get` installs it too.
    static void Install();
    /// Waits for the requests in flight, drops every continuation not yet run, forgets the local
    /// hosts and leaves offline, insecure-http and deliver-at-next-poll mode (tests, shutdown).
    static void Reset();
};

}  // namespace engine::net
