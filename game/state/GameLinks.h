#pragma once

// Calls from the game state and its records into screens and managers that are built elsewhere
// (views, guests, adverts, sound, skills, the backend, the routine runner). `Managers` points each
// link at its owner; a link nobody has set yet is skipped, so the core runs before those parts exist
// and tests can watch the calls.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/state/Define.h"

class ISkillHandler;

struct GameLinks {
    // Views.
    /// Show `Popup_Receipt`, `Popup_Select`, `Popup_Notice`, … by name and call its `Init()`.
    static inline std::function<void(std::string_view popupName)> showPopup;
    /// Show `Effect_TimeLimit` and call its `Init(type)`.
    static inline std::function<void(Define::TimeLimit)> showTimeLimit;
    /// `Roof.RefreshTimerUI`, `Roof.RefreshLevelUI`, `Roof.RefreshWaitUI(wait, max)` of the game screen.
    static inline std::function<void()> refreshTimerUI;
    static inline std::function<void()> refreshLevelUI;
    static inline std::function<void(int wait, int max)> refreshWaitUI;
    /// `Scene_Lobby.SettingGasCount`.
    static inline std::function<void()> refreshLobbyGasCount;
    /// Name of the scene on screen ("Lobby", "Game", …).
    static inline std::function<std::string()> currentSceneName;

    // Managers.
    /// Effect sound by path ("SFX/HurryUp") on the effects channel.
    static inline std::function<void(std::string_view path)> playSfx;
    /// `GuestManager.WaitOrVisit()` and `GuestManager.GetActiveGuestCount()`.
    static inline std::function<void()> guestWaitOrVisit;
    static inline std::function<int()> activeGuestCount;
    /// `ADManager.Play(type)`.
    static inline std::function<void(Define::ADType)> playAd;
    /// `SkillManager.GetSkillHandler(label)`: a new handler, or none outside 0 … 44.
    static inline std::function<std::unique_ptr<ISkillHandler>(int label)> skillHandler;
    /// `SkillManager.GetOfferableCount()`: how many cart skills a level-up could offer now.
    static inline std::function<int()> offerableSkillCount;
    /// `GoldCreator.PlayUpper()` of the gold source tagged "GoldCreator" (the gold pockets' flourish).
    static inline std::function<void()> playGoldUpper;
    /// `BackendManager.nowState` = value; `BackendManager.SaveDataClear()`.
    static inline std::function<void(int state)> setBackendState;
    static inline std::function<void()> backendSaveDataClear;
    /// `NetworkManager.CheckInternetSave()`: the connectivity probe, then the save of both records.
    static inline std::function<void()> checkInternetSave;
    /// The scene-change routine of `SceneManagerEX`, run on the root's routine runner.
    static inline std::function<void(Define::Scene)> changeScene;
    /// Runs `action` once `condition` holds, testing it once per frame on the root's routine runner.
    static inline std::function<void(std::function<bool()> condition, std::function<void()> action)> runWhen;

    /// Forgets every link (tests).
    static void Reset();
};
