/*
 * Maintains the scene tree. Parents own their children and objects own their components, while the
 * World owns the roots, so moving an object means handing its unique_ptr from one owner to
 * another. Destruction first marks a subtree dead and frees it later, except in DestroyImmediate.
 * Changes to the tree's shape, components or active state also drop the cached update-walk lists
 * up to the root.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/World.h"

namespace engine {

// The transform is linked by hand rather than through Attach, so each object has it as its first
// component from birth.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<RectTransform>();
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, so that nothing below points at a half-destroyed parent.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, RectTransform* parent) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* raw = owned.get();
    TreeChanged();
    if (parent) {
        GameObject* p = parent->gameObject();
        raw->parent_ = p;
        p->children_.push_back(std::move(owned));
        p->MarkWalkChanged();
        raw->activeInHierarchy_ = p->activeInHierarchy_;
    } else {
        raw->activeInHierarchy_ = true;
        World::Get().AddRoot(std::move(owned), false);
    }
    return raw;
}

void GameObject::Destroy(GameObject* object) {
    if (!object || !object->IsAlive()) {
        return;
    }
    // The whole subtree is marked now, so lookups by name or component type skip it at once, while
    // its memory stays until the World works through its queue.
    object->MarkTreeDestroying();
    World::Get().EnqueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (!component || !component->IsAlive()) {
        return;
    }
    assert(dynamic_cast<RectTransform*>(component) == nullptr && "a transform goes only with its object");
    component->MarkDestroying();
    if (GameObject* owner = component->gameObject()) {
        owner->MarkWalkChanged();
    }
    World::Get().EnqueueDestroy(component);
}

void GameObject::DestroyImmediate(GameObject* object) {
    if (!object) {
        return;
    }
    // Marking finishes before the first destroy callback runs, so a callback that looks at the
    // rest of the subtree already finds it dead. Only then is ownership taken back and the memory
    // freed.
    object->MarkTreeDestroying();
    object->RunTreeDestroy();
    std::unique_ptr<GameObject> owned = object->DetachFromParent();
    owned.reset();
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) {
        return;
    }
    // The World holds only roots, so a nested object takes its whole tree along.
    GameObject* root = object;
    while (root->parent_) {
        root = root->parent_;
    }
    World& world = World::Get();
    if (world.IsPersistentRoot(root)) {
        return;
    }
    world.AddRoot(world.TakeRoot(root), true);
}

void GameObject::MoveToActiveScene(GameObject* object) {
    if (!object) {
        return;
    }
    GameObject* root = object;
    while (root->parent_) {
        root = root->parent_;
    }
    World& world = World::Get();
    if (!world.IsPersistentRoot(root)) {
        return;
    }
    world.AddRoot(world.TakeRoot(root), false);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)].get();
}

// Resolves one name per turn: "Panel/Btn_Close" picks the child Panel, then looks for Btn_Close
// among its children. The first live match at each level is final, so a second sibling called
// Panel is not tried. An empty path gives null.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : node->children_) {
            if (child->IsAlive() && child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return node == this ? nullptr : const_cast<GameObject*>(node);
}

GameObject* GameObject::FindDeep(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->IsAlive() && child->name_ == name) {
            return child.get();
        }
        if (GameObject* found = child->FindDeep(name)) {
            return found;
        }
    }
    return nullptr;
}

int GameObject::GetSiblingIndex() const {
    if (!parent_) {
        // A root's index is its position in whichever World list holds it, so a persistent root
        // and a scene root can have the same index.
        const auto& roots = persistent() ? World::Get().persistentRoots() : World::Get().sceneRoots();
        for (size_t i = 0; i < roots.size(); ++i) {
            if (roots[i].get() == this) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }
    for (size_t i = 0; i < parent_->children_.size(); ++i) {
        if (parent_->children_[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    int from = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == index) {
        return;
    }
    auto owned = std::move(siblings[static_cast<size_t>(from)]);
    // The index is the final position, counted after the removal: in A B C D, moving A to 2 leaves
    // B C D, and inserting at 2 gives B C A D.
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + index, std::move(owned));
    parent_->MarkWalkChanged();
    transform_->Touch();
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

bool GameObject::persistent() const {
    const GameObject* root = this;
    while (root->parent_) {
        root = root->parent_;
    }
    return World::Get().IsPersistentRoot(root);
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (!parent_) {
        return World::Get().TakeRoot(this);
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    assert(it != siblings.end());
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    parent_->MarkWalkChanged();
    parent_ = nullptr;
    return owned;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsDescendantOf(this))) {
        if (newParent == parent_ && parent_ == nullptr) {
            return;
        }
        if (newParent == parent_) {
            return;
        }
        assert(false && "cannot parent an object under itself");
        return;
    }
    // Only the position is kept for worldPositionStays; rotation and scale are not carried over.
    Affine world = transform_->LocalToRoot();
    Vector2 worldPos{world.tx, world.ty};
    // Read before detaching, because persistence is looked up through the root. An object taken
    // out of a persistent tree to stand alone thus becomes a persistent root itself.
    bool persistentBefore = persistent();
    TreeChanged();
    if (parent_) {
        parent_->MarkWalkChanged();
    }
    std::unique_ptr<GameObject> owned = DetachFromParent();
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(owned));
        newParent->MarkWalkChanged();
    } else {
        World::Get().AddRoot(std::move(owned), persistentBefore);
    }
    if (worldPositionStays) {
        transform_->SetCanvasPosition(worldPos);
    }
    transform_->Touch();
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) {
        return;
    }
    activeSelf_ = value;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// An object is active when its own flag and those of its ancestors are set. The recursion stops
// where the result is unchanged, since nothing below can change either: switching a parent off
// leaves a child that was already off, and its subtree, untouched.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    MarkWalkChanged();
    // Parents hear about activation before their children; deactivation reaches children first
    // the same way, which is what views that switch whole panels expect.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (auto* b = components_[i]->AsBehaviour(); b && b->IsAlive()) {
            b->RefreshActive();
        }
        if (activeInHierarchy_ != now) {
            return;  // a callback flipped us again; that call finished the job
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        // Passes the member rather than the local, as a callback in an earlier child may have
        // flipped this object meanwhile.
        children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
    }
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    componentKinds_ |= raw->kinds_;
    MarkWalkChanged();
    // Comes last, so that callbacks set off by the activation can already find the component and
    // its owner.
    if (auto* b = raw->AsBehaviour()) {
        b->RefreshActive();
    }
    return raw;
}

void GameObject::MarkTreeDestroying() {
    MarkDestroying();
    MarkWalkChanged();
    for (auto& c : components_) {
        c->MarkDestroying();
    }
    for (auto& child : children_) {
        child->MarkTreeDestroying();
    }
}

// Children run their destroy callbacks before their parent does. Nothing is freed here, so the
// parent's components still exist while those callbacks run.
void GameObject::RunTreeDestroy() {
    for (auto& child : children_) {
        child->RunTreeDestroy();
    }
    for (auto& c : components_) {
        if (auto* b = c->AsBehaviour()) {
            b->RunDestroy();
        }
        World::Get().NotifyDestroyed(c.get());
    }
    World::Get().NotifyDestroyed(this);
}

void GameObject::MarkWalkChanged() {
    TreeChanged();
    // Goes all the way to the root: an ancestor may have listed this branch as having no work, and
    // a list left valid up there would hide new work here from the update walk.
    for (GameObject* o = this; o; o = o->parent_) {
        o->walkListed_ = false;
    }
}

void GameObject::RemoveDeadComponents() {
    MarkWalkChanged();
    std::erase_if(components_, [](const auto& c) { return !c->IsAlive(); });
    // Several components may share a kind bit, so the bits of a removed one cannot simply be
    // cleared; the mask is rebuilt from the survivors.
    componentKinds_ = 0;
    for (const auto& c : components_) {
        componentKinds_ |= c->kinds_;
    }
}

}  // namespace engine
