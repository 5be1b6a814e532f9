#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/resource/TemplateNode.h"

namespace engine {

class GameObject;
class RectTransform;

/// Builds objects from parsed template nodes in three steps, so that behaviours wake only once the
/// whole tree exists and its references are resolved:
///   1. Build: every object and component is created, inactive, and the component settings are read;
///   2. Finish: the readers' deferred lookups run, then each built root takes its own active flag,
///      which runs Awake and OnEnable parents first.
/// A component whose settings cannot be read is reported (file, object path, type) and kept with
/// its defaults; building goes on.
class TemplateBuilder {
public:
    /// `fileName` names the template or scene in messages.
    explicit TemplateBuilder(std::string fileName);
    TemplateBuilder(const TemplateBuilder&) = delete;
    TemplateBuilder& operator=(const TemplateBuilder&) = delete;
    ~TemplateBuilder();

    /// Builds `node` under `parent` (null: a root of the active scene), named `name` when given.
    GameObject* Build(const TemplateNode& node, RectTransform* parent, const std::string* name = nullptr);
    void Finish();

private:
    struct Context;
    void BuildTree(const TemplateNode& node, GameObject& object, Context* ctx, const std::string& path);

    std::string file_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::pair<GameObject*, bool>> roots_;
    std::vector<std::unique_ptr<Context>> contexts_;
    bool finished_ = false;
};

}  // namespace engine
