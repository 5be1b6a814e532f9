#include "engine/ui/UiDrawList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {

namespace {

struct State {
    Rect clip;
    bool clipped = false;
    float alpha = 1;
    bool blocks = true;
};

struct Layer {
    const Canvas* canvas;
    int order;
    std::vector<int> path;  // hierarchy position, for ties
};

Rect RootBounds(const RectTransform* rt) {
    Vector2 c[4];
    rt->GetRootCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

template <class T>
T* EnabledComponent(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive() && t->enabled()) {
            return t;
        }
    }
    return nullptr;
}

/// What the groups of one object do to the state passed down.
void ApplyGroups(const GameObject& o, State& s) {
    for (const auto& c : o.components()) {
        auto* g = dynamic_cast<CanvasGroup*>(c.get());
        if (!g || !g->IsAlive() || !g->enabled()) {
            continue;
        }
        if (g->ignoreParentGroups()) {
            s.alpha = 1;
            s.blocks = true;
        }
        s.alpha *= g->alpha();
        s.blocks = s.blocks && g->blocksRaycasts();
    }
}

void ApplyMask(const GameObject& o, State& s) {
    if (EnabledComponent<Mask>(o)) {
        Rect r = RootBounds(o.transform());
        s.clip = s.clipped ? Intersect(s.clip, r) : r;
        s.clipped = true;
    }
}

/// The state a layer starts with: groups and masks of the ancestors of its canvas object.
State InheritedState(const GameObject& start) {
    static std::vector<const GameObject*> chain;
    chain.clear();
    for (const GameObject* o = start.parent(); o; o = o->parent()) {
        chain.push_back(o);
    }
    State s;
    for (size_t i = chain.size(); i-- > 0;) {
        ApplyGroups(*chain[i], s);
        ApplyMask(*chain[i], s);
    }
    return s;
}

void Walk(const GameObject& o, const Canvas* layer, State s, std::vector<UiDrawItem>& out, bool isLayerRoot) {
    if (!o.activeInHierarchy() || !o.IsAlive()) {
        return;
    }
    if (!isLayerRoot) {
        if (auto* c = EnabledComponent<Canvas>(o); c && c->overrideSorting()) {
            return;  // its own layer
        }
    }
    ApplyGroups(o, s);
    Mask* mask = EnabledComponent<Mask>(o);
    for (const auto& c : o.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->IsAlive() || !g->enabled()) {
            continue;
        }
        UiDrawItem item;
        item.graphic = g;
        item.canvas = layer;
        item.clip = s.clip;
        item.clipped = s.clipped;
        item.groupAlpha = s.alpha;
        item.blocksRaycasts = s.blocks;
        item.visible = !mask || mask->showMaskGraphic();
        out.push_back(item);
    }
    ApplyMask(o, s);
    for (const auto& child : o.children()) {
        Walk(*child, layer, s, out, false);
    }
}

void HierarchyPath(const GameObject* o, std::vector<int>& path) {
    path.clear();
    for (; o; o = o->parent()) {
        int index = o->GetSiblingIndex();
        if (!o->parent() && !o->persistent()) {
            index += 1 << 20;  // scene roots come after the persistent ones
        }
        path.push_back(index);
    }
    std::reverse(path.begin(), path.end());
}

}  // namespace

void UiDrawList::Collect(std::vector<UiDrawItem>& out) {
    out.clear();
    static std::vector<Layer> layers;
    size_t used = 0;
    for (Canvas* c : Canvas::ActiveCanvases()) {
        if (!c->IsAlive() || !c->isActiveAndEnabled() || !c->sortsOnItsOwn()) {
            continue;
        }
        if (used == layers.size()) {
            layers.push_back({});
        }
        Layer& l = layers[used++];
        l.canvas = c;
        l.order = c->sortingOrder();
        HierarchyPath(c->gameObject(), l.path);
    }
    std::sort(layers.begin(), layers.begin() + static_cast<long>(used), [](const Layer& a, const Layer& b) {
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.path < b.path;
    });
    for (size_t i = 0; i < used; ++i) {
        const GameObject& root = *layers[i].canvas->gameObject();
        Walk(root, layers[i].canvas, InheritedState(root), out, true);
    }
}

bool UiDrawList::Hits(const UiDrawItem& item, Vector2 p) {
    if (!item.blocksRaycasts || !item.graphic->raycastTarget()) {
        return false;
    }
    if (item.clipped && !item.clip.Contains(p)) {
        return false;
    }
    return item.graphic->ContainsRootPoint(p);
}

Graphic* UiDrawList::RaycastTop(Vector2 p) {
    static std::vector<UiDrawItem> items;
    Collect(items);
    for (size_t i = items.size(); i-- > 0;) {
        if (Hits(items[i], p)) {
            return items[i].graphic;
        }
    }
    return nullptr;
}

}  // namespace engine
