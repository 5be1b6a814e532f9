/*
 * Resolves managers and views through `Managers` at the time of each call and keeps no state of
 * its own. Work that spans frames, a scene change or a wait on a condition, is handed to
 * `Managers::PlayRoutine` as a routine, so those calls report no completion. View calls act on the
 * pointer the UI manager returns and are dropped silently when it is null. `GrillState` and
 * `RestoreGrill` are two halves of one format and must change together.
 */
#include "game/root/RootCalls.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/routine/RoutineScheduler.h"
#include "game/backend/BackendManager.h"
#include "game/backend/NetworkManager.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/GoldCreator.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/economy/ADManager.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestManager.h"
#include "game/present/SceneManagerEX.h"
#include "game/present/SoundManager.h"
#include "game/present/UIManager.h"
#include "game/present/UI_Popup.h"
#include "game/skills/SkillManager.h"
#include "game/stand/CartManager.h"
#include "game/state/ISkillHandler.h"
#include "game/state/Managers.h"
#include "game/views/effects/Alarm.h"
#include "game/views/effects/Effect_Failed.h"
#include "game/views/effects/Effect_TimeLimit.h"
#include "game/views/loading/Scene_LoadingTitle.h"
#include "game/views/lobby/Scene_Lobby.h"
#include "game/views/popups/Popup_Internet.h"
#include "game/views/popups/Popup_RequestVersion.h"
#include "game/views/popups/Popup_Update.h"

namespace {

// Both functions are taken by value so that they live in the coroutine's own frame; the lambda's
// reference to `condition` then stays valid across suspensions. The action runs once, after the
// condition first holds, and not at all if it never does.
engine::Routine RunWhenRoutine(std::function<bool()> condition, std::function<void()> action) {
    co_await engine::WaitUntil([&condition] { return condition(); });
    action();
}

BackendManager::State BackendStateOf(Define::Scene scene) {
    switch (scene) {
        case Define::Scene::Unknown:
            return BackendManager::State::None;
        case Define::Scene::Loading:
            return BackendManager::State::Loading;
        case Define::Scene::Lobby:
            return BackendManager::State::Lobby;
        case Define::Scene::Game:
            return BackendManager::State::Game;
        case Define::Scene::Tutorial:
            return BackendManager::State::Tutorial;
    }
    // Reached only by a value that matches none of the cases; it is treated like `Unknown`.
    return BackendManager::State::None;
}

}  // namespace

void RootCalls::ShowPopup(std::string_view popupName) {
    if (UI_Popup* popup = Managers::UI().ShowPopupUI<UI_Popup>(popupName)) {
        popup->Init();
    }
}

void RootCalls::ShowTimeLimit(Define::TimeLimit type) {
    if (Effect_TimeLimit* effect = Managers::UI().ShowEffectUI<Effect_TimeLimit>()) {
        effect->Init(type);
    }
}

std::string RootCalls::CurrentSceneName() const {
    return Managers::Scene().CurrentSceneName();
}

// `ChangeScene` of the scene manager returns a routine, which has to be played for the change to
// proceed.
void RootCalls::ChangeScene(Define::Scene scene) {
    Managers::PlayRoutine(Managers::Scene().ChangeScene(scene));
}

void RootCalls::PlaySfx(std::string_view path) {
    Managers::Sound().Play(path);
}

// The functions are moved into the routine, so the caller need not keep them. Whatever they
// capture by reference must still outlive the wait.
void RootCalls::RunWhen(std::function<bool()> condition, std::function<void()> action) {
    Managers::PlayRoutine(RunWhenRoutine(std::move(condition), std::move(action)));
}

void RootCalls::GuestWaitOrVisit() {
    Managers::Guest().WaitOrVisit();
}

int RootCalls::ActiveGuestCount() const {
    return Managers::Guest().GetActiveGuestCount();
}

void RootCalls::PlayAd(Define::ADType type) {
    Managers::AD().Play(type);
}

