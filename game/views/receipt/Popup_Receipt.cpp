/*
 * Plays the day's receipt row by row and then settles the payout with the service, either plain or
 * tripled by a rewarded advert. The cash buttons appear only when the reveal has finished. A
 * cash-up fixes the amount, the triple flag and the advert's view id once, and every attempt to
 * settle sends those same values. Success leads to the lobby; a failure shows a notice whose
 * button either tries again or leaves with the day unsettled. Flags for a running request and for
 * leaving keep either from starting twice.
 */
#include "game/views/receipt/Popup_Receipt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/economy/ADManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/views/effects/Alarm.h"
#include "game/views/receipt/ReceiptList.h"
#include "service/api/Error.h"

namespace {

/// The triple reward: the advert layer has set the cooldown flag before it runs the handlers; wait
/// for it all the same, as every reward handler does, then cash up three times.
engine::Routine TripleReward(engine::Weak<Popup_Receipt> receipt) {
    // While there is no game data the condition is false, so the wait simply goes on.
    co_await engine::WaitUntil([] {
        const GameData* daily = Managers::Game().GameData();
        return daily && daily->delay_receipt_check;
    });
    // The view that earned the triple names it to the service, which pays it once.
    std::string viewId = Managers::AD().rewarded.TakeEarnedViewId(Define::ADType::Rewarded_Receipt);
    // The popup can be destroyed during the wait, so the weak handle is resolved only now. Without
    // a popup, no cash-up is started.
    if (Popup_Receipt* popup = receipt.Get()) {
        popup->CashUp(true, std::move(viewId));
    }
}

}  // namespace

// Works out the payout from the current game state at each call. Without a day record the burnt
// gold counts as 0 and the boost as off, while the other figures still come from the game manager.
DayPayout Popup_Receipt::CurrentPayout() {
    const GameManager& game = Managers::Game();
    const SaveData* record = game.SaveData();
    return DayPayout::Of(record ? record->burnGold : 0, record && record->boostMod, game.finallyResult,
                         game.GetCleanerTargetCount(), game.cleanerPrice());
}

void Popup_Receipt::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    Bind<Transform, Transforms>();
    Bind<engine::GameObject, GameObjects>();
    BindEvent(GetButton(Buttons::Btn_NormalCashUp), this, &Popup_Receipt::OnNormalCashUp);
    BindEvent(GetButton(Buttons::Btn_TripleCashUp), this, &Popup_Receipt::OnTripleCashUp);
    BindEvent(GetButton(Buttons::Btn_Retry), this, &Popup_Receipt::OnRetry);
    Bind<engine::Text, Texts>();
    if (engine::GameObject* notice = GetObject(GameObjects::SettleNotice)) {
        notice->SetActive(false);
    }
    // Nothing can be cashed up during the reveal; `Reveal` shows the buttons as its last step.
    AllSetAcitveButton(false);
    // The service keeps the closed day with its shelf, so a day left on its receipt (a crash, a
    // refused settlement) comes back to this receipt with the same figures.
    Managers::Backend().CheckpointDay();
    engine::StartRoutine(this, Reveal());
}

