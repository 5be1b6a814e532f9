/*
 * Runs backend calls on one worker thread and hands their answers back through Poll. A public
 * method queues a Work; the worker sends it through the transport, decodes the reply and queues a
 * continuation, which Poll runs on the polling thread. The two queues, the counters and the stop
 * flag are shared under mutex_, while the transport and ticket_ are touched by the worker alone
 * and need no lock. A single worker and first-in, first-out queues keep calls and continuations in
 * order.
 */
#include "service/client/BackendClient.h"

#include "service/api/Protocol.h"
#include "service/client/InProcessTransport.h"

namespace service {

std::unique_ptr<BackendClient> BackendClient::InProcess(ServiceOptions service, Options options) {
    // A std::function must be copyable, so the options sit behind a shared pointer that copies of
    // the factory share. The factory moves them out, so it can be called only once, as WorkerLoop
    // does.
    auto shared = std::make_shared<ServiceOptions>(std::move(service));
    return std::make_unique<BackendClient>(
        [shared]() -> std::unique_ptr<Transport> {
            return std::make_unique<InProcessTransport>(std::move(*shared));
        },
        options);
}

std::unique_ptr<BackendClient> BackendClient::Http(HttpTransportOptions http, Options options) {
    return std::make_unique<BackendClient>(
        [http = std::move(http)]() -> std::unique_ptr<Transport> {
            return std::make_unique<HttpTransport>(http);
        },
        options);
}

BackendClient::BackendClient(std::function<std::unique_ptr<Transport>()> makeTransport, Options options)
    : options_(options) {
    // Started in the constructor's body, when the mutex, queues and counters the thread uses
    // already exist. The lambda is mutable so that it can move the factory out.
    worker_ = std::thread([this, make = std::move(makeTransport)]() mutable { WorkerLoop(std::move(make)); });
}

BackendClient::~BackendClient() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex; otherwise the worker could test its condition, miss the
        // notification and sleep on while the destructor waits in join.
        stopping_ = true;
    }
    workReady_.notify_one();
    // Waits for the calls still queued, so it can take as long as they do. onAnswer may still be
    // called meanwhile, and whatever it uses must outlive this client.
    worker_.join();
}

void BackendClient::WorkerLoop(std::function<std::unique_ptr<Transport>()> makeTransport) {
    std::unique_ptr<Transport> transport = makeTransport();
    for (;;) {
        Work work;
        {
            std::unique_lock lock(mutex_);
            workReady_.wait(lock, [&] { return stopping_ || !work_.empty(); });
            // Stopping alone does not end the loop: an empty queue does, which is how calls queued
            // before destruction still get sent.
            if (work_.empty()) {
                break;
            }
            work = std::move(work_.front());
            work_.pop_front();
        }
        // Runs without the lock, so a slow send does not block threads that queue calls or poll.
        std::function<void()> continuation = work(*transport);
        {
            std::lock_guard lock(mutex_);
            // Queue and counter change under one lock, so a Poll that sees the count reached also
            // finds the continuation.
            ready_.push_back(std::move(continuation));
            ++completed_;
        }
        answered_.notify_all();
        // Called after the lock is released, so the hook may use methods that take the mutex, such
        // as PendingCount.
        if (options_.onAnswer) {
            options_.onAnswer();
        }
    }
    // The transport (and an in-process service with it) closes on the thread that opened it.
    transport.reset();
}

void BackendClient::Enqueue(Work work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        ++issued_;
    }
    workReady_.notify_one();
}

void BackendClient::Poll() {
    std::deque<std::function<void()>> runNow;
    {
        std::unique_lock lock(mutex_);
        if (options_.deliverAtNextPoll) {
            // The target is fixed before waiting, so calls queued by other threads meanwhile do
            // not prolong it. With 5 issued and 3 completed, the wait ends after two more answers.
            uint64_t target = issued_;
            answered_.wait(lock, [&] { return completed_ >= target; });
        }
        // Takes the whole batch at once. Answers that arrive while it runs stay in ready_ for a
        // later Poll.
        runNow.swap(ready_);
    }
    for (auto& continuation : runNow) {
        {
            std::lock_guard lock(mutex_);
            // Counted before the continuation runs, so PendingCount called inside it no longer
            // includes its own call. The lock ends first because the continuation may queue new
            // calls, which lock the same mutex.
            ++delivered_;
        }
        continuation();
    }
}

