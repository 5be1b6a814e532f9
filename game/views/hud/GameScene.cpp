/*
 * Brings up the game scene in a fixed order: the screen's Init attaches its views to their HUD
 * slots before Managers::Game_Init runs, and the music starts last.
 */
#include "game/views/hud/GameScene.h"

#include "engine/log/Log.h"
#include "game/present/SoundManager.h"
#include "game/present/UIManager.h"
#include "game/state/Managers.h"
#include "game/views/hud/Scene_Game.h"

void GameScene::Init() {
    BaseScene::Init();
    sceneType = Define::Scene::Game;
    if (Scene_Game* screen = Managers::UI().ShowSceneUI<Scene_Game>()) {
        screen->Init();
    }
    Managers::Game_Init();
    Managers::Sound().Play("BGM/Main", Define::Sound::Bgm, 1);
}

void GameScene::Clear() {
    engine::log::Info("Game Scene Clear.");
}
