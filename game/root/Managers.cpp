/*
 * Builds the game's managers as one component on a lasting root object, "@Managers", and hands
 * them out through static accessors. An accessor goes through Get(), which creates the root on
 * first use; Adopt() then makes one component the instance and fills the link tables through which
 * other code calls the managers. Update() drives the managers that need a call per frame, and the
 * pause and quit listeners stamp and save the player's record. The scene functions, such as
 * Lobby_Init() and Game_Init(), prepare the managers a scene needs, and Clear() empties the ones
 * that hold scene content.
 */
#include "game/state/Managers.h"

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
#include "game/backend/BackendManager.h"
#include "game/backend/NetworkManager.h"
#include "game/backend/StartupLinks.h"
#include "game/backend/UpdateListManager.h"
#include "game/backend/VersionManager.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/BurnManager.h"
#include "game/cooking/GoldCreator.h"
#include "game/cooking/InputManager.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/data/DataManager.h"
#include "game/economy/ADManager.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLinks.h"
#include "game/guests/GuestManager.h"
#include "game/present/ResourceManager.h"
#include "game/present/SceneManagerEX.h"
#include "game/present/SoundManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/UIManager.h"
#include "game/present/UI_Popup.h"
#include "game/present/UiLinks.h"
#include "game/present/Util.h"
#include "game/skills/SkillManager.h"
#include "game/stand/CartManager.h"
#include "game/state/GameLinks.h"
#include "game/state/GameManager.h"
#include "game/state/ISkillHandler.h"
#include "game/state/PoolManager.h"
#include "game/state/RoutineRunner.h"
#include "game/state/TutorialState.h"
#include "game/tutorial/TutorialLinks.h"
#include "game/tutorial/TutorialManager.h"
#include "game/views/effects/Alarm.h"
#include "game/views/effects/Effect_Failed.h"
#include "game/views/effects/Effect_TimeLimit.h"
#include "game/views/hud/Roof.h"
#include "game/views/hud/Scene_Game.h"
#include "game/views/loading/Scene_LoadingTitle.h"
#include "game/views/popups/Popup_Internet.h"
#include "game/views/popups/Popup_RequestVersion.h"
#include "game/views/popups/Popup_Update.h"

namespace {

// Init() and PlayRoutine() both find the root by this name, so a root placed in a scene must carry
// exactly this one.
constexpr const char* kRootName = "@Managers";

// Does not own the component, which belongs to the root object. Adopt() sets it; OnDestroy() and
// the destructor clear it.
Managers* instance = nullptr;

// Both functions are taken by value so that they live in the routine's own frame. The lambda
// refers to condition across many frames of waiting, and a reference parameter could be gone by
// then.
engine::Routine RunWhen(std::function<bool()> condition, std::function<void()> action) {
    co_await engine::WaitUntil([&condition] { return condition(); });
    action();
}

}  // namespace

