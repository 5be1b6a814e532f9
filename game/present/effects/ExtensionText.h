#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/ui/Text.h"

namespace engine {
class TemplateContext;
}

/// A text that, with m_DisableWordWrap on, never breaks a line at a space: every space it is given
/// becomes a no-break space, so only explicit line breaks wrap it. Reading the text answers what
/// was stored.
class ExtensionText : public engine::Text {
public:
    const char* TypeName() const override { return "ExtensionText"; }

    void SetText(std::string value) override;

    bool m_DisableWordWrap = false;
};

/// Template settings: every setting of "Text" plus "m_DisableWordWrap".
void ReadExtensionText(ExtensionText& text, const nlohmann::json& settings, engine::TemplateContext& ctx);
