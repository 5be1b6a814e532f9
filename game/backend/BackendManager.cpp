#include "game/backend/BackendManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <optional>
#include <random>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/time/LocalClock.h"
#include "engine/time/Time.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendConnection.h"
#include "game/backend/BackendSettings.h"
#include "game/backend/NetworkManager.h"
#include "game/data/DataManager.h"
#include "game/present/PlayerErrorText.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameCalls.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "service/api/Purchase.h"
#include "service/client/BackendClient.h"

namespace {

// Save writes under these two keys and GetUserData looks them up again. A changed key would make
// existing records look absent, and a missing daily record is replaced by a fresh one.
constexpr const char* kGameDataKey = "GameData";
constexpr const char* kSaveDataKey = "SaveData";
// Currency codes sent with the calls and looked up in the answers. They are literals with static
// storage, which lets answer handlers keep the bare pointer until a later frame.
constexpr const char* kGold = "BG";
constexpr const char* kGem = "BD";
constexpr const char* kGas = "FG";

// Writes two entries: the caller's fixed line, which tells which call failed, then the service's
// report of the reason.
void LogError(const char* line, const service::Error& error) {
    engine::log::Error(line);
    engine::log::Error(error.Report());
}

/// An amount as the reward banner shows it: the banner counts in `int`, and no single grant comes
/// near its limit, but an answer is never cut short silently.
int Shown(int64_t amount) {
    return static_cast<int>(
        std::clamp<int64_t>(amount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool SceneNameContains(const char* part) {
    return Managers::Calls().screens.Call(&GameScreens::CurrentSceneName).find(part) != std::string::npos;
}

void PlaySfx(std::string_view path) {
    Managers::Calls().sounds.Call(&EffectSounds::PlaySfx, path);
}

/// A stored record that cannot be read: the road stops with this message, so the next save
/// cannot overwrite what the service holds.
service::Error UnreadableRecord(const char* key, const std::string& why) {
    // Shaped as a service error so that StartupFailed can log and show it just like a failed call.
    return service::Error{"bad_record", std::string("the stored ") + key + " cannot be read: " + why};
}

/// The service's answer did not come (or came broken): the purchase may or may not have been
/// applied, and only a retry under the same id can tell.
bool NoAnswer(const service::Error& error) {
    // Codes not listed here count as refusals, which end the purchase and its id. An uncertain
    // outcome treated as a refusal could be paid twice, since buying again makes a new id.
    const std::string& c = error.code;
    return c == service::errc::kUnreachable || c == service::errc::kBadAnswer ||
           c == service::errc::kStorage || c == service::errc::kInternal ||
           c == service::errc::kUnavailable || c == service::errc::kUnauthorized;
}

}  // namespace

BackendManager::BackendManager(BackendCalls& calls) : calls_(calls) {}

BackendManager::~BackendManager() = default;

// Settings are read at the first call only; a later change to them does not affect a connection
// that is already open.
void BackendManager::Connect() {
    if (!connection) {
        connection = std::make_unique<BackendConnection>(BackendSettings::Current());
    }
}

service::BackendClient& BackendManager::client() {
    Connect();
    return connection->client();
}

// Goes round client() on purpose: that would open the connection as a side effect of merely asking
// for the count.
size_t BackendManager::pendingCalls() const {
    return connection ? connection->client().PendingCount() : 0;
}

void BackendManager::Init() {
    Managers::Game().ChangeSequence(GameManager::GameSequence::Server);
    engine::GameObject* root = engine::World::Get().Find("@Managers");
    network = root ? root->GetComponent<NetworkManager>() : nullptr;
    // Without NetworkManager the start-up ends here with a log line alone, since the popup that
    // would report it belongs to that same component.
    if (!network) {
        engine::log::Error("BackendManager.Init: \"@Managers\" has no NetworkManager");
        return;
    }
    network->CheckInternetLogin();
}

void BackendManager::Login() {
    if (!network) {
        engine::log::Error("BackendManager.Login: no NetworkManager");
        return;
    }
    client().LoginWithCustomId(network->account(), network->secret(), true,
                               [this](const service::Result<service::LoginAnswer>& r) {
                                   if (!r.ok) {
                                       StartupFailed("Login Error", r.error, [this] {
                                           if (network) {
                                               network->CheckInternetLogin();
                                           }
                                       });
                                       return;
                                   }
                                   engine::log::Info("Successful login/account create!");
                                   Managers::PlayRoutine(DataLoad());
                               });
}

// A coroutine that starts each probe only after the previous one's flag is set. The network flags
// and the isLoad_ flags are separate: the latter are set by the answer handlers once the data have
// been applied, so both kinds have to be waited for.
engine::Routine BackendManager::DataLoad() {
    // The state the load began in; a scene change stores its target here, and from then on the
    // state follows the scene, so the end of the load must not take it back to Loading.
    const State startedIn = nowState;
    if (!network) {
        co_return;
    }
    network->CheckInternetTitleData();
    // The weak handle is tested again on each check, because the object may have gone between
    // frames and must not be dereferenced then.
    co_await engine::WaitUntil([this] { return network && network->isTitleDataSuccess; });
    engine::log::Info("타이틀 데이터 로드 성공");
    network->CheckInternetUserData();
    co_await engine::WaitUntil([this] { return network && network->isUserDataSuccess; });
    engine::log::Info("유저 데이터 로드 성공");
    network->CheckInternetVirtualCurrencies();
    co_await engine::WaitUntil([this] { return network && network->isVirtualCurrenciesSuccess; });
    engine::log::Info("유저 재화 로드 성공");
    // A failed load leaves its flag false, so the routine stays here while the popup is open and
    // goes on when a retry succeeds.
    co_await engine::WaitUntil(
        [this] { return isLoad_TitleData_ && isLoad_UserData_ && isLoad_VirtualCurrencieData_; });
    // For example, if the load began in None and a scene change has since stored Lobby, the two
    // differ and Lobby is kept.
    if (nowState == startedIn) {
        nowState = State::Loading;
    }
    // The daily record has been handed to GameManager by now, so a save that follows finds
    // something to write.
    if (network) {
        network->CheckInternetSave();
    }
}

void BackendManager::GetTitleData() {
    client().GetTitleData([this](const service::Result<service::TitleDataMap>& r) {
        if (!r.ok) {
            StartupFailed("Get Title Data Error", r.error, [this] { GetTitleData(); });
            return;
        }
        if (r.value.empty()) {
            return;
        }
        DataManager& data = Managers::Data();
        // Rejected data stop the start-up only when DataManager is not complete. If it already
        // holds a complete set, the load counts as done.
        if (!data.OnSetData(r.value) && !data.IsComplete()) {
            // Nothing can be played on faulty balance data, and asking again gives the same data.
            std::string message;
            // Joins the problems with "; " between them, so "a" and "b" become "a; b" with no
            // leading separator.
            for (const std::string& p : data.Problems()) {
                message += (message.empty() ? "" : "; ") + p;
            }
            StartupFailed("Get Title Data Error", service::Error{"bad_title_data", message}, nullptr);
            return;
        }
        isLoad_TitleData_ = true;
    });
}

void BackendManager::GetUserData() {
    client().GetPlayerData([this](const service::Result<service::PlayerDataMap>& r) {
        if (!r.ok) {
            StartupFailed("Get UserData Error", r.error, [this] { GetUserData(); });
            return;
        }
        engine::log::Info("Recieved user data!");
        GameManager& game = Managers::Game();
        DataManager& data = Managers::Data();
        const service::PlayerDataMap& map = r.value;

        std::unique_ptr<::GameData> daily;
        if (auto it = map.find(kGameDataKey); it != map.end()) {
            std::string error;
            std::optional<::GameData> stored = ::GameData::FromJson(it->second, error);
            if (!stored && !error.empty()) {
                StartupFailed("Get UserData Error", UnreadableRecord(kGameDataKey, error),
                              [this] { GetUserData(); });
                return;
            }
            daily = stored ? std::make_unique<::GameData>(std::move(*stored))
                           : std::make_unique<::GameData>(false, data);
            // The service answers its cooldowns as the seconds left now: no time away to subtract.
            daily->laterDate = engine::LocalClock::Now();
            daily->CheckDate(data, Managers::Calls().later);
        } else {
            daily = std::make_unique<::GameData>(false, data);
        }

        // The day in progress is the service's (`LookForOpenDay` at the lobby); a "SaveData"
        // record stored by an earlier build is not read back.
        game.SetGameData(std::move(daily));
        isLoad_UserData_ = true;
    });
}

namespace {
// Both values are in seconds of unscaled time.
constexpr double kGasAskInterval = 1;
constexpr double kGasBackoffMax = 30;
}  // namespace

void BackendManager::GetVirtualCurrencies() {
    if (inventoryInFlight_) {
        inventoryAgain_ = true;
        return;
    }
    inventoryInFlight_ = true;
    client().GetInventory([this](const service::Result<service::Inventory>& r) {
        inventoryInFlight_ = false;
        if (inventoryAgain_) {
            inventoryAgain_ = false;
            GetVirtualCurrencies();
        }
        // The timer waits longer after each failure (1, 2, 4 … 30 s), and a second after success.
        gasBackoff_ = r.ok ? 0 : std::min(kGasBackoffMax, std::max(1.0, gasBackoff_ * 2));
        gasAskNotBefore_ = engine::Time::unscaledTime() + std::max(kGasAskInterval, gasBackoff_);
        if (!r.ok) {
            // Only the start-up waits for this answer; the lobby and the timer simply ask again.
            if (isLoad_VirtualCurrencieData_) {
                LogError("Get VirtualCurrencies Error", r.error);
            } else {
                StartupFailed("Get VirtualCurrencies Error", r.error, [this] { GetVirtualCurrencies(); });
            }
            return;
        }
        const auto& currencies = r.value.currencies;
        auto balance = [&](const char* code) -> const service::CurrencyBalance* {
            auto it = currencies.find(code);
            return it == currencies.end() ? nullptr : &it->second;
        };
        GameManager& game = Managers::Game();
        const service::CurrencyBalance* gold = balance(kGold);
        const service::CurrencyBalance* gem = balance(kGem);
        const service::CurrencyBalance* gas = balance(kGas);
        game.SetBurnGold(gold ? gold->balance : 0);
        game.SetBurnGem(gem ? gem->balance : 0);
        game.SetFireGasMax(gas && gas->recharge ? gas->recharge->max : 0);
        game.SetFireGas(gas ? gas->balance : 0);
        game.SetFireGasTimer(gas && gas->recharge ? static_cast<float>(gas->recharge->secondsToNext) : 0.f);
        isLoad_VirtualCurrencieData_ = true;
        // The lobby's count follows the balance; none on show, none to refresh.
        if (SceneNameContains("Lobby")) {
            if (LobbyGas* lobby = Managers::Calls().lobby.OnShow()) {
                lobby->SettingGasCount();
            }
        }
    });
}

void BackendManager::Save() {
    if (nowState == State::Tutorial) {
        return;
    }
    if (purchasesInFlight_ > 0) {
        saveAfterPurchase_ = true;
        return;
    }
    GameManager& game = Managers::Game();
    if (!game.GameData()) {
        // Writing the literal null would wipe the stored daily record; there is nothing to save
        // before the player data have been loaded.
        engine::log::Warning("Save skipped: the player data have not been loaded");
        return;
    }
    // The daily record is the service's to change; only the day in progress is ours to write.
    service::PlayerDataMap data;
    data[kSaveDataKey] = game.SaveData() ? game.SaveData()->ToJson() : "null";
    client().UpdatePlayerData(std::move(data), [this](const service::Result<service::Done>& r) {
        if (!r.ok) {
            // The retry writes what the game holds then, which is at least as new as this write.
            Failed("Data Save Error", Tr("backend.save_failed"), r.error, [this] { Save(); });
            return;
        }
        engine::log::Info("Successful user data send!");
    });
}

void BackendManager::SaveDataClear() {
    client().GetPlayerData({kSaveDataKey}, [this](const service::Result<service::PlayerDataMap>& r) {
        if (!r.ok) {
            Failed("Data Remove Error", Tr("backend.clear_failed"), r.error, [this] { SaveDataClear(); });
            return;
        }
        if (r.value.count(kSaveDataKey) != 0) {
            engine::log::Info("SaveData Remove");
            Save();
        }
    });
}

void BackendManager::AccumlateAdvertReward(const std::string& viewId, Define::GoodsType goods,
                                           std::function<void()> paid) {
    struct Goods {
        const char* code;
        Define::AlarmType alarm;
        const char* errorLine;
    };
    Goods what;
    switch (goods) {
        case Define::GoodsType::Burngold:
            what = {kGold, Define::AlarmType::GetReward_Gold, "Advert Gold Error"};
            break;
        case Define::GoodsType::Burngem:
            what = {kGem, Define::AlarmType::GetReward_Gem, "Advert Gem Error"};
            break;
        case Define::GoodsType::Firegas:
            what = {kGas, Define::AlarmType::GetReward_Gas, "Advert Gas Error"};
            break;
        default:
            return;
    }
    // The service fixed the view's currency and amount when it loaded; the wallet follows its answer.
    client().ClaimAdvertReward(viewId, [this, viewId, goods, what, paid = std::move(paid)](
                                           const service::Result<service::CurrencyChange>& r) {
        if (!r.ok) {
            if (NoAnswer(r.error)) {
                // The claim is named by its view: asking again pays at most once.
                Failed(what.errorLine, Tr("backend.advert_reward_failed"), r.error,
                       [this, viewId, goods, paid] { AccumlateAdvertReward(viewId, goods, paid); });
            } else {
                Refused(what.errorLine, Tr("backend.advert_reward_refused"), r.error);
            }
            return;
        }
        const int64_t change = r.value.change;
        GameManager& game = Managers::Game();
        const std::string_view which = r.value.code.empty() ? std::string_view(what.code) : r.value.code;
        if (which == kGold) {
            game.SetBurnGold(r.value.balance);
        } else if (which == kGem) {
            game.SetBurnGem(r.value.balance);
        } else {
            game.SetFireGas(r.value.balance);
        }
        calls_.rewards.Call(&RewardAlarms::ShowRewardAlarm, what.alarm, Shown(change));
        PlaySfx("SFX/BuyPriceSuccess");
        if (which == kGas) {
            GetVirtualCurrencies();
        }
        // The use of the day and the cooldown the claim took are the service's to count.
        RefreshDailyRecord();
        if (paid) {
            paid();
        }
    });
}

namespace {

/// Shows the daily record the service answered in place of the one held.
void ReadDailyRecord(const service::Result<service::PlayerDataMap>& r) {
    if (!r.ok) {
        // What is shown stays as last answered; the next answer that carries the record mends it.
        LogError("Get GameData Error", r.error);
        return;
    }
    auto it = r.value.find(kGameDataKey);
    ::GameData* shown = Managers::Game().GameData();
    if (it == r.value.end() || !shown) {
        return;
    }
    std::string error;
    std::optional<::GameData> stored = ::GameData::FromJson(it->second, error);
    if (!stored) {
        LogError("Get GameData Error", UnreadableRecord(kGameDataKey, error));
        return;
    }
    *shown = std::move(*stored);
    // The service answers its cooldowns as the seconds left now.
    shown->laterDate = engine::LocalClock::Now();
}

}  // namespace

void BackendManager::RefreshDailyRecord(std::function<void()> answered) {
    client().GetPlayerData(
        {kGameDataKey}, [answered = std::move(answered)](const service::Result<service::PlayerDataMap>& r) {
            ReadDailyRecord(r);
            if (answered) {
                answered();
            }
        });
}

NetworkManager* BackendManager::Network() {
    if (!network) {
        engine::GameObject* root = engine::World::Get().Find("@Managers");
        network = root ? root->GetComponent<NetworkManager>() : nullptr;
    }
    return network.Get();
}

void BackendManager::Failed(const char* line, const std::string& sentence, const service::Error& error,
                            std::function<void()> retry) {
    LogError(line, error);
    if (NetworkManager* shown = Network()) {
        shown->ShowInternetPopup(TrF("backend.try_again", sentence), std::move(retry));
    }
}

void BackendManager::Refused(const char* line, const std::string& sentence, const service::Error& error) {
    LogError(line, error);
    // Nothing changed on the service; the retry shows its balances again, so nothing local is left
    // standing that the service did not answer.
    if (NetworkManager* shown = Network()) {
        shown->ShowInternetPopup(sentence + "\n" + PlayerErrorText(error), [this] {
            GetVirtualCurrencies();
            RefreshDailyRecord();
        });
    }
}

void BackendManager::OnUpdate() {
    SendCheckpointWhenDue();
    GameManager& game = Managers::Game();
    if (nowState == State::Game) {
        const ::SaveData* day = game.SaveData();
        if (day && !day->dayId.empty() && game.sequence() == GameManager::GameSequence::Open &&
            engine::Time::unscaledTime() - lastCheckpointAt_ >= kCheckpointInterval) {
            CheckpointDay();
        }
        return;
    }
    if (nowState != State::Lobby) {
        return;
    }
    if (game.fireGas() >= game.fireGasMax) {
        return;
    }
    game.AddFireGasTimer(-engine::Time::unscaledDeltaTime());
    // The lobby scene is running; its screen shows the timer once it is up.
    if (LobbyGas* lobby = Managers::Calls().lobby.OnShow()) {
        lobby->SettingGasTimer();
    }
    if (game.fireGasTimer() < 0) {
        AskGasWhenDue();
    }
    // The timer shows whole seconds: the next frame it needs is the one that shows the next.
    const float left = game.fireGasTimer();
    const float toNextSecond = left - std::floor(left);
    engine::FrameDemand::After(left > 0 && toNextSecond > 0.001f ? toNextSecond : 1.0);
}

// Returns early while a request is on its way, because calling GetVirtualCurrencies then would
// queue a needless follow-up. If a failure at 100 s set a back-off of 4 s, nothing is asked before
// 104 s.
void BackendManager::AskGasWhenDue() {
    if (inventoryInFlight_ || engine::Time::unscaledTime() < gasAskNotBefore_) {
        return;
    }
    GetVirtualCurrencies();
}

void BackendManager::StartupFailed(const char* line, const service::Error& error,
                                   std::function<void()> retry) {
    LogError(line, error);
    if (network) {
        network->ShowInternetPopup(PlayerErrorText(error), std::move(retry));
    }
}

namespace {

/// 128 random bits as hex: the name of one purchase, kept across its retries.
std::string NewOperationId() {
    // Seeded once per run: two 32-bit draws form the upper and lower halves of the 64-bit seed,
    // and later ids continue the same sequence.
    static std::random_device seed;
    static std::mt19937_64 random(((uint64_t{seed()} << 32) ^ seed()));
    // Two numbers of 16 hex digits each plus the terminating zero make 33. The zero padding keeps
    // the length at 32 even for small values.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

}  // namespace

// Shared by the answer handler and the popup's retry, so the request, its id and both callbacks
// survive for as long as either may need them.
struct BackendManager::PendingPurchase {
    service::PurchaseRequest request;
    PurchaseAccepted accepted;
    PurchaseRefused refused;
};

void BackendManager::Purchase(service::PurchaseRequest request, PurchaseAccepted accepted,
                              PurchaseRefused refused) {
    auto purchase = std::make_shared<PendingPurchase>();
    purchase->request = std::move(request);
    // Set after the request has been moved in, so an id filled in by the caller is replaced.
    purchase->request.operationId = NewOperationId();
    purchase->accepted = std::move(accepted);
    purchase->refused = std::move(refused);
    // The service prices from the stored records: send ours first, in order before the purchase.
    Save();
    // The in-flight count rises inside this call, after the save. Raised earlier, it would make
    // that save wait for the very purchase it has to precede.
    SendPurchase(std::move(purchase));
}

void BackendManager::SendPurchase(std::shared_ptr<PendingPurchase> purchase) {
    ++purchasesInFlight_;
    client().Purchase(purchase->request, [this, purchase](const service::Result<service::PurchaseAnswer>& r) {
        --purchasesInFlight_;
        if (r.ok) {
            ApplyPurchase(r.value);
            if (purchase->accepted) {
                purchase->accepted(r.value);
            }
            saveAfterPurchase_ = false;
            Save();
            // The counters, flags and levels the purchase changed are the service's: what is
            // shown is what it holds, not what the caller set from the answer.
            RefreshDailyRecord();
        } else if (NoAnswer(r.error)) {
            LogError("Purchase Error", r.error);
            if (NetworkManager* shown = Network()) {
                shown->ShowInternetPopup(PlayerErrorText(r.error),
                                         [this, purchase] { SendPurchase(purchase); });
            }
        } else {
            LogError("Purchase Refused", r.error);
            if (purchase->refused) {
                purchase->refused(r.error);
            }
        }
        if (purchasesInFlight_ == 0 && saveAfterPurchase_) {
            saveAfterPurchase_ = false;
            Save();
        }
    });
}

void BackendManager::ApplyPurchase(const service::PurchaseAnswer& answer) {
    GameManager& game = Managers::Game();
    bool gasChanged = false;
    bool granted = false;
    for (const auto& [code, change] : answer.changes) {
        const int64_t amount = change;
        // The wallet shows the balance the service answered; a change alone is added.
        auto balance = answer.balances.find(code);
        const bool answered = balance != answer.balances.end();
        if (code == kGold) {
            answered ? game.SetBurnGold(balance->second) : game.AddBurnGold(amount);
        } else if (code == kGem) {
            answered ? game.SetBurnGem(balance->second) : game.AddBurnGem(amount);
        } else if (code == kGas) {
            answered ? game.SetFireGas(balance->second) : game.AddFireGas(amount);
            gasChanged = true;
        }
        if (amount > 0) {
            const Define::AlarmType alarm = code == kGold  ? Define::AlarmType::GetReward_Gold
                                            : code == kGem ? Define::AlarmType::GetReward_Gem
                                                           : Define::AlarmType::GetReward_Gas;
            calls_.rewards.Call(&RewardAlarms::ShowRewardAlarm, alarm, Shown(amount));
        }
        granted = granted || amount > 0;
    }
    if (granted) {
        PlaySfx("SFX/BuyPriceSuccess");
    }
    if (gasChanged) {
        // The recharge timer restarts when gas drops below its maximum; the service keeps it.
        GetVirtualCurrencies();
    }
}

// --- The business day ---------------------------------------------------------------------------

namespace {

/// The player's sentence for a day call the service refused or could not answer.
std::string DayMessage(const service::Error& error, bool settling, bool triple) {
    const std::string& c = error.code;
    namespace errc = service::errc;
    if (NoAnswer(error)) {
        return Tr("day.no_answer");
    }
    if (c == errc::kInsufficientFunds) {
        return Tr("day.no_gas");
    }
    if (c == errc::kPayoutRefused) {
        return Tr("day.payout_refused");
    }
    if (c == errc::kBalanceLimit) {
        return Tr("day.balance_limit");
    }
    if (triple && (c == errc::kConflict || c == errc::kNotFound)) {
        return Tr("day.triple_unconfirmed");
    }
    if (c == errc::kConflict) {
        return Tr(settling ? "day.already_settled" : "day.open_day_left");
    }
    return Tr("day.refused");
}

BackendManager::DayOutcome DayRefused(const service::Error& error, bool settling, bool triple) {
    return {&error, NoAnswer(error), DayMessage(error, settling, triple)};
}

}  // namespace

struct BackendManager::PendingDayCall {
    std::string operationId;
    bool boost = false;
    DayDone done;
};

void BackendManager::StartDay(bool boost, DayDone done) {
    auto call = std::make_shared<PendingDayCall>();
    call->operationId = NewOperationId();
    call->boost = boost;
    call->done = std::move(done);
    SendStartDay(std::move(call));
}

void BackendManager::SendStartDay(std::shared_ptr<PendingDayCall> call) {
    client().StartDay(call->operationId, call->boost,
                      [this, call](const service::Result<service::DayStarted>& r) {
                          if (!r.ok) {
                              LogError("Day Start Error", r.error);
                              if (NoAnswer(r.error)) {
                                  // The gas may or may not have been spent: only the same operation id can
                                  // tell.
                                  if (NetworkManager* net = Network()) {
                                      net->ShowInternetPopup(DayMessage(r.error, false, false),
                                                             [this, call] { SendStartDay(call); });
                                      return;
                                  }
                              }
                              if (r.error.code == service::errc::kConflict) {
                                  // A day is open already (another machine, or one the lobby has not offered
                                  // yet): fetch it, so the lobby can offer it back instead of a new one.
                                  LookForOpenDay([call, error = r.error](bool) {
                                      if (call->done) {
                                          call->done(DayRefused(error, false, false));
                                      }
                                  });
                                  return;
                              }
                              if (call->done) {
                                  call->done(DayRefused(r.error, false, false));
                              }
                              return;
                          }
                          const service::DayStarted& started = r.value;
                          engine::log::Info(engine::Format("Day started: {0}{1}", started.dayId,
                                                           started.repeated ? " (answered again)" : ""));
                          GameManager& game = Managers::Game();
                          if (auto gas = started.balances.find(kGas); gas != started.balances.end()) {
                              game.SetFireGas(static_cast<int>(gas->second));
                          }
                          // The recharge timer restarts when gas drops below its maximum; the service keeps
                          // it.
                          GetVirtualCurrencies();
                          if (const DataManager* data = game.GetDataManager()) {
                              auto day = std::make_unique<::SaveData>(true, *data, game);
                              day->dayId = started.dayId;
                              day->SetBoostMode(started.boost);
                              game.SetSaveData(std::move(day));
                          }
                          checkpointSeq_ = 0;
                          checkpointAcknowledged_ = 0;
                          CheckpointDay();
                          if (call->done) {
                              call->done({});
                          }
                      });
}

void BackendManager::CheckpointDay() {
    const ::SaveData* day = Managers::Game().SaveData();
    if (!day || day->dayId.empty() || nowState == State::Tutorial) {
        return;
    }
    // Sent at the end of the frame, so that whatever the occasion changes in the same frame (the
    // level a level-up raises after its offer is drawn) is in it: the next frame sends it.
    checkpointDue_ = true;
    engine::FrameDemand::After(0);
}

void BackendManager::SendCheckpointWhenDue() {
    if (!checkpointDue_) {
        return;
    }
    checkpointDue_ = false;
    lastCheckpointAt_ = engine::Time::unscaledTime();
    if (checkpointInFlight_) {
        checkpointAgain_ = true;
        return;
    }
    SendCheckpoint();
}

void BackendManager::SendCheckpoint() {
    GameManager& game = Managers::Game();
    ::SaveData* day = game.SaveData();
    if (!day || day->dayId.empty()) {
        return;
    }
    // The shelf and the grill exist only while the game screen is on show; elsewhere the record
    // keeps what its last capture saw.
    if (SceneNameContains("Game")) {
        game.CaptureDay();
    }
    checkpointInFlight_ = true;
    const int64_t seq = ++checkpointSeq_;
    client().CheckpointDay(day->dayId, seq, day->ToJson(),
                           [this, dayId = day->dayId](const service::Result<service::DayCheckpoint>& r) {
                               checkpointInFlight_ = false;
                               if (!r.ok) {
                                   // The next occasion (a pick, the 30 s timer) sends a newer one.
                                   LogError("Day Checkpoint Error", r.error);
                               } else {
                                   checkpointAcknowledged_ = std::max(checkpointAcknowledged_, r.value.seq);
                                   if (!r.value.stored && r.value.seq > checkpointSeq_) {
                                       // The service holds a later one (a resumed day's earlier
                                       // run): go on above it.
                                       checkpointSeq_ = r.value.seq;
                                       checkpointAgain_ = true;
                                   }
                               }
                               const ::SaveData* now = Managers::Game().SaveData();
                               if (checkpointAgain_ && now && now->dayId == dayId) {
                                   checkpointAgain_ = false;
                                   SendCheckpoint();
                               } else {
                                   checkpointAgain_ = false;
                               }
                           });
}

void BackendManager::LookForOpenDay(std::function<void(bool)> answered) {
    client().GetOpenDay(
        [this, answered = std::move(answered)](const service::Result<service::CurrentDay>& r) {
            auto answer = [&answered](bool found) {
                if (answered) {
                    answered(found);
                }
            };
            if (!r.ok) {
                // The lobby still works; the next visit asks again, and a start names the open day.
                LogError("Open Day Error", r.error);
                answer(false);
                return;
            }
            GameManager& game = Managers::Game();
            if (!r.value.day) {
                if (const ::SaveData* local = game.SaveData(); local && !local->dayId.empty()) {
                    game.SetSaveData(nullptr);
                }
                answer(false);
                return;
            }
            const service::OpenDay& open = *r.value.day;
            std::unique_ptr<::SaveData> day;
            if (open.state) {
                std::string error;
                std::optional<::SaveData> stored = ::SaveData::FromJson(*open.state, error);
                if (stored) {
                    day = std::make_unique<::SaveData>(std::move(*stored));
                } else {
                    engine::log::Error("Open Day Error: its checkpoint cannot be read: " + error);
                }
            }
            if (!day) {
                const DataManager* data = game.GetDataManager();
                if (!data) {
                    answer(false);
                    return;
                }
                // Started, never checkpointed (the game stopped right after the start): the day
                // begins again from its first moment; its gas was spent at the start.
                day = std::make_unique<::SaveData>(true, *data, game);
            }
            day->dayId = open.dayId;
            day->SetBoostMode(open.boost);
            checkpointSeq_ = open.seq;
            checkpointAcknowledged_ = open.seq;
            game.SetSaveData(std::move(day));
            answer(true);
        });
}

void BackendManager::AbandonDay(const std::string& dayId, DayDone done) {
    if (dayId.empty()) {
        Managers::Game().SetSaveData(nullptr);
        if (done) {
            done({});
        }
        return;
    }
    client().AbandonDay(dayId, [this, dayId, done = std::move(done)](
                                   const service::Result<service::DayAbandoned>& r) mutable {
        if (!r.ok) {
            LogError("Day Abandon Error", r.error);
            if (NoAnswer(r.error)) {
                if (NetworkManager* net = Network()) {
                    net->ShowInternetPopup(DayMessage(r.error, false, false),
                                           [this, dayId, done = std::move(done)]() mutable {
                                               AbandonDay(dayId, std::move(done));
                                           });
                    return;
                }
            }
            if (done) {
                done(DayRefused(r.error, true, false));
            }
            return;
        }
        if (const ::SaveData* now = Managers::Game().SaveData(); now && now->dayId == dayId) {
            Managers::Game().SetSaveData(nullptr);
        }
        if (done) {
            done({});
        }
    });
}

void BackendManager::SettleDay(int64_t payout, bool triple, std::string viewId, DayDone done) {
    const ::SaveData* day = Managers::Game().SaveData();
    if (!day || day->dayId.empty()) {
        static const service::Error none{service::errc::kConflict,
                                         "there is no day of the service to settle"};
        LogError("Settle Day Error", none);
        if (done) {
            done({&none, false, Tr("day.nothing_to_settle")});
        }
        return;
    }
    service::DaySettleRequest request;
    request.dayId = day->dayId;
    request.payout = payout;
    request.triple = triple;
    if (triple) {
        request.viewId = std::move(viewId);
    }
    client().SettleDay(std::move(request), [this, triple, done = std::move(done)](
                                               const service::Result<service::DaySettled>& r) {
        if (!r.ok) {
            LogError("Settle Day Error", r.error);
            if (done) {
                done(DayRefused(r.error, true, triple));
            }
            return;
        }
        engine::log::Info(engine::Format("Day settled: {0}{1}", r.value.dayId,
                                         r.value.repeated ? " (already settled before)" : ""));
        GameManager& game = Managers::Game();
        paid_ = r.value.change;
        game.SetBurnGold(r.value.balance);
        if (const ::SaveData* now = game.SaveData(); now && now->dayId == r.value.dayId) {
            game.SetSaveData(nullptr);
        }
        const int64_t change = r.value.change;
        // The receipt leaves for the lobby at once; the reward shows there.
        Managers::Calls().later.Call(
            &LaterWork::RunWhen, [] { return SceneNameContains("Lobby"); },
            [this, change] {
                calls_.rewards.Call(&RewardAlarms::ShowRewardAlarm, Define::AlarmType::GetReward_Gold,
                                    Shown(change));
                PlaySfx("SFX/BuyPriceSuccess");
            });
        if (done) {
            done({});
        }
    });
}
