/*
 * Swaps scenes as a routine that clears shared state first, then starts the load and waits for it
 * to finish. Clear lets the scene's controller act before the tweens are killed.
 */
#include "game/present/SceneManagerEX.h"

#include "engine/core/World.h"
#include "engine/routine/Waits.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "game/present/BaseScene.h"
#include "game/state/Managers.h"

engine::Routine SceneManagerEX::ChangeScene(Define::Scene scene) {
    Managers::Clear();
    std::shared_ptr<engine::AsyncOperation> load =
        engine::SceneManager::LoadSceneAsync(Define::SceneName(scene));
    // Capturing by reference works because load lives in the coroutine's frame across the wait.
    co_await engine::WaitUntil([&load] { return load->isDone; });
}

void SceneManagerEX::Clear() {
    if (BaseScene* current = CurrentScene()) {
        current->Clear();
    }
    engine::tween::KillAll();
}

const std::string& SceneManagerEX::CurrentSceneName() const {
    return engine::World::Get().activeSceneName();
}

BaseScene* SceneManagerEX::CurrentScene() const {
    return engine::World::Get().FindObjectOfType<BaseScene>();
}
