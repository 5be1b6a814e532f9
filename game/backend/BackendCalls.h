#pragma once

// What the backend client asks of the views and managers above it: the loading screen and the
// start-up popups, the reward banners and the advert front. The root implements them and binds them
// once, before the start-up runs.

#include <functional>
#include <string>

#include "game/state/Bound.h"
#include "game/state/Define.h"

class UpdateNotesView;

/// The loading screen's title and the popups the start-up managers open.
class StartupViews {
public:
    virtual ~StartupViews() = default;
    /// `Scene_LoadingTitle.SetLoadingText(text)` of the title on show.
    virtual void LoadingText(const std::string& text) = 0;
    /// A step's opening on the title: the status text, `MoveBarTo(barTarget)`, `ChangeHandle(handle)`.
    virtual void LoadingStep(const std::string& text, float barTarget, Define::BurnState handle) = 0;
    /// The player data are in: the title hides `LoadingGroup`, shows `BaseGroup` and starts the
    /// touch-to-continue delay.
    virtual void LoadingDone() = 0;
    /// Shows and initialises Popup_Internet with `message`; "다시 시도" runs `retry`.
    virtual void ShowInternet(std::string message, std::function<void()> retry) = 0;
    /// Shows and initialises Popup_RequestVersion with the newest and the running version.
    virtual void ShowRequestVersion(const std::string& newVersion, const std::string& nowVersion) = 0;
    /// Shows and initialises Popup_Update; none when it cannot be shown.
    virtual UpdateNotesView* ShowUpdateNotes() = 0;
};

/// A reward banner (`UIManager.MakeAlarm` then `Alarm.Init(type, amount)`), or a banner with a
/// sentence of its own (`Alarm.InitMessage`).
class RewardAlarms {
public:
    virtual ~RewardAlarms() = default;
    virtual void ShowRewardAlarm(Define::AlarmType type, int amount) = 0;
    virtual void ShowMessageAlarm(const std::string& message) = 0;
};

/// The advert operations the connectivity probes lead to.
class AdvertCalls {
public:
    virtual ~AdvertCalls() = default;
    /// `ADManager.Show(type)`, `Rewarded.ClearGift(type)`, `Interstitial.ClearGift()`.
    virtual void ShowAd(Define::ADType type) = 0;
    virtual void ClearRewardedGift(Define::ADType type) = 0;
    virtual void ClearInterstitialGift() = 0;
    /// The probe before showing an advert found the device offline.
    virtual void ShowAdOffline(Define::ADType type) = 0;
};

/// The backend floor's set, owned by the root.
struct BackendCalls {
    Bound<StartupViews> startup{"StartupViews"};
    Bound<RewardAlarms> rewards{"RewardAlarms"};
    Bound<AdvertCalls> adverts{"AdvertCalls"};
};
