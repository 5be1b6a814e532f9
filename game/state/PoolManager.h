#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"

namespace engine {
class Template;
}
class Poolable;

/// Object pools, one per template and keyed by the template's name. The first request for a
/// template builds its pool with 5 idle copies; an empty pool grows by one copy per request and
/// never shrinks. Copies find their pool by object name, so every copy is named like its template
/// and a copy whose name has no pool (cleared, or renamed) is destroyed when pushed.
class PoolManager {
public:
    class Pool {
    public:
        const engine::Template* Original() const { return original_; }
        /// Container of the idle copies: "<template name>_Root", placed under "@Pool_Root".
        engine::RectTransform* Root() const { return root_.Get(); }

        void Init(const engine::Template* original, int count);
        /// A new copy of Original at the top of the scene, named exactly like it, with its marker.
        Poolable* Create();
        /// Puts the copy to sleep under Root; nothing for none.
        void Push(Poolable* poolable);
        /// The copy returned last, or a new one when none waits; activated and moved under
        /// `parent` (none: the top of the scene) keeping its world position.
        Poolable* Pop(engine::RectTransform* parent);

        /// Idle copies waiting in this pool.
        int idleCount() const;

    private:
        const engine::Template* original_ = nullptr;
        engine::Weak<engine::RectTransform> root_;
        std::vector<engine::Weak<Poolable>> poolStack;
    };

    /// Creates "@Pool_Root", which survives scene changes, unless it exists.
    void Init();
    void CreatePool(const engine::Template* original, int count);
    /// Back to the pool of the copy's name, at local position 0; destroyed when no such pool exists.
    void Push(Poolable* poolable);
    Poolable* Pop(const engine::Template* original, engine::RectTransform* parent = nullptr);
    /// The template of the pool named `name`, or none.
    const engine::Template* GetOriginal(std::string_view name) const;
    /// Destroys every pool with its idle copies; pools are rebuilt by the next Pop of each template.
    void Clear();

    const Pool* FindPool(std::string_view name) const;
    engine::RectTransform* root() const { return root_.Get(); }

private:
    std::map<std::string, std::unique_ptr<Pool>, std::less<>> poolDict;
    engine::Weak<engine::RectTransform> root_;
};
