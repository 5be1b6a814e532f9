#pragma once

#include <string>

#include "engine/routine/Routine.h"
#include "game/backend/BackendManager.h"
#include "game/present/UI_Scene.h"
#include "game/state/Define.h"
#include "game/state/GameCalls.h"

/// The lobby: the day's start with its fire-gas cost and the boost toggle, the fire-gas counter
/// and its recharge timer, the wallet (gold and gems, as the backend's answers left them, with a
/// "+N" for a gain the backend answered), and the buttons of the lobby's popups.
class Scene_Lobby : public UI_Scene, public LobbyGas {
public:
    BUNGEO_ENUM(Texts, Text_AppVersion, Text_GasCount, Text_GasTimer, Text_Decrease, Text_Gold, Text_Gem,
                Text_GoldGain, Text_GemGain)

    /// Seconds a "+N" stays by the wallet before it fades (over `kGainFade` more).
    static constexpr float kGainShow = 2.5f;
    static constexpr float kGainFade = 0.5f;
    BUNGEO_ENUM(Buttons, Btn_Option, Btn_Notice, Btn_Attendance, Btn_GameStart, Btn_Shop, Btn_Repair)
    BUNGEO_ENUM(Toggles, Toggle_Boost)

    const char* TypeName() const override { return "Scene_Lobby"; }

    /// Binds, hooks the buttons and the boost toggle, and shows the version.
    void Init() override;

    /// "{0:D2}:{1:D2}" of the time to the next fire-gas unit (every frame while it recharges).
    void SettingGasTimer() override;
    /// "{0}/{1}" of the fire gas and its recharge maximum.
    void SettingGasCount() override;

    /// The wallet's figures ("1,234") from GameManager; run every frame, writes only on a change.
    void SettingWallet();
    /// "+N" by the gold (Burngold) or the gems (Burngem) for a gain the backend answered; gains that
    /// come while one shows add up. Other goods have no place in the wallet.
    void ShowGain(Define::GoodsType goods, int amount);
    /// The "+N" on show by a currency's figure; empty when none.
    std::string GainText(Define::GoodsType goods) const;

    /// Fire gas a day costs now: the title-data value, doubled with boost, truncated.
    int GameStartCost() const;

    void OnOption();
    void OnNotice();
    void OnAttendance();
    /// 게임 시작: an open day of the service is offered back (Popup_Continue); otherwise the
    /// service is asked to start one and the game opens on its answer. A refusal changes nothing
    /// and says why.
    void OnGameStart();
    void OnShop();
    void OnRepair();
    void OnBoostChanged(bool isOn);

    /// A start is on its way to the service (the button does nothing meanwhile).
    bool starting() const { return starting_; }
    /// The sentence of the last refused start, empty before any.
    const std::string& lastRefusal() const { return lastRefusal_; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    /// The title-data cost, doubled with boost, before truncation.
    float StartCostValue(bool boost) const;
    bool BoostOn() const;
    void ShowPopup(const char* name);
    void ShowRefusal(const BackendManager::DayOutcome& outcome);

    bool starting_ = false;
    std::string lastRefusal_;

    engine::Routine FadeGain(Texts text, int serial);

    int shownGold = -1;
    int shownGem = -1;
    int goldGain = 0;
    int gemGain = 0;
    int goldSerial = 0;  // each "+N" showing's number, so an older fade leaves a newer one alone
    int gemSerial = 0;
};
