/*
 * Runs the life of the adverts: creating, showing, paying out, cooling down and loading again.
 * Play sends a request through the NetworkManager; Show then puts a loaded advert on screen, or
 * starts a reload and tells the kind's no-reward listeners why nothing came. When a view is
 * earned, its id is noted first, then the cooldown starts, then Grant claims the goods from the
 * backend and lets the reward handlers run after the answer. Closing an advert starts a wait that
 * lasts until the cooldown is over and then asks the network again. Cooldowns live in the game
 * record, while the handles of the running routines are kept at file level, one per kind.
 */
#include "game/economy/ADManager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/log/Log.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/time/Time.h"
#include "game/backend/BackendManager.h"
#include "game/backend/NetworkManager.h"
#include "game/data/DataManager.h"
#include "game/economy/AdvertAd.h"
#include "game/economy/AdvertKit.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "service/api/Error.h"
#include "service/api/Purchase.h"

namespace {

/// Everything that differs between the kinds, one row each: the advert unit (build configuration),
/// the name the logs use, the cooldown's log line, the advert object and the reward event.
struct KindRow {
    // The key that Row searches by, so each kind may appear in the table once.
    Define::ADType kind;
    const char* unitId;
    const char* name;
    const char* cooldownLine;
    // A pointer to the member of Rewarded that holds this kind's advert; null for the
    // interstitial, which has its own owner.
    std::shared_ptr<AdvertAd> ADManager::Rewarded::*ad;
    // Null means the kind pays no reward, and then it has no no-reward event either.
    ADManager::RewardEvent ADManager::*event;
};

// Adding a rewarded kind takes a row here and a place in GameData::kRewardedKinds: Init and
// KindOfUnit go through that list, while the slot, event, unit id and name are looked up here.
const KindRow kKinds[] = {
    {Define::ADType::Interstitial, "house-interstitial", "Interstitial", "", nullptr, nullptr},
    {Define::ADType::Rewarded_Receipt, "house-rewarded-receipt", "Rewarded_Receipt", "Receipt : {0}",
     &ADManager::Rewarded::receiptRewardedAd, &ADManager::RewardedEvent_Receipt},
    {Define::ADType::Rewarded_Refresh, "house-rewarded-refresh", "Rewarded_Refresh", "Refresh : {0}",
     &ADManager::Rewarded::refreshRewardedAd, &ADManager::RewardedEvent_Refresh},
    {Define::ADType::Rewarded_Burngold, "house-rewarded-burngold", "Rewarded_Burngold", "Burngold : {0}",
     &ADManager::Rewarded::burngoldRewardedAd, &ADManager::RewardedEvent_Burngold},
    {Define::ADType::Rewarded_Firegas, "house-rewarded-firegas", "Rewarded_Firegas", "Firegas : {0}",
     &ADManager::Rewarded::firegasRewardedAd, &ADManager::RewardedEvent_Firegas},
    {Define::ADType::Rewarded_Burngem, "house-rewarded-burngem", "Rewarded_Burngem", "Burngem : {0}",
     &ADManager::Rewarded::burngemRewardedAd, &ADManager::RewardedEvent_Burngem},
};

/// The kind's row; none for a value outside the enumeration.
const KindRow* Row(Define::ADType kind) {
    for (const KindRow& row : kKinds) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

::GameData* Record() {
    // Can be null, so users test it before reading a field.
    return Managers::Game().GameData();
}

// Gives access to the record's own fields through pointers, so a write through it changes the
// record. It comes back empty when there is no record and must be tested before use.
GameData::AdCooldown CooldownOf(Define::ADType type) {
    ::GameData* record = Record();
    return record ? record->Cooldown(type) : GameData::AdCooldown{};
}

/// The rewarded kind whose advert unit is `unitId`; none when it is not one of the five.
std::optional<Define::ADType> KindOfUnit(const std::string& unitId) {
    // The way back from UnitId. The interstitial's unit is not among the rewarded kinds and gives
    // none.
    for (Define::ADType kind : GameData::kRewardedKinds) {
        if (unitId == ADManager::UnitId(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

// Runs the given call only if the network component is present. Otherwise it logs and drops the
// request, so a caller that owes a screen an answer has to give it itself, as Play does.
void Probe(const std::function<void(NetworkManager&)>& probe) {
    if (NetworkManager* network = Managers::Backend().network.Get()) {
        probe(*network);
    } else {
        engine::log::Error("ADManager: no NetworkManager on \"@Managers\"; the advert goes no further");
    }
}

/// One routine per kind and purpose at a time: a second cooldown routine would count the same
/// seconds twice, and a second reload wait would create the kind's advert twice.
std::map<Define::ADType, engine::RoutineHandle> cooldownRoutines;
// Both maps outlive an ADManager object, which is why its destructor empties them.
std::map<Define::ADType, engine::RoutineHandle> reloadWaits;

}  // namespace

// --- RewardEvent ------------------------------------------------------------------------------

engine::Routine ADManager::RewardEvent::Invoke() {
    // Every live handler runs, but only the last one's routine is handed back. With no handler the
    // routine stays empty, which PlayReward tests for.
    engine::Routine last;
    for (auto& handler : Live()) {
        last = handler();
    }
    return last;
}

void ADManager::NoRewardEvent::Invoke(Miss why) {
    for (auto& handler : Live()) {
        handler(why);
    }
}

// Turns a load error into the reason shown to the player. An advert without an error code counts
// as unfilled, and an unknown code as a plain failure.
ADManager::Miss ADManager::MissOf(const service::Error& loadError, Define::ADType kind) {
    if (loadError.code.empty() || loadError.code == service::errc::kNoFill) {
        return Miss::NoFill;
    }
    if (loadError.code == service::errc::kUnreachable) {
        return Miss::Offline;
    }
    if (loadError.code != service::errc::kLimitReached) {
        return Miss::Failed;
    }
    // From here on the code is kLimitReached, which can mean a running cooldown or used-up daily
    // views; the local record decides between them.
    const ::GameData* record = Record();
    if (!record) {
        return Miss::Limit;
    }
    // Asked before the counters: a kind that is cooling down answers Cooldown even when its uses
    // are at 0.
    if (RewardedGift::CheckDelay(kind)) {
        return Miss::Cooldown;
    }
    // Three kinds have a counter of uses. The others get null and end as Cooldown. For Burngem
    // without a running cooldown, 0 uses left gives Limit and 2 left gives Cooldown.
    const int* uses = kind == Define::ADType::Rewarded_Burngold  ? &record->freeGoldCount_AD
                      : kind == Define::ADType::Rewarded_Burngem ? &record->freeGemCount_AD
                      : kind == Define::ADType::Rewarded_Firegas ? &record->gasChargeCount_AD
                                                                 : nullptr;
    // With uses left, the refusal can only be the cooldown (which this record has not heard of).
    return uses && *uses <= 0 ? Miss::Limit : Miss::Cooldown;
}

// --- RewardedGift -----------------------------------------------------------------------------

void ADManager::RewardedGift::Use(Define::ADType _type) {
    // Starts the cooldown by raising the flag alone. The seconds are not set here: ClearDelay
    // refilled them when the previous cooldown ended. The save keeps the started cooldown in the
    // stored record.
    engine::log::Info(engine::Format("{0} 보상", KindName(_type)));
    GameData::AdCooldown cooldown = CooldownOf(_type);
    if (!cooldown) {
        return;
    }
    *cooldown.running = true;
    Managers::Backend().Save();
}

// Without a record this is false, so the waits built on it end instead of hanging.
bool ADManager::RewardedGift::CheckDelay(Define::ADType _type) {
    GameData::AdCooldown cooldown = CooldownOf(_type);
    return cooldown && *cooldown.running;
}

float ADManager::RewardedGift::GetDelayTime(Define::ADType _type) {
    GameData::AdCooldown cooldown = CooldownOf(_type);
    return cooldown ? *cooldown.left : 0;
}

// The result may fall below 0: 0.010 left less a frame of 0.016 gives -0.006. Cooldown tests for
// "> 0" and so clears it on its next pass.
void ADManager::RewardedGift::DecreaseDelay(Define::ADType _type, float seconds) {
    if (GameData::AdCooldown cooldown = CooldownOf(_type)) {
        *cooldown.left -= seconds;
    }
}

// Refills the time as well as lowering the flag, because the next Use relies on the full length
// being there.
void ADManager::RewardedGift::ClearDelay(Define::ADType _type) {
    if (GameData::AdCooldown cooldown = CooldownOf(_type)) {
        *cooldown.left = GameData::CooldownLength(_type, Managers::Data());
        *cooldown.running = false;
    }
}

// Counts one kind's cooldown down, a frame at a time, in the record itself. The flag is read again
// on each pass, so the routine also ends when something else clears it. It does nothing when no
// cooldown runs.
engine::Routine ADManager::RewardedGift::Cooldown(Define::ADType _type) {
    const KindRow* row = Row(_type);
    const char* line = row ? row->cooldownLine : "";
    // Starts at a value that no remaining time above 0 rounds to, so the first pass is logged.
    int logged = -1;
    while (CheckDelay(_type)) {
        if (GetDelayTime(_type) > 0) {
            // Unscaled time keeps the cooldown running at real speed when the game is slowed or
            // paused.
            DecreaseDelay(_type, engine::Time::unscaledDeltaTime());
            // The whole seconds left, once each: a line every frame would bury the rest of the log.
            const int shown = static_cast<int>(std::nearbyint(GetDelayTime(_type)));
            // The value is rounded, not cut: 59.6 logs 60 once, and the next line comes when the
            // time has fallen below 59.5 and rounds to 59.
            if (shown != logged) {
                logged = shown;
                engine::log::Info(engine::Format(line, shown));
            }
            co_await engine::NextFrame{};
            continue;
        }
        ClearDelay(_type);
        co_return;
    }
}

// --- Interstitial -----------------------------------------------------------------------------

void ADManager::Interstitial::Init() {
    // Later calls do nothing, so the first probe is not started twice.
    if (isInit) {
        return;
    }
    isInit = true;
    AdvertKit::Initialize([] {});
    // No advert exists yet. The load and close steps are borrowed here to create the gift and send
    // the first connection probe.
    LoadGift();
    CloseGift();
}

// Makes a new gift only; the advert itself is loaded by Reload.
void ADManager::Interstitial::LoadGift() {
    engine::log::Info("전면 광고 로드 완료");
    interGift = std::make_unique<Gift>();
}

void ADManager::Interstitial::CloseGift() {
    engine::log::Info("전면 광고 종료!");
    Managers::PlayRoutine(ReloadCheck());
}

// The frame's wait moves the probe out of the advert's own close callback, which may be what
// started this routine.
engine::Routine ADManager::Interstitial::ReloadCheck() {
    co_await engine::NextFrame{};
    Probe([](NetworkManager& network) { network.CheckReloadConnection(); });
}

void ADManager::Interstitial::ClearGift() {
    interGift.reset();
    // Empty on the first call, when there is no old advert to take down.
    if (interstitial) {
        interstitial->Destroy();
        interstitial.reset();
    }
    RequestInterstitial();
}

// The callbacks are set before the load starts, so an answer that comes at once is not lost. They
// capture this object, so the advert must be destroyed before it goes; the ADManager destructor
// does that.
void ADManager::Interstitial::RequestInterstitial() {
    interstitial = AdvertKit::CreateInterstitial(UnitId(Define::ADType::Interstitial));
    interstitial->OnAdLoaded = [this](const std::string&) { HandleOnAdLoaded(); };
    interstitial->OnAdFailedToLoad = [this](const std::string&, const std::string& error) {
        HandleOnAdFailedToLoad(error);
    };
    interstitial->OnAdOpening = [this](const std::string&) { HandleOnAdOpening(); };
    interstitial->OnAdClosed = [this](const std::string&) { HandleOnAdClosed(); };
    Reload();
}

// Needs an advert object; RequestInterstitial has just created one when it calls this.
void ADManager::Interstitial::Reload() {
    interstitial->LoadAd();
}

void ADManager::Interstitial::HandleOnAdLoaded() {
    LoadGift();
}

// A failed load is logged and not retried here. The next Show finds nothing loaded and starts a
// new probe.
void ADManager::Interstitial::HandleOnAdFailedToLoad(const std::string& error) {
    engine::log::Info("전면 광고 로드 실패");
    engine::log::Info(error);
}

void ADManager::Interstitial::HandleOnAdOpening() {
    engine::log::Info("전면 광고 시작");
}

void ADManager::Interstitial::HandleOnAdClosed() {
    CloseGift();
}

// An advert already on screen is left alone, a loaded one is shown, and otherwise nothing appears
// this time: the call only sets off a reload.
void ADManager::Interstitial::Show() {
    if (interstitial && interstitial->IsShowing()) {
        return;
    }
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return;
    }
    engine::log::Warning("전면 광고 로드 안됨!");
    engine::log::Warning("다시 불러올거임!");
    LoadGift();
    CloseGift();
}

// --- Rewarded ---------------------------------------------------------------------------------

void ADManager::Rewarded::Init() {
    if (isInit) {
        return;
    }
    isInit = true;
    AdvertKit::Initialize([] {});
    // Each kind gets its gift and its own reload wait, so a kind that is still cooling down does
    // not hold up the others.
    for (Define::ADType kind : GameData::kRewardedKinds) {
        LoadGift(kind);
        CloseGift(kind);
    }
}

std::shared_ptr<AdvertAd>* ADManager::Rewarded::GetRewardedAd(Define::ADType _type) {
    // The const overload does the lookup. Casting const away again is allowed because this object
    // is not const here.
    return const_cast<std::shared_ptr<AdvertAd>*>(std::as_const(*this).GetRewardedAd(_type));
}

// Null means the kind has no slot at all. A slot may still hold no advert, as before the first
// ClearGift, so callers test both.
const std::shared_ptr<AdvertAd>* ADManager::Rewarded::GetRewardedAd(Define::ADType _type) const {
    const KindRow* row = Row(_type);
    return row && row->ad ? &(this->*(row->ad)) : nullptr;
}

void ADManager::Rewarded::LoadGift(Define::ADType _type) {
    engine::log::Info(engine::Format("{0} 리워드 광고 로드 완료", KindName(_type)));
    rewardedGiftDict[_type] = RewardedGift{};
}

void ADManager::Rewarded::CloseGift(Define::ADType _type) {
    engine::log::Info(engine::Format("{0} 리워드 광고 종료!", KindName(_type)));
    // A reference into the map, so the handle stored below is the one that the next call and
    // FollowCooldown will see.
    engine::RoutineHandle& wait = reloadWaits[_type];
    if (!wait.IsRunning()) {
        wait = Managers::PlayRoutine(ReloadWait(_type));
    }
}

// Waits out the kind's cooldown, then probes the connection. It makes sure that a countdown is
// running first, since without one the flag would stay up and the wait would not end.
engine::Routine ADManager::Rewarded::ReloadWait(Define::ADType _type) {
    engine::RoutineHandle& cooldown = cooldownRoutines[_type];
    if (!cooldown.IsRunning()) {
        cooldown = Managers::PlayRoutine(RewardedGift::Cooldown(_type));
    }
    co_await engine::WaitUntil([_type] { return !RewardedGift::CheckDelay(_type); });
    Probe([_type](NetworkManager& network) { network.CheckReloadConnection(_type); });
}

// Takes up a cooldown that the record says is running but that no routine counts yet. With none
// running it starts nothing, so it does not cause a needless probe.
void ADManager::Rewarded::FollowCooldown(Define::ADType _type) {
    if (!RewardedGift::CheckDelay(_type)) {
        return;
    }
    engine::RoutineHandle& cooldown = cooldownRoutines[_type];
    if (!cooldown.IsRunning()) {
        cooldown = Managers::PlayRoutine(RewardedGift::Cooldown(_type));
    }
    engine::RoutineHandle& wait = reloadWaits[_type];
    if (!wait.IsRunning()) {
        wait = Managers::PlayRoutine(ReloadWait(_type));
    }
}

// Replaces the kind's advert with a fresh one that starts loading at once. The old one is
// destroyed explicitly, since other holders of the shared pointer could keep the object alive.
void ADManager::Rewarded::ClearGift(Define::ADType _type) {
    std::shared_ptr<AdvertAd>* slot = GetRewardedAd(_type);
    if (!slot) {
        return;
    }
    rewardedGiftDict.erase(_type);
    if (*slot) {
        (*slot)->Destroy();
    }
    *slot = CreateAndLoadRewardedAd(UnitId(_type));
}

// The callbacks report a unit id and not a kind, so the handlers translate it with KindOfUnit.
// They are attached before LoadAd so that an early answer is heard.
std::shared_ptr<AdvertAd> ADManager::Rewarded::CreateAndLoadRewardedAd(const std::string& _adUnitID) {
    std::shared_ptr<AdvertAd> ad = AdvertKit::CreateRewarded(_adUnitID);
    ad->OnAdLoaded = [this](const std::string& id) { RewardedAdLoaded(id); };
    // Only logs; the reason is read from the advert's loadError when the player next asks for it.
    ad->OnAdFailedToLoad = [](const std::string& id, const std::string& error) {
        engine::log::Info(engine::Format("{0} 리워드 광고 로드 실패",
                                         KindOfUnit(id) ? KindName(*KindOfUnit(id)) : id.c_str()));
        engine::log::Info(error);
    };
    ad->OnUserEarnedReward = [this](const std::string& id) { EarnedReward(id); };
    ad->OnAdClosed = [this](const std::string& id) { RewardedAdClosed(id); };
    ad->LoadAd();
    return ad;
}

void ADManager::Rewarded::RewardedAdLoaded(const std::string& _id) {
    if (auto kind = KindOfUnit(_id)) {
        LoadGift(*kind);
    }
}

bool ADManager::Rewarded::CheckLoaded(Define::ADType _type) const {
    const std::shared_ptr<AdvertAd>* slot = GetRewardedAd(_type);
    // False for a kind without a slot, for an empty slot and for an advert still loading or
    // failed.
    return slot && *slot && (*slot)->IsLoaded();
}

void ADManager::Rewarded::Show(Define::ADType _type) {
    // A second ask while the card is on screen (two calls in one frame) must not tear it down by
    // asking for a fresh one.
    if (const std::shared_ptr<AdvertAd>* slot = GetRewardedAd(_type); slot && *slot && (*slot)->IsShowing()) {
        return;
    }
    if (CheckLoaded(_type)) {
        (*GetRewardedAd(_type))->Show();
        return;
    }
    engine::log::Warning(engine::Format("{0} 광고 로드 안됨!", KindName(_type)));
    engine::log::Warning("다시 불러올거임!");
    // Read before the reload is started, because a reload can replace the advert whose error
    // explains the miss.
    const Miss why = WhyNotLoaded(_type);
    LoadGift(_type);
    CloseGift(_type);
    // Tells the waiting screen now; the advert being fetched is for a later request and is not
    // shown by itself.
    if (NoRewardEvent* event = Managers::AD().NoReward(_type)) {
        event->Invoke(why);
    }
}

ADManager::Miss ADManager::Rewarded::WhyNotLoaded(Define::ADType _type) const {
    const std::shared_ptr<AdvertAd>* slot = GetRewardedAd(_type);
    // No advert was ever created for this slot, so there is no error to read and it counts as
    // unfilled.
    if (!slot || !*slot) {
        return Miss::NoFill;
    }
    return MissOf((*slot)->loadError(), _type);
}

void ADManager::Rewarded::EarnedReward(const std::string& _id) {
    auto kind = KindOfUnit(_id);
    if (!kind) {
        return;
    }
    if (const std::shared_ptr<AdvertAd>* slot = GetRewardedAd(*kind); slot && *slot) {
        // Must be stored before UseGift: Grant, which that call leads to, takes the id to claim
        // the payment.
        earnedViewIds_[*kind] = (*slot)->view().viewId;
    }
    UseGift(*kind);
}

// The cooldown starts and is saved before the payment is asked for, so it runs whatever the
// backend answers. The index operator creates a gift if ClearGift has removed it.
void ADManager::Rewarded::UseGift(Define::ADType _type) {
    rewardedGiftDict[_type].Use(_type);
    Managers::AD().Grant(_type);
}

void ADManager::Rewarded::RewardedAdClosed(const std::string& _id) {
    auto kind = KindOfUnit(_id);
    if (!kind) {
        return;
    }
    const std::shared_ptr<AdvertAd>* slot = GetRewardedAd(*kind);
    // Read before CloseGift, whose reload may put another advert into the slot.
    const bool earned = slot && *slot && (*slot)->earned();
    CloseGift(*kind);
    // An earned view has its reward handled by EarnedReward; only a view closed too early is
    // reported as a miss.
    if (!earned) {
        if (NoRewardEvent* event = Managers::AD().NoReward(*kind)) {
            event->Invoke(Miss::Closed);
        }
    }
}

// Hands the id out once: it is erased here, and a second call gets an empty string until another
// view is earned.
std::string ADManager::Rewarded::TakeEarnedViewId(Define::ADType _type) {
    std::string viewId;
    if (auto found = earnedViewIds_.find(_type); found != earnedViewIds_.end()) {
        viewId = std::move(found->second);
        earnedViewIds_.erase(found);
    }
    return viewId;
}

// --- ADManager --------------------------------------------------------------------------------

ADManager::ADManager() = default;

// Destroys the adverts explicitly because their callbacks point into the members of this object.
ADManager::~ADManager() {
    // The routines of a root that goes away go with it; the next root starts its own.
    cooldownRoutines.clear();
    reloadWaits.clear();
    if (interstitial.interstitial) {
        interstitial.interstitial->Destroy();
    }
    for (const KindRow& row : kKinds) {
        // The interstitial's row has no slot pointer and is passed over; its advert was dealt with
        // just above.
        if (row.ad && rewarded.*(row.ad)) {
            (rewarded.*(row.ad))->Destroy();
        }
    }
}

void ADManager::Init() {
    interstitial.Init();
    rewarded.Init();
}

// Does not show anything itself: the request goes to the network check first, and Show is a
// separate step.
void ADManager::Play(Define::ADType _type) {
    if (!Managers::Backend().network.Get()) {
        // No probe can run, so no advert comes: the asking screen hears so, as when offline.
        engine::log::Error("ADManager: no NetworkManager on \"@Managers\"; no advert can be shown");
        // The interstitial has no such event, so a missing network is only logged for it.
        if (NoRewardEvent* event = NoReward(_type)) {
            event->Invoke(Miss::Offline);
        }
        return;
    }
    Probe([_type](NetworkManager& network) { network.CheckShowConnection(_type); });
}

void ADManager::Show(Define::ADType _type) {
    if (_type == Define::ADType::Interstitial) {
        interstitial.Show();
    } else {
        rewarded.Show(_type);
    }
}

ADManager::RewardEvent* ADManager::Event(Define::ADType _type) {
    const KindRow* row = Row(_type);
    return row && row->event ? &(this->*(row->event)) : nullptr;
}

// The entry is created on first use. Kinds without a reward event get null, so callers must test
// the answer.
ADManager::NoRewardEvent* ADManager::NoReward(Define::ADType _type) {
    return Event(_type) ? &noReward_[_type] : nullptr;
}

void ADManager::PlayReward(Define::ADType _type) {
    RewardEvent* event = Event(_type);
    // Without listeners there is nothing to run, for example when the screen that asked has been
    // left.
    if (!event || event->Count() == 0) {
        return;
    }
    // Handlers that answer an empty routine have done their work already; only a real one is
    // played.
    if (engine::Routine routine = event->Invoke()) {
        Managers::PlayRoutine(std::move(routine));
    }
}

// Decides who pays. Gold and gems go through ClaimReward, gas is bought as an advert trade, and
// the remaining kinds leave the reward to the handlers.
void ADManager::Grant(Define::ADType _type) {
    // A reward in goods is paid here, not by the screen that asked: the player may have left it
    // while the advert played, and the cooldown has started all the same. The screens' handlers
    // run once the service has paid, to show what it answered.
    auto show = [_type] { Managers::AD().PlayReward(_type); };
    switch (_type) {
        case Define::ADType::Rewarded_Burngold:
            ClaimReward(_type, Define::GoodsType::Burngold, show);
            return;
        case Define::ADType::Rewarded_Burngem:
            ClaimReward(_type, Define::GoodsType::Burngem, show);
            return;
        case Define::ADType::Rewarded_Firegas: {
            // Taken out here, so the same view cannot be sent for a second purchase.
            const std::string viewId = rewarded.TakeEarnedViewId(_type);
            Managers::Backend().Purchase(
                service::PurchaseRequest{.kind = service::PurchaseKind::TradeAdvert, .viewId = viewId},
                [show](const service::PurchaseAnswer& answer) {
                    // The record is fetched again when the answer arrives, since it may have
                    // changed meanwhile. The counter is overwritten only if the service states the
                    // uses left.
                    if (GameData* record = Record(); record && answer.usesLeft) {
                        record->gasChargeCount_AD = static_cast<int>(*answer.usesLeft);
                    }
                    show();
                },
                [](const service::Error& error) {
                    // On refusal the player is told, the daily record is fetched again because the
                    // local counter may be out of step, and the screens hear Failed in place of
                    // the reward handlers.
                    Managers::Backend().Refused("Advert Gas Error", "광고 보상을 받을 수 없습니다.", error);
                    Managers::Backend().RefreshDailyRecord();
                    if (NoRewardEvent* event = Managers::AD().NoReward(Define::ADType::Rewarded_Firegas)) {
                        event->Invoke(Miss::Failed);
                    }
                });
            return;
        }
        default:
            // The triple cash-up and the redraw belong to the screen that offered them.
            PlayReward(_type);
            return;
    }
}

void ADManager::ClaimReward(Define::ADType _type, Define::GoodsType goods, std::function<void()> paid) {
    // A view pays once: the service refuses a second payment, and the id is spent here so that a
    // second handler's claim is not counted into the wallet again either.
    const std::string viewId = rewarded.TakeEarnedViewId(_type);
    // No id means no earned view or one already claimed. Nothing is requested then, and `paid` is
    // not called.
    if (viewId.empty()) {
        engine::log::Error(engine::Format("{0}: no earned advert to claim a reward for", KindName(_type)));
        return;
    }
    Managers::Backend().AccumlateAdvertReward(viewId, goods, std::move(paid));
}

const char* ADManager::UnitId(Define::ADType _type) {
    const KindRow* row = Row(_type);
    // An unknown kind gives an empty text, not null, so the result can be compared and logged
    // without a test.
    return row ? row->unitId : "";
}

const char* ADManager::KindName(Define::ADType _type) {
    const KindRow* row = Row(_type);
    return row ? row->name : "";
}
