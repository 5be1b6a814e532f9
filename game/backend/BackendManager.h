#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "game/state/Define.h"

struct BackendCalls;
class BackendConnection;
class NetworkManager;

namespace service {
class BackendClient;
struct CurrencyChange;
struct DaySettled;
struct DayStarted;
struct Error;
struct OpenDay;
struct PurchaseAnswer;
struct PurchaseRequest;
template <typename T>
struct Result;
}  // namespace service

/// The game's only client of the backend service: the login, the start-up data load (title data,
/// the two records, the currencies), saving the records, clearing the stored run, the currency
/// changes, and the lobby's fire-gas recharge timer. Answers arrive on the main thread at the
/// continuation stage of a later frame. Start-up calls are made only after a connectivity probe of
/// NetworkManager succeeded.
class BackendManager {
public:
    enum class State { None = 0, Loading = 1, Lobby = 2, Game = 3, Tutorial = 4 };

    /// `calls` is the root's set of the views and managers the backend client reaches.
    explicit BackendManager(BackendCalls& calls);
    ~BackendManager();
    BackendManager(const BackendManager&) = delete;
    BackendManager& operator=(const BackendManager&) = delete;

    /// Switches the sequence to Server, finds NetworkManager on "@Managers" and starts the login step.
    void Init();
    void Login();
    void GetTitleData();
    void GetUserData();
    void GetVirtualCurrencies();
    /// Writes both records (nothing in the tutorial).
    void Save();
    /// Writes the literal null under "SaveData" when the service holds that key.
    void SaveDataClear();
    /// The advert reward of the earned view `viewId` (gold, gems or fire gas, as `goods` expects; the
    /// service fixed its currency and amount at the view's load): one call named by the view, so a
    /// repeat pays once. The wallet (the balance answered), the reward alarm and the daily record
    /// (re-read from the service) follow the answer, then `paid` runs. With no answer the connection
    /// popup offers the same claim again; a refusal shows its reason and changes nothing.
    void AccumlateAdvertReward(const std::string& viewId, Define::GoodsType goods,
                               std::function<void()> paid = {});
    /// Reads the daily record again from the service, which alone changes its counters and
    /// cooldowns, and shows it in place of the one held. `answered` runs once the service has
    /// answered, whether or not the record could be read.
    void RefreshDailyRecord(std::function<void()> answered = {});
    /// A call the service refused: logged, and the connection popup shows `sentence` with the
    /// service's reason; its retry asks the balances and the daily record again.
    void Refused(const char* line, const std::string& sentence, const service::Error& error);
    using PurchaseAccepted = std::function<void(const service::PurchaseAnswer&)>;
    using PurchaseRefused = std::function<void(const service::Error&)>;
    /// Settles one purchase on the service, which prices it from the title data and the stored
    /// records and applies price, goods and record change in one transaction. The records are
    /// saved first, so the service decides on what the player sees. On acceptance the wallet
    /// follows the answer (a reward banner for each currency granted), then `accepted` runs (the
    /// caller raises its level, counter or flag there) and the records are saved. A refusal runs
    /// `refused` and changes nothing. When no answer comes the connection popup offers a retry of
    /// the same purchase under the same id, so it is applied at most once; nothing changes
    /// meanwhile. `request` names what is bought (its operation id is made here).
    void Purchase(service::PurchaseRequest request, PurchaseAccepted accepted, PurchaseRefused refused);
    /// Purchases sent whose answer has not been handled yet.
    int purchasesInFlight() const { return purchasesInFlight_; }

    // --- The business day. The service holds it: the game opens a day only on the start's answer,
    // sends its record as checkpoints while it runs, offers an open day back from the lobby, and
    // cashes it up once by its id.

    /// What became of a start, an abandon or a settlement that the service answered or refused.
    /// `error` is null on success. `retryable` is false for a refusal for good (gas short, a day
    /// already open, a payout above the day's ceiling …); the message is the player's Korean one,
    /// the service's own words go to the log.
    struct DayOutcome {
        const service::Error* error = nullptr;
        bool retryable = false;
        std::string message;
    };
    using DayDone = std::function<void(const DayOutcome&)>;

    /// Starts a day with the boost on or off. On the service's answer the wallet follows it, the
    /// new day's record (named by the answer's day id) becomes `GameManager.SaveData`, its first
    /// checkpoint goes out and `done` gets no error. A refusal changes nothing here and `done` gets
    /// it (for "a day is open" the open day is fetched first, so the lobby can offer it back).
    /// When no answer comes the connection popup offers a retry under the same operation id, so
    /// the gas is spent at most once; `done` waits for that retry.
    void StartDay(bool boost, DayDone done);
    /// Sends the day's record as the next checkpoint at the end of this frame (nothing for a day
    /// the service does not hold). Never blocks play: a failure is logged and the next occasion
    /// sends the newer record; at most one is on its way, and one asked for meanwhile follows it.
    void CheckpointDay();
    /// Checkpoints sent whose answer has not come yet, and the last sequence number the service
    /// acknowledged.
    bool checkpointInFlight() const { return checkpointInFlight_; }
    int64_t checkpointAcknowledged() const { return checkpointAcknowledged_; }
    /// Real seconds between two checkpoints of a running day.
    static constexpr double kCheckpointInterval = 30;

