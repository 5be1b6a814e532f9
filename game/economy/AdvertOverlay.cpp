/*
 * Runs the advert card on screen: Begin copies the advert's words, image and delay into the bound
 * widgets, Update counts the delay down, and Refresh redraws the words and the close button from
 * the current state. The outcome goes back to the advert through OverlayEarned and OverlayClosed.
 * Init has to bind the widgets before Begin fills them, and Update does nothing until the advert
 * reports that it is showing.
 */
#include "game/economy/AdvertOverlay.h"

#include <cmath>

#include "engine/text/NetFormat.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/AdvertAd.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"

void AdvertOverlay::Init() {
    Bind<engine::Text, Texts>();
    Bind<engine::Image, Images>();
    Bind<engine::Button, Buttons>();
    BindEvent(GetButton(Buttons::Btn_Close), this, &AdvertOverlay::OnClickClose);
}

void AdvertOverlay::Begin(std::shared_ptr<AdvertAd> ad) {
    // Held weakly, so the overlay does not keep the advert alive; later uses lock it first.
    ad_ = ad;
    rewarded_ = ad->format() == AdvertAd::Format::Rewarded;
    const service::AdvertView& view = ad->view();
    remaining_ = static_cast<float>(rewarded_ ? view.countdownSeconds : view.skipSeconds);
    if (remaining_ < 0) {
        remaining_ = 0;
    }
    if (engine::Image* card = GetImage(Images::Img_Card)) {
        card->SetSprite(ad->cardSprite());
    }
    if (engine::Text* title = GetText(Texts::Text_Title)) {
        title->SetText(view.title);
    }
    if (engine::Text* body = GetText(Texts::Text_Body)) {
        body->SetText(view.text);
    }
    if (engine::Text* tag = GetText(Texts::Text_Tag)) {
        tag->SetText(Tr(rewarded_ ? "advert.tag_rewarded" : "advert.tag"));
    }
    AdvertKit::TestMode& test = AdvertKit::Test();
    if (test.enabled && !test.shows.empty()) {
        script_ = test.shows.front();
        test.shows.pop_front();
    }
    Refresh();
}

bool AdvertOverlay::closable() const {
    return rewarded_ || remaining_ <= 0;
}

void AdvertOverlay::Update() {
    std::shared_ptr<AdvertAd> ad = ad_.lock();
    if (!ad || !ad->IsShowing()) {
        return;
    }
    // An interstitial has no reward to watch for, so whichever show is scripted for it closes at
    // once, without waiting for the skip delay. The script is cleared before the call so that it
    // acts once.
    if (script_ && (*script_ == AdvertKit::ScriptedShow::ClosedEarly || !rewarded_)) {
        script_.reset();
        remaining_ = 0;
        ad->OverlayClosed();
        return;
    }
    // A scripted reward is watched like any other: the service counts the countdown too.
    if (remaining_ > 0) {
        remaining_ -= engine::Time::unscaledDeltaTime();
        if (remaining_ < 0) {
            remaining_ = 0;
        }
    }
    // `earned_` keeps the reward to one call per showing. A countdown of 0 earns on the first
    // Update while showing.
    if (rewarded_ && remaining_ <= 0 && !earned_) {
        earned_ = true;
        Refresh();
        ad->OverlayEarned();
        // The scripted close follows the reward in the same frame, so the advert hears of the two
        // in that order.
        if (script_) {
            script_.reset();
            ad->OverlayClosed();
        }
        return;
    }
    Refresh();
}

void AdvertOverlay::Refresh() {
    // Rounded up, so 2.1 seconds show as 3 and 0 appears only once the wait is over.
    const int seconds = static_cast<int>(std::ceil(remaining_));
    if (engine::Text* countdown = GetText(Texts::Text_Countdown)) {
        countdown->SetText(engine::Format("{0}", seconds));
    }
    if (engine::Text* hint = GetText(Texts::Text_Hint)) {
        if (rewarded_) {
            hint->SetText(earned_ ? Tr("advert.earned") : TrF("advert.reward_in", seconds));
        } else {
            hint->SetText(seconds > 0 ? TrF("advert.skip_in", seconds) : Tr("advert.skip_now"));
        }
    }
    if (engine::Text* close = GetText(Texts::Text_Close)) {
        close->SetText(Tr(rewarded_ ? (earned_ ? "common.close" : "advert.stop") : "common.skip"));
    }
    if (engine::Button* button = GetButton(Buttons::Btn_Close)) {
        button->SetInteractable(closable());
    }
}

// Checks again for itself, not relying on the button's interactable state.
void AdvertOverlay::OnClickClose() {
    if (!closable()) {
        return;
    }
    PlayEffectSound("SFX/NormalButtonDown");
    if (std::shared_ptr<AdvertAd> ad = ad_.lock()) {
        ad->OverlayClosed();
    }
}
