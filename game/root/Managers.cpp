/*
 * Holds the game's managers in one component on the "@Managers" object and drives them. The static
 * accessors go through Get, which finds or creates that object on first use, and the first
 * component to be adopted becomes the single instance, is kept across scene loads and has its
 * calls bound. After that the scene set-up methods initialise the managers a screen needs, Update
 * ticks them each time the engine calls it, and the pause and quit listeners stamp the record and
 * start a save. Only the adopted instance does this work; another copy stays passive.
 */
#include "game/state/Managers.h"

#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/LocalClock.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/backend/NetworkManager.h"
#include "game/backend/UpdateListManager.h"
#include "game/backend/VersionManager.h"
#include "game/cooking/BurnManager.h"
#include "game/cooking/InputManager.h"
#include "game/cooking/PastryShelf.h"
#include "game/cooking/PenManager.h"
#include "game/data/DataManager.h"
#include "game/economy/ADManager.h"
#include "game/guests/GuestManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/SceneManagerEX.h"
#include "game/present/SoundManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/UIManager.h"
#include "game/present/UiLinks.h"
#include "game/present/Util.h"
#include "game/root/RootCalls.h"
#include "game/skills/SkillManager.h"
#include "game/stand/CartManager.h"
#include "game/state/GameManager.h"
#include "game/state/PoolManager.h"
#include "game/state/RoutineRunner.h"
#include "game/state/TutorialState.h"
#include "game/tutorial/TutorialManager.h"
#include "game/views/hud/Roof.h"
#include "game/views/hud/Scene_Game.h"

namespace {

constexpr const char* kRootName = "@Managers";

// Set by Adopt, and cleared by OnDestroy or the destructor. It does not own the component; the
// root object does.
Managers* instance = nullptr;

}  // namespace

/// Every manager, created in this order when the root is made (members are built in declaration
/// order) and never replaced. None of their constructors reaches another manager. First come the
/// sets of calls upward that the managers are handed, and the root's answers to them.
struct Managers::Held {
    GameCalls calls;
    BackendCalls backendCalls;
    RootCalls answers;

    // backend, game and shelf are constructed from members declared above them, so backendCalls,
    // calls and game must stay ahead of their users. Destruction runs in reverse order, so those
    // members also outlive the managers that were given them.
    BackendManager backend{backendCalls};
    DataManager data;
    UIManager ui;
    GameManager game{calls};
    PastryShelf shelf{game};
    SpriteManager sprite;
    PoolManager pool;
    CartManager cart;
    BurnManager burn;
    PenManager pen;
    SkillManager skill;
    GuestManager guest;
    UpdateListManager updateList;
    VersionManager version;
    SceneManagerEX scene;
    InputManager input;
    ADManager ad;
    SoundManager sound;
    TutorialManager tutorial;
    ResourceManager resource;
};

Managers::Managers() : held(std::make_unique<Held>()) {}

Managers::~Managers() {
    // Covers a component destroyed without OnDestroy having run. The test keeps a passive copy
    // from clearing the real instance.
    if (instance == this) {
        instance = nullptr;
    }
}

Managers* Managers::Instance() {
    return instance;
}

void Managers::Init() {
    if (instance) {
        return;
    }
    engine::GameObject* root = engine::World::Get().Find(kRootName);
    // A root may already exist, with or without the component, for example when a scene brought
    // its own. Each case ends with one Managers on it.
    if (!root) {
        root = engine::GameObject::Create(kRootName);
        root->AddComponent<Managers>();
    }
    Managers* found = root->GetComponent<Managers>();
    if (!found) {
        found = root->AddComponent<Managers>();
    }
    // Does nothing if Awake has already adopted this component.
    found->Adopt();
}

void Managers::Adopt() {
    if (instance) {
        return;
    }
    // Set before the binding and the frame rate, so code reached from there that asks for
    // Managers::Get() finds this instance and does not start Init again.
    instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    BindCalls();
    if (engine::PlayerPrefs::HasKey("FPS")) {
        Util::SetGameFrame(engine::PlayerPrefs::GetInt("FPS"));
    } else {
        Util::SetGameFrame(60);
    }
}

Managers& Managers::Get() {
    Init();
    return *instance;
}

