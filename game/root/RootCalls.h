#pragma once

#include "game/backend/BackendCalls.h"
#include "game/guests/GuestCalls.h"
#include "game/state/GameCalls.h"
#include "game/tutorial/TutorialScreen.h"

/// The root's answers to the calls that lower floors make upward and that managers or the
/// screen-wide views serve: each forwards to the manager or view that owns the work. `Managers`
/// binds one of these to every `Bound` interface of the game when it is made.
class RootCalls : public GameScreens,
                  public EffectSounds,
                  public LaterWork,
                  public DayServices,
                  public GuestEffects,
                  public TutorialProbe,
                  public StartupViews,
                  public RewardAlarms,
                  public AdvertCalls {
public:
    // GameScreens
    void ShowPopup(std::string_view popupName) override;
    void ShowTimeLimit(Define::TimeLimit type) override;
    std::string CurrentSceneName() const override;
    void ChangeScene(Define::Scene scene) override;

    // EffectSounds
    void PlaySfx(std::string_view path) override;

    // LaterWork
    void RunWhen(std::function<bool()> condition, std::function<void()> action) override;

    // DayServices
    void GuestWaitOrVisit() override;
    int ActiveGuestCount() const override;
    void PlayAd(Define::ADType type) override;
    std::unique_ptr<ISkillHandler> SkillHandler(int label) const override;
    int OfferableSkillCount() const override;
    void PlayGoldUpper() override;
    void SetBackendScene(Define::Scene scene) override;
    void AbandonDay(const std::string& dayId) override;
    std::vector<int> GrillState() const override;
    void RestoreGrill(const std::vector<int>& pans) override;
    void CheckInternetSave() override;

    // GuestEffects
    void ShowFailed() override;
    void CreateGold(engine::GameObject* source) override;
    void RaiseExp() override;
    void ShowAlarm(Define::AlarmType type) override;

    // TutorialProbe
    bool AnyPastryIn(Define::BurnState state) const override;
    bool FirstGuestSelected() const override;

    // StartupViews
    void LoadingText(const std::string& text) override;
    void LoadingStep(const std::string& text, float barTarget, Define::BurnState handle) override;
    void LoadingDone() override;
    void ShowInternet(std::string message, std::function<void()> retry) override;
    void ShowRequestVersion(const std::string& newVersion, const std::string& nowVersion) override;
    UpdateNotesView* ShowUpdateNotes() override;

    // RewardAlarms
    void ShowRewardAlarm(Define::AlarmType type, int amount) override;
    void ShowMessageAlarm(const std::string& message) override;

    // AdvertCalls
    void ShowAd(Define::ADType type) override;
    void ClearRewardedGift(Define::ADType type) override;
    void ClearInterstitialGift() override;
    void ShowAdOffline(Define::ADType type) override;
};
