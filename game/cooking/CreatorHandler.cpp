/*
 * Keeps the first target found; while that reference holds, later calls return it whatever tag
 * they pass.
 */
#include "game/cooking/CreatorHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

engine::RectTransform* CreatorHandler::Purpose(const char* tag) {
    if (!purpose) {
        if (engine::GameObject* target = engine::World::Get().FindWithTag(tag)) {
            purpose = target->transform();
        }
    }
    return purpose.Get();
}
