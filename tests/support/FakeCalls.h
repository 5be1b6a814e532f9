#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/Image.h"
#include "game/root/RootCalls.h"
#include "game/state/GameCalls.h"
#include "game/state/ISkillHandler.h"
#include "game/state/Managers.h"

// Recorders that tests bind in place of the root's answers, through the same `Bound` and
// `ViewSlot` the root and the views use.

namespace test {

/// Records the popups by name (shows none). The time limits, the scene name and the scene changes
/// are recorded too and go on to `through` when one is given (the root's own answers in a test
/// that runs the root).
class RecordingScreens : public GameScreens {
public:
    explicit RecordingScreens(GameScreens* through = nullptr) : through(through) {}

    void ShowPopup(std::string_view popupName) override { popups.emplace_back(popupName); }
    void ShowTimeLimit(Define::TimeLimit type) override {
        warnings.push_back(type);
        if (through) {
            through->ShowTimeLimit(type);
        }
    }
    std::string CurrentSceneName() const override {
        return through ? through->CurrentSceneName() : sceneName;
    }
    void ChangeScene(Define::Scene scene) override {
        scenes.push_back(scene);
        if (through) {
            through->ChangeScene(scene);
        }
    }

    GameScreens* through;
    std::vector<std::string> popups;
    std::vector<Define::TimeLimit> warnings;
    std::vector<Define::Scene> scenes;
    /// The scene on screen without `through`.
    std::string sceneName;
};

/// Records the effect sounds (plays none).
class RecordingSounds : public EffectSounds {
public:
    void PlaySfx(std::string_view path) override { sounds.emplace_back(path); }
    std::vector<std::string> sounds;
};

/// Keeps the work for later; `RunReady` runs what is due, as a frame of the routine runner would.
class HeldLaterWork : public LaterWork {
public:
    void RunWhen(std::function<bool()> condition, std::function<void()> action) override {
        waiting.emplace_back(std::move(condition), std::move(action));
    }
    void RunReady() {
        std::vector<std::pair<std::function<bool()>, std::function<void()>>> still;
        for (auto& [condition, action] : waiting) {
            if (condition()) {
                action();
            } else {
                still.emplace_back(std::move(condition), std::move(action));
            }
        }
        waiting = std::move(still);
    }
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> waiting;
};

/// The managers above the state as a test sets them: guests counted by `activeGuests`, calls
/// recorded, skill handlers from `makeHandler` (none unless set), `offerable` skills.
class RecordingDay : public DayServices {
public:
    void GuestWaitOrVisit() override { ++waitOrVisitCalls; }
    int ActiveGuestCount() const override { return activeGuests; }
    void PlayAd(Define::ADType type) override { adverts.push_back(type); }
    std::unique_ptr<ISkillHandler> SkillHandler(int label) const override {
        return makeHandler ? makeHandler(label) : nullptr;
    }
    int OfferableSkillCount() const override { return offerable; }
    void PlayGoldUpper() override { ++goldUppers; }
    void SetBackendScene(Define::Scene scene) override { backendScenes.push_back(scene); }
    void AbandonDay(const std::string& dayId) override { abandoned.push_back(dayId); }
    std::vector<int> GrillState() const override { return grill; }
    void RestoreGrill(const std::vector<int>& pans) override { restoredGrills.push_back(pans); }
    void CheckInternetSave() override { ++internetSaves; }

    int activeGuests = 0;
    int offerable = 1;
    std::function<std::unique_ptr<ISkillHandler>(int label)> makeHandler;
    int waitOrVisitCalls = 0;
    std::vector<Define::ADType> adverts;
    int goldUppers = 0;
    std::vector<Define::Scene> backendScenes;
    std::vector<std::string> abandoned;
    std::vector<int> grill;
    std::vector<std::vector<int>> restoredGrills;
    int internetSaves = 0;
};

/// A roof that counts its refreshes; the experience bar is `expBar` when given.
class RecordingRoof : public HudRoof {
public:
    void RefreshTimerUI() override { ++timerRefreshes; }
    void RefreshLevelUI() override { ++levelRefreshes; }
    void RefreshWaitUI(int wait, int max) override { waits.emplace_back(wait, max); }
    void RefreshCountUI(int count) override { shownCount = count; }
    float GetExpValue() const override { return expBar ? expBar->fillAmount() : 0.f; }
    void SetExpValue(float v) override {
        if (expBar) {
            expBar->SetFillAmount(v);
        }
    }
    engine::Text* GetBurnGoldText() const override { return goldText; }
    void ShowTimeBonus(float seconds, bool isSuccess) override { bonuses.emplace_back(seconds, isSuccess); }

    int timerRefreshes = 0;
    int levelRefreshes = 0;
    std::vector<std::pair<int, int>> waits;
    int shownCount = -1;
    engine::Image* expBar = nullptr;
    engine::Text* goldText = nullptr;
    std::vector<std::pair<float, bool>> bonuses;
};

/// Shelf rows of a test's own.
class FixedShelves : public HudShelves {
public:
    engine::RectTransform* GetBurnShelf() const override { return burn; }
    engine::RectTransform* GetOutlineShelf() const override { return outline; }
    engine::RectTransform* burn = nullptr;
    engine::RectTransform* outline = nullptr;
};

/// A base area with no heat control and no guest layers; it records the special buttons shown.
class RecordingBaseArea : public HudBaseArea {
public:
    engine::GameObject* AreaObject() override { return nullptr; }
    float GetHeatMinValue() const override { return 0; }
    void TakeHeat(float) override {}
    void ShowSpecialButton(Define::SpecialButton button) override { buttons.emplace_back(button, -1); }
    void SetSpecialButtonIcon(Define::SpecialButton button, InGame_CartSkillLabel label) override {
        buttons.emplace_back(button, static_cast<int>(label));
    }
    /// (button, icon label or -1 for the button shown).
    std::vector<std::pair<Define::SpecialButton, int>> buttons;
};

/// Records the reward banners asked for (shows none).
class RecordingRewards : public RewardAlarms {
public:
    void ShowRewardAlarm(Define::AlarmType type, int amount) override { alarms.emplace_back(type, amount); }
    void ShowMessageAlarm(const std::string& message) override { messages.push_back(message); }
    std::vector<std::pair<Define::AlarmType, int>> alarms;
    std::vector<std::string> messages;
};

/// A lobby that counts its refreshes.
class CountingLobby : public LobbyGas {
public:
    void SettingGasCount() override { ++countRefreshes; }
    void SettingGasTimer() override { ++timerRefreshes; }
    int countRefreshes = 0;
    int timerRefreshes = 0;
};

/// Recorders for a test that runs the root: a base class listed before `Harness`, so they outlive
/// the world that the harness resets on its way out. `RecordSoundsAndPopups` binds the first two
/// on the root in place of its own answers; the HUD fakes go on show when a test attaches them.
struct RootFakes {
    RootCalls rootAnswers;
    RecordingScreens fakeScreens{&rootAnswers};
    RecordingSounds fakeSounds;
    RecordingRoof fakeRoof;
    FixedShelves fakeShelves;
    RecordingBaseArea fakeArea;

    void RecordSoundsAndPopups() {
        Managers::Calls().sounds.Bind(fakeSounds);
        Managers::Calls().screens.Bind(fakeScreens);
    }
};

}  // namespace test
