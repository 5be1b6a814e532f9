/*
 * Forwards scene requests and name queries to World, keeping no state of its own.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/World.h"

namespace engine {

void SceneManager::LoadScene(const std::string& name) {
    World::Get().LoadScene(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    World::Get().LoadScene(name);
    // Capturing op by value keeps it alive until the callback runs.
    World::Get().OnNextSceneLoaded([op] { op->isDone = true; });
    return op;
}

Scene SceneManager::GetActiveScene() {
    return Scene{World::Get().activeSceneName()};
}

}  // namespace engine
