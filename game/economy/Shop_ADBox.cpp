/*
 * Offers one kind of free reward for watching an advert and keeps its button, lock and label in
 * step with the daily record. A press locks the box, registers for both outcomes and plays the
 * advert. A reward leads to the cooldown countdown; a miss leads to a banner and then to a retry
 * wait or a fresh record from the service. The single label serves the use count, the countdown
 * and the miss reason in turn, so each path that changes the lock has to leave the right text
 * behind.
 */
#include "game/economy/Shop_ADBox.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/economy/ADManager.h"
#include "game/economy/AdvertMissText.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

namespace {

void PlaySfx(const char* path) {
    PlayEffectSound(path);
}

/// The banner that says why the advert brought nothing.
void ShowMiss(ADManager::Miss why, float secondsLeft);

}  // namespace

void Shop_ADBox::Init() {
    // Binding, the click handler and the fixed texts are done once; the lock and the count below
    // are worked out on each call.
    if (!isInit) {
        isInit = true;
        Bind<engine::Text, Texts>();
        Bind<engine::Button, Buttons>();
        BindEvent(GetButton(Buttons::Btn_Purchase), this, &Shop_ADBox::OnReward);
        if (engine::Text* text = GetText(Texts::Text_Title)) {
            text->SetText(titleKey.empty() ? title : Tr(titleKey));
        }
        if (engine::Text* text = GetText(Texts::Text_Description)) {
            text->SetText(engine::Format(descriptionKey.empty() ? description : Tr(descriptionKey), amount_A,
                                         amount_B));
        }
    }
    // The box is worked out anew each time it shows, so a lock left from an advert that never paid
    // does not outlive it.
    SetLock(Count() <= 0);
    ShowCount();
    // Comes after the count because a running cooldown locks the box even when uses remain, and
    // its time replaces the count on the label.
    if (CooldownRunning()) {
        SetLock(true);
        StartCountdown();
    }
}

// Stopping the earlier routine matters because Init and Reward can both start one, and each would
// write the label and lift the lock when it ended.
void Shop_ADBox::StartCountdown() {
    engine::StopRoutine(countdown_);
    countdown_ = engine::StartRoutine(this, Countdown());
}

// The no-reward listener captures a bare `this`, so it must be gone before the box is.
void Shop_ADBox::OnDestroy() {
    ADManager& ad = Managers::AD();
    if (ADManager::RewardEvent* event = ad.Event(type)) {
        event->Remove(this);
    }
    if (ADManager::NoRewardEvent* event = ad.NoReward(type)) {
        event->Remove(this);
    }
}

void Shop_ADBox::OnReward() {
    PlaySfx("SFX/NormalButtonDown");
    // Locked before anything else, so a second press cannot start another advert while this one is
    // under way.
    SetLock(true);
    if (Count() <= 0) {
        return;
    }
    ADManager& ad = Managers::AD();
    ADManager::RewardEvent* event = ad.Event(type);
    if (!event) {
        return;
    }
    // The reward listener gets a weak box and a copy of the kind, because its routine waits and
    // the box may be destroyed meanwhile.
    const engine::Weak<Shop_ADBox> box(this);
    const Define::ADType kind = type;
    // Clears what an earlier press left, so that one reward does not run the routine twice.
    event->Remove(this);
    event->Add(this, [box, kind] { return Reward(box, kind); });
    ad.NoReward(type)->Add(this, [this](ADManager::Miss why) { Missed(why); });
    // Last, so that both listeners are in place whatever the advert reports.
    ad.Play(type);
}

// Sorts the miss into three paths. A cooldown or spent limit first refreshes the record and ends
// in MissedSettled; an advert closed early can be offered again at once; the other reasons show on
// the label until RetryLater restores the count.
void Shop_ADBox::Missed(ADManager::Miss why) {
    using Miss = ADManager::Miss;
    if (why == Miss::Cooldown || why == Miss::Limit) {
        // The service refused what this record still offered: its own record says until when.
        const engine::Weak<Shop_ADBox> box(this);
        Managers::Backend().RefreshDailyRecord([box] {
            if (Shop_ADBox* shown = box.Get()) {
                shown->MissedSettled();
            }
        });
        return;
    }
    ShowMiss(why, 0);
    if (why == Miss::Closed) {
        if (!CooldownRunning()) {
            SetLock(Count() <= 0);
        }
        return;
    }
    if (engine::Text* label = GetText(Texts::Text_Label)) {
        label->SetText(AdvertMissLabel(why));
    }
    // A new miss restarts the wait instead of letting an older one unlock the box early.
    engine::StopRoutine(retry_);
    retry_ = engine::StartRoutine(this, RetryLater());
}

// Runs once the fresh record is in. The cooldown is followed before Init, since Init reads it to
// choose the lock and to start the countdown; the banner then names what the record holds.
void Shop_ADBox::MissedSettled() {
    Managers::AD().rewarded.FollowCooldown(type);
    Init();
    if (CooldownRunning()) {
        ShowMiss(ADManager::Miss::Cooldown, CooldownLeft());
    } else if (Count() <= 0) {
        ShowMiss(ADManager::Miss::Limit, 0);
    } else {
        // The record holds neither: as if none had come.
        Missed(ADManager::Miss::NoFill);
    }
}

