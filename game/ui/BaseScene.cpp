/*
 * Makes sure the world has an event system: one already there is kept, otherwise the template is
 * instantiated and named.
 */
#include "game/ui/BaseScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "game/core/Managers.h"
#include "game/ui/ResourceManager.h"

void BaseScene::Init() {
    if (engine::World::Get().FindObjectOfType<engine::EventSystem>()) {
        return;
    }
    if (engine::GameObject* events = Managers::Resource().Instantiate("UI/EventSystem")) {
        events->SetName("@EventSystem");
    }
}
