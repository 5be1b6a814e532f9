#pragma once

namespace engine {

/// The standard ease curves. The numbering follows the usual order of the curve families (Linear
/// first, then Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Elastic, Back, Bounce, each In, Out,
/// InOut), so an ease stored as a number in a template (27 = OutBack) converts with a cast.
enum class Ease {
    Unset = 0,  // the library default, OutQuad
    Linear = 1,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased fraction for a time fraction `t`. Exactly 0 at t <= 0 and exactly 1 at t >= 1 for
/// every curve, so a finished tween lands on its end value; Back and Elastic overshoot in between.
float EvaluateEase(Ease ease, float t);

}  // namespace engine
