#include "engine/core/HierarchyOrder.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

/// Added to a scene root's sibling index so it sorts after every persistent root.
constexpr int kSceneRootOffset = 1 << 20;

}  // namespace

void HierarchyPath(const GameObject* o, std::vector<int>& path) {
    path.clear();
    for (; o; o = o->parent()) {
        int index = o->GetSiblingIndex();
        if (!o->parent() && !o->persistent()) {
            index += kSceneRootOffset;
        }
        path.push_back(index);
    }
    std::reverse(path.begin(), path.end());
}

}  // namespace engine
