#pragma once

#include "engine/routine/Routine.h"
#include "game/present/UI_Base.h"

/// The hand-over burst over a served guest: it rises 100 units and fades out over 1.3 s, then goes
/// back to its pool.
class GiveEffect : public UI_Base {
    BUNGEO_ENUM(Images, Img_Effect)

public:
    const char* TypeName() const override { return "GiveEffect"; }

    static constexpr float kRiseTime = 1.3f;
    static constexpr float kRise = 100;

    void Init() override;
    /// Binds on the first use of a pooled copy, then rises and fades.
    void Play();

    bool isInit = false;

private:
    engine::Routine Rise();
};
