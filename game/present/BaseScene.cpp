/*
 * Adds an event system only when the world holds none, so a scene never doubles one that is
 * already there.
 */
#include "game/present/BaseScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "game/present/ResourceManager.h"
#include "game/state/Managers.h"

void BaseScene::Init() {
    if (engine::World::Get().FindObjectOfType<engine::EventSystem>()) {
        return;
    }
    if (engine::GameObject* events = Managers::Resource().Instantiate("UI/EventSystem")) {
        events->SetName("@EventSystem");
    }
}
