/*
 * Sets up the scene view's canvas without using up a popup order.
 */
#include "game/present/UI_Scene.h"

#include "game/present/UIManager.h"
#include "game/present/UiLinks.h"

void UI_Scene::Init() {
    UiLinks::UI().SetCanvas(gameObject(), false);
}
