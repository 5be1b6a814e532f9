#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "game/state/Define.h"
#include "service/api/Error.h"

class AdvertAd;

/// The advert front every screen uses: one interstitial, shown before the receipt of a long day,
/// and five rewarded kinds, each with its reward event and a cooldown kept in the daily record.
///
/// A screen that offers a rewarded advert registers its handler with the kind's event, then calls
/// `Play`. When the player has watched the advert to its end, the kind's cooldown starts and the
/// records are saved. A reward in goods is claimed from the service here, whatever screen is left,
/// and the handlers run once it is paid; for the other kinds the handlers run at once. A handler is
/// registered under its view: it is never called once that view has been destroyed, however the view
/// went, and the view removes it on destruction as well.
///
///     Managers::AD().RewardedEvent_Burngem.Remove(this);
///     Managers::AD().RewardedEvent_Burngem.Add(this, [this] { return Reward(); });
///     Managers::AD().Play(Define::ADType::Rewarded_Burngem);
class ADManager {
public:
    /// A reward handler; the routine it returns runs on the root's routine runner.
    using RewardHandler = std::function<engine::Routine()>;

    /// Handlers registered under their owners, at most one per owner. A handler is skipped (and
    /// forgotten) once its owner has been destroyed, so none ever reaches a view that is gone.
    template <class Handler>
    class OwnedHandlers {
    public:
        /// Registers `handler` under `owner`, replacing an earlier handler of the same owner.
        void Add(const engine::Object* owner, Handler handler) {
            Remove(owner);
            entries_.push_back(Entry{owner, engine::Weak<engine::Object>(const_cast<engine::Object*>(owner)),
                                     std::move(handler)});
        }
        /// Forgets the handler of `owner`; nothing when it has none.
        void Remove(const engine::Object* owner) {
            std::erase_if(entries_, [owner](const Entry& e) { return e.key == owner; });
        }
        /// Handlers whose owner is still alive.
        size_t Count() const {
            size_t live = 0;
            for (const Entry& e : entries_) {
                live += e.life.Get() ? 1 : 0;
            }
            return live;
        }
        bool Has(const engine::Object* owner) const {
            for (const Entry& e : entries_) {
                if (e.key == owner && e.life.Get()) {
                    return true;
                }
            }
            return false;
        }

    protected:
        /// Copies of the live handlers in the order they were added; a handler may add or remove
        /// handlers while the copies run.
        std::vector<Handler> Live() {
            std::erase_if(entries_, [](const Entry& e) { return !e.life.Get(); });
            std::vector<Handler> live;
            for (const Entry& e : entries_) {
                if (e.handler) {
                    live.push_back(e.handler);
                }
            }
            return live;
        }

    private:
        struct Entry {
            const engine::Object* key = nullptr;
            engine::Weak<engine::Object> life;
            Handler handler;
        };
        std::vector<Entry> entries_;
    };

    /// One kind's reward handlers.
    class RewardEvent : public OwnedHandlers<RewardHandler> {
    public:
        /// Calls every live handler and hands back the routine of the last one; an empty routine
        /// when there is none.
        engine::Routine Invoke();
    };

    /// Why an advert ended without its reward.
    enum class Miss {
        Closed,    ///< the player closed it before its end
        NoFill,    ///< none to show now (none loaded, or still loading)
        Offline,   ///< no connection
        Cooldown,  ///< the service holds the kind's cooldown
        Limit,     ///< today's uses of the kind are spent
        Failed,    ///< anything else: the card did not load or the reward was refused
    };

    /// Who hears that an advert of a kind ended without a reward, and why. A screen that locked a
    /// button for the advert unlocks it or says when to come back.
    class NoRewardEvent : public OwnedHandlers<std::function<void(Miss)>> {
    public:
        void Invoke(Miss why);
    };

    /// What a failed load of a kind's advert means for the player. `limit_reached` has two causes
    /// on the service: the kind's cooldown, or today's uses spent; the daily record tells which.
    static Miss MissOf(const service::Error& loadError, Define::ADType kind);

    /// The record of one advert kind's readiness.
    class Gift {
    public:
        virtual ~Gift() = default;
    };

    /// A rewarded kind's readiness with its cooldown operations on the daily record. Every operation
    /// does nothing while no daily record is loaded, and `Interstitial` has no cooldown.
    class RewardedGift : public Gift {
    public:
        /// The reward: logs "{kind} 보상", sets the kind's cooldown flag and saves both records.
        void Use(Define::ADType _type);
        /// Every frame while the kind's cooldown flag is set: takes the frame's real time off the
        /// seconds left, logging what remains; when none remain, `ClearDelay`. Ends at once when the
        /// flag is not set.
        static engine::Routine Cooldown(Define::ADType _type);

        static bool CheckDelay(Define::ADType _type);
        static float GetDelayTime(Define::ADType _type);
        static void DecreaseDelay(Define::ADType _type, float seconds);
        /// Ends the cooldown: the seconds left go back to the kind's full length, the flag clears.
        static void ClearDelay(Define::ADType _type);
    };

