#include "engine/ui/UiDrawList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/HierarchyOrder.h"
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

// Takes the axis-aligned box around the four corners, so a rotated mask clips to its bounding box
// and not to its tilted outline.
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

// Disjoint rectangles give zero size, never a negative one: spans 0..10 and 20..30 yield x0 = 20,
// x1 = 10 and a width of max(0, -10) = 0.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

/// What the groups of one object do to the state passed down.
void ApplyGroups(const GameObject& o, State& s) {
    o.ForEachEnabledOfKind<CanvasGroup>([&s](const CanvasGroup& g) {
        if (g.ignoreParentGroups()) {
            s.alpha = 1;
            s.blocks = true;
        }
        s.alpha *= g.alpha();
        s.blocks = s.blocks && g.blocksRaycasts();
        return true;
    });
}

void ApplyMask(const GameObject& o, State& s) {
    if (o.FirstEnabledOfKind<Mask>()) {
        Rect r = RootBounds(o.transform());
        s.clip = s.clipped ? Intersect(s.clip, r) : r;
        s.clipped = true;
    }
}

/// The state a layer starts with: groups and masks of the ancestors of its canvas object.
State InheritedState(const GameObject& start) {
    static std::vector<const GameObject*> chain;
    chain.clear();
    // Starts at the parent because the walk applies the start object's own groups and mask itself;
    // including them here would multiply its alpha twice.
    for (const GameObject* o = start.parent(); o; o = o->parent()) {
        chain.push_back(o);
    }
    State s;
    // The chain was gathered from the inside out, so it is replayed backwards: a group that
    // ignores its parents must come after them to cancel them.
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
        if (auto* c = o.FirstEnabledOfKind<Canvas>(); c && c->overrideSorting()) {
            return;  // its own layer
        }
    }
    ApplyGroups(o, s);
    Mask* mask = o.FirstEnabledOfKind<Mask>();
    o.ForEachEnabledOfKind<Graphic>([&](Graphic& g) {
        UiDrawItem item;
        item.graphic = &g;
        item.canvas = layer;
        item.clip = s.clip;
        item.clipped = s.clipped;
        item.groupAlpha = s.alpha;
        item.blocksRaycasts = s.blocks;
        item.visible = !mask || mask->showMaskGraphic();
        out.push_back(item);
        return true;
    });
    ApplyMask(o, s);
    for (const auto& child : o.children()) {
        Walk(*child, layer, s, out, false);
    }
}

/// The canvas layers in draw order (bottom first): the first `used` entries of the returned list,
/// whose storage (the paths included) is reused from call to call.
const std::vector<Layer>& SortedLayers(size_t& used) {
    static std::vector<Layer> layers;
    used = 0;
    for (Canvas* c : Canvas::ActiveCanvases()) {
        if (!c->IsAlive() || !c->isActiveAndEnabled() || !c->sortsOnItsOwn()) {
            continue;
        }
        // The list grows but never shrinks; entries from `used` onwards are leftovers of earlier
        // calls and may hold stale canvas pointers, so neither the sort nor a caller may touch
        // them.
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
    return layers;
}

// The test shared by Hits and RaycastWalk. Group alpha plays no part, so fading a group to 0 does
// not by itself stop it from taking pointers.
bool HitsGraphic(const Graphic& g, const State& s, Vector2 p) {
    if (!s.blocks || !g.raycastTarget()) {
        return false;
    }
    if (s.clipped && !s.clip.Contains(p)) {
        return false;
    }
    return g.ContainsRootPoint(p);
}

/// The draw order's walk run backwards (children last to first, then the object's own graphics
/// last to first), stopping at the first hit: the topmost target without listing everything.
Graphic* RaycastWalk(const GameObject& o, State s, Vector2 p, bool isLayerRoot) {
    if (!o.activeInHierarchy() || !o.IsAlive()) {
        return nullptr;
    }
    if (!isLayerRoot) {
        if (auto* c = o.FirstEnabledOfKind<Canvas>(); c && c->overrideSorting()) {
            return nullptr;  // its own layer
        }
    }
    ApplyGroups(o, s);
    State below = s;
    ApplyMask(o, below);
    // A mask only shrinks the clip, so nothing below a clip that misses the point can be hit.
    if (!below.clipped || below.clip.Contains(p)) {
        const auto& children = o.children();
        for (size_t i = children.size(); i-- > 0;) {
            if (Graphic* hit = RaycastWalk(*children[i], below, p, false)) {
                return hit;
            }
        }
    }
    Graphic* hit = nullptr;
    o.ForEachEnabledOfKind<Graphic>(
        [&](Graphic& g) {
            if (HitsGraphic(g, s, p)) {
                hit = &g;
                return false;
            }
            return true;
        },
        /*lastFirst=*/true);
    return hit;
}

}  // namespace

void UiDrawList::Collect(std::vector<UiDrawItem>& out) {
    out.clear();
    size_t used = 0;
    const std::vector<Layer>& layers = SortedLayers(used);
    for (size_t i = 0; i < used; ++i) {
        const GameObject& root = *layers[i].canvas->gameObject();
        Walk(root, layers[i].canvas, InheritedState(root), out, true);
    }
}

bool UiDrawList::Hits(const UiDrawItem& item, Vector2 p) {
    State s;
    // Alpha keeps its default here because HitsGraphic does not read it.
    s.clip = item.clip;
    s.clipped = item.clipped;
    s.blocks = item.blocksRaycasts;
    return HitsGraphic(*item.graphic, s, p);
}

Graphic* UiDrawList::RaycastTop(Vector2 p) {
    size_t used = 0;
    const std::vector<Layer>& layers = SortedLayers(used);
    // The last layer in the sorted list draws on top, so the first hit going backwards is the
    // answer.
    for (size_t i = used; i-- > 0;) {
        const GameObject& root = *layers[i].canvas->gameObject();
        if (Graphic* hit = RaycastWalk(root, InheritedState(root), p, true)) {
            return hit;
        }
    }
    return nullptr;
}

}  // namespace engine
