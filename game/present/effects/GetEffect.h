#pragma once

#include "engine/routine/Routine.h"
#include "game/present/UI_Base.h"

/// The "+N" gold floater over a served guest: it rises 50 units over 0.8 s and goes back to its
/// pool.
class GetEffect : public UI_Base {
    BUNGEO_ENUM(Texts, Text_GetGold)

public:
    const char* TypeName() const override { return "GetEffect"; }

    static constexpr float kRiseTime = 0.8f;
    static constexpr float kRise = 50;

    void Init() override;
    /// Binds on the first use of a pooled copy, then shows "+value" and rises.
    void Play(int value);

    /// The floaters' motion: `floater` rises kRise over kRiseTime of game time, then goes back
    /// to its pool.
    static engine::Routine Rise(UI_Base& floater);

    bool isInit = false;
};
