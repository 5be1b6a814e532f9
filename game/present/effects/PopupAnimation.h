#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class TemplateContext;
}

/// The scale-in of a popup, set up on its template. It counts real time, so it also plays while the
/// day is paused.
class PopupAnimation : public engine::Behaviour {
public:
    /// The ease of the scale-in, numbered like the tween eases.
    enum class Animations { None = 0, Outback = 27 };

    const char* TypeName() const override { return "PopupAnimation"; }

    /// Puts the scale at startScale and tweens it to targetScale (nothing for None).
    void PlayAnimation();

    Animations animations = Animations::None;
    engine::Vector2 startScale{0, 0};
    engine::Vector2 targetScale{0, 0};
    float animationTime = 0;
    /// Replay each time the object is shown again (instead of once, when it first starts).
    bool isLoop = false;

protected:
    void OnEnable() override;
    void Start() override;
};

/// Template settings: "animations" ("None", "Outback" or the number), "startScale", "targetScale"
/// ([x, y]), "animationTime", "isLoop".
void ReadPopupAnimation(PopupAnimation& animation, const nlohmann::json& settings,
                        engine::TemplateContext& ctx);
