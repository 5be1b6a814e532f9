/*
 * Routes each drag either to the list itself or to the surrounding page view. Start finds the two
 * receivers, OnBeginDrag picks the side, and OnDrag and OnEndDrag follow that choice until the
 * drag ends.
 */
#include "game/present/ScrollScript.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/ui/PointerEventData.h"
#include "game/present/NestedScrollManager.h"

void ScrollScript::Start() {
    engine::GameObject* owner = engine::World::Get().FindWithTag("NeastedMgr");
    if (!owner) {
        engine::log::Warning("ScrollScript on \"" + gameObject()->name() +
                             "\": no object tagged NeastedMgr.");
        return;
    }
    manager_.Reset(owner->GetComponent<NestedScrollManager>());
    // The owner's components are searched by cast, and the first live scroll view other than this
    // one is taken.
    for (const auto& c : owner->components()) {
        // The page view's own scroll view, not another page's list that might share the object.
        if (auto* scroll = dynamic_cast<engine::ScrollRect*>(c.get());
            scroll && scroll != this && c->IsAlive()) {
            parent_.Reset(scroll);
            break;
        }
    }
}

void ScrollScript::OnBeginDrag(engine::PointerEventData& e) {
    // Settled once per drag, so a later change of direction doesn't switch sides. A delta of (9,
    // -4) goes to the page view; a tie such as (4, 4) stays with the list, as does everything when
    // neither receiver exists.
    forParent_ = (manager_ || parent_) && std::abs(e.delta.x) > std::abs(e.delta.y);
    if (!forParent_) {
        ScrollRect::OnBeginDrag(e);
        return;
    }
    if (manager_) {
        manager_->OnBeginDrag(e);
    }
    if (parent_) {
        parent_->OnBeginDrag(e);
    }
}

void ScrollScript::OnDrag(engine::PointerEventData& e) {
    if (!forParent_) {
        ScrollRect::OnDrag(e);
        return;
    }
    if (manager_) {
        manager_->OnDrag(e);
    }
    if (parent_) {
        parent_->OnDrag(e);
    }
}

void ScrollScript::OnEndDrag(engine::PointerEventData& e) {
    if (!forParent_) {
        ScrollRect::OnEndDrag(e);
        return;
    }
    forParent_ = false;
    if (manager_) {
        manager_->OnEndDrag(e);
    }
    if (parent_) {
        parent_->OnEndDrag(e);
    }
}

void ReadScrollScript(ScrollScript& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
    engine::ComponentRegistry::Read("ScrollRect", c, j, ctx);
}
