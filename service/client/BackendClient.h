#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/api/Answers.h"
#include "service/api/Error.h"
#include "service/api/Service.h"
#include "service/client/HttpTransport.h"
#include "service/client/Transport.h"

namespace service {

/// The game's side of the backend. Every call returns at once; the call runs on the client's worker
/// thread, and its continuation is queued and runs inside a later `Poll()`, on the thread that
/// polls (the game's main thread, once per frame). Calls are sent one at a time in the order they
/// were made, and continuations run in that same order. A continuation may make new calls; their
/// answers arrive in a later `Poll()`.
///
/// The ticket from a successful login is kept by the client and sent with every later call.
class BackendClient {
public:
    template <typename T>
    using Callback = std::function<void(const Result<T>&)>;

    struct Options {
        /// Tests: each `Poll()` first waits until every call made before it has been answered, so
        /// an answer always arrives at the first `Poll()` after its call.
        bool deliverAtNextPoll = false;
        /// Called on the worker thread each time an answer is ready for `Poll()` (the game asks
        /// for a frame with it, so the answer is handled without waiting out the frame period).
        std::function<void()> onAnswer;
    };

    /// The service in this process with its database at `service.databasePath`. The service opens
    /// on the worker thread; if it refuses to start, every call fails with "unavailable" and the
    /// reasons.
    static std::unique_ptr<BackendClient> InProcess(ServiceOptions service, Options options);
    static std::unique_ptr<BackendClient> InProcess(ServiceOptions service) {
        return InProcess(std::move(service), {});
    }
    /// A `bungeo-server` at `http.baseUrl`.
    static std::unique_ptr<BackendClient> Http(HttpTransportOptions http, Options options);
    static std::unique_ptr<BackendClient> Http(HttpTransportOptions http) {
        return Http(std::move(http), {});
    }
    /// Any transport, made on the worker thread by `makeTransport`.
    BackendClient(std::function<std::unique_ptr<Transport>()> makeTransport, Options options);

    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;
    /// Sends the calls still queued (so a save made while quitting is written), then stops.
    /// Continuations that have not run by then never run.
    ~BackendClient();

    /// Logs in with a custom identifier and the account's secret (64 lower-case hex digits the
    /// client made and keeps beside the id), creating the account with that secret when
    /// `createAccount` and none exists.
    void LoginWithCustomId(const std::string& customId, const std::string& secret, bool createAccount,
                           Callback<LoginAnswer> done);
    /// Ends the session on the service; later calls need a new login.
    void Logout(Callback<Done> done);
    void GetTitleData(Callback<TitleDataMap> done);
    /// All of the player's keys.
    void GetPlayerData(Callback<PlayerDataMap> done);
    /// Only these keys; keys never written are absent from the answer.
    void GetPlayerData(std::vector<std::string> keys, Callback<PlayerDataMap> done);
    void UpdatePlayerData(PlayerDataMap data, Callback<Done> done);
    /// Balances of "BG", "BD", "FG"; "FG" with its recharge maximum and seconds to the next unit.
    void GetInventory(Callback<Inventory> done);
    /// Settles one purchase on the service (price, goods and record in one transaction). Sending the
    /// same `request.operationId` again after a lost answer answers the first outcome again.
    void Purchase(PurchaseRequest request, Callback<PurchaseAnswer> done);

    /// A card for an advert of `format` ("rewarded" or "interstitial") for the advert unit `unit`.
    void LoadAdvert(const std::string& format, const std::string& unit, Callback<AdvertView> done);
    /// How a view ended: "earned" or "closed".
    void ReportAdvertView(const std::string& viewId, const std::string& outcome, Callback<Done> done);
    /// Pays an earned view's reward once, however often it is asked: the currency and amount the
    /// service fixed when the view loaded.
    void ClaimAdvertReward(const std::string& viewId, Callback<CurrencyChange> done);

    // Business days. A day is the service's: started (its fire gas spent) before the game opens
    // it, checkpointed while it runs, offered back from any machine until it is settled or
    // abandoned, and settled once.

    /// Starts a day; the same `operationId` after a lost answer answers the first start again.
    void StartDay(const std::string& operationId, bool boost, Callback<DayStarted> done);
    /// Keeps `state` as checkpoint `seq` of the open day when `seq` is above the stored one.
    void CheckpointDay(const std::string& dayId, int64_t seq, std::string state,
                       Callback<DayCheckpoint> done);
    /// The player's open day, if any, with its last checkpoint.
    void GetOpenDay(Callback<CurrentDay> done);
    /// Closes the open day without pay.
    void AbandonDay(const std::string& dayId, Callback<DayAbandoned> done);
    /// Settles a day the service started, once; a repeat answers the first answer.
    void SettleDay(DaySettleRequest request, Callback<DaySettled> done);

    /// Runs the continuations of the calls answered so far, in call order.
    void Poll();
    /// Calls made whose continuation has not run yet.
    size_t PendingCount() const;

private:
    /// Runs on the worker: sends, decodes, and returns the continuation to queue.
    using Work = std::function<std::function<void()>(Transport&)>;

    void Enqueue(Work work);
    void WorkerLoop(std::function<std::unique_ptr<Transport>()> makeTransport);
    WireRequest Request(const char* method, const char* path, std::string body) const;
    template <typename T>
    static std::function<void()> Deliver(Callback<T> done, Result<T> result);

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable answered_;
    std::deque<Work> work_;
    std::deque<std::function<void()>> ready_;
    uint64_t issued_ = 0;
    uint64_t completed_ = 0;
    uint64_t delivered_ = 0;
    bool stopping_ = false;
    /// Worker thread only.
    std::string ticket_;
    std::thread worker_;
};

}  // namespace service
