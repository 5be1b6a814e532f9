#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"

class ADManager;
class BackendManager;
class BurnManager;
class CartManager;
class DataManager;
struct GameCalls;
class GameManager;
class GuestManager;
class InputManager;
class PenManager;
class PoolManager;
class ResourceManager;
class SceneManagerEX;
class SkillManager;
class SoundManager;
class SpriteManager;
class TutorialManager;
class UIManager;
class UpdateListManager;
class VersionManager;

/// The root of the running game, on "@Managers" beside `NetworkManager` and `RoutineRunner`. It
/// creates every manager once, in a fixed order, binds every interface the lower floors call upward
/// before any manager runs, hands them out through the static accessors, runs the business day's
/// per-frame updates and reacts to the application being paused, resumed and closed. The object
/// survives scene changes. Each accessor first makes sure the root exists: a
/// scene without "@Managers" gets an empty one with only this component.
///
/// Tests reset the world between cases; the root then goes with it and the next access builds a
/// fresh set of managers.
class Managers : public engine::Behaviour {
public:
    Managers();
    ~Managers() override;
    const char* TypeName() const override { return "Managers"; }

    static BackendManager& Backend();
    static DataManager& Data();
    static UIManager& UI();
    static GameManager& Game();
    static SpriteManager& Sprite();
    static PoolManager& Pool();
    static CartManager& Cart();
    static BurnManager& Burn();
    static PenManager& Pen();
    static SkillManager& Skill();
    static GuestManager& Guest();
    static UpdateListManager& UpdateList();
    static VersionManager& Version();
    static SceneManagerEX& Scene();
    static InputManager& Input();
    static ADManager& AD();
    static SoundManager& Sound();
    static TutorialManager& Tutorial();
    static ResourceManager& Resource();

    /// What the game state and the parts above it call upward: the root's bound interfaces and the
    /// slots of the views on show.
    static GameCalls& Calls();
    /// The same set of this root, without making one (a view going away while the root is gone
    /// has nothing to leave).
    GameCalls& calls();

    /// Starts `routine` on the root's RoutineRunner, so it outlives the view that asked. Logs and
    /// drops the routine when "@Managers" has no runner.
    static engine::RoutineHandle PlayRoutine(engine::Routine routine);

    /// The update notes when they are new to the player, the version check and the object pools (the
    /// player-data step of start-up).
    static void Loading_Init();
    /// The lobby's managers; offers a stored run back when the start-up loaded one.
    static void Lobby_Init();
    /// A business day: sprites, pools, the bake tables, the pans, skills, guests, then GameManager.Init.
    static void Game_Init();
    static void Tutorial_Init();
    /// Before every scene change: sounds, popups and the scene view, the pools, the scene.
    static void Clear();

    /// The root's instance; none before the first accessor call or the root object's creation.
    static Managers* Instance();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Held;
    static Managers& Get();
    /// Finds or creates "@Managers" and adopts its instance (once).
    static void Init();
    void Adopt();
    void BindCalls();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
    /// Escape: closes the top popup that has a close button, or pauses an open day.
    void OnBackKey();

    std::unique_ptr<Held> held;
    int pauseListener = 0;
    int quitListener = 0;
};
