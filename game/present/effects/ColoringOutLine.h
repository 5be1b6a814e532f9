#pragma once

#include "engine/core/Component.h"

namespace engine {
class Image;
}

/// Cycles the colour of the image beside it through random full-strength hues, about ten times a
/// second of game time (the outline of an excellent pick).
class ColoringOutLine : public engine::Behaviour {
public:
    const char* TypeName() const override { return "ColoringOutLine"; }

    engine::Image* image = nullptr;
    float timer = 0;
    float timerMax = 0.1f;

protected:
    void Awake() override;
    void Update() override;

private:
    void PickColor();
};
