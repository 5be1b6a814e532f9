#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class GameObject;

/// What a component's settings reader gets besides its JSON: the template being built, so that a
/// setting can refer to another object of the same template by its path from the template root
/// ("Viewport/Content"). References are resolved after the whole tree exists: put such lookups in
/// Defer.
class TemplateContext {
public:
    virtual ~TemplateContext() = default;
    /// The new copy's root object.
    virtual GameObject* root() const = 0;
    /// An object of the copy by path from the root ("" is the root itself); null when absent.
    virtual GameObject* FindByPath(std::string_view path) const = 0;
    /// Runs `fn` once the whole tree has been built, before any behaviour of it wakes.
    virtual void Defer(std::function<void()> fn) = 0;
};

/// One registry of component types for engine and game components alike. A template names a
/// component by its type name and gives its settings as a JSON object.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Reader = std::function<void(Component&, const nlohmann::json& settings, TemplateContext&)>;

    /// Registers a type. Registering a name twice replaces the earlier entry.
    static void Register(std::string typeName, Factory make, Reader read);

    template <class T>
    static void Register(std::string typeName, void (*read)(T&, const nlohmann::json&, TemplateContext&)) {
        Register(
            std::move(typeName), [] { return std::make_unique<T>(); },
            [read](Component& c, const nlohmann::json& j, TemplateContext& ctx) {
                if (read) {
                    read(static_cast<T&>(c), j, ctx);
                }
            });
    }
    /// A type whose settings are all defaults.
    template <class T>
    static void Register(std::string typeName) {
        Register<T>(std::move(typeName), nullptr);
    }

    static bool Has(std::string_view typeName);
    /// Makes a component of the type; null for an unknown name.
    static std::unique_ptr<Component> Make(std::string_view typeName);
    /// Applies settings; false for an unknown name.
    static bool Read(std::string_view typeName, Component& component, const nlohmann::json& settings,
                     TemplateContext& ctx);
};

}  // namespace engine