void Managers::Awake() {
    SetUpdateOnDemand(true);  // between days it only waits for keys, answers and the gas timer
    Adopt();
    // A second copy stops here, so it adds no listeners and a pause or quit is handled once.
    if (instance != this) {
        return;
    }
    pauseListener =
        engine::Input::AddApplicationPauseListener([this](bool paused) { OnApplicationPause(paused); });
    quitListener = engine::Input::AddApplicationQuitListener([this] { OnApplicationQuit(); });
}

void Managers::OnDestroy() {
    // The listeners capture `this`, so they must be gone before the component is. A handle of 0
    // means none was added.
    if (pauseListener) {
        engine::Input::RemoveApplicationListener(pauseListener);
        pauseListener = 0;
    }
    if (quitListener) {
        engine::Input::RemoveApplicationListener(quitListener);
        quitListener = 0;
    }
    if (instance == this) {
        instance = nullptr;
        // These links point into Held, which is freed with this component, so they are dropped
        // together with the instance.
        UiLinks::Reset();
        TutorialState::link = nullptr;
    }
}

// Binds every interface that lower floors call upward to its answer, once, before any manager
// runs: the root's own answers (managers and screen-wide views), the grill's shelf and the
// tutorial. Views that come and go fill their slots in `calls` themselves.
void Managers::BindCalls() {
    // The pointers bound below stay valid for the life of the component, because Held sits on the
    // heap and is not reallocated or replaced.
    Held& h = *held;
    h.game.SetDataManager(&h.data);
    UiLinks::pool = &h.pool;
    UiLinks::resource = &h.resource;
    UiLinks::ui = &h.ui;

    h.calls.screens.Bind(h.answers);
    h.calls.sounds.Bind(h.answers);
    h.calls.later.Bind(h.answers);
    h.calls.services.Bind(h.answers);
    h.calls.shelf.Bind(h.shelf);
    h.backendCalls.startup.Bind(h.answers);
    h.backendCalls.rewards.Bind(h.answers);
    h.backendCalls.adverts.Bind(h.answers);
    h.guest.effects.Bind(h.answers);
    h.tutorial.probe.Bind(h.answers);
    TutorialState::link = &h.tutorial;
}

GameCalls& Managers::Calls() {
    return Get().held->calls;
}

GameCalls& Managers::calls() {
    return held->calls;
}

BackendManager& Managers::Backend() {
    return Get().held->backend;
}
DataManager& Managers::Data() {
    return Get().held->data;
}
UIManager& Managers::UI() {
    return Get().held->ui;
}
GameManager& Managers::Game() {
    return Get().held->game;
}
SpriteManager& Managers::Sprite() {
    return Get().held->sprite;
}
PoolManager& Managers::Pool() {
    return Get().held->pool;
}
CartManager& Managers::Cart() {
    return Get().held->cart;
}
BurnManager& Managers::Burn() {
    return Get().held->burn;
}
PenManager& Managers::Pen() {
    return Get().held->pen;
}
SkillManager& Managers::Skill() {
    return Get().held->skill;
}
GuestManager& Managers::Guest() {
    return Get().held->guest;
}
UpdateListManager& Managers::UpdateList() {
    return Get().held->updateList;
}
VersionManager& Managers::Version() {
    return Get().held->version;
}
SceneManagerEX& Managers::Scene() {
    return Get().held->scene;
}
InputManager& Managers::Input() {
    return Get().held->input;
}
ADManager& Managers::AD() {
    return Get().held->ad;
}
SoundManager& Managers::Sound() {
    return Get().held->sound;
}
TutorialManager& Managers::Tutorial() {
    return Get().held->tutorial;
}
ResourceManager& Managers::Resource() {
    return Get().held->resource;
}

engine::RoutineHandle Managers::PlayRoutine(engine::Routine routine) {
    Init();
    engine::GameObject* root = engine::World::Get().Find(kRootName);
    RoutineRunner* runner = root ? root->GetComponent<RoutineRunner>() : nullptr;
    // The caller gets an empty handle in this case, and the log is the only other sign that the
    // routine did not start.
    if (!runner) {
        engine::log::Error(
            "Managers.PlayRoutine: \"@Managers\" has no RoutineRunner; the routine is dropped");
        return {};
    }
    return runner->Do(std::move(routine));
}

void Managers::Loading_Init() {
    UpdateList().InitIfUnread();
    Version().Init();
    Pool().Init();
}

