#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

namespace hierarchy_order {

/// Added to a scene root's sibling index so it sorts after every persistent root.
inline constexpr int kSceneRootOffset = 1 << 20;

}  // namespace hierarchy_order

/// An object's place in depth-first hierarchy order: its sibling indices from its root down, into
/// `path` (reused storage). Paths compare as sequences: the smaller comes first, a parent (a
/// prefix of its children's paths) before its children, and the roots kept across scene changes
/// before the active scene's roots. The draw list orders canvases by it and the physics hit test
/// picks the latest collider by it, so both agree on what is on top.
inline void HierarchyPath(const GameObject* o, std::vector<int>& path) {
    path.clear();
    for (; o; o = o->parent()) {
        int index = o->GetSiblingIndex();
        if (!o->parent() && !o->persistent()) {
            index += hierarchy_order::kSceneRootOffset;
        }
        path.push_back(index);
    }
    std::reverse(path.begin(), path.end());
}

}  // namespace engine
