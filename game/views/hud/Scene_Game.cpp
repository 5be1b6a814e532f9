/*
 * Runs the game screen, which scrolls between the guests at the top and the grill at the bottom.
 * Init sets up the Roof and BaseArea found among its children, then attaches this view as the
 * shelves. While the day is open, each Update checks the half that is out of sight, through
 * GuestAboutToLeave or PastryAboutToBurn, and shows a warning band and a pulsing button that leads
 * there. The buttons move the same scrollbar that Update reads, so a move also swaps the check.
 */
#include "game/views/hud/Scene_Game.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnManager.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/present/effects/UiSound.h"
#include "game/present/lang/Strings.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/TutorialState.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Roof.h"

void Scene_Game::Init() {
    Bind<engine::Scrollbar, Scrollbars>();
    BindButtons();
    Bind<engine::Text, Texts>();
    Bind<Transform, Transforms>();

    roof = gameObject()->GetComponentInChildren<Roof>();
    if (roof) {
        roof->Init();
    }
    // Stays null when the screen has no such child; GuestAboutToLeave then reports no urgent
    // guest.
    baseArea = gameObject()->GetComponentInChildren<BaseArea>();
    if (baseArea) {
        baseArea->Init();
    }
    BindEvent(GetButton(Buttons::Btn_TopView), this, &Scene_Game::MoveTop);
    BindEvent(GetButton(Buttons::Btn_BottomView), this, &Scene_Game::MoveBottom);

    Managers::Calls().shelves.Attach(*this, *this);
}

bool Scene_Game::GuestAboutToLeave() const {
    engine::GameObject* slots = baseArea ? baseArea->gameObject()->Find("Layers/GuestLayers") : nullptr;
    if (!slots) {
        return false;
    }
    for (int i = 0; i < slots->childCount(); ++i) {
        engine::GameObject* bar = slots->GetChild(i)->Find("Slider_Patient");
        // Only a bar that is really visible counts, so the value left in a hidden slot raises no
        // warning. The bar is urgent at high values, not low ones.
        auto* slider = bar && bar->activeInHierarchy() ? bar->GetComponent<engine::Slider>() : nullptr;
        if (slider && slider->value() >= kGuestUrgent) {
            return true;
        }
    }
    return false;
}

bool Scene_Game::PastryAboutToBurn() {
    if (TutorialState::Current().CheckTutorial()) {
        return false;  // nothing burns on the guided day
    }
    const BurnManager& grades = Managers::Burn();
    auto good = grades.cookMaxTimeDict.find(BurnManager::BurnState::GOOD);
    if (good == grades.cookMaxTimeDict.end()) {
        return false;
    }
    // The end of the GOOD stage moves with the bonus, and the warning starts kBurnUrgent before
    // it. For instance, a limit of 10, a bonus of 2 and a lead of 3 would warn from a burnTime of
    // 9.
    const float burnsAt = good->second + Managers::Game().burnCookTimeBonus;
    for (const PenController* pen : Managers::Pen().pens) {
        const BurnController* burn = pen ? pen->burn : nullptr;
        if (burn && burn->gameObject()->activeInHierarchy() &&
            burn->State() == BurnManager::BurnState::GOOD && burn->burnTime >= burnsAt - kBurnUrgent) {
            return true;
        }
    }
    return false;
}

// Gives the words only while the band is showing; a hidden band yields an empty string even if its
// label still holds old text.
std::string Scene_Game::WarningText() const {
    engine::GameObject* band = gameObject()->FindDeep("Warning");
    engine::GameObject* text = band && band->activeSelf() ? band->FindDeep("Text_Warning") : nullptr;
    return text ? text->GetComponent<engine::Text>()->text() : std::string();
}

void Scene_Game::Update() {
    if (Managers::Game().sequence() != GameManager::GameSequence::Open) {
        return;  // a stopped day shows what it showed
    }
    engine::Scrollbar* view = GetScrollbar(Scrollbars::Scrollbar_Main);
    engine::GameObject* band = gameObject()->FindDeep("Warning");
    if (!view || !band) {
        return;
    }
    // The part out of sight decides: the guests while the grill shows, the grill while the guests do.
    const bool atGuests = view->value() >= 0.5f;
    const bool urgent = atGuests ? PastryAboutToBurn() : GuestAboutToLeave();
    const Buttons way = atGuests ? Buttons::Btn_BottomView : Buttons::Btn_TopView;
    // Swings between 0 and 1 about every 0.8 seconds, on unscaled time so that the game's time
    // scale does not change the rhythm.
    const float pulse = 0.5f + 0.5f * std::sin(engine::Time::unscaledTime() * 8.f);
    for (Buttons b : {Buttons::Btn_TopView, Buttons::Btn_BottomView}) {
        engine::Button* button = GetButton(b);
        auto* image = button ? button->gameObject()->GetComponent<engine::Image>() : nullptr;
        if (!image) {
            continue;
        }
        // Only the button leading to the trouble is tinted. At full pulse its green and blue drop
        // to 0.55, which leaves it red; the other button gets 0 and returns to plain white.
        const float red = urgent && b == way ? pulse : 0;
        image->SetColor({1, 1 - 0.45f * red, 1 - 0.45f * red, 1});
    }
    if (band->activeSelf() != urgent) {
        band->SetActive(urgent);
    }
    if (urgent) {
        if (engine::GameObject* text = band->FindDeep("Text_Warning")) {
            text->GetComponent<engine::Text>()->SetText(Tr(atGuests ? kBurnWarning : kGuestWarning));
        }
    }
}

void Scene_Game::BindButtons() {
    Bind<engine::Button, Buttons>();
}

// Leaves the shelves slot taken at the end of Init, unless the managers are already gone.
void Scene_Game::OnDestroy() {
    if (Managers* root = Managers::Instance()) {
        root->calls().shelves.Detach(*this);
    }
}

void Scene_Game::MoveTop() {
    PlayEffectSound("SFX/NormalButtonDown");
    SetScrollView(1);
}

void Scene_Game::MoveBottom() {
    PlayEffectSound("SFX/NormalButtonDown");
    SetScrollView(0);
}

// Takes 1 for the top and 0 for the bottom. Without a scrollbar the view stays put, though the
// button's sound has already played.
void Scene_Game::SetScrollView(float v) {
    if (engine::Scrollbar* bar = GetScrollbar(Scrollbars::Scrollbar_Main)) {
        bar->SetValue(v);
    }
}

engine::RectTransform* Scene_Game::GetBurnShelf() const {
    return GetTransform(Transforms::BurnShelf);
}

engine::RectTransform* Scene_Game::GetOutlineShelf() const {
    return GetTransform(Transforms::OutlineShelf);
}
