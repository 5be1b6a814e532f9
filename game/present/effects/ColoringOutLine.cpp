/*
 * Recolours the Image on its own object: Update() runs a timer, and when it reaches timerMax,
 * PickColor() draws a random hue for HueColor() to turn into an opaque colour.
 */
#include "game/present/effects/ColoringOutLine.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

namespace {

/// Full saturation and value: the hue alone picks the colour.
engine::Color HueColor(float hue) {
    // Only the fraction of the hue counts, stretched over six sectors: 0.25 gives h = 1.5, sector
    // 1 and f = 0.5, so the result is {0.5, 1, 0, 1}.
    float h = (hue - std::floor(hue)) * 6;
    int sector = static_cast<int>(h) % 6;
    float f = h - std::floor(h);
    float rising = f, falling = 1 - f;
    switch (sector) {
        case 0:
            return {1, rising, 0, 1};
        case 1:
            return {falling, 1, 0, 1};
        case 2:
            return {0, 1, rising, 1};
        case 3:
            return {0, falling, 1, 1};
        case 4:
            return {rising, 0, 1, 1};
        default:
            return {1, 0, falling, 1};
    }
}

}  // namespace

void ColoringOutLine::Awake() {
    image = gameObject()->GetComponent<engine::Image>();
    timer = 0;
    timerMax = 0.1f;
    PickColor();
}

void ColoringOutLine::Update() {
    if (timer < timerMax) {
        timer += engine::Time::deltaTime();
    }
    if (timer >= timerMax) {
        timer = 0;
        PickColor();
    }
}

void ColoringOutLine::PickColor() {
    if (image) {
        image->SetColor(HueColor(engine::Random::Range(0.f, 1.f)));
    }
}
