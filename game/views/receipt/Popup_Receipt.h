#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/present/UI_Popup.h"

class ReceiptList;
class SaveData;
namespace engine {
class TemplateContext;
}

/// The end of a business day: the receipt slides in, reveals the day in eight rows and offers the
/// normal cash-up and, after a rewarded advert, the triple one. Cashing up is one backend call that
/// pays the gold and clears the stored day together; the receipt leaves for the lobby when the
/// service has answered, and stays with the service's message and a retry when it has not.
class Popup_Receipt : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_NormalCashUp, Btn_TripleCashUp, Btn_Retry)
    BUNGEO_ENUM(Texts, Text_Label, Text_Delay, Text_Notice)
    BUNGEO_ENUM(Transforms, ListLayer, ButtonLayer)
    BUNGEO_ENUM(GameObjects, Popup_Receipt_Background, SettleNotice)
    BUNGEO_ENUM(ReceiptType, TotalTime, TotalVisit, TotalSuccess, TotalFailure, TotalBurn, TotalTimesale,
                TotalBonus, TotalGold)

    static constexpr int kRowCount = 8;

    const char* TypeName() const override { return "Popup_Receipt"; }

    /// What a cash-up pays, from the day's takings, its bonus and the shelf.
    struct DayResult {
        int burnGold = 0;
        bool boostMod = false;
        float finallyResult = 0;
        /// GOOD and EXCELLENT pastries left on the shelf.
        int cleanerTargets = 0;
        int cleanerPrice = 0;
    };
    /// The day's result as the game holds it now.
    static DayResult CurrentResult();
    /// trunc((base + bonus + clearance) × multiplier), with the sales doubled under boost and the
    /// bonus a truncated percentage of them. Never below 0 (a day does not take gold away) and
    /// never past the 32-bit ceiling.
    static int Payout(const DayResult& day, float multiplier);

    /// Binds, hooks the buttons, hides them and starts the reveal.
    void Init() override;

    void OnNormalCashUp();
    void OnTripleCashUp();
    /// Sends the payout with multiplier `_value` as the day's settlement.
    void CashUp(float _value);
    /// Sends the settlement that failed again, with the same payout.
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
    /// The error shown beside the retry, empty while none is.
    const std::string& settleError() const { return settleError_; }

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
    void SettleFailed(const std::string& message);
    void SetCashButtonsUsable(bool usable);
    void RegisterTripleReward();
    void UnregisterTripleReward();
    static bool TripleAdvertLoaded();

    std::optional<int> pendingPayout;
    bool settling_ = false;
    bool leaving = false;
    std::string settleError_;
};

/// The template's settings: `delayAnimation` (seconds), `targetMoveY`, `targetSizeDelta` ([w, h]).
void ReadPopupReceipt(Popup_Receipt& receipt, const nlohmann::json& settings, engine::TemplateContext&);
