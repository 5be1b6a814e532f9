#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Graphic;
class CanvasGroup;
class Slider;
class Text;

/// Tweens of UI widgets; the widget is the tween's target and its tweens die with it. A null
/// widget makes no tween (the handle reports not active).
namespace tween {

/// The graphic's colour, alpha included. The last step sets exactly `to`, so a routine may wait
/// until the colour equals it.
Tween ColorTo(Graphic* graphic, Color to, float duration);
/// Only the alpha of the graphic's colour; its red, green and blue stay whatever they are.
Tween Fade(Graphic* graphic, float alpha, float duration);
Tween Fade(CanvasGroup* group, float alpha, float duration);
/// The slider's value (through SetValue, so listeners hear every step).
Tween SliderValue(Slider* slider, float value, float duration);
/// Changes the text from what it shows when the tween starts to `to` (see TextTweenState for how
/// the characters move). `richText`: markup tags are kept whole and never counted as characters.
/// Typing into an empty text: `text->SetText(""); tween::TextTo(text, line, 1).SetEase(Ease::Linear)`.
/// Each change of the shown text goes through Text::SetText, which copies it: a text tween
/// allocates while its text changes, unlike the other tweens.
Tween TextTo(Text* text, std::string to, float duration, bool richText = true,
             ScrambleMode scramble = ScrambleMode::None);

}  // namespace tween

}  // namespace engine
