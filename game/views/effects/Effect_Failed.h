#pragma once

#include "engine/routine/Routine.h"
#include "game/present/UI_Effect.h"

/// The flash of a failed order: the failure picture blinks out twice over 0.8 s of game time, then
/// the effect removes itself.
class Effect_Failed : public UI_Effect {
public:
    BUNGEO_ENUM(Images, Img_Failed)

    static constexpr float kBlinkTime = 0.4f;

    const char* TypeName() const override { return "Effect_Failed"; }

    /// Binds the picture and starts the flash.
    void Init() override;
    /// Ends the flash: this view's own tweens and routines only (whatever else is animating on the
    /// screen carries on), the picture opaque again, the view gone.
    void Close();

private:
    engine::Routine FlashRoutine();
};
