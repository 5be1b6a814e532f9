#pragma once

#include "game/present/UI_Scene.h"
#include "game/state/GameCalls.h"

namespace engine {
class RectTransform;
}  // namespace engine

class BaseArea;
class Roof;

/// The game screen: one tall view with the guest area on top and the grill below, moved between
/// them only by its two view buttons, under the fixed top bar.
class Scene_Game : public UI_Scene, public HudShelves {
public:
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
    void OnDestroy() override;
    /// Binds the buttons by this view's enumeration (a screen built on this one adds its own).
    virtual void BindButtons();
};
