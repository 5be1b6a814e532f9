/*
 * Scales a popup in with a tween and reads the tween's settings from its template. isLoop decides
 * which hook starts it: OnEnable() when it is on, Start() when it is off. The two tests exclude
 * each other, so the first showing does not start the tween twice.
 */
#include "game/present/effects/PopupAnimation.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/RectTransform.h"
#include "engine/tween/Tweens.h"

void PopupAnimation::OnEnable() {
    if (isLoop) {
        transform()->SetLocalScale({0, 0, 0});
        PlayAnimation();
    }
}

void PopupAnimation::Start() {
    if (!isLoop) {
        PlayAnimation();
    }
}

void PopupAnimation::PlayAnimation() {
    if (animations == Animations::None) {
        return;
    }
    engine::RectTransform* rt = transform();
    rt->SetLocalScale({startScale.x, startScale.y, 0});
    // The enum value is cast straight to engine::Ease, so a new entry in Animations must carry the
    // number of the matching tween ease.
    engine::tween::Scale(rt, engine::Vector3{targetScale.x, targetScale.y, 0}, animationTime)
        .SetEase(static_cast<engine::Ease>(animations))
        .SetUpdate(true);
}

namespace {

engine::Vector2 ReadVector(const nlohmann::json& v, const char* key) {
    // Exactly two numbers are accepted: [1, 1] passes, while [1], [1, 1, 1] and ["1", 1] throw
    // with the key's name in the message.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        throw std::runtime_error(std::string("PopupAnimation.") + key + ": expected [x, y]");
    }
    return {v[0].get<float>(), v[1].get<float>()};
}

}  // namespace

void ReadPopupAnimation(PopupAnimation& animation, const nlohmann::json& settings, engine::TemplateContext&) {
    // Settings that are no object leave the component as it was, and a missing key does the same
    // for its own field.
    if (!settings.is_object()) {
        return;
    }
    if (auto it = settings.find("animations"); it != settings.end()) {
        if (it->is_string() && *it == "None") {
            animation.animations = PopupAnimation::Animations::None;
        } else if (it->is_string() && *it == "Outback") {
            animation.animations = PopupAnimation::Animations::Outback;
        } else if (it->is_number_integer() && (*it == 0 || *it == 27)) {
            // JSON numbers compare by value, so without the integer test 27.0 would pass as 27.
            animation.animations = static_cast<PopupAnimation::Animations>(it->get<int>());
        } else {
            throw std::runtime_error("PopupAnimation.animations: expected \"None\" (0) or \"Outback\" (27)");
        }
    }
    if (auto it = settings.find("startScale"); it != settings.end()) {
        animation.startScale = ReadVector(*it, "startScale");
    }
    if (auto it = settings.find("targetScale"); it != settings.end()) {
        animation.targetScale = ReadVector(*it, "targetScale");
    }
    if (auto it = settings.find("animationTime"); it != settings.end()) {
        if (!it->is_number()) {
            throw std::runtime_error("PopupAnimation.animationTime: expected a number of seconds");
        }
        animation.animationTime = it->get<float>();
    }
    if (auto it = settings.find("isLoop"); it != settings.end()) {
        if (!it->is_boolean()) {
            throw std::runtime_error("PopupAnimation.isLoop: expected true or false");
        }
        animation.isLoop = it->get<bool>();
    }
}
