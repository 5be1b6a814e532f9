#pragma once

#include <functional>

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

/// The game screen's HUD as the grill, the shelf and the stand see it: the shelf rows of the
/// running screen, the roof's shelf count, experience bar and gold text, and the base area's heat.
/// The screen's views point these at themselves; while a link is unset its call is skipped (no
/// screen on show).
struct HudLinks {
    /// `UIManager.GetBurnShelf()` / `GetOutlineShelf()`.
    static inline std::function<engine::RectTransform*()> burnShelf;
    static inline std::function<engine::RectTransform*()> outlineShelf;
    /// `Roof.RefreshCountUI(count)`.
    static inline std::function<void(int count)> refreshCountUI;
    /// `Roof.GetExpValue()` / `Roof.SetExpValue(v)` (the bar clamps to 0 … 1).
    static inline std::function<float()> getExpValue;
    static inline std::function<void(float)> setExpValue;
    /// `Roof.GetBurnGoldText()`.
    static inline std::function<engine::Text*()> burnGoldText;
    /// `UIManager.GetBaseArea()` is some; `BaseArea.GetHeatMinValue()`; `BaseArea.TakeHeat(x)`.
    static inline std::function<bool()> hasBaseArea;
    static inline std::function<float()> heatMinValue;
    static inline std::function<void(float)> takeHeat;
    /// `BaseArea.ActiveSpecialButton(type)` and `BaseArea.SetButtonIcon(type, cart-skill label)`,
    /// which the special-button skills call.
    static inline std::function<void(int type)> activeSpecialButton;
    static inline std::function<void(int type, int label)> setButtonIcon;

    static void Reset() {
        burnShelf = nullptr;
        outlineShelf = nullptr;
        refreshCountUI = nullptr;
        getExpValue = nullptr;
        setExpValue = nullptr;
        burnGoldText = nullptr;
        hasBaseArea = nullptr;
        heatMinValue = nullptr;
        takeHeat = nullptr;
        activeSpecialButton = nullptr;
        setButtonIcon = nullptr;
    }
};
