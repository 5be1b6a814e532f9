#include "engine/net/Http.h"

#include <arpa/inet.h>
#include <signal.h>

#ifdef __EMSCRIPTEN__
#include "engine/net/WebGet.h"
#else
#include <httplib.h>
#include <openssl/x509.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameWake.h"
#include "engine/log/Log.h"

namespace engine::net {

namespace {

constexpr int kWorkers = 4;

struct Job {
    uint64_t seq = 0;
    std::string url;
    HttpRequestOptions options;
    bool offline = false;
    bool insecureHttp = false;
    Http::Callback done;
};

struct Finished {
    uint64_t seq = 0;
    HttpResponse response;
    Http::Callback done;
};

/// Shared by the main thread and the workers; every member is guarded by `mutex`.
struct State {
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable finishedOne;
    std::deque<Job> jobs;
    std::vector<Finished> finished;
    std::map<std::string, std::shared_ptr<const Http::LocalHandler>, std::less<>> localHosts;
    std::vector<std::thread> workers;
    uint64_t issued = 0;
    uint64_t completed = 0;  // requests fetched (their answer waits in `finished`) or dropped
    uint64_t delivered = 0;  // requests whose continuation has run or was dropped
    uint64_t running = 0;
    bool offline = false;
    bool insecureHttp = false;
    bool deliverAtNextPoll = false;
    bool stopping = false;
    bool installed = false;

    // Drops the queued jobs and lets each worker finish its current fetch before it leaves. The
    // lock is released before joining because a worker needs it to store its answer, and the join
    // is required since destroying a joinable std::thread terminates the process.
    ~State() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        workReady.notify_all();
        for (auto& t : workers) {
            if (t.joinable()) {
                t.join();
            }
        }
    }
};

State& state() {
    static State s;
    return s;
}

struct Address {
    std::string scheme;  // "https", "http" or "local"
    std::string host;    // "host:port" or the local name
    std::string path;    // "/..." with its query
};

/// The host of "host:port" or "[v6]:port", in lower case.
std::string HostName(const std::string& authority) {
    std::string host;
    if (!authority.empty() && authority.front() == '[') {
        host = authority.substr(1, authority.find(']') - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

/// Traffic to the loopback never leaves this machine, so it may go in the clear.
bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") {
        return true;
    }
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

/// Blocks SIGPIPE in this worker while OpenSSL writes with write(): a server that closed the
/// connection fails the write instead of ending the game. One raised meanwhile is taken off.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalGuard() {
        timespec none{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

constexpr const char* kInsecureRefused =
    "암호화되지 않은 주소(http://)로는 접속하지 않습니다. https:// 주소를 써 주세요.";
#ifndef __EMSCRIPTEN__
constexpr const char* kCertificateRefused =
    "서버의 보안 인증서를 확인할 수 없어 접속하지 않았습니다. 서버 주소가 맞는지 확인해 주세요.";
#endif

bool ParseUrl(const std::string& url, Address& out) {
    size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) {
        return false;
    }
    out.scheme = url.substr(0, sep);
    std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t hostStart = sep + 3;
    size_t slash = url.find('/', hostStart);
    out.host = url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    out.path = slash == std::string::npos ? "/" : url.substr(slash);
    return !out.host.empty();
}

HttpResponse NoAnswer(std::string why, std::string forPlayer = {}) {
    HttpResponse r;
    r.error = std::move(why);
    r.playerMessage = std::move(forPlayer);
    return r;
}

HttpResponse Fetch(const Job& job) {
    if (job.offline) {
        return NoAnswer("offline mode: the network is switched off");
    }
    Address address;
    if (!ParseUrl(job.url, address)) {
        return NoAnswer("\"" + job.url + "\" is not an address this game can fetch");
    }
    if (address.scheme == "local") {
        std::shared_ptr<const Http::LocalHandler> handler;
        {
            State& s = state();
            std::lock_guard lock(s.mutex);
            auto it = s.localHosts.find(address.host);
            if (it != s.localHosts.end()) {
                handler = it->second;
            }
        }
        if (!handler) {
            return NoAnswer("nothing in this process answers local://" + address.host);
        }
        HttpResponse r = (*handler)(address.path);
        return r;
    }
    if (address.scheme != "http" && address.scheme != "https") {
        return NoAnswer("only https://, http:// and local:// addresses are supported, not \"" + job.url +
                        "\"");
    }
    if (address.scheme == "http" && !IsLoopback(HostName(address.host))) {
        if (!job.insecureHttp) {
            return NoAnswer(
                "refused " + job.url + ": plain http to another machine; use https:// (or --insecure-http)",
                kInsecureRefused);
        }
        log::Warning("HTTP: " + job.url + " goes to another machine in the clear (--insecure-http)");
    }
#ifdef __EMSCRIPTEN__
    // The browser's fetch: it checks certificates and follows redirects itself.
    return WebGet(job.url, job.options.connectTimeout + job.options.readTimeout);
#else
    httplib::Client client(address.scheme + "://" + address.host);
    if (!client.is_valid()) {
        return NoAnswer("\"" + job.url + "\" is not a valid " + address.scheme + " address");
    }
    client.set_connection_timeout(job.options.connectTimeout);
    client.set_read_timeout(job.options.readTimeout);
    client.enable_server_certificate_verification(true);
    if (!job.options.caFile.empty()) {
        client.set_ca_cert_path(job.options.caFile);
    }
    // These GETs carry no credential; httplib checks the certificate of each https server a
    // redirect leads to.
    client.set_follow_location(true);
    PipeSignalGuard pipeGuard;
    httplib::Result answer = client.Get(address.path);
    if (!answer) {
        if (answer.error() == httplib::Error::SSLServerVerification) {
            long verify = client.get_openssl_verify_result();
            return NoAnswer("refused the certificate of " + job.url + ": " +
                                (verify != X509_V_OK ? X509_verify_cert_error_string(verify)
                                                     : "it was not issued for this host name"),
                            kCertificateRefused);
        }
        if (answer.error() == httplib::Error::SSLLoadingCerts) {
            return NoAnswer("cannot load the trusted certificate authorities for " + job.url,
                            kCertificateRefused);
        }
        return NoAnswer("cannot reach " + job.url + ": " + httplib::to_string(answer.error()));
    }
    HttpResponse r;
    r.answered = true;
    r.status = answer->status;
    r.body = answer->body;
    return r;
#endif
}

void WorkerLoop() {
    State& s = state();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(s.mutex);
            s.workReady.wait(lock, [&] { return s.stopping || !s.jobs.empty(); });
            // Tested before the queue, so no further job is started once shutdown begins.
            if (s.stopping) {
                return;
            }
            job = std::move(s.jobs.front());
            s.jobs.pop_front();
            ++s.running;
        }
        HttpResponse response;
        // A std::exception leaving the thread function would terminate the process. Turned into a
        // response, it also lets the counters below move, and Poll and Reset wait on those.
        try {
            response = Fetch(job);
        } catch (const std::exception& e) {
            response = NoAnswer(std::string("the request failed: ") + e.what());
        }
        {
            // The counters and the list change under one lock, so a waiter that sees the new count
            // also finds the answer.
            std::lock_guard lock(s.mutex);
            --s.running;
            ++s.completed;
            s.finished.push_back(Finished{job.seq, std::move(response), std::move(job.done)});
        }
        s.finishedOne.notify_all();
        FrameWake::Request();
    }
}

}  // namespace

