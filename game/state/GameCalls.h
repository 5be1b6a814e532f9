#pragma once

// What the game state and the parts above it ask of screens and managers built on higher floors.
// Each interface is implemented above; the root binds the `Bound` ones once, before use, and the
// views fill the `ViewSlot` ones while they are on show. `Managers::Calls()` is the root's set.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/Labels.h"
#include "game/state/Bound.h"
#include "game/state/Define.h"

class ISkillHandler;
class TutorialState;

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

/// Screens and scenes: the popups and the time-limit effect the day opens, the scene on screen and
/// the scene change. The root implements it over the UI and scene managers.
class GameScreens {
public:
    virtual ~GameScreens() = default;
    /// Shows `Popup_Receipt`, `Popup_Select`, `Popup_Notice`, … by name and calls its `Init()`.
    virtual void ShowPopup(std::string_view popupName) = 0;
    /// Shows `Effect_TimeLimit` and calls its `Init(type)`.
    virtual void ShowTimeLimit(Define::TimeLimit type) = 0;
    /// Name of the scene on screen ("Lobby", "Game", …).
    virtual std::string CurrentSceneName() const = 0;
    /// The scene-change routine, on the root's routine runner.
    virtual void ChangeScene(Define::Scene scene) = 0;
};

/// The effect sounds ("SFX/HurryUp") on the effects channel.
class EffectSounds {
public:
    virtual ~EffectSounds() = default;
    virtual void PlaySfx(std::string_view path) = 0;
};

/// Work for later frames on the root's routine runner, which outlives scenes.
class LaterWork {
public:
    virtual ~LaterWork() = default;
    /// Runs `action` once `condition` holds, testing it once per frame.
    virtual void RunWhen(std::function<bool()> condition, std::function<void()> action) = 0;
};

/// The managers above the state that the day's rules drive: guests, adverts, skills, the gold
/// source and the backend.
class DayServices {
public:
    virtual ~DayServices() = default;
    /// `GuestManager.WaitOrVisit()` and `GuestManager.GetActiveGuestCount()`.
    virtual void GuestWaitOrVisit() = 0;
    virtual int ActiveGuestCount() const = 0;
    /// `ADManager.Play(type)`.
    virtual void PlayAd(Define::ADType type) = 0;
    /// A new handler for the cart skill under record key `label`, or none outside 0 … 44.
    virtual std::unique_ptr<ISkillHandler> SkillHandler(int label) const = 0;
    /// How many cart skills a level-up could offer now.
    virtual int OfferableSkillCount() const = 0;
    /// `GoldCreator.PlayUpper()` of the gold source tagged "GoldCreator" (the gold pockets' flourish).
    virtual void PlayGoldUpper() = 0;
    /// The backend's state follows the scene the game changes to.
    virtual void SetBackendScene(Define::Scene scene) = 0;
    /// `BackendManager.AbandonDay(dayId)`: the service closes the day unpaid.
    virtual void AbandonDay(const std::string& dayId) = 0;
    /// The grill as `SaveData::pans` holds it, and the grill put back into such a state (pans
    /// beyond the list stay empty).
    virtual std::vector<int> GrillState() const = 0;
    virtual void RestoreGrill(const std::vector<int>& pans) = 0;
    /// `NetworkManager.CheckInternetSave()`: the connectivity probe, then the save of both records.
    virtual void CheckInternetSave() = 0;
};

/// The shelf of finished pastries, oldest first, that `GameManager.burnBag` lists; the grill's
/// floor keeps the pastries' objects (`PastryShelf`).
class GameShelf {
public:
    virtual ~GameShelf() = default;
    /// `count` flying pastries of state `s` from the pastry source; each lands on the shelf.
    virtual void Fly(Define::BurnState s, int count) = 0;
    /// One pastry of state `s` straight onto the shelf, with the shelf count refreshed.
    virtual void Place(Define::BurnState s) = 0;
    /// Takes `count` pastries off the front and answers what they sell for.
    virtual int OutputBag(int count) = 0;
    /// A marker for the pastry that would be handed over `index`-th under the outline row.
    virtual engine::GameObject* InputCreatOutline(int index) = 0;
    /// Shelf pastries that the settlement buys back.
    virtual int GetCleanerTargetCount() const = 0;
    /// The bake state of each pastry on the shelf, oldest first.
    virtual std::vector<int> States() const = 0;
};

/// The game screen's shelf rows (`Scene_Game`).
class HudShelves {
public:
    virtual ~HudShelves() = default;
    virtual engine::RectTransform* GetBurnShelf() const = 0;
    virtual engine::RectTransform* GetOutlineShelf() const = 0;
};

/// The game screen's roof: the timer, level, waiting-guest and shelf counters, the experience bar,
/// the gold text and the time-bonus floaters (`Roof`).
class HudRoof {
public:
    virtual ~HudRoof() = default;
    virtual void RefreshTimerUI() = 0;
    virtual void RefreshLevelUI() = 0;
    virtual void RefreshWaitUI(int wait, int max) = 0;
    virtual void RefreshCountUI(int count) = 0;
    /// The experience bar's fill; the bar clamps to 0 … 1.
    virtual float GetExpValue() const = 0;
    virtual void SetExpValue(float v) = 0;
    virtual engine::Text* GetBurnGoldText() const = 0;
    /// `TimeBonus.Play(seconds, isSuccess)` under the timer-effect anchor.
    virtual void ShowTimeBonus(float seconds, bool isSuccess) = 0;
};

/// The game or tutorial screen's base area: the heat control, the special buttons, and the object
/// whose "Layers/GuestLayers" hold the guests (`BaseArea`).
class HudBaseArea {
public:
    virtual ~HudBaseArea() = default;
    virtual engine::GameObject* AreaObject() = 0;
    virtual float GetHeatMinValue() const = 0;
    virtual void TakeHeat(float x) = 0;
    virtual void ShowSpecialButton(Define::SpecialButton button) = 0;
    virtual void SetSpecialButtonIcon(Define::SpecialButton button, InGame_CartSkillLabel label) = 0;
};

/// The lobby's fire-gas count and recharge timer texts (`Scene_Lobby`).
class LobbyGas {
public:
    virtual ~LobbyGas() = default;
    virtual void SettingGasCount() = 0;
    virtual void SettingGasTimer() = 0;
};

/// The root's set: the interfaces it binds and the slots the views fill.
struct GameCalls {
    Bound<GameScreens> screens{"GameScreens"};
    Bound<EffectSounds> sounds{"EffectSounds"};
    Bound<LaterWork> later{"LaterWork"};
    Bound<DayServices> services{"DayServices"};
    Bound<GameShelf> shelf{"GameShelf"};

    ViewSlot<HudShelves> shelves;
    ViewSlot<HudRoof> roof;
    ViewSlot<HudBaseArea> baseArea;
    ViewSlot<LobbyGas> lobby;
};
