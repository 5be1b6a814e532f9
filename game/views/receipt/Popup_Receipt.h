#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/backend/BackendManager.h"
#include "game/present/UI_Popup.h"
#include "game/state/DayPayout.h"

class ReceiptList;
class SaveData;
namespace engine {
class TemplateContext;
}

/// The end of a business day: the receipt slides in, reveals the day in eight rows (the last four
/// are what it pays: sales with the boost, clearance, bonus and their total) and offers the normal
/// cash-up and, after a rewarded advert, the triple one. Cashing up is one settlement of the day on
/// the service; the receipt leaves for the lobby when the service has paid. When no answer came it
/// stays with a retry; when the service refused for good it says why and leads back to the lobby,
/// where the day (still open on the service) is offered again.
class Popup_Receipt : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_NormalCashUp, Btn_TripleCashUp, Btn_Retry)
    BUNGEO_ENUM(Texts, Text_Label, Text_Delay, Text_Notice, Text_Retry)
    BUNGEO_ENUM(Transforms, ListLayer, ButtonLayer)
    BUNGEO_ENUM(GameObjects, Popup_Receipt_Background, SettleNotice)
    BUNGEO_ENUM(ReceiptType, TotalTime, TotalVisit, TotalSuccess, TotalFailure, TotalBurn, TotalTimesale,
                TotalBonus, TotalGold)

    static constexpr int kRowCount = 8;

    const char* TypeName() const override { return "Popup_Receipt"; }

    /// What the day pays as the game holds it now: its takings and boost, its bonus percent and
    /// the good pastries on the shelf.
    static DayPayout CurrentPayout();

    /// Binds, hooks the buttons, hides them and starts the reveal.
    void Init() override;

    void OnNormalCashUp();
    void OnTripleCashUp();
    /// Sends the day's settlement: the normal total, or (`triple`) three times it for the earned
    /// receipt advert `viewId`.
    void CashUp(bool triple, std::string viewId = {});
    /// The notice's button: the settlement that got no answer again (same day, same payout), or
    /// after a refusal for good the way back to the lobby.
    void OnRetry();
    /// Ends the day and goes to the lobby (once the settlement has been answered).
    void OnGameExit();

    void SetTripleBtn();
    /// The triple button counting down (true) or usable (false).
    void ActiveCashButton(bool _isActive);
    void AllSetActiveLayer(bool active);
    void SetActiveLayer(Transforms layer, bool active);
    void AllSetAcitveButton(bool active);
    void SetActiveButton(Buttons button, bool active);

    /// True while a settlement is on its way to the backend.
    bool settling() const { return settling_; }
    /// The sentence shown on the notice, empty while none is.
    const std::string& settleError() const { return settleError_; }
    /// The last refusal was for good: the notice's button leads to the lobby.
    bool refusedForGood() const { return refusedForGood_; }

    std::vector<ReceiptList*> receiptLists;
    float delayAnimation = 0.3f;
    float targetMoveY = 0;
    engine::Vector2 targetSizeDelta{0, 0};

protected:
    void OnDestroy() override;

private:
    engine::Routine Reveal();
    engine::Routine CountDown();
    void Settle();
    void SettleFailed(const BackendManager::DayOutcome& outcome);
    /// Back to the lobby with the day left open on the service.
    void LeaveUnsettled();
    void SetCashButtonsUsable(bool usable);
    void RegisterTripleReward();
    void UnregisterTripleReward();
    static bool TripleAdvertLoaded();

    std::optional<int64_t> pendingPayout;
    bool pendingTriple = false;
    std::string pendingViewId;
    bool settling_ = false;
    bool refusedForGood_ = false;
    bool leaving = false;
    std::string settleError_;
};

/// The template's settings: `delayAnimation` (seconds), `targetMoveY`, `targetSizeDelta` ([w, h]).
void ReadPopupReceipt(Popup_Receipt& receipt, const nlohmann::json& settings, engine::TemplateContext&);
