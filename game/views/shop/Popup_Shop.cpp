/*
 * Runs the shop window: it switches between tab pages, slides a marker to the chosen tab and keeps
 * the balances in the header current. Tab buttons, pages, captions and icons are matched by index,
 * so their enums must list the tabs in the same order. Init prepares the marker positions and the
 * advert boxes before it opens the first tab, since ChangeLayer uses both. It then fills the trade
 * boxes and subscribes to the game's refresh event, which redraws the header until the shop is
 * closed or destroyed.
 */
#include "game/views/shop/Popup_Shop.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/text/NetFormat.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/views/shop/TradeBox.h"

namespace {

constexpr const char* kChosen = "#FFDF92";
constexpr const char* kOther = "#2B2D3B";
constexpr float kMarkerSpeed = 3.5f;

}  // namespace

// Every button but the exit is a tab, so Btn_Exit has to stay last in the enum.
int Popup_Shop::TabCount() const {
    return static_cast<int>(EnumNames<Buttons>().size()) - 1;
}

void Popup_Shop::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    Bind<UI_Base::Transform, Transforms>();
    Bind<engine::GameObject, GameObjects>();
    Bind<engine::Text, Texts>();
    Bind<engine::Image, Images>();
    Bind<engine::Slider, Sliders>();

    const int tabs = TabCount();
    engine::Weak<Popup_Shop> self(this);
    for (int i = 0; i < tabs; ++i) {
        // The handler carries its own copy of the tab index and a weak reference, so a tap that
        // arrives after the shop is gone does nothing.
        BindEvent(GetButton(i), HandlerKey::Of(this, &Popup_Shop::ChangeLayer),
                  [self, i](engine::PointerEventData&) {
                      if (Popup_Shop* shop = self.Get()) {
                          PlayEffectSound("SFX/NormalButtonDown");
                          shop->ChangeLayer(i);
                      }
                  });
    }
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_Shop::OnClosePopup);

    sliderValues.assign(static_cast<size_t>(tabs), 0.f);
    for (int i = 0; i < tabs; ++i) {
        // Spreads the tabs evenly from 0 to 1: two tabs give 0 and 1, three would give 0, 0.5 and
        // 1. A single tab stays at 0, which avoids dividing by zero.
        sliderValues[static_cast<size_t>(i)] =
            tabs > 1 ? static_cast<float>(i) / static_cast<float>(tabs - 1) : 0.f;
    }
    // The free adverts' boxes bind while every page is still shown; they work out their counts
    // and cool-downs again whenever their page comes up.
    std::vector<Shop_ADBox*> found;
    gameObject()->GetComponentsInChildren<Shop_ADBox>(found, true);
    adverts.clear();
    for (Shop_ADBox* box : found) {
        box->Init();
        adverts.emplace_back(box);
    }
    ChangeLayer(0);

    if (engine::GameObject* trades = GetObject(GameObjects::Layer_Goods_Firegas)) {
        // A trade box's place under the layer decides which kind of trade it offers.
        for (int i = 0; i < static_cast<int>(trades->transform()->childCount()); ++i) {
            SetTradeBox(i);
        }
    }

    // Drops an earlier subscription first, so running Init again leaves one handler, not two.
    Unsubscribe();
    refreshToken = Managers::Game().AddRefreshUI([self] {
        if (Popup_Shop* shop = self.Get()) {
            shop->RefreshUI();
        }
    });
    RefreshUI();
    if (engine::Button* first = GetButton(Buttons::Btn_Goods)) {
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(first->transform()->parent());
    }
}

// An index that matches no tab hides every page and leaves the marker where it is.
void Popup_Shop::ChangeLayer(int _type) {
    const engine::Color chosen = Util::hexToColor(kChosen);
    const engine::Color other = Util::hexToColor(kOther);
    for (int i = 0; i < TabCount(); ++i) {
        const bool on = i == _type;
        if (engine::RectTransform* page = GetTransform(i)) {
            page->gameObject()->SetActive(on);
        }
        if (engine::Text* caption = GetText(i)) {
            caption->SetColor(on ? chosen : other);
        }
        if (engine::Image* icon = GetImage(i)) {
            icon->SetColor(on ? chosen : other);
        }
    }
    // Runs after the pages are switched, because activeInHierarchy has to reflect the new page;
    // adverts on hidden pages are left alone.
    for (const engine::Weak<Shop_ADBox>& advert : adverts) {
        Shop_ADBox* box = advert.Get();
        if (box && box->gameObject()->activeInHierarchy()) {
            box->Init();
        }
    }
    if (_type < 0 || _type >= static_cast<int>(sliderValues.size())) {
        return;
    }
    // Stops a slide still under way, or two routines would pull the slider towards different tabs.
    engine::StopRoutine(sliderRoutine);
    sliderRoutine = engine::StartRoutine(this, MoveMarker(sliderValues[static_cast<size_t>(_type)]));
}

engine::Routine Popup_Shop::MoveMarker(float target) {
    engine::Slider* slider = GetSlider(Sliders::Slider_Button);
    if (!slider) {
        co_return;
    }
    const float start = slider->value();
    for (float k = 0;;) {
        k += engine::Time::deltaTime() * kMarkerSpeed;
        // The clamp makes the last step land exactly on the target even when a long frame carries
        // k past 1.
        slider->SetValue(start + std::clamp(k, 0.f, 1.f) * (target - start));
        if (k >= 1) {
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void Popup_Shop::SetTradeBox(int _index) {
    engine::GameObject* trades = GetObject(GameObjects::Layer_Goods_Firegas);
    if (!trades || _index < 0 || _index >= static_cast<int>(trades->transform()->childCount())) {
        return;
    }
    TradeBox::SetUp(trades->transform()->GetChild(_index)->gameObject(), _index);
}

void Popup_Shop::RefreshUI() {
    const GameManager& game = Managers::Game();
    if (engine::Text* t = GetText(Texts::Text_BurnGem)) {
        t->SetText(Util::GetThousandCommaText(game.burnGem()));
    }
    if (engine::Text* t = GetText(Texts::Text_BurnGold)) {
        t->SetText(Util::GetThousandCommaText(game.burnGold()));
    }
    if (engine::Text* t = GetText(Texts::Text_FireGas)) {
        t->SetText(engine::Format("{0}/{1}", game.fireGas(), game.fireGasMax));
    }
}

// Token 0 means not subscribed. OnClosePopup and OnDestroy both come here, and the second call
// finds nothing to do.
void Popup_Shop::Unsubscribe() {
    if (refreshToken != 0) {
        Managers::Game().RemoveRefreshUI(refreshToken);
        refreshToken = 0;
    }
}

void Popup_Shop::OnClosePopup() {
    PlayEffectSound("SFX/NormalButtonDown");
    Unsubscribe();
    ClosePopupUI();
}

void Popup_Shop::OnDestroy() {
    // However the shop goes (its exit, a scene change, closing every popup), it stops listening.
    Unsubscribe();
}
