/*
 * Converts between canvas pixels and world units around a camera's position, and picks the main
 * camera from a list kept by enabling and disabling.
 */
#include "engine/physics/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

std::vector<Camera*>& cameras() {
    static std::vector<Camera*> list;
    return list;
}

}  // namespace

Camera* Camera::main() {
    Camera* any = nullptr;
    for (Camera* c : cameras()) {
        if (!c->IsAlive() || !c->isActiveAndEnabled()) {
            continue;
        }
        if (c->gameObject()->CompareTag("MainCamera")) {
            return c;
        }
        // Remembers the first untagged camera, used only if the loop finds no tagged one.
        if (!any) {
            any = c;
        }
    }
    return any;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    // Only the position matters, not rotation or view size: with the camera at (1, 0), screen
    // (540, 0) gives world (6.4, 0).
    Vector2 at = transform() ? transform()->position().xy() : Vector2{};
    Vector2 w = CanvasToWorld(screen.xy()) + at;
    return {w.x, w.y, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector2 at = transform() ? transform()->position().xy() : Vector2{};
    Vector2 s = WorldToCanvas(world.xy() - at);
    return {s.x, s.y, world.z};
}

void Camera::OnEnable() {
    cameras().push_back(this);
}

void Camera::OnDisable() {
    std::erase(cameras(), this);
}

}  // namespace engine