void Managers::Lobby_Init() {
    Sprite().Init();
    Skill().Lobby_Init();
    AD().Init();
    // The service holds the day in progress, whichever machine played it: an open day is
    // offered back from its last checkpoint.
    Backend().LookForOpenDay([](bool found) {
        // The answer may come after the player has moved on, so the scene is checked now and not
        // when the question was asked. The last test avoids opening a second copy of the popup.
        if (found &&
            Calls().screens.Call(&GameScreens::CurrentSceneName).find("Lobby") != std::string::npos &&
            !engine::World::Get().Find("Popup_Continue")) {
            Calls().screens.Call(&GameScreens::ShowPopup, "Popup_Continue");
        }
    });
}

// Prepares the managers for a day at the stand. Game().Init() comes last, after the sprites,
// pools, grill, skills and guests have been set up.
void Managers::Game_Init() {
    Sprite().Init();
    Pool().Init();
    Burn().Init();
    Pen().Init();
    Skill().Init();
    Guest().Init();
    Input().pointerID = 0;
    Game().Init();
}

// Runs the lobby's set-up without the search for an open day, then a full day's set-up, and starts
// the tutorial on top of both.
void Managers::Tutorial_Init() {
    Sprite().Init();
    Skill().Lobby_Init();
    AD().Init();
    Game_Init();
    Tutorial().Init();
}

void Managers::Clear() {
    Sound().Clear();
    UI().Clear();
    Pool().Clear();
    Scene().Clear();
}

void Managers::Update() {
    // A passive copy has unbound calls, and ticking it would run a second set of managers beside
    // the real one.
    if (instance != this) {
        return;
    }
    Held& h = *held;
    // Cart, guests and grill input advance only while the day is open. In any other sequence no
    // continuous frames are asked for here either.
    if (h.game.sequence() == GameManager::GameSequence::Open) {
        engine::FrameDemand::Continuous();  // the day runs
        h.cart.OnUpdate();
        h.guest.OnUpdate();
        h.input.OnUpdate();
    }
    // Outside the day check, so the backend is also served in the lobby and during loading.
    h.backend.OnUpdate();
    if (InputManager::debugKeys && engine::Input::GetKeyDown(engine::Key::N)) {
        h.calls.screens.Call(&GameScreens::ShowPopup, "Popup_Notice");
    }
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        OnBackKey();
    }
}

void Managers::OnBackKey() {
    Held& h = *held;
    // An open popup uses up the key even if it could not be closed by it, so the pause button
    // beneath is not pressed by mistake.
    if (h.ui.PressTopPopupClose() || h.ui.popupCount() > 0) {
        return;
    }
    // During a day with nothing open, the back key is the roof's pause button.
    if (h.game.sequence() != GameManager::GameSequence::Open) {
        return;
    }
    auto* screen = h.ui.GetSceneUI<Scene_Game>();
    // If the screen, the roof or the button is missing, `pause` is null and the key does nothing.
    engine::Button* pause =
        screen && screen->roof ? screen->roof->GetButton(Roof::Buttons::Btn_Pause) : nullptr;
    if (pause && pause->isActiveAndEnabled() && pause->IsInteractable()) {
        // Clicking the button, instead of opening the popup here, runs whatever the button itself
        // is wired to do.
        engine::EventSystem::Click(pause->gameObject());
    }
}

void Managers::OnApplicationPause(bool paused) {
    Held& h = *held;
    ::GameData* record = h.game.GameData();
    if (paused) {
        // Both can be null early on, before a record or the network component exists; there is
        // then nothing to stamp or save. The date is written first so that the record already
        // carries it when CheckInternetSave runs.
        if (record && h.backend.network) {
            engine::log::Info("어플 잠깐 내림");
            record->laterDate = engine::LocalClock::Now();
            h.backend.network->CheckInternetSave();
        }
        return;
    }
    // Coming back needs only the record, not the network component.
    if (record) {
        engine::log::Info("어플 잠깐 내렸다가 다시 복귀함");
        record->CheckDate(h.data, h.calls.later);
    }
}

void Managers::OnApplicationQuit() {
    Held& h = *held;
    ::GameData* record = h.game.GameData();
    // Stamps and saves as a pause does, since a quit need not be preceded by one.
    if (record && h.backend.network) {
        engine::log::Info("어플 강제 종료함");
        record->laterDate = engine::LocalClock::Now();
        h.backend.network->CheckInternetSave();
    }
}