/// Every manager, created in this order when the root is made (members are built in declaration
/// order) and never replaced. None of their constructors reaches another manager.
struct Managers::Held {
    BackendManager backend;
    // Declared before game, which keeps a pointer to it: members are destroyed in reverse order,
    // so the data outlives its user.
    DataManager data;
    UIManager ui;
    GameManager game;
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

// Defined here because destroying Held needs its full definition. The test keeps a second copy of
// the component from clearing the pointer to the live one.
Managers::~Managers() {
    if (instance == this) {
        instance = nullptr;
    }
}

// Unlike Get(), this never creates the root, so the result is null before the first Init() and
// after the root is destroyed.
Managers* Managers::Instance() {
    return instance;
}

void Managers::Init() {
    if (instance) {
        return;
    }
    engine::GameObject* root = engine::World::Get().Find(kRootName);
    if (!root) {
        root = engine::GameObject::Create(kRootName);
        root->AddComponent<Managers>();
    }
    Managers* found = root->GetComponent<Managers>();
    if (!found) {
        found = root->AddComponent<Managers>();
    }
    // Called directly so that the instance is set when Init() returns, whether or not Awake() has
    // run yet. Whichever call comes second finds the instance set and does nothing.
    found->Adopt();
}

void Managers::Adopt() {
    if (instance) {
        return;
    }
    // Set before the linking, so that an accessor used from here on finds the instance and does
    // not enter Init() again.
    instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    LinkManagers();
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

// A second Managers component loses in Adopt() and leaves without listeners, so one pause leads to
// one save. Its Update() returns early for the same reason.
void Managers::Awake() {
    Adopt();
    if (instance != this) {
        return;
    }
    // The listeners capture this, so they must be removed before the component dies; OnDestroy()
    // does it with the ids kept here, where 0 means none.
    pauseListener =
        engine::Input::AddApplicationPauseListener([this](bool paused) { OnApplicationPause(paused); });
    quitListener = engine::Input::AddApplicationQuitListener([this] { OnApplicationQuit(); });
}

void Managers::OnDestroy() {
    if (pauseListener) {
        engine::Input::RemoveApplicationListener(pauseListener);
        pauseListener = 0;
    }
    if (quitListener) {
        engine::Input::RemoveApplicationListener(quitListener);
        quitListener = 0;
    }
    // Only the live instance resets the links. A duplicate doing so would cut the rest of the game
    // off from the managers still in use. The UiLinks pointers lead into held, so they must go
    // before it is freed.
    if (instance == this) {
        instance = nullptr;
        GameLinks::Reset();
        GuestLinks::Reset();
        UiLinks::Reset();
        StartupLinks::Reset();
        TutorialState::link = nullptr;
        TutorialLinks::Reset();
    }
}

// Points the calls that the core and the UI framework make into other parts at this root's managers.
// Links whose owners are views or managers built elsewhere (sound, the game screen's HUD) are set by
// those owners.
void Managers::LinkManagers() {
    // Two kinds of link are set: plain pointers into this Held, and lambdas that capture nothing
    // and go through the static accessors, finding the manager at the moment of the call.
    Held& h = *held;
    h.game.SetDataManager(&h.data);
    UiLinks::pool = &h.pool;
    UiLinks::resource = &h.resource;
    UiLinks::ui = &h.ui;

    GameLinks::currentSceneName = [] { return Scene().CurrentSceneName(); };
    // The number is cast without a check, so callers must pass a value of BackendManager::State.
    GameLinks::setBackendState = [](int state) {
        Backend().nowState = static_cast<BackendManager::State>(state);
    };
    GameLinks::backendSaveDataClear = [] { Backend().SaveDataClear(); };
    GameLinks::checkInternetSave = [] {
        if (NetworkManager* network = Backend().network.Get()) {
            network->CheckInternetSave();
        }
    };
    // Starts the change and returns at once. The routine runs on the root, which survives scene
    // loads, so it is not lost with the scene that asked for it.
    GameLinks::changeScene = [](Define::Scene scene) { PlayRoutine(Scene().ChangeScene(scene)); };
    GameLinks::runWhen = [](std::function<bool()> condition, std::function<void()> action) {
        PlayRoutine(RunWhen(std::move(condition), std::move(action)));
    };
    GameLinks::showPopup = [](std::string_view name) {
        if (UI_Popup* popup = UI().ShowPopupUI<UI_Popup>(name)) {
            popup->Init();
        }
    };
    GameLinks::showTimeLimit = [](Define::TimeLimit type) {
        if (Effect_TimeLimit* effect = UI().ShowEffectUI<Effect_TimeLimit>()) {
            effect->Init(type);
        }
    };
    GameLinks::playSfx = [](std::string_view path) { Sound().Play(path); };
    GameLinks::guestWaitOrVisit = [] { Guest().WaitOrVisit(); };
    GameLinks::activeGuestCount = [] { return Guest().GetActiveGuestCount(); };
    GuestLinks::showFailed = [] {
        if (Effect_Failed* effect = UI().ShowEffectUI<Effect_Failed>()) {
            effect->Init();
        }
    };
    GuestLinks::showAlarm = [](Define::AlarmType type) {
        if (Alarm* alarm = UI().MakeAlarm()) {
            alarm->Init(type);
        }
    };
    // A null source, or one without a GoldCreator, creates nothing.
    GuestLinks::createGold = [](engine::GameObject* source) {
        if (GoldCreator* gold = source ? source->GetComponent<GoldCreator>() : nullptr) {
            gold->Create();
        }
    };
    GuestLinks::raiseExp = [] { Cart().isExpUpper = true; };
    GameLinks::playAd = [](Define::ADType type) { AD().Play(type); };
    GameLinks::skillHandler = [](int label) { return Skill().GetSkillHandler(label); };
    GameLinks::offerableSkillCount = [] { return Skill().GetOfferableCount(); };
    GameLinks::playGoldUpper = [] {
        if (engine::GameObject* source = engine::World::Get().FindWithTag("GoldCreator")) {
            if (auto* creator = source->GetComponent<GoldCreator>()) {
                creator->PlayUpper();
            }
        }
    };
    TutorialState::link = &h.tutorial;
    // True as soon as one pan holds a visible pastry in the given state. Empty pans are skipped,
    // and so is a pastry whose object is inactive, even if its state matches.
    TutorialLinks::anyPastryIn = [](Define::BurnState state) {
        for (const PenController* pan : Pen().pens) {
            if (pan && pan->burn && pan->burn->gameObject()->activeSelf() && pan->burn->State() == state) {
                return true;
            }
        }
        return false;
    };
    TutorialLinks::firstGuestSelected = [] {
        // Looks at the first guest in the list alone; with no guests, or a null first entry, the
        // answer is false.
        const std::vector<GuestController*>& guests = Guest().activeGuest;
        return !guests.empty() && guests.front() && guests.front()->IsSelect();
    };
    LinkStartupViews();
}

// The loading screen's title and the popups of the start-up managers.
void Managers::LinkStartupViews() {
    // The title is looked up on each call, so these links may stay set in other scenes: without a
    // loading title on screen they do nothing.
    StartupLinks::loadingText = [](const std::string& text) {
        if (Scene_LoadingTitle* title = UI().GetSceneUI<Scene_LoadingTitle>()) {
            title->SetLoadingText(text);
        }
    };
    StartupLinks::loadingStep = [](const std::string& text, float barTarget, Define::BurnState handle) {
        if (Scene_LoadingTitle* title = UI().GetSceneUI<Scene_LoadingTitle>()) {
            title->SetLoadingText(text);
            title->MoveBarTo(barTarget);
            title->ChangeHandle(handle);
        }
    };
    StartupLinks::loadingDone = [] {
        if (Scene_LoadingTitle* title = UI().GetSceneUI<Scene_LoadingTitle>()) {
            title->SetActiveObject(Scene_LoadingTitle::Objects::LoadingGroup, false);
            title->SetActiveObject(Scene_LoadingTitle::Objects::BaseGroup, true);
            title->StartContinueDelay();
        }
    };
    StartupLinks::showInternet = [](std::string message, std::function<void()> retry) {
        if (Popup_Internet* popup = UI().ShowPopupUI<Popup_Internet>()) {
            popup->Init();
            popup->SetMessage(message);
            popup->SetRetry(std::move(retry));
        }
    };
    StartupLinks::showRequestVersion = [](const std::string& newVersion, const std::string& nowVersion) {
        if (Popup_RequestVersion* popup = UI().ShowPopupUI<Popup_RequestVersion>("Popup_RequestVersion")) {
            popup->Init();
            popup->SetVersion(newVersion, nowVersion);
        }
    };
    // The result is null when the popup could not be shown, so the caller has to test it before
    // use.
    StartupLinks::showUpdateNotes = []() -> UpdateNotesView* {
        Popup_Update* popup = UI().ShowPopupUI<Popup_Update>("Popup_Update");
        if (popup) {
            popup->Init();
        }
        return popup;
    };
}

// This and the accessors below return a reference into the instance's Held. It is valid as long as
// the root lives, and the first call may build the root.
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
    // Without a runner the routine is destroyed unstarted by this function and the caller gets an
    // empty handle.
    if (!runner) {
        engine::log::Error(
            "Managers.PlayRoutine: \"@Managers\" has no RoutineRunner; the routine is dropped");
        return {};
    }
    return runner->Do(std::move(routine));
}

void Managers::Loading_Init() {
    UpdateList().Init();
    Version().Init();
    Pool().Init();
}

void Managers::Lobby_Init() {
    Sprite().Init();
    Skill().Lobby_Init();
    AD().Init();
    BackendManager& backend = Backend();
    // The flag is cleared before the popup is asked for, so one request shows it once and the next
    // visit to the lobby does not repeat it.
    if (backend.isContinue) {
        backend.isContinue = false;
        if (GameLinks::showPopup) {
            GameLinks::showPopup("Popup_Continue");
        }
    }
}

// Game().Init() comes last, so the sprites, pools, pans, skills and guests are set up before it
// runs.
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

// Does the lobby's set-up and then the day's, without the continue popup. Sprite().Init()
// therefore runs twice in a row, here and inside Game_Init(), and has to stay repeatable.
void Managers::Tutorial_Init() {
    Sprite().Init();
    Skill().Lobby_Init();
    AD().Init();
    Game_Init();
    Tutorial().Init();
}

// The other managers, such as the game, data and backend ones, are not touched and keep their
// state from scene to scene.
void Managers::Clear() {
    Sound().Clear();
    UI().Clear();
    Pool().Clear();
    Scene().Clear();
}

void Managers::Update() {
    if (instance != this) {
        return;
    }
    Held& h = *held;
    // The sequence is read once per frame: if the cart's update ends the day, the guests and the
    // input still get their update in that frame. The backend is updated in every sequence.
    if (h.game.sequence() == GameManager::GameSequence::Open) {
        h.cart.OnUpdate();
        h.guest.OnUpdate();
        h.input.OnUpdate();
    }
    h.backend.OnUpdate();
    if (engine::Input::GetKeyDown(engine::Key::N) && GameLinks::showPopup) {
        GameLinks::showPopup("Popup_Notice");
    }
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        OnBackKey();
    }
}

