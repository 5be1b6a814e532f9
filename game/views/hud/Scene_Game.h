#pragma once

#include <string>

#include "game/present/UI_Scene.h"
#include "game/state/GameCalls.h"

namespace engine {
class RectTransform;
}  // namespace engine

class BaseArea;
class Roof;

/// The game screen: one tall view with the guest area on top and the grill below, moved between
/// them only by its two view buttons, under the fixed top bar. While the view shows one part and
/// the other needs the player (a guest's patience nearly out, a pastry about to burn), the button
/// to the other part pulses red and a band over the buttons says why.
class Scene_Game : public UI_Scene, public HudShelves {
public:
    /// A guest whose patience bar has filled this far is about to leave.
    static constexpr float kGuestUrgent = 0.75f;
    /// A good pastry this many bake seconds before it burns is about to burn.
    static constexpr float kBurnUrgent = 2.5f;
    static constexpr const char* kGuestWarning = "hud.warning_guest";
    static constexpr const char* kBurnWarning = "hud.warning_burn";

    /// Whether a guest at the order zone is about to leave / a pastry on the grill about to burn.
    bool GuestAboutToLeave() const;
    static bool PastryAboutToBurn();
    /// The warning band's text; empty while none shows.
    std::string WarningText() const;

    BUNGEO_ENUM(Scrollbars, Scrollbar_Main)
    BUNGEO_ENUM(Buttons, Btn_TopView, Btn_BottomView)
    BUNGEO_ENUM(Texts, Text_BurnCount)
    BUNGEO_ENUM(Transforms, BurnShelf, OutlineShelf)

    const char* TypeName() const override { return "Scene_Game"; }

    /// Binds, initialises the roof and the base area, hooks the view buttons and offers the shelf
    /// rows to the shelf. Runs before the day's managers are initialised.
    void Init() override;

    void MoveTop();
    void MoveBottom();
    /// 1 shows the guest area, 0 the grill.
    void SetScrollView(float v);

    engine::RectTransform* GetBurnShelf() const override;
    engine::RectTransform* GetOutlineShelf() const override;

    Roof* roof = nullptr;
    BaseArea* baseArea = nullptr;

protected:
    void Update() override;
    void OnDestroy() override;
    /// Binds the buttons by this view's enumeration (a screen built on this one adds its own).
    virtual void BindButtons();
};
