/*
 * Carries one advert from request to close. `LoadAd` asks the service for a view, `Loaded` turns
 * the answer into a sprite, `Show` puts it on an overlay, and `OverlayEarned` and `OverlayClosed`
 * take the result back, report it and call the owner's callbacks. `state_` guards these steps, so
 * a call that comes at the wrong moment is dropped. The object must be held by a `shared_ptr`,
 * because late answers find it through a weak pointer and the callbacks run under a strong one.
 */
#include "game/economy/AdvertAd.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/routine/Waits.h"
#include "game/backend/BackendManager.h"
#include "game/economy/AdvertKit.h"
#include "game/economy/AdvertOverlay.h"
#include "game/present/ResourceManager.h"
#include "game/state/Managers.h"
#include "service/client/BackendClient.h"

namespace {

constexpr const char* kOverlay = "UI/Advert/AdvertOverlay";

// Both arguments are taken by value so that they live in the coroutine across the wait. The
// one-frame delay keeps the failure callback from running inside `LoadAd`, as with a real request.
engine::Routine FailNextFrame(std::weak_ptr<AdvertAd> ad, std::function<void(AdvertAd&)> fail) {
    co_await engine::NextFrame{};
    if (auto alive = ad.lock()) {
        fail(*alive);
    }
}

}  // namespace

AdvertAd::AdvertAd(Format format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}

AdvertAd::~AdvertAd() {
    if (engine::GameObject* shown = overlay_.Get()) {
        engine::GameObject::Destroy(shown);
    }
}

engine::GameObject* AdvertAd::overlay() const {
    return overlay_.Get();
}

// Goes ahead only from `New` or `Finished`, so a failed or already shown advert can be requested
// again.
void AdvertAd::LoadAd() {
    if (state_ == State::Loading || state_ == State::Loaded || state_ == State::Showing ||
        state_ == State::Destroyed) {
        return;
    }
    state_ = State::Loading;
    std::weak_ptr<AdvertAd> self = weak_from_this();
    AdvertKit::TestMode& test = AdvertKit::Test();
    // Each load uses up one scripted entry. `NotLoaded` fails without a request; any other entry,
    // or an empty script, goes on to the service.
    if (test.enabled && !test.loads.empty()) {
        const AdvertKit::ScriptedLoad scripted = test.loads.front();
        test.loads.pop_front();
        if (scripted == AdvertKit::ScriptedLoad::NotLoaded) {
            Managers::PlayRoutine(FailNextFrame(self, [](AdvertAd& ad) {
                ad.Fail(service::Error{service::errc::kNoFill, "test mode: no fill (scripted)"});
            }));
            return;
        }
    }
    const char* format = format_ == Format::Rewarded ? "rewarded" : "interstitial";
    Managers::Backend().client().LoadAdvert(format, unitId_,
                                            [self](const service::Result<service::AdvertView>& r) {
                                                if (auto ad = self.lock()) {
                                                    ad->Loaded(r);
                                                }
                                            });
}

void AdvertAd::Loaded(const service::Result<service::AdvertView>& answer) {
    // An answer that arrives after `Destroy` ends here, since the state is no longer `Loading`.
    if (state_ != State::Loading) {
        return;
    }
    if (!answer.ok) {
        Fail(answer.error);
        return;
    }
    std::string error;
    const engine::Sprite* sprite = AdvertKit::CardSprite(answer.value.image, error);
    if (!sprite) {
        Fail(service::Error{service::errc::kBadAnswer, error});
        return;
    }
    loadError_ = {};
    view_ = answer.value;
    view_.image.clear();  // the sprite's file holds it now
    sprite_ = sprite;
    earned_ = false;
    state_ = State::Loaded;
    // The callback may drop the owner's last pointer or call `Destroy`, which clears the member;
    // `keep` and the local copy let it finish. The other callbacks are called the same way.
    auto keep = shared_from_this();
    if (auto loaded = OnAdLoaded) {
        loaded(unitId_);
    }
}

void AdvertAd::Fail(service::Error error) {
    state_ = State::New;  // may be loaded again
    loadError_ = std::move(error);
    auto keep = shared_from_this();
    if (auto failed = OnAdFailedToLoad) {
        failed(unitId_, loadError_.Report());
    }
}

void AdvertAd::Show() {
    if (state_ != State::Loaded) {
        return;
    }
    engine::GameObject* shown = Managers::Resource().Instantiate(kOverlay);
    AdvertOverlay* overlay = shown ? shown->GetComponent<AdvertOverlay>() : nullptr;
    if (!overlay) {
        engine::log::Error("the advert overlay could not be made; the advert counts as closed");
        if (shown) {
            engine::GameObject::Destroy(shown);
        }
        // `OverlayClosed` ignores any state but `Showing`, so this is set first; the owner then
        // gets its normal `OnAdClosed`.
        state_ = State::Showing;
        OverlayClosed();
        return;
    }
    // Like an advertising SDK's own screen, the overlay is above every scene and outlives a change
    // of scene: the advert still ends (and reports) as it should.
    engine::GameObject::DontDestroyOnLoad(shown);
    overlay_.Reset(shown);
    // Set before `Begin`, so that the overlay's calls back are accepted from then on.
    state_ = State::Showing;
    overlay->Init();
    overlay->Begin(shared_from_this());
    auto keep = shared_from_this();
    if (auto opening = OnAdOpening) {
        opening(unitId_);
    }
}

void AdvertAd::Destroy() {
    // Final: no later load, show or overlay call gets past its state check.
    state_ = State::Destroyed;
    OnAdLoaded = nullptr;
    OnAdFailedToLoad = nullptr;
    OnAdOpening = nullptr;
    OnUserEarnedReward = nullptr;
    OnAdClosed = nullptr;
    if (engine::GameObject* shown = overlay_.Get()) {
        engine::GameObject::Destroy(shown);
    }
    overlay_.Reset();
}

// Pays at most once per loaded view, and never for an interstitial.
void AdvertAd::OverlayEarned() {
    if (state_ != State::Showing || format_ != Format::Rewarded || earned_) {
        return;
    }
    earned_ = true;
    // Reported before the reward's handlers run, so a reward claimed by them finds the view earned.
    Report("earned");
    auto keep = shared_from_this();
    if (auto earned = OnUserEarnedReward) {
        earned(unitId_);
    }
}

void AdvertAd::OverlayClosed() {
    if (state_ != State::Showing) {
        return;
    }
    // Changed before anything else, so a second close does nothing.
    state_ = State::Finished;
    if (engine::GameObject* shown = overlay_.Get()) {
        engine::GameObject::Destroy(shown);
    }
    overlay_.Reset();
    // A view is reported as "earned" or "closed", never both; an interstitial always ends as
    // "closed".
    if (!earned_) {
        Report("closed");
    }
    auto keep = shared_from_this();
    if (auto closed = OnAdClosed) {
        closed(unitId_);
    }
}

// A failed report is only logged, and the callbacks don't wait for it.
void AdvertAd::Report(const char* outcome) {
    if (view_.viewId.empty()) {
        return;
    }
    Managers::Backend().client().ReportAdvertView(
        view_.viewId, outcome, [viewId = view_.viewId](const service::Result<service::Done>& r) {
            if (!r.ok) {
                engine::log::Warning("Advert Report Error");
                engine::log::Warning(r.error.Report());
            }
        });
}
