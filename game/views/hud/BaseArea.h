#pragma once

#include <vector>

#include "game/data/Labels.h"
#include "game/present/UI_Base.h"
#include "game/state/GameCalls.h"

namespace engine {
class Slider;
class Image;
}  // namespace engine

class PenController;

/// The grill area of the game screen (and of the tutorial screen): the heat slider with the fire
/// button and the flames, and the three special buttons of the god and lord skills. Its subtree
/// holds the pans and the guest slots ("Layers/GuestLayers").
class BaseArea : public UI_Base, public HudBaseArea {
public:
    BUNGEO_ENUM(Texts, Text_GasValue)
    BUNGEO_ENUM(Buttons, Btn_Gas, Btn_Dough, Btn_Topping, Btn_Pan)
    BUNGEO_ENUM(Sliders, Slider_Gas)
    BUNGEO_ENUM(Objects, Fires)

    /// The special buttons as ActiveSpecialButton and SetButtonIcon number them.
    enum SpecialButton { Dough = 1, Topping = 2, Pan = 3 };

    const char* TypeName() const override { return "BaseArea"; }

    static constexpr float kHeatMinValue = 0.01f;

    /// Binds, hooks the fire button, hides the special buttons and their highlights, collects the
    /// flames and starts the heat at the slider's minimum (or the heat floor when that is higher).
    void Init() override;

    /// Adds `x` to the heat, clamped to the slider and to the heat floor, and shows it: slider,
    /// percentage and the flames' opacity.
    void TakeHeat(float x) override;
    void OnTakeHeat();
    float GetHeatMinValue() const override;
    /// The slider's range first, then the heat floor (cartHeatLimit percent), which wins.
    float GetResultHeat(float v) const;

    /// Shows special button `type` (1 dough, 2 topping, 3 pan) and hooks its press, once.
    void ActiveSpecialButton(int type);
    /// The button's "Img_Icon" shows the cart skill's icon; its "EffectGroup" highlight shows.
    void SetButtonIcon(int type, InGame_CartSkillLabel label);
    // The HUD's face of the two above, as the cart skills name the buttons.
    void ShowSpecialButton(Define::SpecialButton button) override {
        ActiveSpecialButton(static_cast<int>(button));
    }
    void SetSpecialButtonIcon(Define::SpecialButton button, InGame_CartSkillLabel label) override {
        SetButtonIcon(static_cast<int>(button), label);
    }
    engine::GameObject* AreaObject() override { return gameObject(); }
    void SetActiveGas(bool b);
    /// The tutorial's pulse of the heat slider (real time, endless) and its stop.
    void TutorialGasEffect();
    void StopTutorialPulse();

    void OnDoughDown();
    void OnToppingDown();
    void OnPanDown();

    /// How many pans one press of a special button may serve: the power counts of its two skills.
    static int GetActiveSkillCount(InGame_CartSkillLabel label);

    /// The flames, in child order under "Fires".
    std::vector<engine::Image*> fires;

protected:
    void OnDestroy() override;

private:
    /// Puts this view in its HUD slot (`Managers::Calls()`); it leaves on destruction.
    void AttachToHud();
    void ShowFlames(float value);
    void ShowFloor(engine::Slider& slider);
    engine::Button* SpecialButtonOf(int type) const;
    /// The pans of this area in child order.
    std::vector<PenController*> Pans() const;
    static int PressCount(InGame_CartSkillLabel god, InGame_CartSkillLabel lord);

    /// The percentage on the heat text in tenths, so an unchanged one is not written again each frame.
    long shownTenths = -1;
};
