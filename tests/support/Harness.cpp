/*
 * Boots the engine headless for one test and drives it frame by frame. Construction ties the
 * service clock to the frame clock, then wipes the engine's process-wide state and boots it on the
 * test's own data directory; destruction wipes that state again and clears the paths and identity.
 * The input helpers inject an event and then step a frame, so a press and its release fall in
 * separate frames. Because the engine is shared by the whole process, two harnesses alive at once
 * would reset each other's world.
 */
#include "tests/support/Harness.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/platform/AppIdentity.h"
#include "engine/platform/Boot.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/SceneLoader.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "game/backend/BackendSettings.h"
#include "engine/ui/TextMeasurer.h"
#include "game/present/KeyPress.h"
#include "game/present/lang/Strings.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"

namespace test {

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) : options_(std::move(options)), clock_(options_.step) {
    clock_.SetAfterFrame([clock = serviceClock_](float step) { clock->AdvanceSeconds(step); });
    BackendSettings::Current().clock = serviceClock_;
    Start();
}

Harness::~Harness() {
    ResetEngine();
    engine::Paths::SetDataDir({});
    engine::Paths::SetAssetRoot({});
    engine::ClearAppIdentity();
    // A clock that someone else has installed in the meantime stays; only this harness's own is
    // withdrawn.
    if (BackendSettings::Current().clock == serviceClock_) {
        BackendSettings::Current().clock = nullptr;
    }
}

void Harness::Start() {
    ResetEngine();
    engine::BootOptions boot;
    boot.identity = GameIdentity();
    boot.dataDir = dataDir_.path();
    boot.assetRoot = options_.assetRoot;
    boot.initDataDir = true;
    engine::Boot(boot);
    RegisterGameComponents();
    // Must follow Boot, which is handed the new data directory; the reload inside ResetEngine ran
    // before that.
    engine::PlayerPrefs::Reload();
    // Seeding comes last, so numbers drawn during the boot cannot shift the sequence a test sees.
    engine::Random::InitState(options_.seed);
}

void Harness::ResetEngine() {
    engine::World::Get().Reset();
    engine::RoutineScheduler::Reset();
    engine::TweenManager::Reset();
    engine::Input::Reset();
    engine::EventSystem::Reset();
    engine::Time::Reset();
    engine::PlayerPrefs::Reload();
    // Every test starts in Korean at the templates' text size, whatever the machine's locale.
    strings::Reset();
    engine::SetTextScale(1);
    key_press::SetKeyboardInUse(false);
}

void Harness::Step(int frames) {
    clock_.Step(frames);
}

void Harness::StepSeconds(float seconds) {
    clock_.StepSeconds(seconds);
}

bool Harness::LoadScene(const std::string& name) {
    auto failures = [&] {
        return log().Count("Failed to load scene : " + name) + log().Count("cannot load scene " + name);
    };
    // The capture keeps lines from earlier loads, so only a rise in the count means failure: with
    // one old failure, 1 before and 1 after passes, 2 after does not.
    int before = failures();
    engine::World::Get().LoadScene(name);
    Step();
    return failures() == before && engine::World::Get().activeSceneName() == name;
}

engine::GameObject* Harness::Instantiate(std::string_view path, engine::GameObject* parent) {
    const engine::Template* t = engine::Resources::LoadTemplate("Prefabs/" + std::string(path));
    if (!t) {
        ADD_FAILURE() << "no template Prefabs/" << path;
        return nullptr;
    }
    return t->Instantiate(parent ? parent->transform() : nullptr);
}

engine::GameObject* Harness::Find(std::string_view nameOrPath) const {
    return engine::World::Get().Find(nameOrPath);
}

engine::Vector2 Harness::CanvasCentre(const engine::GameObject& object) {
    engine::Vector2 corners[4];
    object.transform()->GetRootCorners(corners);
    // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre: (-50, -20) and
    // (150, 80) give (50, 30).
    return (corners[0] + corners[2]) / 2.f;
}

bool Harness::Tap(std::string_view nameOrPath, int fingerId) {
    engine::GameObject* object = Find(nameOrPath);
    if (!object) {
        ADD_FAILURE() << "Tap: no active object \"" << nameOrPath << "\"";
        return false;
    }
    TapAt(CanvasCentre(*object), fingerId);
    return true;
}

void Harness::TapAt(engine::Vector2 canvasPoint, int fingerId) {
    engine::Input::InjectTouchDown(fingerId, canvasPoint);
    Step();
    engine::Input::InjectTouchUp(fingerId, canvasPoint);
    Step();
}

void Harness::TouchWorld(engine::Vector2 worldPoint, int fingerId) {
    TapAt(worldPoint * engine::kPixelsPerUnit, fingerId);
}

void Harness::Drag(engine::Vector2 from, engine::Vector2 to, int frames, int fingerId) {
    engine::Input::InjectTouchDown(fingerId, from);
    Step();
    // Starts at 1 and ends at `frames`, so the last move lands on `to`: five moves from x 0 to 100
    // go 20, 40, 60, 80, 100. With `frames` 0 there is no move, just press and release.
    for (int i = 1; i <= frames; ++i) {
        engine::Input::InjectTouchMove(fingerId,
                                       engine::Vector2::Lerp(from, to, static_cast<float>(i) / frames));
        Step();
    }
    engine::Input::InjectTouchUp(fingerId, to);
    Step();
}

void Harness::PressKey(engine::Key key) {
    engine::Input::InjectKeyDown(key);
    Step();
    engine::Input::InjectKeyUp(key);
    Step();
}

}  // namespace test
