/*
 * Holds the object trees by their roots, runs the behaviours in them, swaps scenes and deletes
 * what has died. Destruction and scene changes are requested first and carried out later:
 * FlushDestroyed works off a queue of raw pointers, and ProcessPendingSceneLoad acts on a stored
 * name. Since those pointers lead into the trees, the queue is flushed before a whole root list is
 * torn down. UpdateTree notes on each node which components and children had work, and visits just
 * those until the node's flag is cleared.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/FrameDemand.h"
#include "engine/log/Log.h"

namespace engine {

World& World::Get() {
    static World world;
    return world;
}

void World::AddRoot(std::unique_ptr<GameObject> root, bool persistent) {
    Object::TreeChanged();
    root->parent_ = nullptr;
    (persistent ? persistentRoots_ : sceneRoots_).push_back(std::move(root));
}

// Hands ownership back to the caller, so dropping the result deletes the tree. Null means the
// object is in neither root list, for example because it is a child.
std::unique_ptr<GameObject> World::TakeRoot(GameObject* root) {
    Object::TreeChanged();
    for (auto* list : {&sceneRoots_, &persistentRoots_}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& r) { return r.get() == root; });
        if (it != list->end()) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            list->erase(it);
            return owned;
        }
    }
    return nullptr;
}

bool World::IsPersistentRoot(const GameObject* root) const {
    return std::any_of(persistentRoots_.begin(), persistentRoots_.end(),
                       [&](const auto& r) { return r.get() == root; });
}

namespace {

// Depth first, a node before its children. An inactive or dying node hides its whole subtree, even
// a child with the right name.
GameObject* FindActiveByName(GameObject& node, std::string_view name) {
    if (!node.activeInHierarchy() || !node.IsAlive()) {
        return nullptr;
    }
    if (node.name() == name) {
        return &node;
    }
    for (const auto& child : node.children()) {
        if (GameObject* found = FindActiveByName(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

template <class Fn>
void VisitActive(GameObject& node, Fn& fn) {
    if (!node.activeInHierarchy() || !node.IsAlive()) {
        return;
    }
    fn(node);
    for (size_t i = 0; i < node.children().size(); ++i) {
        VisitActive(*node.children()[i], fn);
    }
}

}  // namespace

GameObject* World::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        GameObject* found = nullptr;
        ForEachRoot([&](GameObject& root) {
            // Root names need not be unique: if the first match has no active object at the rest
            // of the path, later roots of the same name are still tried. For "@UI_Root/Popup" the
            // root must be named "@UI_Root", and "Popup" is looked up from there.
            if (!found && root.activeInHierarchy() && root.IsAlive() && root.name() == first) {
                GameObject* leaf = root.Find(nameOrPath.substr(slash + 1));
                if (leaf && leaf->activeInHierarchy()) {
                    found = leaf;
                }
            }
        });
        return found;
    }
    GameObject* found = nullptr;
    ForEachRoot([&](GameObject& root) {
        if (!found) {
            found = FindActiveByName(root, nameOrPath);
        }
    });
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    // The walk cannot be stopped early, so the `found` test is what keeps the first match,
    // persistent roots before scene roots.
    auto fn = [&](GameObject& o) {
        if (!found && o.CompareTag(tag)) {
            found = &o;
        }
    };
    ForEachRoot([&](GameObject& root) { VisitActive(root, fn); });
    return found;
}

// Appends to `out` without clearing it; a caller reusing a vector must empty it first.
void World::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    auto fn = [&](GameObject& o) {
        if (o.CompareTag(tag)) {
            out.push_back(&o);
        }
    };
    ForEachRoot([&](GameObject& root) { VisitActive(root, fn); });
}

// Only stores the name. A second request before the change happens replaces the first, and an
// empty name counts as no request.
void World::LoadScene(std::string name) {
    pendingScene_ = std::move(name);
}

void World::DestroyRootsNow(std::vector<std::unique_ptr<GameObject>>& roots) {
    // Take the whole list first: OnDestroy handlers may create or find objects.
    std::vector<std::unique_ptr<GameObject>> dying = std::move(roots);
    roots.clear();
    // Every root is marked before any handler runs, so a handler that looks at another root of the
    // list already sees it as dying. Memory is freed only after the last handler.
    for (auto& root : dying) {
        root->MarkTreeDestroying();
    }
    for (auto& root : dying) {
        root->RunTreeDestroy();
    }
    dying.clear();
}

void World::ProcessPendingSceneLoad() {
    if (pendingScene_.empty()) {
        return;
    }
    // The request is taken out before any other code runs, so a LoadScene made by a destroy
    // handler, the loader or a callback stays pending for the next call.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    FlushDestroyed();
    DestroyRootsNow(sceneRoots_);
    // Set before the loader runs, so the loader can already read the new name; it stays set when
    // loading fails.
    activeScene_ = name;
    if (!sceneLoader_) {
        log::Error("No scene loader is set; cannot load scene " + name);
    } else if (!sceneLoader_(name)) {
        log::Error("Failed to load scene : " + name);
    }
    // Moved out first, so a callback that registers another one adds to the fresh list, for the
    // scene after this one, and does not disturb this loop. They run after a failed load too.
    auto callbacks = std::move(sceneLoadedCallbacks_);
    sceneLoadedCallbacks_.clear();
    for (auto& fn : callbacks) {
        fn();
    }
}

// Components run before children. The first walk tries everything and records the indices that had
// work: if only component 1 of three has an Update of its own, later walks run just that one. The
// answer tells the parent whether to list this node in turn.
bool World::UpdateTree(GameObject& node) {
    if (!node.activeInHierarchy() || !node.IsAlive()) {
        return false;  // nothing runs here until it is activated, which marks it changed
    }
    std::vector<uint32_t>& busyComponents = node.busyComponents_;
    std::vector<uint32_t>& busyChildren = node.busyChildren_;
    const bool listed = node.walkListed_;
    if (listed && busyComponents.empty() && busyChildren.empty()) {
        return false;  // every behaviour below has started and none has an Update of its own
    }
    // A change inside this subtree from here on clears the flag again: the lists made below then
    // do not hold, and a walk along the old ones goes on one by one.
    node.walkListed_ = true;
    bool busy = false;
    const auto& components = node.components();
    // Start and Update of one component when it is a behaviour with work; answers whether it has
    // an Update of its own.
    auto run = [&components](size_t i) {
        // A behaviour with `emptyUpdate_` set still gets through while it has not started, as its
        // Start is due; after that it is skipped.
        auto* b = components[i]->AsBehaviour();
        // The object is active (above), so active-and-enabled is enabled and alive here.
        if (!b || !b->enabled_ || !b->IsAlive() || (b->started_ && b->emptyUpdate_)) {
            return false;
        }
        RunStartAndUpdate(*b);
        if (b->emptyUpdate_) {
            return false;
        }
        if (!b->updateOnDemand_) {
            FrameDemand::Continuous();
        }
        return true;
    };
    if (listed) {
        for (size_t k = 0; k < busyComponents.size(); ++k) {
            const size_t i = busyComponents[k];
            // The call stands left of `||` on purpose: the other way round, one busy component
            // would keep the later ones from running.
            busy = run(i) || busy;
            if (!node.activeInHierarchy()) {
                // The walk was cut short, so nothing is known about the rest; true keeps the
                // parent from dropping this node as idle.
                return true;
            }
            // The component just run changed the tree, so the old indices no longer hold. With a
            // list of 0 and 3, a change made by 0 means 1, 2, 3 and onwards are each tried. The
            // flag stays false, so the next walk builds new lists.
            if (!node.walkListed_) {
                for (size_t j = i + 1; j < components.size(); ++j) {
                    busy = run(j) || busy;
                    if (!node.activeInHierarchy()) {
                        return true;
                    }
                }
                break;
            }
        }
    } else {
        busyComponents.clear();
        for (size_t i = 0; i < components.size(); ++i) {
            if (run(i)) {
                busyComponents.push_back(static_cast<uint32_t>(i));
                busy = true;
            }
            if (!node.activeInHierarchy()) {
                return true;
            }
        }
    }
    const auto& children = node.children();
    // Also false when a component above cleared the flag; the children are then all walked and
    // listed afresh.
    if (listed && node.walkListed_) {
        for (size_t k = 0; k < busyChildren.size(); ++k) {
            const size_t i = busyChildren[k];
            busy = UpdateTree(*children[i]) || busy;
            if (!node.walkListed_) {
                for (size_t j = i + 1; j < children.size(); ++j) {
                    busy = UpdateTree(*children[j]) || busy;
                }
                break;
            }
        }
    } else {
        busyChildren.clear();
        for (size_t i = 0; i < children.size(); ++i) {
            if (UpdateTree(*children[i])) {
                busyChildren.push_back(static_cast<uint32_t>(i));
                busy = true;
            }
        }
    }
    return busy;
}

void World::RunStartAndUpdate(Behaviour& b) {
    if (!b.started_) {
        // Set before the call, so Start cannot run twice if it leads back here. Start may also
        // disable or destroy its own behaviour, in which case Update is skipped.
        b.started_ = true;
        b.Start();
        if (!b.isActiveAndEnabled()) {
            return;
        }
    }
    b.Update();
}

// Counts by index and reads the size again each turn, because a Start or Update may add roots and
// make the vector reallocate. A root appended to the list being walked is still reached in this
// pass.
void World::UpdateBehaviours() {
    for (size_t i = 0; i < persistentRoots_.size(); ++i) {
        UpdateTree(*persistentRoots_[i]);
    }
    for (size_t i = 0; i < sceneRoots_.size(); ++i) {
        UpdateTree(*sceneRoots_[i]);
    }
}

void World::FlushDestroyed() {
    // Handlers may destroy more objects. Those land in the queue, not in the batch being worked
    // on, and get a round of their own.
    while (!destroyQueue_.empty()) {
        // Keep only the topmost dying objects: a dying child goes with its dying parent. Decide this
        // before anything is deleted, while every queued pointer is still valid.
        destroyScratch_.clear();
        std::swap(destroyScratch_, destroyQueue_);
        std::vector<Object*>& batch = destroyScratch_;
        auto coveredByParent = [](Object* o) {
            GameObject* owner = nullptr;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                owner = go->parent();
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                owner = c->gameObject();
            }
            return owner && !owner->IsAlive();
        };
        std::erase_if(batch, coveredByParent);
        // Sorting by address brings duplicates together, so an object queued twice is destroyed
        // once. It also means handlers do not run in the order of the destroy requests.
        std::sort(batch.begin(), batch.end());
        batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
        for (Object* o : batch) {
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                go->RunTreeDestroy();
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (auto* b = c->AsBehaviour()) {
                    b->RunDestroy();
                }
                NotifyDestroyed(c);
            }
        }
        for (Object* o : batch) {
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                go->DetachFromParent().reset();
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                c->gameObject()->RemoveDeadComponents();
            }
        }
    }
}

void World::Reset() {
    FlushDestroyed();
    DestroyRootsNow(sceneRoots_);
    DestroyRootsNow(persistentRoots_);
    // Drops whatever handlers queued during the teardown, since those pointers may lead into trees
    // that are now gone. The scene loader and the hooks stay registered.
    destroyQueue_.clear();
    pendingScene_.clear();
    activeScene_.clear();
    sceneLoadedCallbacks_.clear();
}

void World::NotifyDestroyed(Object* object) {
    for (ObjectHook hook : destroyHooks_) {
        hook(object);
    }
}

void World::NotifyDisabled(Behaviour* behaviour) {
    for (BehaviourHook hook : disableHooks_) {
        hook(behaviour);
    }
}

}  // namespace engine
