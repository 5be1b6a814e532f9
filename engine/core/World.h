#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

/// Owner of every root object: the active scene's roots and the roots that survive scene changes.
/// Also runs the behaviours' Start/Update and the end-of-frame destruction.
class World {
public:
    static World& Get();

    // Roots.
    const std::vector<std::unique_ptr<GameObject>>& sceneRoots() const { return sceneRoots_; }
    const std::vector<std::unique_ptr<GameObject>>& persistentRoots() const { return persistentRoots_; }

    // Finding. Only active objects are found, as callers expect of the engine's finders.
    /// By name, or by a path of names ("@UI_Root/Popup") starting at a root.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachRoot([&](GameObject& root) {
            if (!found) {
                found = root.GetComponentInChildren<T>();
            }
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        ForEachRoot([&](GameObject& root) { root.GetComponentsInChildren<T>(out); });
        return out;
    }
    template <class Fn>
    void ForEachRoot(Fn&& fn) const {
        for (size_t i = 0; i < persistentRoots_.size(); ++i) {
            fn(*persistentRoots_[i]);
        }
        for (size_t i = 0; i < sceneRoots_.size(); ++i) {
            fn(*sceneRoots_[i]);
        }
    }

    // Scenes.
    /// Fills the world with a scene's roots; answers false (after logging why) when it cannot.
    using SceneLoader = std::function<bool(const std::string& sceneName)>;
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    /// Asks for a scene change. It happens at the start of the next frame: the current scene's roots
    /// are destroyed and the named scene is loaded in their place.
    void LoadScene(std::string name);
    /// Runs a requested scene change now (called by the frame; tests may call it).
    void ProcessPendingSceneLoad();
    const std::string& activeSceneName() const { return activeScene_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    /// Runs `fn` once after the next scene has been loaded.
    void OnNextSceneLoaded(std::function<void()> fn) { sceneLoadedCallbacks_.push_back(std::move(fn)); }

    // Frame work.
    /// Start (first time) and Update of every active, enabled behaviour.
    void UpdateBehaviours();
    /// Deletes what was destroyed this frame.
    void FlushDestroyed();
    /// Destroys everything, the surviving roots too (tests, shutdown).
    void Reset();

    /// Start (on first call) then Update of one behaviour.
    static void RunStartAndUpdate(Behaviour& b);
    /// Start and Update of the behaviours of a subtree, parents first; answers whether any of them
    /// has work in later frames (an Update of its own).
    static bool UpdateTree(GameObject& node);

    // Hooks for the engine's own services (routines, tweens, input) to forget dead owners.
    using ObjectHook = void (*)(Object*);
    void AddDestroyHook(ObjectHook hook) { destroyHooks_.push_back(hook); }
    using BehaviourHook = void (*)(Behaviour*);
    void AddDisableHook(BehaviourHook hook) { disableHooks_.push_back(hook); }

private:
    friend class GameObject;
    friend class Behaviour;
    World() = default;
    void AddRoot(std::unique_ptr<GameObject> root, bool persistent);
    std::unique_ptr<GameObject> TakeRoot(GameObject* root);
    bool IsPersistentRoot(const GameObject* root) const;
    void EnqueueDestroy(Object* object) { destroyQueue_.push_back(object); }
    void NotifyDestroyed(Object* object);
    void NotifyDisabled(Behaviour* behaviour);
    void DestroyRootsNow(std::vector<std::unique_ptr<GameObject>>& roots);

    std::vector<std::unique_ptr<GameObject>> sceneRoots_;
    std::vector<std::unique_ptr<GameObject>> persistentRoots_;
    std::vector<Object*> destroyQueue_;
    std::vector<Object*> destroyScratch_;
    std::vector<ObjectHook> destroyHooks_;
    std::vector<BehaviourHook> disableHooks_;
    SceneLoader sceneLoader_;
    std::string activeScene_;
    std::string pendingScene_;
    std::vector<std::function<void()>> sceneLoadedCallbacks_;
};

}  // namespace engine
