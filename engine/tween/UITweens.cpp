/*
 * Makes tweens for UI widgets by wrapping a widget's getter and setter in callables and passing
 * the widget as the tween's target. The callables hold a raw pointer, so passing the target
 * matters: it is how the manager finds and kills the tweens when the widget is destroyed. Text
 * takes a path of its own through NewTween and a TextTweenState.
 */
#include "engine/tween/UITweens.h"

#include "engine/log/Log.h"
#include "engine/tween/TextTweenState.h"
#include "engine/tween/TweenRecord.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::tween {

namespace {

// Logs a warning for null, and the callers then return an empty handle instead of capturing the
// pointer.
bool Present(const Object* widget) {
    if (!widget) {
        log::Warning("Tween asked for a missing widget; nothing is tweened");
        return false;
    }
    return true;
}

}  // namespace

Tween ColorTo(Graphic* graphic, Color to, float duration) {
    if (!Present(graphic)) {
        return {};
    }
    return To<Color>([graphic] { return graphic->color(); }, [graphic](Color c) { graphic->SetColor(c); }, to,
                     duration, graphic);
}

Tween Fade(Graphic* graphic, float alpha, float duration) {
    if (!Present(graphic)) {
        return {};
    }
    return To<float>([graphic] { return graphic->color().a; },
                     [graphic](float a) {
                         // Reads the colour again at each step, so changes made to red, green and
                         // blue meanwhile are kept.
                         Color c = graphic->color();
                         c.a = a;
                         graphic->SetColor(c);
                     },
                     alpha, duration, graphic);
}

Tween Fade(CanvasGroup* group, float alpha, float duration) {
    if (!Present(group)) {
        return {};
    }
    return To<float>([group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha,
                     duration, group);
}

Tween SliderValue(Slider* slider, float value, float duration) {
    if (!Present(slider)) {
        return {};
    }
    return To<float>([slider] { return slider->value(); }, [slider](float v) { slider->SetValue(v); }, value,
                     duration, slider);
}

Tween TextTo(Text* text, std::string to, float duration, bool richText, ScrambleMode scramble) {
    if (!Present(text)) {
        return {};
    }
    Tween handle;
    detail::TweenRecord& r = detail::NewTween(detail::TweenKind::Text, text, duration, handle);
    // A reused slot may still hold the state of an earlier text tween; Reset below gives it this
    // tween's text and callables.
    if (!r.text) {
        r.text = std::make_unique<TextTweenState>();
    }
    r.text->Reset([text] { return text->text(); }, [text](const std::string& s) { text->SetText(s); }, to,
                  richText, scramble);
    return handle;
}

}  // namespace engine::tween