// One length, `d`, drives the whole sequence: each paper tween lasts `d` and is followed by a wait
// of `d`, so the paper has finished moving before it unrolls. Rows and values follow at a third of
// that, so 0.3 gives steps of 0.1 seconds.
engine::Routine Popup_Receipt::Reveal() {
    // The day's clock is stopped: every wait and tween here runs on real time.
    const float d = delayAnimation;
    AllSetActiveLayer(false);
    co_await engine::WaitForSecondsRealtime(d);
    engine::GameObject* paper = GetObject(GameObjects::Popup_Receipt_Background);
    if (paper) {
        engine::tween::LocalMoveY(paper->transform(), targetMoveY, d)
            .SetEase(engine::Ease::InQuad)
            .SetUpdate(true);
    }
    co_await engine::WaitForSecondsRealtime(d);
    if (paper) {
        engine::tween::SizeDelta(paper->transform(), targetSizeDelta, d)
            .SetEase(engine::Ease::OutBack)
            .SetUpdate(true);
    }
    co_await engine::WaitForSecondsRealtime(d);

    // The buttons are hidden one by one because the next call shows every layer, including the one
    // named for buttons. Without this they could appear before the figures.
    AllSetAcitveButton(false);
    AllSetActiveLayer(true);
    // The list has its full length from the start, so the row at index i belongs to receipt type i
    // even if another row could not be made.
    receiptLists.assign(kRowCount, nullptr);
    for (int i = 0; i < kRowCount; ++i) {
        ReceiptList* row =
            Managers::UI().MakeSubItem<ReceiptList>(GetTransform(Transforms::ListLayer), {}, false);
        if (row) {
            row->Init(static_cast<ReceiptType>(i));
        }
        receiptLists[static_cast<size_t>(i)] = row;
        co_await engine::WaitForSecondsRealtime(d / 3);
    }
    co_await engine::WaitForSecondsRealtime(d);

    // Values are filled in on a second pass, after all the rows are in place. A missing row is
    // skipped but keeps its sound and its pause, so the rhythm stays the same.
    for (int i = 0; i < kRowCount; ++i) {
        if (ReceiptList* row = receiptLists[static_cast<size_t>(i)]) {
            row->SetValue();
        }
        PlayEffectSound("SFX/Receipt");
        co_await engine::WaitForSecondsRealtime(d / 3);
    }
    co_await engine::WaitForSecondsRealtime(d);

    // Both buttons are shown first, and `SetTripleBtn` may then hide or lock the triple one. In
    // the reverse order, a triple button that had been hidden would come back.
    AllSetAcitveButton(true);
    SetTripleBtn();
}

// Cases are tried in order: the tutorial hides the triple button, a running cooldown locks it and
// shows the time, a loaded advert leaves it usable, and otherwise an alarm is raised and the
// button hidden. The normal cash-up is not touched in any of them.
void Popup_Receipt::SetTripleBtn() {
    if (Managers::Backend().nowState == BackendManager::State::Tutorial) {
        SetActiveButton(Buttons::Btn_TripleCashUp, false);
        return;
    }
    const GameData* daily = Managers::Game().GameData();
    const bool cooling = daily && daily->delay_receipt_check;
    ActiveCashButton(cooling);
    if (cooling) {
        engine::StartRoutine(this, CountDown());
        return;
    }
    if (TripleAdvertLoaded()) {
        return;
    }
    if (Alarm* alarm = Managers::UI().MakeAlarm()) {
        alarm->Init(Define::AlarmType::ADLoadFailed);
    }
    SetActiveButton(Buttons::Btn_TripleCashUp, false);
}

// Checks the cooldown once a frame and only displays it; the remaining time is not lowered here.
// The end is tested before the text is written, so a cooldown that is over unlocks the button
// without showing another time.
engine::Routine Popup_Receipt::CountDown() {
    for (;;) {
        const GameData* daily = Managers::Game().GameData();
        // A cooldown also ends when its flag goes (the daily roll-over on a resume ends every
        // cooldown and sets the next length), or the button would stay locked on that length.
        if (!daily || daily->delay_receipt <= 0 || !daily->delay_receipt_check) {
            ActiveCashButton(false);
            co_return;
        }
        if (engine::Text* delay = GetText(Texts::Text_Delay)) {
            const auto t = GameManager::GetTimes(daily->delay_receipt);
            // Both parts are padded to two digits: 2 and 5 are shown as "02:05".
            delay->SetText(engine::Format("{0:D2}:{1:D2}", t[0], t[1]));
        }
        co_await engine::NextFrame{};
    }
}

// True means that the cooldown is running, not that the button is active: the time replaces the
// label and the button is locked. False restores the label and makes the button usable.
void Popup_Receipt::ActiveCashButton(bool _isActive) {
    if (engine::Text* delay = GetText(Texts::Text_Delay)) {
        delay->gameObject()->SetActive(_isActive);
    }
    if (engine::Text* label = GetText(Texts::Text_Label)) {
        label->gameObject()->SetActive(!_isActive);
    }
    if (engine::Button* triple = GetButton(Buttons::Btn_TripleCashUp)) {
        triple->SetInteractable(!_isActive);
        if (auto* image = triple->gameObject()->GetComponent<engine::Image>()) {
            image->SetRaycastTarget(!_isActive);
            // A tint cannot turn the orange button grey: while it counts down it wears the locked look.
            image->SetSprite(Managers::Resource().Load<engine::Sprite>(
                _isActive ? "Sprites/UI/UI_Kit:ButtonDisabled" : "Sprites/UI/UI_Kit:ButtonPrimary"));
        }
    }
}

