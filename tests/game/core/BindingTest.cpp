/*
 * Checks how the game state reaches the interfaces and views above it through bound slots.
 * StateUnderTest wires a game to recorders and can leave one interface out; RunADay then touches
 * all five, so the missing one must raise the error. The other cases cover the mode that logs
 * instead of ending the process, the slots that hold the view on show, and the bindings the real
 * root makes. The fatal switch is global state, which is why each test that changes it confines
 * the change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/backend/BackendCalls.h"
#include "game/backend/BackendManager.h"
#include "game/data/DataManager.h"
#include "game/guests/GuestManager.h"
#include "game/state/Bound.h"
#include "game/state/GameCalls.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/tutorial/TutorialManager.h"
#include "tests/support/FakeCalls.h"
#include "tests/support/Harness.h"

namespace {

/// A shelf that holds nothing.
class EmptyShelf : public GameShelf {
public:
    void Fly(Define::BurnState, int) override {}
    void Place(Define::BurnState) override {}
    // Zero and null answers are enough, since the cases check whether the shelf was reached and
    // not what it returned.
    int OutputBag(int) override { return 0; }
    engine::GameObject* InputCreatOutline(int) override { return nullptr; }
    int GetCleanerTargetCount() const override { return 0; }
    std::vector<int> States() const override { return {}; }
};

/// The game state's calls upward, each bound to a recorder unless a case leaves one out.
struct StateUnderTest {
    // Leaves out the interface whose name is given; a name that matches none of the five binds
    // them all.
    explicit StateUnderTest(const std::string& leftOut) {
        if (leftOut != "GameScreens") {
            calls.screens.Bind(screens);
        }
        if (leftOut != "EffectSounds") {
            calls.sounds.Bind(sounds);
        }
        if (leftOut != "LaterWork") {
            calls.later.Bind(later);
        }
        if (leftOut != "DayServices") {
            calls.services.Bind(services);
        }
        if (leftOut != "GameShelf") {
            calls.shelf.Bind(shelf);
        }
    }

    /// A stretch of a day that reaches every interface of the set: the thirty-second warning (its
    /// sound and effect), the wave's guests, the clamp that waits for the title skills, the shelf
    /// and a scene change (the backend first, then the scene).
    void RunADay() {
        game.SetDataManager(&data);
        game.SetSaveData(std::make_unique<SaveData>());
        SaveData& day = *game.SaveData();
        // 30.51 less 0.016 is 30.494, so the time rounds to 31 before the call and to 30 after it.
        day.openTime = 30.51f;
        day.AddOpenTime(-0.016f);
        // Cleared by hand so that the second change, from 50.2 to 50.1, does not start with the
        // flag as the first one left it.
        day.isTimeCheck = false;
        day.openTime = 50.2f;
        day.AddOpenTime(-0.1f);
        GameData record;
        record.CheckDate(data, calls.later);
        game.OutputBag(0);
        game.ChangeScene(Define::Scene::Lobby);
    }

    test::RecordingScreens screens;
    test::RecordingSounds sounds;
    test::HeldLaterWork later;
    test::RecordingDay services;
    EmptyShelf shelf;
    // Declared after the recorders and before the game that is constructed from it. Members are
    // destroyed in reverse, so the game goes first and what it refers to outlives it.
    GameCalls calls;
    DataManager data;
    GameManager game{calls};
};

TEST(BindingDeathTest, TheOneInterfaceLeftUnboundIsTheOneTheErrorNames) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        // The control run: with everything bound the day must finish and leave its traces in the
        // recorders. Without it, a death below could not be tied to the one missing binding.
        StateUnderTest all("");
        all.RunADay();
        EXPECT_EQ(all.sounds.sounds, std::vector<std::string>(2, "SFX/HurryUp"));
        EXPECT_EQ(all.later.waiting.size(), 1u);
        EXPECT_GT(all.services.waitOrVisitCalls, 0);
        EXPECT_EQ(all.services.backendScenes, std::vector<Define::Scene>{Define::Scene::Lobby});
        EXPECT_EQ(all.screens.scenes, std::vector<Define::Scene>{Define::Scene::Lobby});
    }
    for (const std::string name : {"GameScreens", "EffectSounds", "LaterWork", "DayServices", "GameShelf"}) {
        // The statement runs in a child process, so the fatal mode and the silenced console do not
        // carry over to this one. The line break after the name makes the pattern match the end of
        // the name as well.
        EXPECT_DEATH(
            {
                binding::SetFatal(true);
                engine::log::SetConsoleEnabled(false);
                StateUnderTest state(name);
                state.RunADay();
            },
            "unbound interface: " + name + "\n")
            << name;
    }
}

TEST(Binding, OutsideTheFatalModeAnUnboundCallIsLoggedOnceAndAnswersNothing) {
    // Remembers the mode on construction, so it has to be declared before SetFatal changes it, and
    // puts it back when the test ends.
    struct Restore {
        bool was = binding::Fatal();
        ~Restore() { binding::SetFatal(was); }
    } restore;
    binding::SetFatal(false);
    engine::log::Capture log;
    Bound<DayServices> services{"DayServices of a release build"};
    // An unbound call answers with the empty value of its return type: 0 for a count, null for a
    // pointer, nothing for void.
    EXPECT_EQ(services.Call(&DayServices::ActiveGuestCount), 0);
    EXPECT_EQ(services.Call(&DayServices::SkillHandler, 3), nullptr);
    services.Call(&DayServices::PlayGoldUpper);
    // Three different methods were called, yet one line is logged, so the report is made per slot
    // and not per method.
    EXPECT_EQ(log.Count("unbound interface: DayServices of a release build"), 1);

    test::RecordingDay day;
    day.activeGuests = 4;
    // Binding after failed calls still works, and the answer now comes from the recorder.
    services.Bind(day);
    EXPECT_EQ(services.Call(&DayServices::ActiveGuestCount), 4);
}

TEST(Binding, ASlotShowsTheLastViewAttachedUntilItGoesOrItsObjectIsDestroyed) {
    test::Harness h;
    ViewSlot<HudRoof> slot;
    test::RecordingRoof first;
    test::RecordingRoof second;
    EXPECT_EQ(slot.OnShow(), nullptr);

    engine::GameObject* firstOwner = engine::GameObject::Create("FirstRoof");
    engine::GameObject* secondOwner = engine::GameObject::Create("SecondRoof");
    slot.Attach(first, *firstOwner);
    EXPECT_EQ(slot.OnShow(), &first);
    slot.Attach(second, *secondOwner);
    // Detaching has to compare the view with the one on show. Clearing the slot regardless would
    // hide the second roof when the first leaves late.
    slot.Detach(first);  // the first going away leaves the second on show
    EXPECT_EQ(slot.OnShow(), &second);

    engine::GameObject::DestroyImmediate(secondOwner);  // gone without detaching
    // The slot does not fall back to the first view, although that view's owner still exists.
    EXPECT_EQ(slot.OnShow(), nullptr);

    // Attached without an owner this time, so Detach is what takes it off show.
    slot.Attach(first);
    EXPECT_EQ(slot.OnShow(), &first);
    slot.Detach(first);
    EXPECT_EQ(slot.OnShow(), nullptr);
}

TEST(Binding, TheRootBindsEveryInterfaceBeforeAnyManagerRuns) {
    // Setting up the harness is all that happens before the checks; no scene is loaded.
    test::Harness h;
    GameCalls& calls = Managers::Calls();
    BackendCalls& backend = Managers::Backend().calls();
    const struct {
        const char* name;
        bool bound;
    } cases[] = {
        {"GameScreens", calls.screens.IsBound()},
        {"EffectSounds", calls.sounds.IsBound()},
        {"LaterWork", calls.later.IsBound()},
        {"DayServices", calls.services.IsBound()},
        {"GameShelf", calls.shelf.IsBound()},
        {"StartupViews", backend.startup.IsBound()},
        {"RewardAlarms", backend.rewards.IsBound()},
        {"AdvertCalls", backend.adverts.IsBound()},
        {"GuestEffects", Managers::Guest().effects.IsBound()},
        {"TutorialProbe", Managers::Tutorial().probe.IsBound()},
    };
    for (const auto& c : cases) {
        // EXPECT lets the loop go on, so one run names all the interfaces that are unbound.
        EXPECT_TRUE(c.bound) << c.name;
    }
    // No view is on show before a scene is built.
    EXPECT_EQ(calls.roof.OnShow(), nullptr);
    EXPECT_EQ(calls.shelves.OnShow(), nullptr);
    EXPECT_EQ(calls.baseArea.OnShow(), nullptr);
    EXPECT_EQ(calls.lobby.OnShow(), nullptr);
    EXPECT_EQ(Managers::Tutorial().screen.OnShow(), nullptr);
}

}  // namespace
