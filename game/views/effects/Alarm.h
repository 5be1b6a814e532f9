#pragma once

#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/present/UI_Base.h"
#include "game/state/Define.h"

/// The banner that reports an event, a reward or a refusal: it fades out while rising 150 units
/// over 1.5 s, then removes itself. Made by UIManager::MakeAlarm; several may show at once.
class Alarm : public UI_Base {
    BUNGEO_ENUM(Texts, Text_Alarm)
    BUNGEO_ENUM(Images, Alarm, Img_Icon)

public:
    const char* TypeName() const override { return "Alarm"; }

    static constexpr float kShowTime = 1.5f;
    static constexpr float kRise = 150;

    /// Binds the banner and hides the icon.
    void Init() override;
    void Init(Define::AlarmType type);
    /// The reward types show `amount` and the icon of their currency.
    void Init(Define::AlarmType type, int amount);

    /// A banner with a sentence of its own (a refusal the service gave), shown twice as long.
    void InitMessage(const std::string& message);

    /// Shows a banner of `type` (a refusal or an event) on the alarm layer.
    static void Make(Define::AlarmType type);

    /// The banner text of a type ("{0}" already replaced by the amount for the rewards).
    static std::string AlarmText(Define::AlarmType type, int amount);

private:
    void Show(Define::AlarmType type, int amount);
    engine::Routine FadeOut(float length);
};