void Popup_Receipt::OnNormalCashUp() {
    PlayEffectSound("SFX/NormalButtonDown");
    CashUp(false);
}

void Popup_Receipt::OnTripleCashUp() {
    PlayEffectSound("SFX/NormalButtonDown");
    // Removing the handler before adding it keeps a repeated tap from registering this popup
    // twice. It is in place before the advert starts, so the reward finds it.
    UnregisterTripleReward();
    RegisterTripleReward();
    Managers::AD().Play(Define::ADType::Rewarded_Receipt);
}

// `pendingPayout` marks the receipt as used: once it has a value, later cash-ups are ignored, and
// only `OnRetry` can send the settlement again.
void Popup_Receipt::CashUp(bool triple, std::string viewId) {
    // One settlement per receipt: a second tap, or a reward that arrives after a normal cash-up,
    // finds the first one already on its way.
    if (pendingPayout) {
        return;
    }
    // This is checked before anything is stored, so a triple refused here still leaves the normal
    // cash-up open.
    if (triple && viewId.empty()) {
        engine::log::Error("Popup_Receipt: a triple cash-up without an earned receipt advert");
        return;
    }
    // The amount is frozen here and is never multiplied in this class: a triple on a total of 500
    // sends 500 together with the triple flag.
    pendingPayout = CurrentPayout().total;
    pendingTriple = triple;
    pendingViewId = std::move(viewId);
    Settle();
}

// One button serves both outcomes of a failure: after a final refusal it goes to the lobby,
// otherwise it sends the same settlement again.
void Popup_Receipt::OnRetry() {
    PlayEffectSound("SFX/NormalButtonDown");
    if (refusedForGood_) {
        LeaveUnsettled();
        return;
    }
    Settle();
}

// Does nothing without a fixed payout, while a request is running, or once the popup is leaving,
// so taps in quick succession send one request.
void Popup_Receipt::Settle() {
    if (!pendingPayout || settling_ || leaving) {
        return;
    }
    // Set before the request goes out, because the callback clears it; set afterwards, it would
    // stay on if the answer came within the call.
    settling_ = true;
    settleError_.clear();
    if (engine::GameObject* notice = GetObject(GameObjects::SettleNotice)) {
        notice->SetActive(false);
    }
    SetCashButtonsUsable(false);
    Managers::Backend().SettleDay(
        *pendingPayout, pendingTriple, pendingViewId,
        [receipt = engine::Weak<Popup_Receipt>(this)](const BackendManager::DayOutcome& outcome) {
            // The answer may come after the popup has been destroyed; it is then dropped and no
            // scene change starts from here.
            Popup_Receipt* popup = receipt.Get();
            if (!popup) {
                return;
            }
            // Cleared for either outcome, or the guard in `Settle` would turn down the retry after
            // a failure.
            popup->settling_ = false;
            if (outcome.error) {
                popup->SettleFailed(outcome);
                return;
            }
            popup->OnGameExit();
        });
}

void Popup_Receipt::SettleFailed(const BackendManager::DayOutcome& outcome) {
    refusedForGood_ = !outcome.retryable;
    settleError_ =
        refusedForGood_ ? TrF("receipt.refused", outcome.message) : TrF("receipt.unsettled", outcome.message);
    // The cash buttons were locked by `Settle` and are not unlocked after a failure. Their layer
    // gives way to the notice, from which the player goes on.
    SetActiveLayer(Transforms::ButtonLayer, false);
    if (engine::Text* notice = GetText(Texts::Text_Notice)) {
        notice->SetText(settleError_);
    }
    if (engine::Text* retry = GetText(Texts::Text_Retry)) {
        retry->SetText(Tr(refusedForGood_ ? "receipt.to_lobby" : "common.retry"));
    }
    if (engine::GameObject* notice = GetObject(GameObjects::SettleNotice)) {
        notice->SetActive(true);
    }
}

// Used after a final refusal. It takes the same steps as `OnGameExit`, but here the local record
// is dropped while the day is still open on the service.
void Popup_Receipt::LeaveUnsettled() {
    if (leaving) {
        return;
    }
    leaving = true;
    GameManager& game = Managers::Game();
    // The service keeps the day open; the lobby fetches it and offers it back.
    game.SetSaveData(nullptr);
    game.ChangeSequence(GameManager::GameSequence::Server);
    game.ChangeScene(Define::Scene::Lobby);
}