// The caller owns the handler and must expect null for a label outside 0 … 44.
std::unique_ptr<ISkillHandler> RootCalls::SkillHandler(int label) const {
    return Managers::Skill().GetSkillHandler(label);
}

int RootCalls::OfferableSkillCount() const {
    return Managers::Skill().GetOfferableCount();
}

// Finds its gold creator by tag, since the caller has no object to pass, unlike `CreateGold`.
// Without the tagged object or its component nothing plays.
void RootCalls::PlayGoldUpper() {
    if (engine::GameObject* source = engine::World::Get().FindWithTag("GoldCreator")) {
        if (auto* creator = source->GetComponent<GoldCreator>()) {
            creator->PlayUpper();
        }
    }
}

void RootCalls::SetBackendScene(Define::Scene scene) {
    Managers::Backend().nowState = BackendStateOf(scene);
}

void RootCalls::AbandonDay(const std::string& dayId) {
    Managers::Backend().AbandonDay(dayId, nullptr);
}

// Flattens the grill to two numbers per pan, state then baking time, in the order of `pens`: pan i
// sits at 2i and 2i + 1, so three pans give six numbers.
std::vector<int> RootCalls::GrillState() const {
    std::vector<int> pans;
    for (const PenController* pan : Managers::Pen().pens) {
        // A null pan still writes a pair, `NONE` and 0; skipping it would shift every later pan to
        // the wrong position on restore.
        const auto [state, bakeMs] =
            pan ? pan->Snapshot() : std::pair<int, int>{static_cast<int>(Define::BurnState::NONE), 0};
        pans.push_back(state);
        pans.push_back(bakeMs);
    }
    return pans;
}

// Reads the pairs written by `GrillState` back by position, so the order of `pens` must be the
// same on both sides.
void RootCalls::RestoreGrill(const std::vector<int>& pans) {
    const std::vector<PenController*>& grill = Managers::Pen().pens;
    // Needs a complete pair for each pan and ignores surplus values. With four pans and five
    // numbers, i = 0 and 1 pass (1 < 5, 3 < 5), i = 2 stops (5 < 5 fails), and the last two pans
    // keep their state.
    for (size_t i = 0; i < grill.size() && 2 * i + 1 < pans.size(); ++i) {
        if (grill[i]) {
            grill[i]->Restore(pans[2 * i], pans[2 * i + 1]);
        }
    }
}

void RootCalls::CheckInternetSave() {
    // Without the connectivity component on the root there is no probe, and so no save.
    if (NetworkManager* network = Managers::Backend().network.Get()) {
        network->CheckInternetSave();
    }
}

void RootCalls::ShowFailed() {
    if (Effect_Failed* effect = Managers::UI().ShowEffectUI<Effect_Failed>()) {
        effect->Init();
    }
}

// Accepts a null source, or one without a `GoldCreator`, and then does nothing.
void RootCalls::CreateGold(engine::GameObject* source) {
    if (GoldCreator* gold = source ? source->GetComponent<GoldCreator>() : nullptr) {
        gold->Create();
    }
}

// Sets a flag rather than adding an amount, so repeating the call while it is set changes nothing.
void RootCalls::RaiseExp() {
    Managers::Cart().isExpUpper = true;
}

void RootCalls::ShowAlarm(Define::AlarmType type) {
    if (Alarm* alarm = Managers::UI().MakeAlarm()) {
        alarm->Init(type);
    }
}

// A pastry counts only while its object is active, so a state held by an inactive one is not
// reported. The null tests must come before the state is read.
bool RootCalls::AnyPastryIn(Define::BurnState state) const {
    for (const PenController* pan : Managers::Pen().pens) {
        if (pan && pan->burn && pan->burn->gameObject()->activeSelf() && pan->burn->State() == state) {
            return true;
        }
    }
    return false;
}

// The emptiness test must stay first, because `front()` on an empty vector is undefined. No
// guests, or a null first entry, counts as not selected.
bool RootCalls::FirstGuestSelected() const {
    const std::vector<GuestController*>& guests = Managers::Guest().activeGuest;
    return !guests.empty() && guests.front() && guests.front()->IsSelect();
}