size_t BackendClient::PendingCount() const {
    std::lock_guard lock(mutex_);
    // Covers calls that are queued, being sent, or answered but not yet delivered: 5 issued and 2
    // delivered give 3.
    return static_cast<size_t>(issued_ - delivered_);
}

// Call it only from a Work on the worker. The ticket is read when the call is sent, not when it is
// made, so a call queued right behind a login carries the new ticket.
WireRequest BackendClient::Request(const char* method, const char* path, std::string body) const {
    return WireRequest{method, path, ticket_, std::move(body)};
}

// The continuation owns its callback and result, because the Work that made it is gone by the time
// Poll runs it. An empty callback is allowed, and the answer is then dropped.
template <typename T>
std::function<void()> BackendClient::Deliver(Callback<T> done, Result<T> result) {
    return [done = std::move(done), result = std::move(result)] {
        if (done) {
            done(result);
        }
    };
}

void BackendClient::LoginWithCustomId(const std::string& customId, const std::string& secret,
                                      bool createAccount, Callback<LoginAnswer> done) {
    Enqueue([this, body = Protocol::LoginRequest(customId, secret, createAccount),
             done = std::move(done)](Transport& t) {
        auto result = Protocol::DecodeLogin(t.Send(Request("POST", Protocol::kLogin, body)));
        if (result.ok) {
            // Stored on the worker before the next Work starts. A failed login leaves the earlier
            // ticket in place.
            ticket_ = result.value.ticket;
        }
        return Deliver(done, std::move(result));
    });
}

void BackendClient::Logout(Callback<Done> done) {
    Enqueue([this, done = std::move(done)](Transport& t) {
        auto result = Protocol::DecodeLoggedOut(t.Send(Request("POST", Protocol::kLogout, "")));
        if (result.ok) {
            // Cleared only on success; after a failed logout, later calls still carry the ticket.
            ticket_.clear();
        }
        return Deliver(done, std::move(result));
    });
}

void BackendClient::GetTitleData(Callback<TitleDataMap> done) {
    Enqueue([this, done = std::move(done)](Transport& t) {
        return Deliver(done, Protocol::DecodeTitleData(t.Send(Request("GET", Protocol::kTitleData, ""))));
    });
}

void BackendClient::GetPlayerData(Callback<PlayerDataMap> done) {
    // An empty key list asks for all keys.
    GetPlayerData({}, std::move(done));
}

void BackendClient::GetPlayerData(std::vector<std::string> keys, Callback<PlayerDataMap> done) {
    Enqueue([this, body = Protocol::PlayerDataGetRequest(keys), done = std::move(done)](Transport& t) {
        return Deliver(done,
                       Protocol::DecodePlayerData(t.Send(Request("POST", Protocol::kPlayerDataGet, body))));
    });
}

void BackendClient::UpdatePlayerData(PlayerDataMap data, Callback<Done> done) {
    Enqueue([this, data = std::move(data), done = std::move(done)](Transport& t) {
        auto body = Protocol::PlayerDataUpdateRequest(data);
        // Data that cannot be encoded are not sent. The failure still takes its turn in the queue,
        // so the callback never runs inside the call itself and order is kept.
        if (!body.ok) {
            return Deliver(done, Result<Done>::Failure(body.error));
        }
        return Deliver(
            done, Protocol::DecodeUpdate(t.Send(Request("POST", Protocol::kPlayerDataUpdate, body.value))));
    });
}

void BackendClient::GetInventory(Callback<Inventory> done) {
    Enqueue([this, done = std::move(done)](Transport& t) {
        return Deliver(done, Protocol::DecodeInventory(t.Send(Request("GET", Protocol::kInventory, ""))));
    });
}

