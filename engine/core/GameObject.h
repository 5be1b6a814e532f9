#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace engine {

/// A node of the scene tree: a name, a tag, a layer, an active flag, ordered children and components.
/// Objects are owned by their parent (roots by the World); destroy them with GameObject::Destroy,
/// which takes effect at the end of the frame.
class GameObject : public Object {
public:
    /// Creates an object under `parent`, or as a root of the active scene when parent is null.
    static GameObject* Create(std::string name, RectTransform* parent = nullptr);
    /// Marks the object and its subtree for destruction at the end of the frame.
    static void Destroy(GameObject* object);
    /// Marks one component for destruction at the end of the frame.
    static void Destroy(Component* component);
    /// Destroys at once (scene unload, tests). Pointers to the subtree become invalid.
    static void DestroyImmediate(GameObject* object);
    /// Moves a root object out of the active scene so it survives scene changes.
    static void DontDestroyOnLoad(GameObject* object);
    /// The opposite: moves the object's root back into the active scene, so it goes with the scene.
    static void MoveToActiveScene(GameObject* object);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    /// A rename is a tree change: lookups by name may now find something else.
    void SetName(std::string name) {
        name_ = std::move(name);
        TreeChanged();
    }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    RectTransform* transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    /// Direct child by name, or a path of names separated by '/' ("Panel/Btn_Close").
    GameObject* Find(std::string_view path) const;
    /// First descendant (depth first, parents first) with the name, active or not.
    GameObject* FindDeep(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Reparents; with worldPositionStays the world position is kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    bool IsDescendantOf(const GameObject* ancestor) const;
    /// True when the object lives outside the scenes and survives scene changes.
    bool persistent() const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    /// Adds an already constructed component (the template loader uses this).
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        if (!MayHave<T>()) {
            return nullptr;
        }
        for (const auto& c : components_) {
            if (auto* t = ComponentCast<T>(c.get()); t && c->IsAlive()) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) {
            return t;
        }
        return AddComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) {
            return;
        }
        if (MayHave<T>()) {
            for (const auto& c : components_) {
                if (auto* t = ComponentCast<T>(c.get()); t && c->IsAlive()) {
                    out.push_back(t);
                }
            }
        }
        for (const auto& child : children_) {
            child->GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Calls fn(T&) for each live, enabled component of T's kind here (see KindOf), first to last
    /// or last to first, until fn answers false; answers whether it went through them all. An
    /// object with none of the kind is passed over without a look at its components, which is what
    /// keeps the UI's walks over the whole tree cheap.
    template <class T, class Fn>
    bool ForEachEnabledOfKind(Fn&& fn, bool lastFirst = false) const {
        if (!MayHaveKind(T::Kind())) {
            return true;
        }
        const size_t n = components_.size();
        for (size_t k = 0; k < n; ++k) {
            auto* t = KindOf<T>(components_[lastFirst ? n - 1 - k : k].get());
            if (t && t->IsAlive() && t->enabled() && !fn(*t)) {
                return false;
            }
        }
        return true;
    }
    /// The first live, enabled component of T's kind here, or null.
    template <class T>
    T* FirstEnabledOfKind() const {
        T* found = nullptr;
        ForEachEnabledOfKind<T>([&found](T& t) {
            found = &t;
            return false;
        });
        return found;
    }

    /// Calls fn(GameObject&) for this object and every descendant, parents first.
    template <class Fn>
    void ForEachInTree(Fn&& fn) {
        fn(*this);
        for (size_t i = 0; i < children_.size(); ++i) {
            children_[i]->ForEachInTree(fn);
        }
    }

private:
    friend class World;
    friend class RectTransform;
    friend class Behaviour;
    explicit GameObject(std::string name);
    /// Whether a component of the kind `bit` (see KindOf) may be here: false means none is. Dead
    /// components may still count until they are removed.
    bool MayHaveKind(uint32_t bit) const { return (componentKinds_ & bit) != 0; }
    /// False when no component here can be a T: T (or a base of it) has a kind bit none of them
    /// carries. Every component could be a T when T has no kind.
    template <class T>
    bool MayHave() const {
        if constexpr (requires { T::Kind(); }) {
            return MayHaveKind(T::Kind());
        } else {
            return true;
        }
    }
    /// A change in this subtree: bumps the tree version and has the update walk list this object
    /// and its ancestors anew.
    void MarkWalkChanged();
    Component* Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    std::unique_ptr<GameObject> DetachFromParent();
    void MarkTreeDestroying();
    void RunTreeDestroy();
    void RemoveDeadComponents();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    /// What the update walk found here: the components and the children (by index) with work.
    /// They hold while `walkListed_` does; every change that could give this subtree new work or
    /// move those indices clears it here and on every ancestor (MarkWalkChanged).
    std::vector<uint32_t> busyComponents_;
    std::vector<uint32_t> busyChildren_;
    bool walkListed_ = false;
    GameObject* parent_ = nullptr;
    RectTransform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentKinds_ = 0;  // the kinds of the components, or'd
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace engine