    /// The interstitial: requested at start-up and again after each one closes.
    class Interstitial {
    public:
        /// Once per run: initialises the advertising layer and leads to the first request.
        void Init();
        /// Shows the loaded interstitial; without one, warns and asks for a fresh one.
        void Show();
        /// Drops the marker and the advert object and requests a new interstitial.
        void ClearGift();

        bool isInit = false;
        std::shared_ptr<AdvertAd> interstitial;
        std::unique_ptr<Gift> interGift;

    private:
        void RequestInterstitial();
        void Reload();
        void LoadGift();
        void CloseGift();
        static engine::Routine ReloadCheck();
        void HandleOnAdLoaded();
        void HandleOnAdFailedToLoad(const std::string& error);
        void HandleOnAdOpening();
        void HandleOnAdClosed();
    };

    /// The five rewarded kinds.
    class Rewarded {
    public:
        /// Once per run: initialises the advertising layer, then for each kind its reload wait,
        /// which creates the kind's first advert once a cooldown left from the last run is over.
        void Init();
        /// Shows the kind's loaded advert; without one, warns and goes through the reload wait.
        void Show(Define::ADType _type);
        /// True exactly when the kind has an advert object and it has loaded.
        bool CheckLoaded(Define::ADType _type) const;
        /// Forgets the kind's entry, destroys its advert object and creates and loads a new one.
        void ClearGift(Define::ADType _type);
        /// After the daily record has learnt of a running cooldown from the service: counts it down
        /// and loads the kind's next advert when it ends.
        void FollowCooldown(Define::ADType _type);

        /// The view of the kind's last earned reward ("" when none since start-up), forgotten once
        /// taken: the id under which its reward is claimed from the service, once.
        std::string TakeEarnedViewId(Define::ADType _type);

        bool isInit = false;
        std::shared_ptr<AdvertAd> receiptRewardedAd;
        std::shared_ptr<AdvertAd> refreshRewardedAd;
        std::shared_ptr<AdvertAd> burngoldRewardedAd;
        std::shared_ptr<AdvertAd> firegasRewardedAd;
        std::shared_ptr<AdvertAd> burngemRewardedAd;
        std::map<Define::ADType, RewardedGift> rewardedGiftDict;

    private:
        std::shared_ptr<AdvertAd>* GetRewardedAd(Define::ADType _type);
        const std::shared_ptr<AdvertAd>* GetRewardedAd(Define::ADType _type) const;
        std::shared_ptr<AdvertAd> CreateAndLoadRewardedAd(const std::string& _adUnitID);
        void RewardedAdLoaded(const std::string& _id);
        void LoadGift(Define::ADType _type);
        void EarnedReward(const std::string& _id);
        void UseGift(Define::ADType _type);
        void RewardedAdClosed(const std::string& _id);
        void CloseGift(Define::ADType _type);
        static engine::Routine ReloadWait(Define::ADType _type);
        /// Why the kind has no advert to show: its last load's error, or none yet.
        Miss WhyNotLoaded(Define::ADType _type) const;

        std::map<Define::ADType, std::string> earnedViewIds_;
    };

    ADManager();
    ~ADManager();
    ADManager(const ADManager&) = delete;
    ADManager& operator=(const ADManager&) = delete;

    /// `interstitial.Init()` then `rewarded.Init()`; every lobby start calls it, both run once.
    void Init();
    /// Probes the connection; online, shows the kind's advert; offline, logs and does nothing more.
    void Play(Define::ADType _type);
    void Show(Define::ADType _type);
    /// Runs the kind's handlers; the routine of the last one goes to the root's routine runner.
    void PlayReward(Define::ADType _type);

    /// The event of a rewarded kind (none for `Interstitial`).
    RewardEvent* Event(Define::ADType _type);
    /// The no-reward event of a rewarded kind (none for `Interstitial`).
    NoRewardEvent* NoReward(Define::ADType _type);

    /// Claims a currency reward for the kind's last earned view from the service: one call named by
    /// that view, so a repeat pays once and a view never pays twice. The wallet follows the answer;
    /// a refusal is logged and shown. `paid` runs once the service has paid.
    void ClaimReward(Define::ADType _type, Define::GoodsType goods, std::function<void()> paid = {});
    /// What an earned advert of the kind gives. Gold, gems and the fire-gas trade are paid by the
    /// service here, whichever screen is left, and the kind's handlers run once it has answered;
    /// the triple cash-up and the redraw are the offering screen's, so its handlers run at once.
    void Grant(Define::ADType _type);

    /// The advert-unit identifier of each kind (build configuration).
    static const char* UnitId(Define::ADType _type);
    /// "Rewarded_Receipt", … as the logs name the kind.
    static const char* KindName(Define::ADType _type);

    Interstitial interstitial;
    Rewarded rewarded;
    RewardEvent RewardedEvent_Receipt;
    RewardEvent RewardedEvent_Refresh;
    RewardEvent RewardedEvent_Burngold;
    RewardEvent RewardedEvent_Burngem;
    RewardEvent RewardedEvent_Firegas;

private:
    std::map<Define::ADType, NoRewardEvent> noReward_;
};
