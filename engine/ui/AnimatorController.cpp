/*
 * Builds an AnimatorController from JSON and checks it on the way, throwing at the first problem
 * with the place where it was found. FromJson reads parameters, then states with their clips, then
 * the default state; the order matters because each part refers to the ones before it. What it
 * guarantees, such as sorted keys, a positive fps and at least one state, is what clip lengths and
 * the Animator's playback rely on.
 */
#include "engine/ui/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

namespace {

// Throws, so the readers need no error results. `where` grows as the readers descend, giving
// messages such as: animator controller: state "idle".clip.fps: must be above 0.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("animator controller: " + where + ": " + what);
}

Vector2 ReadVector(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        Fail(where, "expected [x, y]");
    }
    return {j[0].get<float>(), j[1].get<float>()};
}

float ReadNumber(const nlohmann::json& j, const std::string& where) {
    if (!j.is_number()) {
        Fail(where, "expected a number");
    }
    return j.get<float>();
}

// Reads one clip; fps and loop keep the defaults of AnimationClip when they are absent.
AnimationClip ReadClip(const nlohmann::json& j, const SpriteResolver& resolve, const std::string& where) {
    if (!j.is_object()) {
        Fail(where, "clip must be an object");
    }
    AnimationClip clip;
    if (j.contains("fps")) {
        clip.fps = ReadNumber(j["fps"], where + ".fps");
        // The length of a clip divides by fps, so zero must not get through.
        if (clip.fps <= 0) {
            Fail(where + ".fps", "must be above 0");
        }
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) {
            Fail(where + ".loop", "expected true or false");
        }
        clip.loop = j["loop"].get<bool>();
    }
    if (j.contains("frames")) {
        const auto& frames = j["frames"];
        if (!frames.is_array()) {
            Fail(where + ".frames", "expected a list of sprite references");
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            std::string at = where + ".frames[" + std::to_string(i) + "]";
            if (!frames[i].is_string()) {
                Fail(at, "expected a sprite reference");
            }
            std::string ref = frames[i].get<std::string>();
            // An empty resolver counts as finding nothing, so a clip with frames fails to load
            // without one. The clip keeps the plain pointer and does not own the sprite, which has
            // to outlive it.
            const Sprite* s = resolve ? resolve(ref) : nullptr;
            if (!s) {
                Fail(at, "no sprite \"" + ref + "\"");
            }
            clip.frames.push_back(s);
        }
    }
    if (j.contains("keys")) {
        const auto& keys = j["keys"];
        if (!keys.is_array()) {
            Fail(where + ".keys", "expected a list of keys");
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string at = where + ".keys[" + std::to_string(i) + "]";
            const auto& k = keys[i];
            if (!k.is_object() || !k.contains("time")) {
                Fail(at, "a key needs a time");
            }
            // Properties the key leaves out stay unset, which lets the Animator skip this key when
            // it samples them.
            TransformKey key;
            key.time = ReadNumber(k["time"], at + ".time");
            if (k.contains("position")) {
                key.position = ReadVector(k["position"], at + ".position");
            }
            if (k.contains("scale")) {
                key.scale = ReadVector(k["scale"], at + ".scale");
            }
            if (k.contains("rotation")) {
                key.rotation = ReadNumber(k["rotation"], at + ".rotation");
            }
            if (k.contains("alpha")) {
                key.alpha = ReadNumber(k["alpha"], at + ".alpha");
            }
            clip.keys.push_back(key);
        }
        // Sampling and length() both need the keys in time order. The sort is stable, so keys with
        // equal times keep their order in the file, and from that time on the later one applies.
        std::stable_sort(clip.keys.begin(), clip.keys.end(),
                         [](const TransformKey& a, const TransformKey& b) { return a.time < b.time; });
    }
    if (clip.frames.empty() && clip.keys.empty()) {
        Fail(where, "a clip needs frames or keys");
    }
    return clip;
}

}  // namespace