std::string HttpResponse::Describe() const {
    if (!answered) {
        return error.empty() ? "no answer" : error;
    }
    return "HTTP " + std::to_string(status);
}

void Http::Get(const std::string& url, Callback done, const HttpRequestOptions& options) {
    Install();
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.workers.empty()) {
            for (int i = 0; i < kWorkers; ++i) {
                s.workers.emplace_back(&WorkerLoop);
            }
        }
        s.jobs.push_back(Job{s.issued++, url, options, s.offline, s.insecureHttp, std::move(done)});
    }
    s.workReady.notify_one();
}

void Http::SetOffline(bool offline) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.offline = offline;
}

void Http::SetInsecureHttpAllowed(bool allowed) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.insecureHttp = allowed;
}

bool Http::offline() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.offline;
}

void Http::SetLocalHost(const std::string& name, LocalHandler handler) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (handler) {
        s.localHosts[name] = std::make_shared<const LocalHandler>(std::move(handler));
    } else {
        s.localHosts.erase(name);
    }
}

void Http::SetDeliverAtNextPoll(bool on) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.deliverAtNextPoll = on;
}

void Http::Poll() {
    State& s = state();
    std::vector<Finished> batch;
    {
        std::unique_lock lock(s.mutex);
        if (s.deliverAtNextPoll) {
            // Fixed before the wait, which releases the mutex so that workers can finish. With 3
            // issued and 1 completed, it waits until completed reaches 3; requests made during the
            // wait do not raise the target.
            uint64_t target = s.issued;
            s.finishedOne.wait(lock, [&] { return s.completed >= target; });
        }
        if (s.finished.empty()) {
            return;
        }
        // Emptying the shared list here lets the callbacks run without the mutex, so one of them
        // can call Get without a deadlock. The whole batch counts as delivered from this point,
        // before its first callback runs.
        batch.swap(s.finished);
        s.delivered += batch.size();
    }
    // Workers finish in any order: answers stored as 2, 0, 1 are delivered as 0, 1, 2. If 0 is
    // still being fetched, 1 and 2 go ahead without it.
    std::sort(batch.begin(), batch.end(), [](const Finished& a, const Finished& b) { return a.seq < b.seq; });
    for (Finished& f : batch) {
        if (f.done) {
            f.done(f.response);
        }
    }
}

size_t Http::pendingCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<size_t>(s.issued - s.delivered);
}

void Http::Install() {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.installed) {
            return;
        }
        // Set under the lock, so just one caller goes on to register the stage.
        s.installed = true;
    }
    Engine::AddStage(FrameStage::Continuations, &Http::Poll);
}

void Http::Reset() {
    State& s = state();
    std::vector<Finished> dropped;
    {
        std::unique_lock lock(s.mutex);
        s.completed += s.jobs.size();
        s.jobs.clear();
        s.finishedOne.wait(lock, [&] { return s.running == 0; });
        dropped.swap(s.finished);
        s.delivered = s.issued;
        s.localHosts.clear();
        s.offline = false;
        s.insecureHttp = false;
        s.deliverAtNextPoll = false;
    }
    // The dropped callbacks are destroyed here, outside the lock: they may own objects whose
    // destructors make requests of their own.
}

}  // namespace engine::net