engine::Routine Shop_ADBox::RetryLater() {
    co_await engine::WaitForSecondsRealtime(kRetryWait);
    // While a cooldown runs, the label and the lock belong to Countdown, so they are left alone.
    if (!CooldownRunning()) {
        SetLock(Count() <= 0);
        ShowCount();
    }
}

// Static, with its arguments by value, so that it touches no member of a box that may go away
// during the wait.
engine::Routine Shop_ADBox::Reward(engine::Weak<Shop_ADBox> box, Define::ADType type) {
    // The advert front has claimed the reward and the service has paid; the use it took and the
    // cooldown are in the daily record the service answered.
    PlaySfx("SFX/GetReward");
    // Countdown ends at once and unlocks the box if no cooldown is running yet, so it must not
    // start before the flag is up.
    co_await engine::WaitUntil([type] { return ADManager::RewardedGift::CheckDelay(type); });
    if (Shop_ADBox* shown = box.Get()) {
        shown->StartCountdown();
    }
}

engine::Routine Shop_ADBox::Countdown() {
    // The seconds left go back to the next cooldown's length when one ends, so the flag decides.
    while (CooldownRunning() && CooldownLeft() > 0) {
        if (engine::Text* label = GetText(Texts::Text_Label)) {
            const auto time = GameManager::GetTimes(CooldownLeft());
            // D2 pads to two digits: 4 and 7 read "04:07".
            label->SetText(engine::Format("{0:D2}:{1:D2}", time[0], time[1]));
        }
        co_await engine::NextFrame{};
    }
    SetLock(false);
    ShowCount();
}

namespace {

void ShowMiss(ADManager::Miss why, float secondsLeft) {
    Managers::Backend().calls().rewards.Call(&RewardAlarms::ShowMessageAlarm,
                                             AdvertMissText(why, secondsLeft));
}

}  // namespace

void Shop_ADBox::SetLock(bool locked) {
    locked_ = locked;
    Util::SetTouchable(GetButton(Buttons::Btn_Purchase), !locked);
}

void Shop_ADBox::ShowCount() {
    if (engine::Text* label = GetText(Texts::Text_Label)) {
        label->SetText(
            engine::Format("{0}/{1}", Count(), GameData::FreeAdvertDailyMax(type, Managers::Data())));
    }
}

// Without a record the answer is 0, which locks the box. Every kind other than Rewarded_Burngem
// reads the gold counter.
int Shop_ADBox::Count() const {
    const GameData* record = Managers::Game().GameData();
    if (!record) {
        return 0;
    }
    return type == Define::ADType::Rewarded_Burngem ? record->freeGemCount_AD : record->freeGoldCount_AD;
}

bool Shop_ADBox::CooldownRunning() const {
    return ADManager::RewardedGift::CheckDelay(type);
}

float Shop_ADBox::CooldownLeft() const {
    return ADManager::RewardedGift::GetDelayTime(type);
}

// Reads the template's settings into the box. A missing key keeps the box's default, and settings
// that are not an object change nothing. A wrong value throws, and fields read before it keep
// their new values.
void ReadShop_ADBox(Shop_ADBox& box, const nlohmann::json& settings, engine::TemplateContext&) {
    if (!settings.is_object()) {
        return;
    }
    if (auto it = settings.find("adType"); it != settings.end()) {
        // The kind may be given by name or by number: 3 for gold, 5 for gems.
        if (*it == "Rewarded_Burngold" || *it == 3) {
            box.type = Define::ADType::Rewarded_Burngold;
        } else if (*it == "Rewarded_Burngem" || *it == 5) {
            box.type = Define::ADType::Rewarded_Burngem;
        } else {
            throw std::runtime_error(
                "Shop_ADBox.adType: expected \"Rewarded_Burngold\" or \"Rewarded_Burngem\"");
        }
    }
    for (auto [key, field] :
         {std::pair{"title", &box.title}, std::pair{"description", &box.description},
          std::pair{"titleKey", &box.titleKey}, std::pair{"descriptionKey", &box.descriptionKey}}) {
        if (auto it = settings.find(key); it != settings.end()) {
            if (!it->is_string()) {
                throw std::runtime_error(std::string("Shop_ADBox.") + key + ": expected text");
            }
            *field = it->get<std::string>();
        }
    }
    for (auto [key, field] : {std::pair{"amount_A", &box.amount_A}, std::pair{"amount_B", &box.amount_B}}) {
        if (auto it = settings.find(key); it != settings.end()) {
            // The range is checked at 64 bits before the value is narrowed to int, so a huge
            // number is refused instead of wrapping.
            if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 1'000'000) {
                throw std::runtime_error(std::string("Shop_ADBox.") + key +
                                         ": expected a whole number from 1");
            }
            *field = it->get<int>();
        }
    }
    // Checked after both are read, defaults included: amount_A 5 with no amount_B compares 5 with
    // 0 and throws, while amount_B 50 alone gives 0 to 50 and passes.
    if (box.amount_A > box.amount_B) {
        throw std::runtime_error("Shop_ADBox: amount_A must not be above amount_B");
    }
}
