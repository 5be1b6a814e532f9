#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/resource/TemplateNode.h"

namespace engine {

class Template;

/// Turns the JSON of a template or scene file into TemplateNodes, checking every field and every
/// component type against the registry. Stops at the first fault and describes it with the file and
/// the object's path ("Prefabs/UI/Popup/Popup_Shop.json: object Popup_Shop/Panel: ...").
class TemplateParser {
public:
    /// Loads a template that another one embeds ("template": "UI/SubItem/Alarm"); null with a reason.
    using EmbedLoader = std::function<const Template*(const std::string& path, std::string* error)>;

    TemplateParser(std::string fileName, EmbedLoader loader);

    /// Parses one object and its subtree. `parentPath` is the path of the parent object ("" for a root).
    bool ParseNode(const nlohmann::json& j, const std::string& parentPath, TemplateNode& out);
    /// Parses a template file's root, which is named after the file whatever the file says.
    bool ParseRoot(const nlohmann::json& j, const std::string& rootName, TemplateNode& out);
    /// The description of the fault after a failed parse.
    const std::string& error() const { return error_; }

    /// "UI/SubItem/Alarm" and "Prefabs/UI/SubItem/Alarm" both name "Prefabs/UI/SubItem/Alarm".
    static std::string EmbedPath(std::string_view reference);

private:
    bool Fail(const std::string& objectPath, const std::string& message);
    bool ParseRect(const nlohmann::json& j, const std::string& objectPath, TemplateRect& out);
    bool ParseComponents(const nlohmann::json& j, const std::string& objectPath, TemplateNode& out);
    bool ParseChildren(const nlohmann::json& j, const std::string& objectPath, TemplateNode& out);
    bool ParseNode(const nlohmann::json& j, const std::string& parentPath, const std::string* forcedName,
                   TemplateNode& out);
    bool ParseEmbedded(const nlohmann::json& j, const std::string& parentPath, TemplateNode& out);

    std::string file_;
    EmbedLoader loader_;
    std::string error_;
};

}  // namespace engine
