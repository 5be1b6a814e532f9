#pragma once

#include <vector>

namespace engine {

class GameObject;

/// An object's place in depth-first hierarchy order: its sibling indices from its root down, into
/// `path` (reused storage). Paths compare as sequences: the smaller comes first, a parent (a
/// prefix of its children's paths) before its children, and the roots kept across scene changes
/// before the active scene's roots. The draw list orders canvases by it and the physics hit test
/// picks the latest collider by it, so both agree on what is on top.
void HierarchyPath(const GameObject* o, std::vector<int>& path);

}  // namespace engine
