#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "service/api/Answers.h"
#include "service/api/Error.h"

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine

/// One advert of our advertising layer: a house card loaded from the backend service for an advert
/// unit, shown full screen by AdvertOverlay. Made by AdvertKit. Its events arrive on the main thread
/// in a later frame than the call that led to them, and none arrives once the advert is destroyed.
///
/// A rewarded advert earns its reward only when its countdown has run to the end; closing it earlier
/// raises only the closed event. An interstitial may be closed once its skip delay has passed.
class AdvertAd : public std::enable_shared_from_this<AdvertAd> {
public:
    enum class Format { Interstitial, Rewarded };

    AdvertAd(Format format, std::string unitId);
    ~AdvertAd();
    AdvertAd(const AdvertAd&) = delete;
    AdvertAd& operator=(const AdvertAd&) = delete;

    /// Each event carries the advert unit's identifier. Set them before `LoadAd`.
    std::function<void(const std::string& unitId)> OnAdLoaded;
    std::function<void(const std::string& unitId, const std::string& error)> OnAdFailedToLoad;
    std::function<void(const std::string& unitId)> OnAdOpening;
    std::function<void(const std::string& unitId)> OnUserEarnedReward;
    std::function<void(const std::string& unitId)> OnAdClosed;

    /// Asks the service for a card (a default request). Nothing while loading, loaded or showing.
    void LoadAd();
    bool IsLoaded() const { return state_ == State::Loaded; }
    /// Puts the loaded card on screen; nothing when it has not loaded.
    void Show();
    /// No event arrives afterwards; a card on screen goes away.
    void Destroy();

    Format format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    bool IsShowing() const { return state_ == State::Showing; }
    /// Whether the last showing earned its reward.
    bool earned() const { return earned_; }
    /// Why the last load failed (an empty code after a load that did not fail).
    const service::Error& loadError() const { return loadError_; }
    /// The card loaded (empty before the first load).
    const service::AdvertView& view() const { return view_; }
    const engine::Sprite* cardSprite() const { return sprite_; }
    /// The overlay on screen while showing.
    engine::GameObject* overlay() const;

    // From the overlay.
    void OverlayEarned();
    void OverlayClosed();

private:
    enum class State { New, Loading, Loaded, Showing, Finished, Destroyed };
    void Loaded(const service::Result<service::AdvertView>& answer);
    void Fail(service::Error error);
    void Report(const char* outcome);

    Format format_;
    std::string unitId_;
    State state_ = State::New;
    bool earned_ = false;
    service::AdvertView view_;
    service::Error loadError_;
    const engine::Sprite* sprite_ = nullptr;
    engine::Weak<engine::GameObject> overlay_;
};