void BackendClient::LoadAdvert(const std::string& format, const std::string& unit,
                               Callback<AdvertView> done) {
    Enqueue([this, body = Protocol::AdvertLoadRequest(format, unit), done = std::move(done)](Transport& t) {
        return Deliver(done,
                       Protocol::DecodeAdvertView(t.Send(Request("POST", Protocol::kAdvertLoad, body))));
    });
}

void BackendClient::ReportAdvertView(const std::string& viewId, const std::string& outcome,
                                     Callback<Done> done) {
    Enqueue(
        [this, body = Protocol::AdvertReportRequest(viewId, outcome), done = std::move(done)](Transport& t) {
            return Deliver(done,
                           Protocol::DecodeReported(t.Send(Request("POST", Protocol::kAdvertReport, body))));
        });
}

void BackendClient::ClaimAdvertReward(const std::string& viewId, Callback<CurrencyChange> done) {
    Enqueue([this, body = Protocol::AdvertClaimRequest(viewId), done = std::move(done)](Transport& t) {
        return Deliver(done,
                       Protocol::DecodeCurrencyChange(t.Send(Request("POST", Protocol::kAdvertClaim, body))));
    });
}

}  // namespace service

namespace service {

void BackendClient::Purchase(PurchaseRequest request, Callback<PurchaseAnswer> done) {
    // Encoded on the calling thread, so the worker holds only text. The client queues it once;
    // after a lost answer the caller must call again with the same operation id.
    Enqueue([this, body = Protocol::Encode(request), done = std::move(done)](Transport& t) {
        return Deliver(done, Protocol::DecodePurchase(t.Send(Request("POST", Protocol::kPurchase, body))));
    });
}

}  // namespace service

namespace service {

// --- Business days ---

void BackendClient::StartDay(const std::string& operationId, bool boost, Callback<DayStarted> done) {
    Enqueue([this, body = Protocol::DayStartRequest(operationId, boost),
             done = std::move(done)](Transport& t) {
        return Deliver(done, Protocol::DecodeDayStarted(t.Send(Request("POST", Protocol::kDayStart, body))));
    });
}

void BackendClient::CheckpointDay(const std::string& dayId, int64_t seq, std::string state,
                                  Callback<DayCheckpoint> done) {
    // Owns copies of the id and state, since the body is built later on the worker. A body that
    // cannot be built is answered in turn, without a send.
    Enqueue([this, dayId, seq, state = std::move(state), done = std::move(done)](Transport& t) {
        auto body = Protocol::DayCheckpointRequest(dayId, seq, state);
        if (!body.ok) {
            return Deliver(done, Result<DayCheckpoint>::Failure(body.error));
        }
        return Deliver(done, Protocol::DecodeDayCheckpoint(
                                 t.Send(Request("POST", Protocol::kDayCheckpoint, body.value))));
    });
}

void BackendClient::GetOpenDay(Callback<CurrentDay> done) {
    Enqueue([this, done = std::move(done)](Transport& t) {
        return Deliver(done, Protocol::DecodeCurrentDay(t.Send(Request("GET", Protocol::kDayCurrent, ""))));
    });
}

void BackendClient::AbandonDay(const std::string& dayId, Callback<DayAbandoned> done) {
    Enqueue([this, body = Protocol::DayAbandonRequest(dayId), done = std::move(done)](Transport& t) {
        return Deliver(done,
                       Protocol::DecodeDayAbandoned(t.Send(Request("POST", Protocol::kDayAbandon, body))));
    });
}

void BackendClient::SettleDay(DaySettleRequest request, Callback<DaySettled> done) {
    // Settlement shares the queue with checkpoints, so one queued earlier for the same day is sent
    // first.
    Enqueue([this, body = Protocol::Encode(request), done = std::move(done)](Transport& t) {
        return Deliver(done, Protocol::DecodeDaySettled(t.Send(Request("POST", Protocol::kDaySettle, body))));
    });
}

}  // namespace service
