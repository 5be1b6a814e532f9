/*
 * Drives the guided first day step by step. ChangeSequence shows a step's line on a panel;
 * ChangeEvent then removes that panel and either moves straight on or starts StepWait, which
 * pulses a hint, polls Done, runs AfterWait and advances. Pass completes the current step without
 * waiting, and Skip leaves the tutorial for the lobby. The wait runs on the root's runner and
 * outlives the views, so it has to be stopped through wait_. Steps are compared by enum order,
 * with God last and MaxCount meaning finished.
 */
#include "game/tutorial/TutorialManager.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/routine/Waits.h"
#include "game/backend/BackendManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/tutorial/Tutorial_Speech.h"

namespace {

using Sequence = TutorialState::Sequence;

// Listed in enum order, because the step's value is the index. Each name is logged and also ends a
// string key. Too many names fail to compile; too few leave empty ones at the end.
constexpr std::array<std::string_view, static_cast<size_t>(Sequence::MaxCount)> kStepNames = {
    "Welcome",    "Name", "Dough", "Topping", "Flipper", "Fire",     "Make",    "Shelf", "GuestVisit",
    "AreaButton", "Zone", "Order", "Receive", "Skill",   "OpenTime", "Receipt", "Bye",   "God",
};

/// The shelf count at which the `Make` step has baked its dozen.
constexpr size_t kMadeDozen = 11;
/// The screen's scroll value from which the guest area fills the screen.
constexpr float kGuestsInView = 0.5f;
/// The open time left once the level-up has been picked: the day closes shortly after.
constexpr float kClosingOpenTime = 5;

/// The tutorial screen on show, or none (each use says what a wait does without it).
TutorialScreen* Screen() {
    return Managers::Tutorial().screen.OnShow();
}

bool AnyPastryIn(Define::BurnState state) {
    return Managers::Tutorial().probe.Call(&TutorialProbe::AnyPastryIn, state);
}

int ActiveGuests() {
    return Managers::Calls().services.Call(&DayServices::ActiveGuestCount);
}

}  // namespace

std::string_view TutorialManager::Script(Sequence step) {
    // One line per step in the string tables, "tutorial.<step>". Every line starts with a space, as
    // the panel lays them out.
    const auto i = static_cast<size_t>(step);
    // Dough asks for tutorial.Dough; MaxCount lies past the names and gives an empty line.
    return i < kStepNames.size() ? std::string_view(Tr("tutorial." + std::string(kStepNames[i])))
                                 : std::string_view{};
}

void TutorialManager::Init() {
    // A wait left from an earlier run could otherwise advance the fresh one.
    StopWait();
    ChangeSequence(Sequence::Welcome);
}

void TutorialManager::ChangeSequence(Sequence next) {
    curSequence_ = next;
    // Past the last step there is no name to log and no line to show, so only the value is kept.
    if (next > Sequence::God) {
        return;
    }
    engine::log::Info("튜토리얼 단계 : " + std::string(kStepNames[static_cast<size_t>(next)]));
    Tutorial_Speech* panel = Managers::UI().MakeTutorial<Tutorial_Speech>();
    panel_ = panel;
    if (!panel) {
        // No panel to tap (its template is missing and logged): the step goes on without its line.
        ChangeEvent(nullptr);
        return;
    }
    const std::string_view line = Script(next);
    switch (next) {
        case Sequence::Welcome:
            panel->NameChangeInit(line);
            break;
        case Sequence::Fire:
        case Sequence::Make:
            panel->Init(line);
            panel->SetActiveTable(true);
            break;
        default:
            panel->Init(line);
            break;
    }
    TutorialScreen* screen = Screen();
    panel->SetSpeakerRight(screen && screen->GetScrollValue() >= kGuestsInView);
}

