#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/ui/ScrollRect.h"

class NestedScrollManager;

/// A vertical scroll view inside a page of the tabbed page view. A drag that starts mostly sideways
/// belongs to the page view instead (its NestedScrollManager and horizontal scroll view, found on
/// the object tagged "NeastedMgr"), so the player can turn pages from inside a list; other drags
/// scroll the list as a plain scroll view would.
class ScrollScript : public engine::ScrollRect {
public:
    const char* TypeName() const override { return "ScrollScript"; }

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    NestedScrollManager* nestedManager() const { return manager_.Get(); }
    engine::ScrollRect* parentScrollRect() const { return parent_.Get(); }

protected:
    void Start() override;

private:
    engine::Weak<NestedScrollManager> manager_;
    engine::Weak<engine::ScrollRect> parent_;
    bool forParent_ = false;
};

/// The settings of a plain ScrollRect.
void ReadScrollScript(ScrollScript& c, const nlohmann::json& settings, engine::TemplateContext& ctx);
