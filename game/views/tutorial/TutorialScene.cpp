/*
 * Sets up the tutorial scene in a fixed order, screen first and tutorial second, and clears the
 * tutorial when the scene goes.
 */
#include "game/views/tutorial/TutorialScene.h"

#include "engine/log/Log.h"
#include "game/present/SoundManager.h"
#include "game/present/UIManager.h"
#include "game/state/Managers.h"
#include "game/tutorial/TutorialManager.h"
#include "game/views/hud/Roof.h"
#include "game/views/tutorial/Scene_Tutorial.h"

void TutorialScene::Init() {
    BaseScene::Init();
    sceneType = Define::Scene::Tutorial;
    Scene_Tutorial* screen = Managers::UI().ShowSceneUI<Scene_Tutorial>();
    if (screen) {
        screen->Init();
    }
    // Comes after the screen's Init, which attaches the screen to the tutorial manager, so the
    // tutorial has a screen to drive when it starts.
    Managers::Tutorial_Init();
    // The clock stands still until the tutorial's open-time step; show the time it stands at.
    if (screen && screen->roof) {
        screen->roof->RefreshTimerUI();
    }
    Managers::Sound().Play("BGM/Main", Define::Sound::Bgm, 1);
}

void TutorialScene::Clear() {
    Managers::Tutorial().Clear();
    engine::log::Info("Tutorial Scene Clear.");
}
