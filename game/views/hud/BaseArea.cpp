/*
 * Keeps the grill's heat and drives the skill buttons that work the pans. The heat itself lives in
 * GameManager: TakeHeat adds to it, clamps it through GetResultHeat, stores it, and then redraws
 * the gauge, percentage, floor mark and flames from the result. The special buttons start hidden
 * and are hooked when first shown. A press turns the power of two skills into a budget and walks
 * the pans in child order, spending one unit on each pan that is at the right stage.
 */
#include <algorithm>

#include "game/views/hud/BaseArea.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/text/NetFormat.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/PenController.h"
#include "game/cooking/ToppingController.h"
#include "game/data/DataManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/Util.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

// Does nothing when the owner has no "EffectGroup" child, so a button without a highlight is fine.
void SetHighlight(engine::GameObject* owner, bool shown) {
    if (engine::GameObject* glow = Util::FindChild(owner, "EffectGroup", false)) {
        glow->SetActive(shown);
    }
}

}  // namespace

void BaseArea::Init() {
    Bind<engine::Text, Texts>();
    Bind<engine::Button, Buttons>();
    Bind<engine::Slider, Sliders>();
    Bind<engine::GameObject, Objects>();
    BindEvent(GetButton(Buttons::Btn_Gas), this, &BaseArea::OnTakeHeat);
    // Set before the closing TakeHeat(0), whose clamp reads the slider's minimum.
    if (engine::Slider* slider = GetSlider(Sliders::Slider_Gas)) {
        slider->SetMinValue(kHeatMinValue);
    }
    // They must start inactive: ActiveSpecialButton takes an active button as one already hooked
    // and returns early.
    for (Buttons b : {Buttons::Btn_Dough, Buttons::Btn_Topping, Buttons::Btn_Pan}) {
        if (engine::Button* button = GetButton(b)) {
            SetHighlight(button->gameObject(), false);
            button->gameObject()->SetActive(false);
        }
    }
    // This highlight is searched for from the button's parent, unlike those of the special
    // buttons.
    if (engine::Button* gas = GetButton(Buttons::Btn_Gas)) {
        SetHighlight(gas->gameObject()->parent(), false);
    }
    // Cleared first so that a second Init does not list the same flames twice.
    fires.clear();
    if (engine::GameObject* flames = GetObject(Objects::Fires)) {
        for (const auto& child : flames->children()) {
            if (auto* image = child->GetComponent<engine::Image>()) {
                fires.push_back(image);
            }
        }
    }
    AttachToHud();
    // Zero lies below the gauge's range. TakeHeat(0) then lifts it to the minimum of 0.01, or to a
    // higher floor, and draws it.
    Managers::Game().SetCartHeat(0);
    TakeHeat(0);
}

void BaseArea::AttachToHud() {
    Managers::Calls().baseArea.Attach(*this, *this);
}

// The root is tested because the managers may already be gone when the view is destroyed.
void BaseArea::OnDestroy() {
    if (Managers* root = Managers::Instance()) {
        root->calls().baseArea.Detach(*this);
    }
}

float BaseArea::GetHeatMinValue() const {
    engine::Slider* slider = GetSlider(Sliders::Slider_Gas);
    return slider ? slider->minValue() : kHeatMinValue;
}

float BaseArea::GetResultHeat(float v) const {
    if (engine::Slider* slider = GetSlider(Sliders::Slider_Gas)) {
        if (GameManager::CheckOverValue(v, slider->maxValue())) {
            v = slider->maxValue();
        } else if (GameManager::CheckOverValue(slider->minValue(), v)) {
            v = slider->minValue();
        }
    }
    const float floor = Managers::Game().cartHeatLimit() / 100;
    if (GameManager::CheckEqualOverValue(floor, v)) {
        v = floor;
    }
    return v;
}

// The new heat is stored before the slider is checked, so the game state stays right even when
// there is no gauge to draw on.
void BaseArea::TakeHeat(float x) {
    GameManager& game = Managers::Game();
    game.SetCartHeat(GetResultHeat(game.cartHeat() + x));
    engine::Slider* slider = GetSlider(Sliders::Slider_Gas);
    if (!slider) {
        return;
    }
    slider->SetValue(game.cartHeat());
    if (engine::Text* text = GetText(Texts::Text_GasValue)) {
        // The heat cools every frame, but its one-decimal percentage changes far less often.
        const float percent = slider->value() * 100;
        // A value of 0.4567 gives 457 tenths, and so does 0.4571, so moving between them leaves
        // the text alone. The cache starts at -1, which no positive heat rounds to, so the first
        // call writes.
        const long tenths = std::lround(static_cast<double>(percent) * 10);
        if (tenths != shownTenths) {
            shownTenths = tenths;
            // Named, so it does not read as the value of the button above it.
            text->SetText(TrF("hud.heat", percent));
        }
    }
    ShowFloor(*slider);
    ShowFlames(slider->value());
}

