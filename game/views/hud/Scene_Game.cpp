#include "game/views/hud/Scene_Game.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/present/effects/UiSound.h"
#include "game/state/Managers.h"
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
    baseArea = gameObject()->GetComponentInChildren<BaseArea>();
    if (baseArea) {
        baseArea->Init();
    }
    BindEvent(GetButton(Buttons::Btn_TopView), this, &Scene_Game::MoveTop);
    BindEvent(GetButton(Buttons::Btn_BottomView), this, &Scene_Game::MoveBottom);

    Managers::Calls().shelves.Attach(*this, *this);
}

void Scene_Game::BindButtons() {
    Bind<engine::Button, Buttons>();
}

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
