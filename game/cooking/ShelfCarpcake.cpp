/*
 * Shows a shelf pastry by turning its bake state into one picture of the "Icon_Shelf" set.
 */
#include "game/cooking/ShelfCarpcake.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/present/SpriteManager.h"
#include "game/present/Util.h"
#include "game/state/Managers.h"

void ShelfCarpcake::Awake() {
    burnImage = Util::FindChild<engine::Image>(gameObject(), "Img_Icon");
}

void ShelfCarpcake::Rendering(BurnManager::BurnState s) {
    state = s;
    if (!burnImage) {
        burnImage = Util::FindChild<engine::Image>(gameObject(), "Img_Icon");
    }
    if (burnImage) {
        // The state is taken as counting from 1 and the sprites from 0, so state 1 shows sprite 0.
        burnImage->SetSprite(Managers::Sprite().Get("Icon_Shelf", static_cast<int>(s) - 1));
        burnImage->SetNativeSize();
    }
}
