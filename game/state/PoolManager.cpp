/*
 * Keeps copies of templates for reuse. Pop finds a pool by the template's name, building it if
 * needed, and hands out an idle copy; Push finds the pool again by the object's own name and parks
 * the copy inactive under that pool's container. The stacks hold weak references, so a copy
 * destroyed elsewhere leaves an empty entry behind, which Pop discards and idleCount passes over.
 */
#include "game/state/PoolManager.h"

#include "engine/core/GameObject.h"
#include "engine/resource/Template.h"
#include "game/state/Poolable.h"

using engine::GameObject;
using engine::RectTransform;

namespace {

/// Moves `object` under `parent` keeping its world position; none means the top of the active scene.
void MoveTo(GameObject* object, RectTransform* parent) {
    object->SetParent(parent ? parent->gameObject() : nullptr, true);
    if (!parent) {
        GameObject::MoveToActiveScene(object);
    }
}

}  // namespace

// Keeps only the pointer, so the template must outlive the pool. The container has to exist before
// the loop, because Push moves each new copy under it.
void PoolManager::Pool::Init(const engine::Template* original, int count) {
    original_ = original;
    root_ = GameObject::Create(original->name() + "_Root")->transform();
    for (int i = 0; i < count; ++i) {
        Push(Create());
    }
}

Poolable* PoolManager::Pool::Create() {
    GameObject* copy = original_->Instantiate(nullptr);
    copy->SetName(original_->name());
    return copy->GetOrAddComponent<Poolable>();
}

void PoolManager::Pool::Push(Poolable* poolable) {
    if (!poolable) {
        return;
    }
    // Pop removes a copy's entry before setting the flag, so copies in use skip the search. A new
    // copy from Init starts idle, is searched for without a match and goes on the stack.
    if (!poolable->isUsing) {
        // Pushing an idle copy again must not put it on the stack twice, or two callers would get it.
        for (const auto& idle : poolStack) {
            if (idle.Get() == poolable) {
                return;
            }
        }
    }
    GameObject* object = poolable->gameObject();
    MoveTo(object, Root());
    object->SetActive(false);
    poolable->isUsing = false;
    poolStack.emplace_back(poolable);
}

Poolable* PoolManager::Pool::Pop(RectTransform* parent) {
    Poolable* poolable = nullptr;
    // A copy destroyed while idle (by a scene reset, say) is skipped, not handed out.
    while (!poolable && !poolStack.empty()) {
        poolable = poolStack.back().Get();
        poolStack.pop_back();
    }
    if (!poolable) {
        poolable = Create();
    }
    GameObject* object = poolable->gameObject();
    object->SetActive(true);
    MoveTo(object, parent);
    poolable->isUsing = true;
    return poolable;
}

int PoolManager::Pool::idleCount() const {
    int n = 0;
    for (const auto& p : poolStack) {
        n += p ? 1 : 0;
    }
    return n;
}

void PoolManager::Init() {
    if (root_) {
        return;
    }
    GameObject* root = GameObject::Create("@Pool_Root");
    GameObject::DontDestroyOnLoad(root);
    root_ = root->transform();
}

void PoolManager::CreatePool(const engine::Template* original, int count) {
    // Pools live under "@Pool_Root"; without it their containers would go with the scene.
    Init();
    auto pool = std::make_unique<Pool>();
    pool->Init(original, count);
    pool->Root()->SetParent(root(), true);
    poolDict.insert_or_assign(original->name(), std::move(pool));
}

void PoolManager::Push(Poolable* poolable) {
    if (!poolable) {
        return;
    }
    GameObject* object = poolable->gameObject();
    auto it = poolDict.find(object->name());
    if (it == poolDict.end()) {
        GameObject::Destroy(object);
        return;
    }
    object->transform()->SetLocalPosition({0, 0, 0});
    it->second->Push(poolable);
}

Poolable* PoolManager::Pop(const engine::Template* original, RectTransform* parent) {
    auto it = poolDict.find(original->name());
    if (it == poolDict.end()) {
        // The new pool starts with 5 idle copies, so 4 are left after this first Pop. The old
        // iterator is still at the end, hence the second lookup.
        CreatePool(original, 5);
        it = poolDict.find(original->name());
    }
    return it->second->Pop(parent);
}

const engine::Template* PoolManager::GetOriginal(std::string_view name) const {
    const Pool* pool = FindPool(name);
    return pool ? pool->Original() : nullptr;
}

const PoolManager::Pool* PoolManager::FindPool(std::string_view name) const {
    auto it = poolDict.find(name);
    return it == poolDict.end() ? nullptr : it->second.get();
}

// Copies handed out under other parents are left alone. One pushed before its pool is rebuilt is
// destroyed; pushed afterwards, it joins the new pool of the same name.
void PoolManager::Clear() {
    if (RectTransform* r = root()) {
        GameObject* rootObject = r->gameObject();
        for (int i = 0; i < rootObject->childCount(); ++i) {
            GameObject::Destroy(rootObject->GetChild(i));
        }
    }
    poolDict.clear();
}
