#include "game/present/lang/LocalizedText.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/present/lang/Strings.h"

namespace {

std::vector<LocalizedText*>& Live() {
    static std::vector<LocalizedText*> live;
    return live;
}

}  // namespace

LocalizedText::LocalizedText() {
    Live().push_back(this);
}

LocalizedText::~LocalizedText() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void LocalizedText::SetKey(std::string key) {
    key_ = std::move(key);
    Apply();
}

engine::Text* LocalizedText::target() const {
    return gameObject() ? gameObject()->GetComponent<engine::Text>() : nullptr;
}

void LocalizedText::Apply() {
    if (key_.empty()) {
        return;
    }
    if (engine::Text* text = target()) {
        text->SetText(Tr(key_));
        applied_ = text->text();
    }
}

void LocalizedText::RefreshAll() {
    // Walk a snapshot: a rewrite may make or destroy copies.
    const std::vector<LocalizedText*> live = Live();
    for (LocalizedText* c : live) {
        // A text a view has since rewritten is the view's to refresh.
        engine::Text* text = c->target();
        if (text && text->text() == c->applied_) {
            c->Apply();
        }
    }
}

void ReadLocalizedText(LocalizedText& c, const nlohmann::json& settings, engine::TemplateContext& ctx) {
    auto it = settings.is_object() ? settings.find("key") : settings.end();
    if (it == settings.end() || !it->is_string() || it->get<std::string>().empty()) {
        throw std::runtime_error("LocalizedText.key: expected the key of a string table entry");
    }
    std::string key = it->get<std::string>();
    // The Text may come after this component; both exist once the tree is built.
    ctx.Defer([&c, key = std::move(key)]() mutable { c.SetKey(std::move(key)); });
}
