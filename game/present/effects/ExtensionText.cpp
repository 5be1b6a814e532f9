/*
 * Swaps spaces for no-break spaces before the base Text gets them. The template reader sets the
 * flag on the component, then hands all the settings to the "Text" reader.
 */
#include "game/present/effects/ExtensionText.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/ComponentRegistry.h"

namespace {

constexpr const char* kNoBreakSpace = "\xC2\xA0";

std::string WithoutBreakingSpaces(const std::string& text) {
    std::string out;
    // A space grows from one byte to two, so a quarter extra is enough for text in which up to one
    // byte in four is a space.
    out.reserve(text.size() + text.size() / 4);
    // Going byte by byte works for UTF-8, since no multi-byte character contains the space byte.
    for (char c : text) {
        if (c == ' ') {
            out += kNoBreakSpace;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

void ExtensionText::SetText(std::string value) {
    if (m_DisableWordWrap) {
        value = WithoutBreakingSpaces(value);
    }
    engine::Text::SetText(std::move(value));
}

void ReadExtensionText(ExtensionText& text, const nlohmann::json& settings, engine::TemplateContext& ctx) {
    // The flag first: the text reader sets the text last, and it must arrive already converted.
    if (settings.is_object()) {
        if (auto it = settings.find("m_DisableWordWrap"); it != settings.end()) {
            if (!it->is_boolean()) {
                throw std::runtime_error("ExtensionText.m_DisableWordWrap: expected true or false");
            }
            text.m_DisableWordWrap = it->get<bool>();
        }
    }
    engine::ComponentRegistry::Read("Text", text, settings, ctx);
}
