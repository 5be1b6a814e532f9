/*
 * Reads a box collider's JSON settings and applies them through the component's setters;
 * registration ties this reader to the type name. Each key is optional, and a value of the wrong
 * shape throws with the key's name in the message.
 */
#include "engine/physics/PhysicsComponents.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider2D.h"

namespace engine {

namespace {

// Callers test contains first, because operator[] on a const json has no defined result for a
// missing key.
Vector2 ReadVector(const nlohmann::json& j, const char* key) {
    const auto& v = j[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        throw std::runtime_error(std::string("BoxCollider2D.") + key + ": expected [x, y] in world units");
    }
    return {v[0].get<float>(), v[1].get<float>()};
}

bool ReadBool(const nlohmann::json& j, const char* key) {
    if (!j[key].is_boolean()) {
        throw std::runtime_error(std::string("BoxCollider2D.") + key + ": expected true or false");
    }
    return j[key].get<bool>();
}

void ReadBoxCollider2D(BoxCollider2D& c, const nlohmann::json& j, TemplateContext&) {
    // Null means no settings were given, so the collider is left untouched instead of being
    // rejected by the object check below.
    if (j.is_null()) {
        return;
    }
    if (!j.is_object()) {
        throw std::runtime_error("BoxCollider2D: settings must be an object");
    }
    if (j.contains("size")) {
        c.SetSize(ReadVector(j, "size"));
    }
    if (j.contains("offset")) {
        c.SetOffset(ReadVector(j, "offset"));
    }
    if (j.contains("isTrigger")) {
        c.SetIsTrigger(ReadBool(j, "isTrigger"));
    }
    if (j.contains("enabled")) {
        c.SetEnabled(ReadBool(j, "enabled"));
    }
}

}  // namespace

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D", &ReadBoxCollider2D);
}

}  // namespace engine