void Managers::OnBackKey() {
    Held& h = *held;
    // The close is tried first. If it reports false while a popup is still open, the key is
    // swallowed, so that it cannot press the pause button behind that popup.
    if (h.ui.PressTopPopupClose() || h.ui.popupCount() > 0) {
        return;
    }
    // During a day with nothing open, the back key is the roof's pause button.
    if (h.game.sequence() != GameManager::GameSequence::Open) {
        return;
    }
    auto* screen = h.ui.GetSceneUI<Scene_Game>();
    engine::Button* pause =
        screen && screen->roof ? screen->roof->GetButton(Roof::Buttons::Btn_Pause) : nullptr;
    // The key acts as a click on the button itself, so it runs the same handlers as a tap and does
    // nothing while the button is hidden or disabled.
    if (pause && pause->isActiveAndEnabled() && pause->IsInteractable()) {
        engine::EventSystem::Click(pause->gameObject());
    }
}

void Managers::OnApplicationPause(bool paused) {
    Held& h = *held;
    ::GameData* record = h.game.GameData();
    // Leaving needs both a record and the network object, and the time is stamped before the save
    // is requested, so the record already has it. Coming back needs only the record, whose
    // CheckDate() is then run against the game data.
    if (paused) {
        if (record && h.backend.network) {
            engine::log::Info("어플 잠깐 내림");
            record->laterDate = engine::LocalClock::Now();
            h.backend.network->CheckInternetSave();
        }
        return;
    }
    if (record) {
        engine::log::Info("어플 잠깐 내렸다가 다시 복귀함");
        record->CheckDate(h.data);
    }
}

// Stamps and saves as going to the background does; without a record or a network object, the quit
// passes with nothing written here.
void Managers::OnApplicationQuit() {
    Held& h = *held;
    ::GameData* record = h.game.GameData();
    if (record && h.backend.network) {
        engine::log::Info("어플 강제 종료함");
        record->laterDate = engine::LocalClock::Now();
        h.backend.network->CheckInternetSave();
    }
}
