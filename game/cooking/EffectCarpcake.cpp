/*
 * Shows a flying pastry by putting the sprite of its bake state on the image and sizing the object
 * to suit.
 */
#include "game/cooking/EffectCarpcake.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Image.h"
#include "game/present/SpriteManager.h"
#include "game/state/Managers.h"

void EffectCarpcake::Awake() {
    burnImage = gameObject()->GetComponent<engine::Image>();
}

engine::Vector2 EffectCarpcake::FlightSize(BurnManager::BurnState s) {
    return s == BurnManager::BurnState::EXCELLENT ? engine::Vector2(146, 189) : engine::Vector2(136, 189);
}

void EffectCarpcake::Rendering(BurnManager::BurnState s) {
    state = s;
    // Covers a call that comes before Awake; with no image at all, the state and the size are
    // still set.
    if (!burnImage) {
        burnImage = gameObject()->GetComponent<engine::Image>();
    }
    if (burnImage) {
        burnImage->SetSprite(Managers::Sprite().Get("Burns", static_cast<int>(s)));
    }
    transform()->SetSizeDelta(FlightSize(s));
}