// The longer of the two tracks decides: 6 frames at 12 fps last 0.5 s, but a last key at 0.8 s
// makes the clip 0.8 s long. Taking the last key requires sorted keys.
float AnimationClip::length() const {
    float span = frames.empty() ? 0 : static_cast<float>(frames.size()) / fps;
    float last = keys.empty() ? 0 : keys.back().time;
    return std::max(span, last);
}

// Returns the index of the first state with this name, or -1. Names are compared exactly, case
// included.
int AnimatorController::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Throws std::runtime_error on bad input, and the half-built controller is then released with its
// shared pointer. Keys it does not know are ignored.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                                 const SpriteResolver& resolve) {
    if (!j.is_object()) {
        Fail("root", "expected an object");
    }
    auto c = std::make_shared<AnimatorController>();
    if (j.contains("name")) {
        if (!j["name"].is_string()) {
            Fail("name", "expected text");
        }
        c->name = j["name"].get<std::string>();
    }
    if (j.contains("parameters")) {
        const auto& params = j["parameters"];
        if (!params.is_object()) {
            Fail("parameters", "expected an object of name: integer");
        }
        for (const auto& [name, v] : params.items()) {
            if (!v.is_number_integer()) {
                Fail("parameters." + name, "expected an integer");
            }
            c->parameters.emplace_back(name, v.get<int>());
        }
    }
    // The Animator indexes the list with its current state without checking for an empty one, so
    // at least one state is required.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        Fail("states", "expected a non-empty list");
    }
    const auto& states = j["states"];
    for (size_t i = 0; i < states.size(); ++i) {
        std::string where = "states[" + std::to_string(i) + "]";
        const auto& s = states[i];
        if (!s.is_object()) {
            Fail(where, "expected an object");
        }
        State state;
        if (!s.contains("name") || !s["name"].is_string()) {
            Fail(where, "a state needs a name");
        }
        state.name = s["name"].get<std::string>();
        where = "state \"" + state.name + "\"";
        // Checked before the state is added, so it cannot find itself. Unique names keep Play and
        // defaultState unambiguous.
        if (c->FindState(state.name) >= 0) {
            Fail(where, "named twice");
        }
        if (!s.contains("clip")) {
            Fail(where, "a state needs a clip");
        }
        state.clip = ReadClip(s["clip"], resolve, where + ".clip");
        if (s.contains("speed")) {
            state.speed = ReadNumber(s["speed"], where + ".speed");
        }
        if (s.contains("when")) {
            const auto& when = s["when"];
            if (!when.is_object()) {
                Fail(where + ".when", "expected an object of parameter: integer");
            }
            for (const auto& item : when.items()) {
                // Named references: clang before 16 cannot capture structured bindings in lambdas.
                const std::string& name = item.key();
                const auto& v = item.value();
                if (!v.is_number_integer()) {
                    Fail(where + ".when." + name, "expected an integer");
                }
                // A condition may use a parameter that was not declared. It is added with the
                // value 0, because Animator::SetInteger refuses names missing from the list and
                // the state could otherwise not be selected by it.
                bool known = std::any_of(c->parameters.begin(), c->parameters.end(),
                                         [&](const auto& p) { return p.first == name; });
                if (!known) {
                    c->parameters.emplace_back(name, 0);
                }
                state.when.emplace_back(name, v.get<int>());
            }
        }
        // The order of the file is kept, and with it the priority PickState gives to earlier
        // states.
        c->states.push_back(std::move(state));
    }
    // Resolved after all states are read, so it may name any of them. An unknown name throws, so
    // the -1 from FindState does not reach the Animator.
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string()) {
            Fail("defaultState", "expected a state name");
        }
        c->defaultState = c->FindState(j["defaultState"].get<std::string>());
        if (c->defaultState < 0) {
            Fail("defaultState", "no state \"" + j["defaultState"].get<std::string>() + "\"");
        }
    }
    return c;
}

}  // namespace engine
