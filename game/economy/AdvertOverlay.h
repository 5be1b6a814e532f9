#pragma once

#include <memory>
#include <optional>

#include "game/economy/AdvertKit.h"
#include "game/present/UI_Base.h"

class AdvertAd;

/// The full-screen card of an advert on screen: the card's image and words, a countdown and a close
/// button. A rewarded card earns its reward when the countdown (real time, so it runs while the game
/// is stopped) reaches 0; closing it earlier gives nothing. An interstitial's close button works once
/// its skip delay has passed.
class AdvertOverlay : public UI_Base {
    BUNGEO_ENUM(Texts, Text_Title, Text_Body, Text_Countdown, Text_Hint, Text_Close, Text_Tag)
    BUNGEO_ENUM(Images, Img_Card, Img_Countdown)
    BUNGEO_ENUM(Buttons, Btn_Close)

public:
    const char* TypeName() const override { return "AdvertOverlay"; }

    void Init() override;
    /// Shows `ad`'s card and starts its countdown; a scripted show of the test mode is taken here.
    void Begin(std::shared_ptr<AdvertAd> ad);

    /// Seconds until the reward (rewarded) or the skip (interstitial); 0 once reached.
    float remaining() const { return remaining_; }
    bool closable() const;

protected:
    void Update() override;

private:
    void OnClickClose();
    void Refresh();

    std::weak_ptr<AdvertAd> ad_;
    bool rewarded_ = false;
    bool earned_ = false;
    float remaining_ = 0;
    std::optional<AdvertKit::ScriptedShow> script_;
};