void TutorialManager::ChangeEvent(Tutorial_Speech* target) {
    if (target != panel_.Get()) {
        return;  // a panel that has already been tapped away
    }
    if (target) {
        Managers::Resource().Destroy(target->gameObject());
    }
    panel_ = nullptr;
    if (curSequence_ > Sequence::God) {
        return;
    }
    if (AdvancesAtOnce(curSequence_)) {
        Advance();
        return;
    }
    StopWait();
    wait_ = Managers::PlayRoutine(StepWait(curSequence_));
}

void TutorialManager::Pass() {
    if (curSequence_ > Sequence::God) {
        return;
    }
    // Must be read before StopWait, which empties the handle.
    const bool waiting = wait_.IsRunning();
    StopWait();
    if (Tutorial_Speech* panel = panel_.Get()) {
        Managers::Resource().Destroy(panel->gameObject());
    }
    panel_ = nullptr;
    if (!AdvancesAtOnce(curSequence_)) {
        // The step counts as done: what it lifts before its wait and what it does after both happen.
        if (!waiting) {
            // No wait is under way, so the step's opening work may not have happened: Fire's gas
            // button and AreaButton's buttons are enabled here. AfterWait then stops the pulses.
            SetPulses(curSequence_, true);
        }
        AfterWait(curSequence_);
    }
    // God has no successor to show. MaxCount makes a later Pass return at its first test.
    if (curSequence_ == Sequence::God) {
        curSequence_ = Sequence::MaxCount;
        return;
    }
    Advance();
}

void TutorialManager::Skip() {
    if (!CheckTutorial()) {
        return;  // the lobby is already on its way
    }
    PlayEffectSound("SFX/NormalButtonDown");
    StoreDone();
    // The root's runner survives the scene change and would carry the wait into the lobby.
    StopWait();
    GameManager& game = Managers::Game();
    // The guided day is given up on the service too, so it is not offered back.
    game.ClearGame();
    Managers::Backend().SaveDataClear();
    game.ChangeSequence(GameManager::GameSequence::Server);
    game.ChangeScene(Define::Scene::Lobby);
}

// Forgets the panel without destroying it and keeps the step reached.
void TutorialManager::Clear() {
    StopWait();
    panel_ = nullptr;
}

// These steps have no condition to wait for; dismissing the panel is enough.
bool TutorialManager::AdvancesAtOnce(Sequence step) {
    return step == Sequence::Welcome || step == Sequence::Name || step == Sequence::Zone ||
           step == Sequence::Bye;
}

void TutorialManager::Advance() {
    ChangeSequence(static_cast<Sequence>(static_cast<int>(curSequence_) + 1));
}

void TutorialManager::StopWait() {
    wait_.Stop();
    wait_ = {};
}

engine::Routine TutorialManager::StepWait(Sequence step) {
    SetPulses(step, true);
    // The last step stores the result a frame later and does not advance, so the sequence rests on
    // God.
    if (step == Sequence::God) {
        co_await engine::NextFrame{};
        StoreDone();
        co_return;
    }
    // The tutorial check comes first, so Done is not asked once the tutorial is over. The test
    // below finds out which of the two ended the wait.
    co_await engine::WaitUntil([this, step] { return !CheckTutorial() || Done(step); });
    if (!CheckTutorial()) {
        co_return;  // the screen has gone; nothing to move on to
    }
    AfterWait(step);
    Advance();
}

// Switching off stops only the effects; the buttons that Fire and AreaButton enabled stay enabled.
// Without a screen, or for a step with no hint, nothing happens.
void TutorialManager::SetPulses(Sequence step, bool on) {
    TutorialScreen* screen = Screen();
    if (!screen) {
        return;
    }
    switch (step) {
        case Sequence::Dough:
        case Sequence::Topping:
        case Sequence::Flipper:
            on ? screen->TutorialPanEffect(step) : screen->StopPanEffect();
            break;
        case Sequence::Fire:
            if (on) {
                screen->SetActiveGasButton(true);
                screen->TutorialGasEffect();
            } else {
                screen->StopGasEffect();
            }
            break;
        case Sequence::AreaButton:
            if (on) {
                screen->AllActiveButton(true);
                screen->TutorialButtonEffect();
            } else {
                screen->StopButtonEffect();
            }
            break;
        case Sequence::Order:
            on ? screen->TutorialGuestEffect() : screen->StopGuestEffect();
            break;
        case Sequence::Receive:
            if (on) {
                screen->TutorialGiveEffect();  // its pulse goes with the guest's view
            }
            break;
        default:
            break;
    }
}

