#pragma once

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/present/UI_Effect.h"
#include "game/state/Define.h"

/// The open-time warning: "30초 남았습니다!!!", the last seconds counting down, or the rush of
/// guests. It runs on game time, so it stands still while the day is paused or closed, and
/// removes itself when done. A dark band behind the words keeps them readable over the pans.
class Effect_TimeLimit : public UI_Effect {
    BUNGEO_ENUM(Texts, Text_WarningTime)
    BUNGEO_ENUM(Images, Img_Backdrop)

public:
    const char* TypeName() const override { return "Effect_TimeLimit"; }

    void Init() override;
    /// Shows the warning of `type`; called right after the effect is shown.
    void Init(Define::TimeLimit type);

    /// The text a warning of `type` shows at `openTime` seconds left.
    static std::string WarningText(Define::TimeLimit type, float openTime);

private:
    engine::Routine FadeRoutine();
    engine::Routine CountRoutine();
    void Close();

    bool isInit = false;
    engine::Color backdropColor;
};
