#pragma once

// What the guests ask of the parts built beside and above them: the failure flash, the banners,
// the coins of a hand-over and the stand's experience bar. The root implements it. The screen's
// base area and the roof's time-bonus floaters are the HUD's slots (`GameCalls`).

#include "game/state/Define.h"

namespace engine {
class GameObject;
}

class GuestEffects {
public:
    virtual ~GuestEffects() = default;
    /// `Effect_Failed` shown and initialised.
    virtual void ShowFailed() = 0;
    /// One coin of a hand-over from the gold source `source` (its GoldCreator) to the gold counter.
    virtual void CreateGold(engine::GameObject* source) = 0;
    /// The stand's experience bar follows the experience just gained (`CartManager.isExpUpper`).
    virtual void RaiseExp() = 0;
    /// An alarm banner of `type`.
    virtual void ShowAlarm(Define::AlarmType type) = 0;
};
