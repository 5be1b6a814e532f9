#pragma once

#include <map>
#include <memory>

#include "game/state/ISkillHandler.h"

/// The cart-skill handlers and the weighted tables that level-ups and the repair shop draw from.
// Filled in with the skills (the two weighted tables come with the weighted picker).
class SkillManager {
public:
    enum SkillType { infinity = 0, oneCycle = 1 };

    void Lobby_Init() {}
    void Init() {}
    void SetTargetIndex(int _index) { targetIndex = _index; }
    /// A new handler for a cart-skill label; none until the handlers are built.
    std::unique_ptr<ISkillHandler> GetSkillHandler(int /*_index*/) { return nullptr; }

    std::map<int, std::unique_ptr<ISkillHandler>> skillHandlerDict;
    int targetIndex = 0;
};
