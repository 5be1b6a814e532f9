/*
 * Hands a popup's canvas setup and its closing to the UI manager.
 */
#include "game/ui/UI_Popup.h"

#include "game/ui/UIManager.h"
#include "game/ui/UiLinks.h"

void UI_Popup::Init() {
    UiLinks::UI().SetCanvas(gameObject(), true);
}

void UI_Popup::ClosePopupUI() {
    UiLinks::UI().ClosePopupUI(this);
}