// Reads the live state on each poll, so a step already satisfied passes at the first check. Shelf
// has no case here and counts as done at once; its work lies in AfterWait.
bool TutorialManager::Done(Sequence step) const {
    const GameManager& game = Managers::Game();
    switch (step) {
        case Sequence::Dough:
            return engine::World::Get().FindWithTag("Burn") != nullptr;
        case Sequence::Topping:
            return engine::World::Get().FindWithTag("Topping") != nullptr;
        case Sequence::Flipper:
            return AnyPastryIn(Define::BurnState::VLOW);
        case Sequence::Fire:
            return AnyPastryIn(Define::BurnState::GOOD);
        case Sequence::Make:
            // The count must exceed 11, so the twelfth pastry ends the step.
            return game.burnBag.size() > kMadeDozen;
        case Sequence::GuestVisit:
            return ActiveGuests() > 0;
        case Sequence::AreaButton: {
            TutorialScreen* screen = Screen();
            // With no screen to scroll, the step counts as done instead of waiting on.
            return !screen || screen->GetScrollValue() >= 1;
        }
        case Sequence::Order:
            return probe.Call(&TutorialProbe::FirstGuestSelected);
        case Sequence::Receive:
            return ActiveGuests() == 0;
        case Sequence::Skill:
            return game.sequence() != GameManager::GameSequence::Levelup;
        // Both wait for the same state, so Receipt passes at once if the day is still at Close
        // after OpenTime.
        case Sequence::OpenTime:
        case Sequence::Receipt:
            return game.sequence() == GameManager::GameSequence::Close;
        default:
            return true;
    }
}

// StepWait and Pass both finish a step through here, so its consequences happen whether it was
// played or passed.
void TutorialManager::AfterWait(Sequence step) {
    SetPulses(step, false);
    switch (step) {
        case Sequence::Shelf:
            // Asks for the guest that the next step, GuestVisit, waits for.
            Managers::Calls().services.Call(&DayServices::GuestWaitOrVisit);
            break;
        case Sequence::Skill:
            if (SaveData* day = Managers::Game().SaveData()) {
                day->SetOpenTime(kClosingOpenTime);
            }
            break;
        // Reached only through Pass, since StepWait stores the result itself and returns before
        // AfterWait.
        case Sequence::God:
            StoreDone();
            break;
        default:
            break;
    }
}

void TutorialManager::StoreDone() {
    engine::log::Info("튜토리얼 완료");
    engine::PlayerPrefs::SetInt("Tutorial", 1);
    // Saved at once, so the flag does not depend on a later save. Storing it twice changes
    // nothing.
    engine::PlayerPrefs::Save();
}

bool TutorialManager::CheckTutorial() const {
    return Managers::Backend().nowState == BackendManager::State::Tutorial;
}

// Outside the tutorial this and CheckUnderEqualSequence are both false, so neither is the negation
// of the other; inside it both hold at the step itself.
bool TutorialManager::CheckOverEqualSequence(Sequence step) const {
    return CheckTutorial() && curSequence_ >= step;
}

bool TutorialManager::CheckUnderEqualSequence(Sequence step) const {
    return CheckTutorial() && curSequence_ <= step;
}

bool TutorialManager::CheckEqualSequence(Sequence step) const {
    return CheckTutorial() && curSequence_ == step;
}
