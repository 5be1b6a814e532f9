/*
 * Tracks enabled cameras in the order they were enabled, so main() can prefer a tagged one and
 * fall back to the earliest. The list holds plain pointers, which OnDisable must remove.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> list;
    return list;
}

}  // namespace

void Camera::OnEnable() {
    enabledCameras().push_back(this);
}

void Camera::OnDisable() {
    std::erase(enabledCameras(), this);
}

Camera* Camera::main() {
    const auto& list = enabledCameras();
    for (Camera* c : list) {
        if (c->gameObject()->CompareTag("MainCamera")) {
            return c;
        }
    }
    return list.empty() ? nullptr : list.front();
}

}  // namespace engine
