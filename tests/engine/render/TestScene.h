/*
 * Builds one fixed scene that uses the main kinds of graphic, and keeps pointers and constants by
 * which a test can find and check them. Build must run first, since the pointers are null until
 * then, and the world must be fresh, since a second call would add a second canvas. The objects
 * belong to the world, so the pointers are no longer valid once it is reset.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/resource/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

namespace engine::test {

/// The window smoke tests' scene: a cooked sprite, a nine-slice panel, a half-filled bar and a
/// label of mixed rich Korean text on a dark night background.
struct TestScene {
    Image* sprite = nullptr;
    Image* panel = nullptr;
    Image* bar = nullptr;
    Text* label = nullptr;

    // Kept as constants so that a test can compare pixels with the very values drawn.
    static constexpr Color kNight{0x26 / 255.f, 0x2B / 255.f, 0x4D / 255.f, 1};
    static constexpr Color kBar{0xD3 / 255.f, 0x3A / 255.f, 0x3E / 255.f, 1};
    /// The bar: 800 x 60 at y -700, half filled from the left.
    static constexpr Rect kBarRect{-400, -730, 800, 60};

    void Build() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* bg = Place(canvas, "Background", {1080, 1920}, {0, 0});
        bg->AddComponent<Image>()->SetColor(kNight);

        GameObject* p = Place(canvas, "Panel", {900, 700}, {0, 300});
        panel = p->AddComponent<Image>();
        panel->SetSprite(Resources::LoadSprite("Sprites/UI/UI_Kit:Panel"));
        panel->SetType(Image::Type::Sliced);

        // A child of the panel, so its zero offset is the panel's centre: (0, 300) on the canvas.
        GameObject* s = Place(p, "Guest", {320, 560}, {0, 0});
        sprite = s->AddComponent<Image>();
        sprite->SetSprite(Resources::LoadSprite("Sprites/Guest/Guest_0:Still"));

        // kBarRect holds the lower left corner, while Place wants the centre: x is -400 + 400 = 0,
        // y is -730 + 30 = -700.
        GameObject* b = Place(canvas, "Bar", {kBarRect.width, kBarRect.height},
                              {kBarRect.x + kBarRect.width / 2, kBarRect.y + kBarRect.height / 2});
        bar = b->AddComponent<Image>();
        bar->SetColor(kBar);
        bar->SetType(Image::Type::Filled);
        bar->SetFillMethod(Image::FillMethod::Horizontal);
        // Half of 800 is 400, so the colour covers x from -400 to 0 and the night background shows
        // from 0 to 400.
        bar->SetFillAmount(0.5f);

        GameObject* t = Place(canvas, "Label", {960, 240}, {0, -300});
        label = t->AddComponent<Text>();
        label->SetFont("TitleBold");
        label->SetFontSize(64);
        label->SetAlignment(TextAnchor::MiddleCenter);
        label->SetColor(Color::FromBytes(0xFF, 0xF4, 0xDC));
        label->SetText("붕어빵 <color=#FFDF92>포장마차</color>에 <size=48>어서 오세요!</size>");
        auto* outline = t->AddComponent<Outline>();
        outline->SetEffectColor(Color::FromBytes(0x4A, 0x35, 0x2C));
        outline->SetEffectDistance({4, -4});
    }

private:
    // `at` is measured from the parent's centre with y up, as the default anchors are centred.
    static GameObject* Place(GameObject* parent, const char* name, Vector2 size, Vector2 at) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->transform()->SetSizeDelta(size);
        go->transform()->SetAnchoredPosition(at);
        return go;
    }
};

}  // namespace engine::test