void BaseArea::ShowFloor(engine::Slider& slider) {
    // The floor the skills hold the heat on: a mark across the gauge, so a gauge resting there
    // reads as "at the floor" rather than "empty".
    engine::GameObject* mark = slider.gameObject()->Find("FloorMark");
    if (!mark) {
        return;
    }
    const float floor = Managers::Game().cartHeatLimit() / 100;
    const float span = slider.maxValue() - slider.minValue();
    // A floor at or below the minimum would mark the very bottom, so it gets no mark. The span
    // test also keeps the division below from dividing by zero.
    const bool shown = floor > slider.minValue() && span > 0;
    if (mark->activeSelf() != shown) {
        mark->SetActive(shown);
    }
    if (shown) {
        // The position is the floor's share of the range: with a range of 0.01 to 1, a floor of
        // 0.505 gives 0.495 / 0.99 = 0.5, half way up. A floor above the maximum is held at the
        // top end.
        const float at = std::min(1.f, (floor - slider.minValue()) / span);
        mark->transform()->SetAnchorMin({0, at});
        mark->transform()->SetAnchorMax({1, at});
    }
}

void BaseArea::ShowFlames(float value) {
    for (engine::Image* flame : fires) {
        engine::Color c = flame->color();
        c.a = value;
        flame->SetColor(c);
    }
}

void BaseArea::OnTakeHeat() {
    PlayEffectSound("SFX/LightFire");
    TakeHeat(Managers::Game().heatPushIncrease);
}

engine::Button* BaseArea::SpecialButtonOf(int type) const {
    switch (type) {
        case Dough:
            return GetButton(Buttons::Btn_Dough);
        case Topping:
            return GetButton(Buttons::Btn_Topping);
        case Pan:
            return GetButton(Buttons::Btn_Pan);
        default:
            return nullptr;
    }
}

// The early return for an active button keeps a repeated call from binding the press handler
// again. An unknown type finds no button and does nothing.
void BaseArea::ActiveSpecialButton(int type) {
    engine::Button* button = SpecialButtonOf(type);
    if (!button || button->gameObject()->activeSelf()) {
        return;
    }
    button->gameObject()->SetActive(true);
    switch (type) {
        case Dough:
            BindEvent(button, this, &BaseArea::OnDoughDown);
            break;
        case Topping:
            BindEvent(button, this, &BaseArea::OnToppingDown);
            break;
        case Pan:
            BindEvent(button, this, &BaseArea::OnPanDown);
            break;
    }
}

void BaseArea::SetButtonIcon(int type, InGame_CartSkillLabel label) {
    engine::Button* button = SpecialButtonOf(type);
    if (!button) {
        return;
    }
    if (auto* icon = Util::FindChild<engine::Image>(button->gameObject(), "Img_Icon", false)) {
        std::vector<const engine::Sprite*> cart =
            Managers::Resource().LoadAll("Sprites/UI/Icon/UI_Icon_Cart");
        // The label's number is the index into the loaded sprites, so their order has to match the
        // enum. An index past the end keeps the old icon, yet the highlight below still comes on.
        size_t index = static_cast<size_t>(label);
        if (index < cart.size()) {
            icon->SetSprite(cart[index]);
            icon->SetNativeSize();
        }
    }
    SetHighlight(button->gameObject(), true);
}

void BaseArea::SetActiveGas(bool b) {
    engine::Button* gas = GetButton(Buttons::Btn_Gas);
    if (!gas) {
        return;
    }
    if (auto* image = gas->gameObject()->GetComponent<engine::Image>()) {
        image->SetRaycastTarget(b);
    }
    gas->SetInteractable(b);
}

