#pragma once

#include <string>

#include "game/present/UI_Base.h"

/// The seconds a served or failed guest adds to or takes from the open time ("+3초", "-5초"),
/// floating up under the roof's timer for 0.8 s of game time, then gone.
class TimeBonus : public UI_Base {
public:
    BUNGEO_ENUM(Texts, Text_TimeBonus)

    const char* TypeName() const override { return "TimeBonus"; }

    void Init() override;
    /// Binds on first use and starts the float for `_timer` seconds won or lost.
    void Play(float _timer, bool _isSuccess);

    /// "+{0}초" or "-{0}초".
    static std::string BonusText(float seconds, bool isSuccess);

    bool isInit = false;
};
