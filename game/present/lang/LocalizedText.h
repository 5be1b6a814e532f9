#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class TemplateContext;
class Text;
}  // namespace engine

/// Gives the Text on its object the current language's text of `key`: once the template copy is
/// built (before any view binds it) and again whenever the language changes. A template writes it
/// beside the text it names: {"type": "LocalizedText", "key": "Popup_Pause.Text_Title"},
/// {"type": "Text", "text": "일시정지", …}; the Text keeps its Korean text so the template reads as
/// the screen looks.
class LocalizedText : public engine::Component {
public:
    LocalizedText();
    ~LocalizedText() override;
    LocalizedText(const LocalizedText&) = delete;
    LocalizedText& operator=(const LocalizedText&) = delete;

    const char* TypeName() const override { return "LocalizedText"; }

    const std::string& key() const { return key_; }
    void SetKey(std::string key);
    /// Writes the key's text into the Text on this object (none: nothing happens).
    void Apply();
    engine::Text* target() const;

    /// Apply on every live copy whose text still is the one it wrote (a view that rewrote its
    /// text refreshes it itself).
    static void RefreshAll();

private:
    std::string key_;
    std::string applied_;
};

/// Template settings: "key" (required, a text).
void ReadLocalizedText(LocalizedText& c, const nlohmann::json& settings, engine::TemplateContext& ctx);
