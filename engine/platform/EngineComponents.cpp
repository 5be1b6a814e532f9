/*
 * Registers the UI and render component types and connects the UI's lookups to Resources. A
 * controller request passes from the resolver to Resources::LoadShared, for which LoadController
 * is registered as the loader, and the sprites a controller refers to come from Resources as well.
 */
#include "engine/platform/EngineComponents.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/resource/Resources.h"
#include "engine/ui/AnimatorController.h"
#include "engine/ui/UiComponents.h"

namespace engine {

namespace {

// Null stands for both a document that did not load and one that FromJson rejects; the exception
// is logged here and goes no further.
std::shared_ptr<AnimatorController> LoadController(std::string_view path) {
    std::optional<nlohmann::json> doc = Resources::LoadJson(path);
    if (!doc) {
        return nullptr;
    }
    try {
        return AnimatorController::FromJson(*doc,
                                            [](std::string_view ref) { return Resources::LoadSprite(ref); });
    } catch (const std::exception& e) {
        log::Error("Animator controller " + std::string(path) + ".json: " + e.what());
        return nullptr;
    }
}

}  // namespace

void RegisterEngineComponents() {
    RegisterUiComponents();
    RegisterRenderComponents();
    ui::SetSpriteResolver([](std::string_view reference) { return Resources::LoadSprite(reference); });
    Resources::RegisterLoader<AnimatorController>(&LoadController);
    ui::SetAnimatorControllerResolver(
        [](std::string_view path) { return Resources::LoadShared<AnimatorController>(path); });
}

}  // namespace engine
