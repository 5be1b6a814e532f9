/*
 * Turns template JSON into a TemplateNode tree. Both entry points lead to one ParseNode, which
 * first lets ParseEmbedded copy in the root of a referenced template, then lays the object's own
 * fields over that copy and recurses into its children. Faults go through Fail, which leaves a
 * message in error_, and callers hand the false straight up, so parsing ends at the first fault
 * and the output node may be half filled.
 */
#include "engine/resource/TemplateParser.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Layers.h"
#include "engine/resource/Template.h"

namespace engine {

using nlohmann::json;

namespace {

// The length must match exactly. On false, `out` may be partly written: [1, "a"] has already
// stored the 1. Callers therefore read into a local array first.
bool ReadNumbers(const json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

// An empty parent means the root, which gets no leading slash: "Popup", then "Popup/Icon".
std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

TemplateParser::TemplateParser(std::string fileName, EmbedLoader loader)
    : file_(std::move(fileName)), loader_(std::move(loader)) {}

// "UI/Card" becomes "Prefabs/UI/Card"; a reference that already has the prefix is returned
// unchanged.
std::string TemplateParser::EmbedPath(std::string_view reference) {
    if (reference.starts_with("Prefabs/")) {
        return std::string(reference);
    }
    return "Prefabs/" + std::string(reference);
}

// Returns false so that callers can report and leave in one statement.
bool TemplateParser::Fail(const std::string& objectPath, const std::string& message) {
    error_ = file_ + ": object \"" + objectPath + "\": " + message;
    return false;
}

bool TemplateParser::ParseRect(const json& j, const std::string& objectPath, TemplateRect& out) {
    if (!j.is_object()) {
        return Fail(objectPath, "\"rect\" must be an object");
    }
    struct Vec2Field {
        const char* key;
        TemplateRect::Field bit;
        Vector2* value;
    };
    // Ties each key to its bit and to its field in `out`, so value and bit are set together; a
    // value without its bit would be ignored by Merge and ApplyTo.
    const Vec2Field vec2s[] = {
        {"anchorMin", TemplateRect::AnchorMin, &out.anchorMin},
        {"anchorMax", TemplateRect::AnchorMax, &out.anchorMax},
        {"pivot", TemplateRect::Pivot, &out.pivot},
        {"anchoredPosition", TemplateRect::AnchoredPosition, &out.anchoredPosition},
        {"sizeDelta", TemplateRect::SizeDelta, &out.sizeDelta},
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (const Vec2Field& f : vec2s) {
            if (key == f.key) {
                float v[2];
                if (!ReadNumbers(it.value(), v, 2)) {
                    return Fail(objectPath, "rect." + key + " must be an array of 2 numbers");
                }
                *f.value = {v[0], v[1]};
                out.set |= f.bit;
                known = true;
            }
        }
        if (known) {
            continue;
        }
        if (key == "rotation" || key == "scale") {
            float v[3];
            if (!ReadNumbers(it.value(), v, 3)) {
                return Fail(objectPath, "rect." + key + " must be an array of 3 numbers");
            }
            if (key == "rotation") {
                out.rotation = {v[0], v[1], v[2]};
                out.set |= TemplateRect::Rotation;
            } else {
                out.scale = {v[0], v[1], v[2]};
                out.set |= TemplateRect::Scale;
            }
        } else if (key == "stretch") {
            if (!it.value().is_boolean()) {
                return Fail(objectPath, "rect.stretch must be true or false");
            }
            // nlohmann::json iterates object keys in sorted order, so "stretch" comes after the
            // anchors and "sizeDelta", whose bits are then already set. With "sizeDelta": [0, 50]
            // beside it, the anchors become (0, 0) and (1, 1) and the size stays (0, 50). A false
            // value sets nothing.
            if (it.value().get<bool>()) {
                // Fill the parent; explicit anchors or size given beside it still win.
                if (!(out.set & TemplateRect::AnchorMin)) {
                    out.anchorMin = {0, 0};
                    out.set |= TemplateRect::AnchorMin;
                }
                if (!(out.set & TemplateRect::AnchorMax)) {
                    out.anchorMax = {1, 1};
                    out.set |= TemplateRect::AnchorMax;
                }
                if (!(out.set & TemplateRect::SizeDelta)) {
                    out.sizeDelta = {0, 0};
                    out.set |= TemplateRect::SizeDelta;
                }
            }
        } else {
            return Fail(objectPath, "unknown rect field \"" + key + "\"");
        }
    }
    return true;
}

// Appends to what `out` already holds: components listed beside "template" join the embedded ones,
// and a type present in both ends up twice.
bool TemplateParser::ParseComponents(const json& j, const std::string& objectPath, TemplateNode& out) {
    if (!j.is_array()) {
        return Fail(objectPath, "\"components\" must be an array");
    }
    for (const json& c : j) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            return Fail(objectPath, "every component must be an object with a \"type\" text");
        }
        std::string type = c["type"].get<std::string>();
        // Checked while parsing, so an unregistered type rejects the whole template before any
        // object is created.
        if (!ComponentRegistry::Has(type)) {
            return Fail(objectPath, "unknown component type \"" + type + "\"");
        }
        nlohmann::json settings = c;
        settings.erase("type");
        out.components.push_back({std::move(type), std::move(settings)});
    }
    return true;
}

bool TemplateParser::ParseChildren(const json& j, const std::string& objectPath, TemplateNode& out) {
    if (!j.is_array()) {
        return Fail(objectPath, "\"children\" must be an array");
    }
    // An embedded node may already have children; the ones listed here follow them.
    out.children.reserve(out.children.size() + j.size());
    for (const json& child : j) {
        TemplateNode node;
        // Parsed into a local node, so a child that fails is not added.
        if (!ParseNode(child, objectPath, node)) {
            return false;
        }
        out.children.push_back(std::move(node));
    }
    return true;
}

bool TemplateParser::ParseEmbedded(const json& j, const std::string& parentPath, TemplateNode& out) {
    const json& ref = j["template"];
    // Used for messages only. A name that is not a text is passed over here and rejected later by
    // ParseNode.
    std::string shownName = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    std::string objectPath = Join(parentPath, shownName.empty() ? "<template>" : shownName);
    if (!ref.is_string() || ref.get<std::string>().empty()) {
        return Fail(objectPath, "\"template\" must be a template path");
    }
    std::string why;
    // Without a loader, embedding fails like a missing template, and the message then gives no
    // reason.
    const Template* embedded = loader_ ? loader_(EmbedPath(ref.get<std::string>()), &why) : nullptr;
    if (!embedded) {
        return Fail(objectPath, "cannot embed template \"" + ref.get<std::string>() + "\"" +
                                    (why.empty() ? "" : ": " + why));
    }
    // A full copy of the tree, so the fields laid over it change this node and leave the loaded
    // template as it was.
    out = embedded->root();
    out.embeddedRoot = true;
    if (shownName.empty()) {
        objectPath = Join(parentPath, out.name);
    }
    return true;
}

bool TemplateParser::ParseNode(const json& j, const std::string& parentPath, TemplateNode& out) {
    return ParseNode(j, parentPath, nullptr, out);
}

bool TemplateParser::ParseRoot(const json& j, const std::string& rootName, TemplateNode& out) {
    // The empty parent path marks the root, which may leave out "name" because rootName is forced
    // on it.
    return ParseNode(j, "", &rootName, out);
}

bool TemplateParser::ParseNode(const json& j, const std::string& parentPath, const std::string* forcedName,
                               TemplateNode& out) {
    if (!j.is_object()) {
        return Fail(parentPath.empty() ? "<root>" : parentPath + "/<child>",
                    "an object must be a JSON object");
    }
    bool embedded = j.contains("template");
    // Has to run before any other field is read, since it replaces the whole of `out` and would
    // wipe values set earlier.
    if (embedded && !ParseEmbedded(j, parentPath, out)) {
        return false;
    }
    std::string objectPath;
    // An embedded object without a "name" keeps the name of the template's root; other children
    // must give one.
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) {
            return Fail(Join(parentPath, "<unnamed>"), "\"name\" must be a text");
        }
        out.name = it->get<std::string>();
    } else if (!embedded && !parentPath.empty()) {
        return Fail(parentPath + "/<unnamed>", "an object needs a \"name\"");
    }
    // Wins over both the file's own "name" and an embedded root's name.
    if (forcedName) {
        out.name = *forcedName;
    }
    // Built only now that the name is final, because the messages below and the paths of the
    // children start from it.
    objectPath = Join(parentPath, out.name);

    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "name" || key == "template") {
            continue;
        } else if (key == "active") {
            if (!v.is_boolean()) {
                return Fail(objectPath, "\"active\" must be true or false");
            }
            out.active = v.get<bool>();
        } else if (key == "tag") {
            if (!v.is_string()) {
                return Fail(objectPath, "\"tag\" must be a text");
            }
            out.tag = v.get<std::string>();
        } else if (key == "layer") {
            if (v.is_string()) {
                // A negative answer means that no layer has this name.
                int layer = Layers::NameToLayer(v.get<std::string>());
                if (layer < 0) {
                    return Fail(objectPath, "unknown layer \"" + v.get<std::string>() + "\"");
                }
                out.layer = layer;
            } else if (v.is_number_integer() && v.get<long long>() >= 0 &&
                       v.get<long long>() < Layers::kCount) {
                out.layer = v.get<int>();
            } else {
                return Fail(objectPath, "\"layer\" must be a layer name or a whole number from 0 to 31");
            }
        } else if (key == "rect") {
            // Parsed into a fresh rect, so "stretch" yields only to fields given in this same
            // object. If the embedded root had a size of (200, 80), "stretch": true alone still
            // makes it (0, 0), while its pivot is kept by the merge.
            TemplateRect rect;
            if (!ParseRect(v, objectPath, rect)) {
                return false;
            }
            out.rect.Merge(rect);
        } else if (key == "components") {
            if (!ParseComponents(v, objectPath, out)) {
                return false;
            }
        } else if (key == "children") {
            if (!ParseChildren(v, objectPath, out)) {
                return false;
            }
        } else {
            // Unknown keys are errors, so a misspelled field is reported and not silently dropped.
            return Fail(objectPath, "unknown field \"" + key + "\"");
        }
    }
    return true;
}

}  // namespace engine
