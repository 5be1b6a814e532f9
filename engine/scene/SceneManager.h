#pragma once

#include <memory>
#include <string>

namespace engine {

struct Scene {
    std::string name;
    bool IsValid() const { return !name.empty(); }
};

/// Progress of a scene load started with LoadSceneAsync.
struct AsyncOperation {
    bool isDone = false;
};

/// Scene changes by name. A load is asynchronous from the caller's view: the old scene's roots go
/// and the new ones are built at the start of the next frame (World::LoadScene).
class SceneManager {
public:
    static void LoadScene(const std::string& name);
    /// The same; the answer turns done once the scene has been built.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene GetActiveScene();
};

}  // namespace engine
