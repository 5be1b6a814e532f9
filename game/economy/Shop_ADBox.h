#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "game/economy/ADManager.h"
#include "game/present/UI_Base.h"
#include "game/state/Define.h"

namespace engine {
class TemplateContext;
}

/// A free-reward box on the shop's Free tab: watch a rewarded advert for gold (`Rewarded_Burngold`)
/// or gems (`Rewarded_Burngem`), a random amount from `amount_A` to `amount_B`, a few times a day
/// with a cooldown between. The counter shows today's uses left against the day's real maximum; while
/// the cooldown runs it shows the time left. An advert that brings no reward says why on a banner
/// and, for a while, on the box's counter; the box offers it again after `kRetryWait` (no advert,
/// no connection), or once the service's record says when (cooldown, today's uses spent).
class Shop_ADBox : public UI_Base {
    BUNGEO_ENUM(Texts, Text_Title, Text_Description, Text_Label)
    BUNGEO_ENUM(Buttons, Btn_Purchase)

public:
    const char* TypeName() const override { return "Shop_ADBox"; }

    /// Every time the box is shown.
    void Init() override;

    // Settings of the shop's template.
    Define::ADType type = Define::ADType::Rewarded_Burngold;
    std::string title;
    /// Formatted with `amount_A` and `amount_B` ({0} and {1}).
    std::string description;
    /// The string-table keys of the two, when the template names them ("titleKey",
    /// "descriptionKey"); the texts above are then the Korean ones, as the template reads.
    std::string titleKey;
    std::string descriptionKey;
    int amount_A = 0;
    int amount_B = 0;
    bool isInit = false;

    bool locked() const { return locked_; }

    /// Seconds of real time the box waits before it offers an advert that did not come again.
    static constexpr float kRetryWait = 5;

protected:
    void OnDestroy() override;

private:
    void OnReward();
    /// The advert ended without a reward: says why and offers it again when it can.
    void Missed(ADManager::Miss why);
    /// After the record came back from the service: a cooldown or spent uses it holds.
    void MissedSettled();
    engine::Routine RetryLater();
    void SetLock(bool locked);
    /// "{uses left}/{daily maximum}".
    void ShowCount();
    int Count() const;
    bool CooldownRunning() const;
    float CooldownLeft() const;
    engine::Routine Countdown();
    /// Runs the cooldown's countdown on the label, in place of any earlier one.
    void StartCountdown();
    static engine::Routine Reward(engine::Weak<Shop_ADBox> box, Define::ADType type);

    bool locked_ = false;
    engine::RoutineHandle countdown_;
    engine::RoutineHandle retry_;
};

/// The box's settings on a template: "adType" (the setting `type`: "Rewarded_Burngold" or
/// "Rewarded_Burngem"), "title", "description", "amount_A" and "amount_B" (0 or more, amount_A at most
/// amount_B).
void ReadShop_ADBox(Shop_ADBox& box, const nlohmann::json& settings, engine::TemplateContext& ctx);
