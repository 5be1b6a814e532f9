#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}  // namespace engine

/// An endless scrolling background: the backgrounds move left at `speed` canvas pixels per second
/// of game time, and one that has gone past -2240 moves 4480 to the right, so two 2240-wide
/// pictures side by side never run out.
class InfiniteMap : public engine::Behaviour {
public:
    const char* TypeName() const override { return "InfiniteMap"; }

    static constexpr float kWrapAt = -2240;
    static constexpr float kWrapBy = 4480;

    float speed = 0;
    std::vector<engine::Weak<engine::RectTransform>> backgrounds;

protected:
    void Update() override;
};

/// Template settings: "speed": number, "backgrounds": ["path/from/root", …].
void ReadInfiniteMap(InfiniteMap& c, const nlohmann::json& settings, engine::TemplateContext& ctx);
