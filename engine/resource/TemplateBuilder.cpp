/*
 * Creates live objects from template nodes. Build makes an inactive root and BuildTree fills it
 * depth first, while component readers queue lookups through their Context into deferred_. Finish
 * runs that queue and then activates the roots whose node asked for it. The destructor calls
 * Finish when nobody has, so built roots don't stay asleep.
 */
#include "engine/resource/TemplateBuilder.h"

#include <exception>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

// What a component reader sees of the tree: paths resolve from rootObject, and an empty path means
// that object itself.
struct TemplateBuilder::Context final : TemplateContext {
    TemplateBuilder* builder;
    GameObject* rootObject;

    Context(TemplateBuilder* b, GameObject* r) : builder(b), rootObject(r) {}
    GameObject* root() const override { return rootObject; }
    GameObject* FindByPath(std::string_view path) const override {
        if (path.empty()) {
            return rootObject;
        }
        return rootObject->Find(path);
    }
    void Defer(std::function<void()> fn) override { builder->deferred_.push_back(std::move(fn)); }
};

TemplateBuilder::TemplateBuilder(std::string fileName) : file_(std::move(fileName)) {}

TemplateBuilder::~TemplateBuilder() {
    if (!finished_) {
        Finish();
    }
}

GameObject* TemplateBuilder::Build(const TemplateNode& node, RectTransform* parent, const std::string* name) {
    GameObject* object = GameObject::Create(name ? *name : node.name, parent);
    // Inactive before anything is attached, so no behaviour wakes while the tree is half built.
    object->SetActive(false);
    // Held by unique_ptr so the address stays valid while contexts_ grows; contexts are kept until
    // the builder dies.
    Context* ctx = contexts_.emplace_back(std::make_unique<Context>(this, object)).get();
    BuildTree(node, *object, ctx, object->name());
    roots_.emplace_back(object, node.active);
    return object;
}

void TemplateBuilder::BuildTree(const TemplateNode& node, GameObject& object, Context* ctx,
                                const std::string& path) {
    if (node.tag != "Untagged") {
        object.SetTag(node.tag);
    }
    object.SetLayer(node.layer);
    node.rect.ApplyTo(*object.transform());

    // The node's children do not exist yet here, so a reader that refers to one has to Defer the
    // lookup.
    for (const TemplateComponent& spec : node.components) {
        std::unique_ptr<Component> made = ComponentRegistry::Make(spec.type);
        if (!made) {
            log::Error(file_ + ": object \"" + path + "\": unknown component type \"" + spec.type + "\"");
            continue;
        }
        Component* component = object.AddComponent(std::move(made));
        // A throwing reader costs only its own settings: the component stays attached and the loop
        // goes on.
        try {
            ComponentRegistry::Read(spec.type, *component, spec.settings, *ctx);
        } catch (const std::exception& e) {
            log::Error(file_ + ": object \"" + path + "\": settings of " + spec.type +
                       " cannot be read: " + e.what());
        }
    }

    for (const TemplateNode& childNode : node.children) {
        GameObject* child = GameObject::Create(childNode.name, object.transform());
        if (!childNode.active) {
            child->SetActive(false);
        }
        Context* childCtx = ctx;
        // From here down, references start at the embedded root, including those of components the
        // outer template added to it.
        if (childNode.embeddedRoot) {
            childCtx = contexts_.emplace_back(std::make_unique<Context>(this, child)).get();
        }
        BuildTree(childNode, *child, childCtx, path + "/" + childNode.name);
    }
}

void TemplateBuilder::Finish() {
    finished_ = true;
    // A deferred lookup may defer again; run until none is left.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        // Moved out before the call, because a nested Defer can reallocate deferred_ and would
        // destroy the function while it runs. Indexing survives that growth too.
        auto fn = std::move(deferred_[i]);
        try {
            fn();
        } catch (const std::exception& e) {
            log::Error(file_ + ": a component reference cannot be resolved: " + e.what());
        }
    }
    deferred_.clear();
    for (auto& [object, active] : roots_) {
        // Waking an earlier root or a deferred call may have destroyed this one.
        if (active && object->IsAlive()) {
            object->SetActive(true);
        }
    }
    roots_.clear();
}

}  // namespace engine
