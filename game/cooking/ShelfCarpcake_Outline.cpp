/*
 * Shows a pastry's outline in one of two pictures, chosen by whether the state is EXCELLENT.
 */
#include "game/cooking/ShelfCarpcake_Outline.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/present/SpriteManager.h"
#include "game/present/Util.h"
#include "game/state/Managers.h"

void ShelfCarpcake_Outline::Awake() {
    burnImage = Util::FindChild<engine::Image>(gameObject(), "Img_Icon");
}

void ShelfCarpcake_Outline::Rendering(BurnManager::BurnState s) {
    state = s;
    if (!burnImage) {
        // Tries again when the image is still unset; if the child is not found now either, only
        // the state is kept.
        burnImage = Util::FindChild<engine::Image>(gameObject(), "Img_Icon");
    }
    if (burnImage) {
        burnImage->SetSprite(
            Managers::Sprite().Get("Icon_Shelf_Outline", s == BurnManager::BurnState::EXCELLENT ? 1 : 0));
        burnImage->SetNativeSize();
    }
}
