#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Sprite;

/// Turns a sprite reference ("Sprites/Characters/Walker:2", by index or by name) into a sprite;
/// null when there is none.
using SpriteResolver = std::function<const Sprite*(std::string_view reference)>;

/// One key of a clip's transform track; the fields present are animated, linearly between keys.
struct TransformKey {
    float time = 0;
    std::optional<Vector2> position;  // anchored position, canvas pixels
    std::optional<Vector2> scale;
    std::optional<float> rotation;  // degrees about z
    std::optional<float> alpha;     // of the Image on the object
};

/// Sprite frames shown at `fps`, and optional transform keys.
struct AnimationClip {
    std::vector<const Sprite*> frames;
    float fps = 12;
    bool loop = true;
    std::vector<TransformKey> keys;  // sorted by time
    /// Seconds of one pass: the frames' span, or the last key's time when longer.
    float length() const;
};

/// The states of an Animator and how an integer parameter picks one. Plain data, shared by every
/// Animator that plays it. The JSON form is described in docs/engine-ui.md.
struct AnimatorController {
    struct State {
        std::string name;
        AnimationClip clip;
        float speed = 1;
        /// Parameter values this state is chosen by (all must hold); empty: only by Play.
        std::vector<std::pair<std::string, int>> when;
    };
    std::string name;
    std::vector<State> states;
    int defaultState = 0;
    /// Parameters and their start values.
    std::vector<std::pair<std::string, int>> parameters;

    int FindState(std::string_view name) const;

    /// Reads a controller; throws std::runtime_error naming the problem (no states, a state
    /// without a clip, an unknown default state, a sprite reference that does not resolve, a bad
    /// value). `resolve` turns the clip's frame references into sprites.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json,
                                                        const SpriteResolver& resolve);
};

}  // namespace engine
