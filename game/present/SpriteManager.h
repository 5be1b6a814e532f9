#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct AnimatorController;
struct Sprite;
}  // namespace engine

/// The sprite tables views pick from by index, and the guests' animation controllers by guest kind.
/// Rebuilt by each scene's initialiser.
class SpriteManager {
public:
    /// Empties both tables, then loads every sheet and controller of the game in a fixed order. A
    /// missing sheet leaves its key with an empty list.
    void Init();

    /// The sheet under `key`; an empty list for an unknown key.
    const std::vector<const engine::Sprite*>& Sprites(const std::string& key) const;
    /// `spriteDict[key][index]`, or none when the key or the index is not there.
    const engine::Sprite* Get(const std::string& key, int index) const;

    std::map<std::string, std::vector<const engine::Sprite*>> spriteDict;
    std::map<int, std::shared_ptr<engine::AnimatorController>> animDict;

    static constexpr int kGuestKinds = 12;
};
