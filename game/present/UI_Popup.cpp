/*
 * Takes a popup's sort order and routes its closing through the manager's stack.
 */
#include "game/present/UI_Popup.h"

#include "game/present/UIManager.h"
#include "game/present/UiLinks.h"

void UI_Popup::Init() {
    UiLinks::UI().SetCanvas(gameObject(), true);
}

void UI_Popup::ClosePopupUI() {
    UiLinks::UI().ClosePopupUI(this);
}
