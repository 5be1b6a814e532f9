/*
 * Hands a scene view's canvas setup to the UI manager.
 */
#include "game/ui/UI_Scene.h"

#include "game/ui/UIManager.h"
#include "game/ui/UiLinks.h"

void UI_Scene::Init() {
    UiLinks::UI().SetCanvas(gameObject(), false);
}
