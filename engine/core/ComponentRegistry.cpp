/*
 * Maps type names to the functions that build a component and apply its JSON settings, all in one
 * process-wide table. The table is created on first use, so types can register during static
 * initialisation.
 */
#include "engine/core/ComponentRegistry.h"

#include <map>

namespace engine {

namespace {

struct Entry {
    ComponentRegistry::Factory make;
    ComponentRegistry::Reader read;
};

// The transparent std::less<> lets find take a string_view without building a string.
std::map<std::string, Entry, std::less<>>& entries() {
    static std::map<std::string, Entry, std::less<>> map;
    return map;
}

}  // namespace

void ComponentRegistry::Register(std::string typeName, Factory make, Reader read) {
    entries().insert_or_assign(std::move(typeName), Entry{std::move(make), std::move(read)});
}

bool ComponentRegistry::Has(std::string_view typeName) {
    return entries().find(typeName) != entries().end();
}

std::unique_ptr<Component> ComponentRegistry::Make(std::string_view typeName) {
    auto it = entries().find(typeName);
    if (it == entries().end() || !it->second.make) {
        return nullptr;
    }
    return it->second.make();
}

bool ComponentRegistry::Read(std::string_view typeName, Component& component, const nlohmann::json& settings,
                             TemplateContext& ctx) {
    auto it = entries().find(typeName);
    if (it == entries().end()) {
        return false;
    }
    // A type without a reader is still known, so the result stays true.
    if (it->second.read) {
        it->second.read(component, settings, ctx);
    }
    return true;
}

}  // namespace engine