// The loop has no end of its own; StopTutorialPulse has to kill it.
void BaseArea::TutorialGasEffect() {
    if (engine::Slider* slider = GetSlider(Sliders::Slider_Gas)) {
        engine::tween::PunchScale(slider->transform(), {0.05f, 0.05f, 0.05f}, 1, 10, 1)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1)
            .SetUpdate(true);
    }
}

void BaseArea::StopTutorialPulse() {
    if (engine::Slider* slider = GetSlider(Sliders::Slider_Gas)) {
        engine::tween::Kill(slider->transform());
        // Killing the tween can leave the slider at a scale in mid-punch, so the scale is put back
        // by hand.
        slider->transform()->SetLocalScale({1, 1, 1});
    }
}

// The level only decides whether the skill counts; the result is the table's plusPower, cut to a
// whole number, so 2.9 gives 2. No day record, an unchosen skill or one missing from the table
// gives 0.
int BaseArea::GetActiveSkillCount(InGame_CartSkillLabel label) {
    const SaveData* day = Managers::Game().SaveData();
    if (!day) {
        return 0;
    }
    auto level = day->selectSkillDict.find(static_cast<int>(label));
    if (level == day->selectSkillDict.end() || level->second <= 0) {
        return 0;
    }
    const auto& skills = Managers::Data().InGame_CartSkillData();
    auto skill = skills.find(label);
    return skill == skills.end() ? 0 : static_cast<int>(skill->second.plusPower);
}

// The two skills add up: powers of 1 and 2 serve three pans. A count below zero is left out
// instead of lowering the other.
int BaseArea::PressCount(InGame_CartSkillLabel god, InGame_CartSkillLabel lord) {
    int n = 0;
    for (InGame_CartSkillLabel label : {god, lord}) {
        int count = GetActiveSkillCount(label);
        if (count > 0) {
            n += count;
        }
    }
    return n;
}

std::vector<PenController*> BaseArea::Pans() const {
    std::vector<PenController*> pans;
    gameObject()->GetComponentsInChildren(pans, true);
    return pans;
}

void BaseArea::OnDoughDown() {
    PlayEffectSound("SFX/NormalButtonDown");
    int n = PressCount(InGame_CartSkillLabel::GodOfDough, InGame_CartSkillLabel::LordOfDough);
    for (PenController* pan : Pans()) {
        if (n <= 0) {
            break;
        }
        // An enabled pan hitbox marks a pan that can take dough. Pans passed over cost nothing:
        // with n = 2 and the first of three pans taken, the second and third are served.
        if (pan->penHitbox && pan->penHitbox->enabled()) {
            pan->ActiveTouch();
            --n;
        }
    }
}

void BaseArea::OnToppingDown() {
    PlayEffectSound("SFX/NormalButtonDown");
    int n = PressCount(InGame_CartSkillLabel::GodOfTopping, InGame_CartSkillLabel::LordOfTopping);
    for (PenController* pan : Pans()) {
        if (n <= 0) {
            break;
        }
        BurnController* burn = pan->burn;
        // The reverse of the dough test: here the hitbox must be off. The topping pointer is
        // checked too, since the next test reads through it.
        if (!pan->penHitbox || pan->penHitbox->enabled() || !burn || !burn->topping) {
            continue;
        }
        // Only dough whose topping is not yet showing qualifies, so a press does not spend its
        // budget on a pan that is already topped.
        if (burn->State() == BurnManager::BurnState::DOUGH && !burn->topping->gameObject()->activeSelf()) {
            burn->ActiveTouch();
            --n;
        }
    }
}

void BaseArea::OnPanDown() {
    PlayEffectSound("SFX/NormalButtonDown");
    int n = PressCount(InGame_CartSkillLabel::GodOfFlippers, InGame_CartSkillLabel::LordOfFlippers);
    for (PenController* pan : Pans()) {
        if (n <= 0) {
            break;
        }
        BurnController* burn = pan->burn;
        if (pan->state != PenController::State::IDLE || !burn || !burn->topping ||
            !burn->gameObject()->activeSelf()) {
            continue;
        }
        // Needs the stage after topping: still DOUGH, but with the topping showing and the burn
        // hitbox off. The touch therefore goes to the topping, not to the pastry as in
        // OnToppingDown.
        if (burn->State() == BurnManager::BurnState::DOUGH && burn->burnHitbox &&
            !burn->burnHitbox->enabled() && burn->topping->gameObject()->activeSelf()) {
            burn->topping->ActiveTouch();
            --n;
        }
    }
}