void RootCalls::LoadingText(const std::string& text) {
    if (Scene_LoadingTitle* title = Managers::UI().GetSceneUI<Scene_LoadingTitle>()) {
        title->SetLoadingText(text);
    }
}

void RootCalls::LoadingStep(const std::string& text, float barTarget, Define::BurnState handle) {
    if (Scene_LoadingTitle* title = Managers::UI().GetSceneUI<Scene_LoadingTitle>()) {
        title->SetLoadingText(text);
        title->MoveBarTo(barTarget);
        title->ChangeHandle(handle);
    }
}

// Swaps the loading group for the base group before the continue delay is started.
void RootCalls::LoadingDone() {
    if (Scene_LoadingTitle* title = Managers::UI().GetSceneUI<Scene_LoadingTitle>()) {
        title->SetActiveObject(Scene_LoadingTitle::Objects::LoadingGroup, false);
        title->SetActiveObject(Scene_LoadingTitle::Objects::BaseGroup, true);
        title->StartContinueDelay();
    }
}

void RootCalls::ShowInternet(std::string message, std::function<void()> retry) {
    if (Popup_Internet* popup = Managers::UI().ShowPopupUI<Popup_Internet>()) {
        // Initialises first, so that `Init` cannot overwrite the message and retry action set
        // after it.
        popup->Init();
        popup->SetMessage(message);
        popup->SetRetry(std::move(retry));
    }
}

void RootCalls::ShowRequestVersion(const std::string& newVersion, const std::string& nowVersion) {
    if (Popup_RequestVersion* popup =
            Managers::UI().ShowPopupUI<Popup_RequestVersion>("Popup_RequestVersion")) {
        popup->Init();
        popup->SetVersion(newVersion, nowVersion);
    }
}

// Returns the popup through its view interface, or null when none was shown; callers must check
// before using it.
UpdateNotesView* RootCalls::ShowUpdateNotes() {
    Popup_Update* popup = Managers::UI().ShowPopupUI<Popup_Update>("Popup_Update");
    if (popup) {
        popup->Init();
    }
    return popup;
}

void RootCalls::ShowRewardAlarm(Define::AlarmType type, int amount) {
    if (Alarm* alarm = Managers::UI().MakeAlarm()) {
        alarm->Init(type, amount);
    }
    // The lobby's wallet already shows the new balance; the gain stands beside it for a moment.
    if (Scene_Lobby* lobby = Managers::UI().GetSceneUI<Scene_Lobby>()) {
        // Only gold and gem rewards have a gain to show in the lobby; other types end with the
        // alarm. A gold reward of 50 gives an alarm with 50 and a `Burngold` gain of 50.
        if (type == Define::AlarmType::GetReward_Gold) {
            lobby->ShowGain(Define::GoodsType::Burngold, amount);
        } else if (type == Define::AlarmType::GetReward_Gem) {
            lobby->ShowGain(Define::GoodsType::Burngem, amount);
        }
    }
}

void RootCalls::ShowMessageAlarm(const std::string& message) {
    if (Alarm* alarm = Managers::UI().MakeAlarm()) {
        alarm->InitMessage(message);
    }
}

// Goes to the manager's `Show`, whereas `PlayAd` goes to its `Play`; the two are separate entry
// points.
void RootCalls::ShowAd(Define::ADType type) {
    Managers::AD().Show(type);
}

void RootCalls::ClearRewardedGift(Define::ADType type) {
    Managers::AD().rewarded.ClearGift(type);
}

void RootCalls::ClearInterstitialGift() {
    Managers::AD().interstitial.ClearGift();
}

// Shows no advert: it raises the no-reward event of this type with `Offline` as the reason, or
// does nothing if the type has no such event.
void RootCalls::ShowAdOffline(Define::ADType type) {
    if (ADManager::NoRewardEvent* event = Managers::AD().NoReward(type)) {
        event->Invoke(ADManager::Miss::Offline);
    }
}