// Locks or unlocks the buttons without hiding them, unlike `SetActiveButton`. The raycast is
// switched too, so that a locked button does not receive taps.
void Popup_Receipt::SetCashButtonsUsable(bool usable) {
    for (Buttons which : {Buttons::Btn_NormalCashUp, Buttons::Btn_TripleCashUp}) {
        if (engine::Button* button = GetButton(which)) {
            button->SetInteractable(usable);
            if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
                image->SetRaycastTarget(usable);
            }
        }
    }
}

// Reached only when the service has accepted the settlement. `leaving` is set first, so a second
// call cannot change the scene again.
void Popup_Receipt::OnGameExit() {
    if (leaving) {
        return;
    }
    leaving = true;
    engine::log::Warning("진행된 데이터가 모두 소멸합니다.");
    GameManager& game = Managers::Game();
    // The settlement has closed the day on the service together with the payout.
    game.SetSaveData(nullptr);
    game.ChangeSequence(GameManager::GameSequence::Server);
    game.ChangeScene(Define::Scene::Lobby);
}

void Popup_Receipt::AllSetActiveLayer(bool active) {
    // The loop runs over the enum's names, so a layer added to `Transforms` is covered without a
    // change here; the values must count up from 0.
    for (int i = 0; i < static_cast<int>(EnumNames<Transforms>().size()); ++i) {
        SetActiveLayer(static_cast<Transforms>(i), active);
    }
}

void Popup_Receipt::SetActiveLayer(Transforms layer, bool active) {
    if (engine::RectTransform* rt = GetTransform(layer)) {
        rt->gameObject()->SetActive(active);
    }
}

// Covers just the two cash buttons; `Btn_Retry` is not switched here.
void Popup_Receipt::AllSetAcitveButton(bool active) {
    for (Buttons which : {Buttons::Btn_NormalCashUp, Buttons::Btn_TripleCashUp}) {
        SetActiveButton(which, active);
    }
}

void Popup_Receipt::SetActiveButton(Buttons button, bool active) {
    if (engine::Button* b = GetButton(button)) {
        b->gameObject()->SetActive(active);
    }
}

void Popup_Receipt::RegisterTripleReward() {
    // The popup's address serves as the key under which the handler is removed again, while the
    // handler itself holds only a weak handle.
    Managers::AD().RewardedEvent_Receipt.Add(
        this, [receipt = engine::Weak<Popup_Receipt>(this)] { return TripleReward(receipt); });
}

void Popup_Receipt::UnregisterTripleReward() {
    Managers::AD().RewardedEvent_Receipt.Remove(this);
}

bool Popup_Receipt::TripleAdvertLoaded() {
    return Managers::AD().rewarded.CheckLoaded(Define::ADType::Rewarded_Receipt);
}

void Popup_Receipt::OnDestroy() {
    // The advert event belongs to the manager and not to this popup, so the entry is taken out
    // before the popup goes.
    UnregisterTripleReward();
    UI_Popup::OnDestroy();
}

// Fills the animation settings from a template. A missing key leaves the field's present value,
// whereas a value of the wrong type throws an error that names the key.
void ReadPopupReceipt(Popup_Receipt& receipt, const nlohmann::json& settings, engine::TemplateContext&) {
    auto number = [&](const char* key, float& out) {
        if (auto it = settings.find(key); it != settings.end()) {
            if (!it->is_number()) {
                throw std::runtime_error(std::string("Popup_Receipt.") + key + ": expected a number");
            }
            out = it->get<float>();
        }
    };
    number("delayAnimation", receipt.delayAnimation);
    number("targetMoveY", receipt.targetMoveY);
    if (auto it = settings.find("targetSizeDelta"); it != settings.end()) {
        const nlohmann::json& v = *it;
        // The shape is checked in full before either number is read; [600, 900] sets a width of
        // 600 and a height of 900.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            throw std::runtime_error("Popup_Receipt.targetSizeDelta: expected [width, height]");
        }
        receipt.targetSizeDelta = {v[0].get<float>(), v[1].get<float>()};
    }
}
