#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

/// One row of the game's component table (GameComponents.cpp): the type name a template uses and
/// how to make the component and read its settings.
struct GameComponentEntry {
    const char* typeName;
    std::unique_ptr<engine::Component> (*make)();
    void (*read)(engine::Component&, const nlohmann::json&, engine::TemplateContext&);
};

namespace game_components {

template <class T>
std::unique_ptr<engine::Component> Make() {
    return std::make_unique<T>();
}

template <class T, void (*Read)(T&, const nlohmann::json&, engine::TemplateContext&)>
void ReadAs(engine::Component& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
    Read(static_cast<T&>(c), j, ctx);
}

}  // namespace game_components

/// A row for a component without settings: Entry<Poolable>("Poolable").
template <class T>
constexpr GameComponentEntry Entry(const char* typeName) {
    return {typeName, &game_components::Make<T>, nullptr};
}
/// A row with a settings reader: Entry<Popup_Receipt, &ReadPopupReceipt>("Popup_Receipt").
template <class T, void (*Read)(T&, const nlohmann::json&, engine::TemplateContext&)>
constexpr GameComponentEntry Entry(const char* typeName) {
    return {typeName, &game_components::Make<T>, &game_components::ReadAs<T, Read>};
}

/// Registers every row of the game's table with the ComponentRegistry. Safe to call again.
void RegisterGameComponents();
