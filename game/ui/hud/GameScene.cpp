/*
 * Starts the game scene: the base provides the event system, the game screen is shown and
 * initialized, then Game_Init runs, the main music plays and the reward banners are linked.
 */
#include "game/ui/hud/GameScene.h"

#include "engine/log/Log.h"
#include "game/core/Managers.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/effects/Alarm.h"
#include "game/ui/hud/Scene_Game.h"

void GameScene::Init() {
    BaseScene::Init();
    sceneType = Define::Scene::Game;
    if (Scene_Game* screen = Managers::UI().ShowSceneUI<Scene_Game>()) {
        screen->Init();
    }
    Managers::Game_Init();
    Managers::Sound().Play("BGM/Main", Define::Sound::Bgm, 1);
    Alarm::LinkRewardAlarms();
}

void GameScene::Clear() {
    engine::log::Info("Game Scene Clear.");
}