    /// Asks the service for the player's open day. When there is one, its last checkpoint becomes
    /// `GameManager.SaveData` (a day with none gets a fresh record under its id) and `answered`
    /// gets true. Otherwise it gets false: no open day (a local record of a day the service no
    /// longer holds is dropped), or no answer (the lobby asks again at its next visit).
    void LookForOpenDay(std::function<void(bool found)> answered);
    /// Closes the day `dayId` unpaid, and drops the local record when it is that day; `done` as
    /// for a start (a lost answer offers a retry). An empty id only drops the local record.
    void AbandonDay(const std::string& dayId, DayDone done);
    /// Cashes up the day in `GameManager.SaveData` by its id: `payout` is the receipt's normal
    /// total; `triple` asks three times it, for the earned receipt advert `viewId`. On success the
    /// gold follows the service's answer, the day's record is dropped, the reward alarm waits for
    /// the lobby and `done` gets no error; `paid()` has what the service paid. A refusal or a lost
    /// answer changes nothing here: the day stays open on the service and `done` says which.
    void SettleDay(int64_t payout, bool triple, std::string viewId, DayDone done);
    /// The gold the last settlement paid, as the service answered.
    int64_t paid() const { return paid_; }
    /// Every frame: the lobby's fire-gas recharge timer.
    void OnUpdate();

    /// Opens the connection the current BackendSettings describe, once (the in-process service
    /// starts on its worker thread). The probes need it first, for they ask the backend's health.
    void Connect();
    /// The client, connecting first when needed.
    service::BackendClient& client();
    /// Calls made whose answer has not been handled yet (0 before the connection is open).
    size_t pendingCalls() const;

    bool isLoad_UserData() const { return isLoad_UserData_; }
    bool isLoad_TitleData() const { return isLoad_TitleData_; }
    bool isLoad_VirtualCurrencieData() const { return isLoad_VirtualCurrencieData_; }

    State nowState = State::None;
    engine::Weak<NetworkManager> network;

    BackendCalls& calls() const { return calls_; }

private:
    engine::Routine DataLoad();
    struct PendingDayCall;
    void SendStartDay(std::shared_ptr<PendingDayCall> call);
    void SendCheckpoint();
    void SendCheckpointWhenDue();
    /// NetworkManager on "@Managers", found again when the held one is gone.
    NetworkManager* Network();
    /// A call whose answer did not come: logged with the detail, and the connection popup shows
    /// `sentence` with a retry of `retry`.
    void Failed(const char* line, const std::string& sentence, const service::Error& error,
                std::function<void()> retry);
    /// A start-up call that failed after its probe succeeded: logged, and the loading screen's
    /// Popup_Internet shows the service's message with a retry of `retry`, so the road does not
    /// wait forever.
    void StartupFailed(const char* line, const service::Error& error, std::function<void()> retry);
    /// The fire-gas timer's ask for the balances when the next unit is due: never while one is on
    /// its way, at most once a second, and after a failure only once the back-off has passed.
    void AskGasWhenDue();

    struct PendingPurchase;
    void SendPurchase(std::shared_ptr<PendingPurchase> purchase);
    void ApplyPurchase(const service::PurchaseAnswer& answer);

    BackendCalls& calls_;
    std::unique_ptr<BackendConnection> connection;
    int purchasesInFlight_ = 0;
    /// A save asked for while a purchase was on its way; it goes out after the answer, so the
    /// records it carries already hold what the purchase changed.
    bool saveAfterPurchase_ = false;
    /// One balance request at a time: an ask while one is on its way is sent once it is answered
    /// (its answer may predate what the later asker changed).
    bool inventoryInFlight_ = false;
    bool inventoryAgain_ = false;
    /// Unscaled time before which the timer does not ask again, and the back-off after failures.
    double gasAskNotBefore_ = 0;
    double gasBackoff_ = 0;
    /// The checkpoint sequence of the open day: the last one sent, and the last one acknowledged.
    int64_t checkpointSeq_ = 0;
    int64_t checkpointAcknowledged_ = 0;
    bool checkpointInFlight_ = false;
    bool checkpointAgain_ = false;
    bool checkpointDue_ = false;
    /// Unscaled time of the last checkpoint sent.
    double lastCheckpointAt_ = 0;
    int64_t paid_ = 0;
    bool isLoad_UserData_ = false;
    bool isLoad_TitleData_ = false;
    bool isLoad_VirtualCurrencieData_ = false;
};
