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
struct Error;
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
    /// cooldowns, and shows it in place of the one held.
    void RefreshDailyRecord();
    /// A call the service refused: logged, and the connection popup shows `sentence` with the
    /// service's reason; its retry asks the balances and the daily record again.
    void Refused(const char* line, const std::string& sentence, const service::Error& error);
    void ConsumeGas(int amount);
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

    /// Settles the day in `GameManager.SaveData`: one call that adds `payout` to the gold and clears
    /// the stored day on the service, named by the day's settlement id, so sending it again after a
    /// lost answer pays once. On success the gold is added locally, the day's record is dropped,
    /// the gold-reward alarm and its sound wait for the lobby, and `done` gets no error. A refused
    /// or lost call changes nothing here: the day stays (locally and stored) and `done` gets the
    /// error, whose message the receipt shows beside its retry.
    void SettleDay(int payout, std::function<void(const service::Error*)> done);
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
    bool isContinue = false;

    BackendCalls& calls() const { return calls_; }

private:
    engine::Routine DataLoad();
    void ConsumeCurrency(const char* code, int amount, const char* errorLine);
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
    bool isLoad_UserData_ = false;
    bool isLoad_TitleData_ = false;
    bool isLoad_VirtualCurrencieData_ = false;
};
