#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Scrollbar;
class Slider;
struct Sprite;
}  // namespace engine

/// A horizontal view of four pages with a tab bar, on the object of the horizontal scroll view.
/// The scroll value snaps to the nearest page after a drag (a quick flick turns one page), glides a
/// tenth of the way to the target page per frame, and the tab bar follows: the slider tracks the
/// scroll value, the target tab is wider and its icon rises, grows and shows its label.
///
/// The tab bar is the sibling "TabLayer": its child "TabSlider" and, after it, one button per page,
/// each an image whose first child is the tab's icon and whose second child its label.
class NestedScrollManager : public engine::Behaviour,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler,
                            public engine::IScrollHandler {
public:
    const char* TypeName() const override { return "NestedScrollManager"; }

    static constexpr int SIZE = 4;
    static constexpr float distance = 1.f / (SIZE - 1);
    /// A last drag step longer than this (canvas units) turns a page even when the drag was short.
    static constexpr float kFlick = 18;
    static constexpr float kWideTab = 320, kNarrowTab = 195;

    /// Turns to page `n` (0 … 3).
    void ChangeArea(int n);
    int GetTargetIndex() const { return targetIdx; }

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    /// A wheel step turns one page: towards the player (or right) the next, away the previous.
    void OnScroll(engine::PointerEventData& e) override;

    // Template settings.
    engine::Weak<engine::Scrollbar> scrollBar;
    engine::Weak<engine::RectTransform> contentTrans;
    /// [0] the selected tab's sprite, [1] the others'.
    std::array<const engine::Sprite*, 2> tapBtnSprites{};

    std::array<float, SIZE> pos{};
    float targetPos = 0;
    float curPos = 0;
    bool IsDrag = false;
    int targetIdx = 0;

protected:
    void Start() override;
    void Update() override;

private:
    struct Tab {
        engine::Weak<engine::RectTransform> button;
        engine::Weak<engine::Image> image;
        engine::Weak<engine::RectTransform> icon;
        engine::Weak<engine::GameObject> label;
    };
    /// The nearest page to the scroll value (and makes it the target index); 0 when none is near.
    float SetPos();
    void FindTabBar();
    void ScrollPagesUp();
    void UpdateTabs();

    engine::Weak<engine::Slider> tabSlider_;
    std::vector<Tab> tabs_;
    float elapsed_ = 0;
};

/// Template settings: "scrollBar": path, "contentTrans": path, "tapBtnSprites": [selected, normal]
/// sprite references.
void ReadNestedScrollManager(NestedScrollManager& c, const nlohmann::json& settings,
                             engine::TemplateContext& ctx);
