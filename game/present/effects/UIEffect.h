#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

/// Tween-driven moves shared by the flying goods and the notices. Each is a routine that the caller
/// runs on its own object and that ends once its tween has had its time (game time).
class UIEffect {
public:
    /// One or more jump arcs from the current world spot to a random point within one world unit
    /// either way, `power` high, linear.
    [[nodiscard]] static engine::Routine LinearAround(engine::RectTransform* target, float power,
                                                      int jumpCount, float animLength);
    /// Local move to `end`; the object is then shown or hidden as `isActive` says.
    [[nodiscard]] static engine::Routine LocalMove(engine::GameObject* target, engine::Vector3 end,
                                                   engine::Ease ease, float animLength, bool isActive);
    /// World move to `end`.
    [[nodiscard]] static engine::Routine Move(engine::RectTransform* target, engine::Vector3 end,
                                              engine::Ease ease, float animLength);
    /// The text runs from what it shows to `endValue`, linear, scrambling the unsettled characters.
    [[nodiscard]] static engine::Routine UpperText(engine::Text* target, std::string endValue,
                                                   float animLength, bool isRichText,
                                                   engine::ScrambleMode scramble);
};
