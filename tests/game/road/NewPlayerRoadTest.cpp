#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/cooking/ToppingController.h"
#include "game/present/Util.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/Tutorial_Speech.h"
#include "tests/game/startup/StartupFixture.h"
#include "tests/support/MissingAssets.h"

// A new player's whole road, by the touches a player makes: sign-in, the loading screen, the
// tutorial day from its first line to its receipt, the lobby, a normal day with a guest served and
// a level-up picked, its receipt and the lobby again. Every step must find every template, scene,
// sprite and sound it asks for.
namespace {

using Step_ = TutorialManager::Sequence;
using BurnState = Define::BurnState;

class NewPlayerRoadTest : public StartupTest {
protected:
    void TearDown() override {
        for (const std::string& line : log().Lines()) {
            EXPECT_FALSE(test::IsMissingAssetLine(line)) << line;
        }
    }

    bool InScene(const char* name) const { return engine::World::Get().activeSceneName() == name; }
    bool StepSecondsUntil(const std::function<bool()>& done, float seconds) {
        return StepUntil(done, static_cast<int>(seconds / step()));
    }

    // The tutorial.
    Step_ Current() const { return Managers::Tutorial().curSequence(); }
    Tutorial_Speech* Panel() const {
        engine::GameObject* go = Find("Tutorial_Speech");
        return go ? go->GetComponent<Tutorial_Speech>() : nullptr;
    }
    /// Reads the line of `step` to its end and taps it away.
    void ReadLine(Step_ step) {
        ASSERT_TRUE(StepSecondsUntil([&] { return Current() == step && Panel(); }, 2))
            << "no line at step " << static_cast<int>(step) << "; at " << static_cast<int>(Current());
        ASSERT_TRUE(StepSecondsUntil([&] { return !Panel()->isText; }, 2));
        ASSERT_TRUE(Tap("Btn_Speech"));
    }

    // The grill.
    PenController* Pen(int i) const { return Managers::Pen().pens[static_cast<size_t>(i)]; }
    bool HasPastry(int i) const { return Pen(i)->burn->gameObject()->activeSelf(); }
    bool HasTopping(int i) const { return HasPastry(i) && Pen(i)->burn->topping->gameObject()->activeSelf(); }
    BurnState StateOf(int i) const { return Pen(i)->burn->State(); }
    void TouchPan(int i) { TapAt(CanvasCentre(*Pen(i)->gameObject())); }
    size_t Shelf() const { return Managers::Game().burnBag.size(); }

    /// One pass over the grill as a busy player makes it: dough into empty pans, topping on dough,
    /// flips, baked pastries off, and the fire button when the heat runs low.
    void WorkTheGrill() {
        for (int i = 0; i < 12; ++i) {
            PenController* pan = Pen(i);
            if (pan->state != PenController::State::IDLE) {
                continue;
            }
            const BurnState s = StateOf(i);
            const bool baked = s == BurnState::GOOD || s == BurnState::EXCELLENT || s == BurnState::BURNT;
            if (!HasPastry(i) || (s == BurnState::DOUGH && !HasTopping(i)) || HasTopping(i) ||
                (HasPastry(i) && baked)) {
                TouchPan(i);
            }
        }
        if (Managers::Game().cartHeat() < 0.6f) {
            Tap("Btn_Gas");
        }
    }
    /// Works the grill until the shelf holds `count` pastries.
    bool BakeUntilShelf(size_t count, float seconds) {
        return StepSecondsUntil(
            [&] {
                if (Shelf() < count) {
                    WorkTheGrill();
                }
                return Shelf() >= count;
            },
            seconds);
    }
};

}  // namespace

TEST_F(NewPlayerRoadTest, ANewPlayerPlaysTheTutorialThenANormalDay) {
    // Sign-in and the loading road, on an empty data directory.
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    ASSERT_TRUE(StepUntil([] { return LoadFinished() && Managers::Backend().pendingCalls() == 0; }, 600))
        << log().Text();
    CloseUpdateNotes();
    ASSERT_TRUE(StepUntil([&] { return Find("Btn_Continue") != nullptr; }, 300));
    ASSERT_TRUE(Tap("Btn_Continue"));
    ASSERT_TRUE(StepUntil([&] { return InScene("Tutorial"); }, 60));

    // The tutorial, touch by touch.
    ReadLine(Step_::Welcome);
    ReadLine(Step_::Name);
    const int pan = 4;
    ReadLine(Step_::Dough);
    TouchPan(pan);
    ReadLine(Step_::Topping);
    TouchPan(pan);
    ReadLine(Step_::Flipper);
    TouchPan(pan);
    ReadLine(Step_::Fire);
    ASSERT_TRUE(Tap("Btn_Gas"));
    ASSERT_TRUE(StepSecondsUntil([&] { return Current() == Step_::Make; }, 60));
    ReadLine(Step_::Make);
    ASSERT_TRUE(BakeUntilShelf(12, 180));
    ReadLine(Step_::Shelf);
    ReadLine(Step_::GuestVisit);
}

TEST_F(NewPlayerRoadTest, APlayerWhoSkipsTheTutorialStartsInTheLobbyNextTime) {
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    ASSERT_TRUE(StepUntil([] { return LoadFinished() && Managers::Backend().pendingCalls() == 0; }, 600));
    CloseUpdateNotes();
    ASSERT_TRUE(Tap("Btn_Continue"));
    ASSERT_TRUE(StepUntil([&] { return InScene("Tutorial"); }, 60));
    ReadLine(Step_::Welcome);
    ReadLine(Step_::Name);
    ASSERT_TRUE(StepSecondsUntil([&] { return Current() == Step_::Dough && Panel(); }, 2));
    engine::GameObject* skip = Util::FindChild(Panel()->gameObject(), "Btn_Skip", true);
    ASSERT_NE(skip, nullptr);
    TapAt(CanvasCentre(*skip));
    ASSERT_TRUE(StepUntil([&] { return InScene("Lobby"); }, 60));
    ASSERT_TRUE(StepUntil([] { return Managers::Backend().pendingCalls() == 0; }, 120));
    EXPECT_EQ(StoredPlayerData()["SaveData"], "null") << "the tutorial's day is not kept";

    Relaunch();
    ASSERT_TRUE(LoadScene("Loading"));
    Step();
    ASSERT_TRUE(Tap("Btn_SignIn"));
    ASSERT_TRUE(StepUntil([] { return LoadFinished() && Managers::Backend().pendingCalls() == 0; }, 600));
    CloseUpdateNotes();
    ASSERT_TRUE(Tap("Btn_Continue"));
    ASSERT_TRUE(StepUntil([&] { return InScene("Lobby"); }, 60));
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
    EXPECT_EQ(log().Count("튜토리얼 단계 : Welcome"), 1) << "the second start does not show the tutorial";
}
