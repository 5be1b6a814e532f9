/*
 * Plays the tutorial from its first line to the lobby through taps, touches and frame steps, and
 * checks what each step unlocks, waits for and leaves behind. A step shows a typed line on the
 * speech panel; tapping it away starts the step's wait, and when the wait's condition holds the
 * next step opens its own line. Tests enter at a chosen step with `PassTo`, then use `ReadLine` to
 * start the wait and do what the player would do. `OpenTutorial` must come first, since it builds
 * the managers and the screen the helpers use. Changes to `titleData` go before it, because it
 * hands that data to the managers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/files/Paths.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/present/Util.h"
#include "game/present/effects/ExtensionText.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Roof.h"
#include "tests/game/tutorial/TutorialFixture.h"

using BurnState = Define::BurnState;

namespace {

// A missing panel or text gives an empty name, so a comparison with the expected name fails
// instead of crashing.
std::string NameOnPanel(Tutorial_Speech* panel) {
    engine::Text* name = panel ? panel->GetText(Tutorial_Speech::Texts::Text_Name) : nullptr;
    return name ? name->text() : "";
}

std::string ScriptOnPanel(Tutorial_Speech* panel) {
    auto* script = panel ? panel->Get<ExtensionText>(Tutorial_Speech::ExtensionTexts::Text_Script) : nullptr;
    // The panel keeps its lines on one line each: its spaces do not break.
    std::string shown = script ? script->text() : "";
    for (size_t at; (at = shown.find("\u00A0")) != std::string::npos;) {
        shown.replace(at, 2, " ");
    }
    return shown;
}

// A pulse is recognised by a running tween on the transform. Null answers false, so a true result
// also proves that the component exists.
bool Pulsing(const engine::Component* c) {
    return c && engine::tween::IsTweening(c->transform());
}

// Checks the scale as well as the missing tween: a pulse stopped halfway would leave the object
// slightly too large or small. Objects that do not rest at scale 1 pass their own scale.
bool AtRest(const engine::Component* c, engine::Vector3 scale = {1, 1, 1}) {
    return c && !engine::tween::IsTweening(c->transform()) && c->transform()->localScale() == scale;
}

// Reads the file and not the preferences in memory, which shows whether a value would survive the
// program closing now. A missing file reads as empty.
std::string PrefsFile() {
    std::ifstream in(engine::Paths::DataDir() / "prefs.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class TutorialTest : public TutorialFixture {
protected:
    /// The pan the Dough step points at: the fastest one, the first of them in child order.
    int FastestPan() const {
        // The strict comparison keeps the first of equal pans: rates 1, 3, 3 give index 1. The
        // bound of 12 is the pan count that `OpenTutorial` asserts.
        int best = 0;
        for (int i = 1; i < 12; ++i) {
            if (Pen(i)->penValue > Pen(best)->penValue) {
                best = i;
            }
        }
        return best;
    }
    // Usable only after `OpenTutorial`, which sets `screen`. The same holds for the slider below.
    engine::Button* GasButton() const { return screen->baseArea->GetButton(BaseArea::Buttons::Btn_Gas); }
    engine::Slider* GasSlider() const { return screen->baseArea->GetSlider(BaseArea::Sliders::Slider_Gas); }
    /// Lands `count` pastries of `state` on the shelf the way taken-off pastries fly there.
    void Shelve(int count, BurnState state = BurnState::GOOD) {
        // The target counts from what is on the shelf now, so repeated calls add up: with 7 there
        // and `count` 4 the wait ends at 11.
        const size_t target = Managers::Game().burnBag.size() + static_cast<size_t>(count);
        Managers::Game().InputCreate(state, count);
        ASSERT_TRUE(StepUntil([&] { return Managers::Game().burnBag.size() >= target; }, 5));
        Step();  // the waits test once per frame, before the pastries land
    }
};

TEST_F(TutorialTest, WelcomeLineIgnoresTapsForItsFirstSecondThenTheSpeakerIntroducesHimself) {
    OpenTutorial();
    Tutorial_Speech* welcome = Panel();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(Current(), Step_::Welcome);
    EXPECT_EQ(NameOnPanel(welcome), "???");
    EXPECT_TRUE(welcome->isText);

    // Half a second, the frame after the tap and another half second add up to just over one
    // second. The first tap therefore falls inside the typing and the second after it.
    StepSeconds(0.5f);
    ASSERT_TRUE(Tap("Btn_Speech"));
    Step();
    EXPECT_EQ(Current(), Step_::Welcome) << "a tap while the line types goes nowhere";
    EXPECT_EQ(Panel(), welcome);

    StepSeconds(0.5f);
    EXPECT_FALSE(welcome->isText);
    EXPECT_EQ(ScriptOnPanel(welcome), TutorialManager::Script(Step_::Welcome));
    ASSERT_TRUE(Tap("Btn_Speech"));
    Step();
    EXPECT_EQ(Current(), Step_::Name);
    Tutorial_Speech* name = Panel();
    ASSERT_NE(name, nullptr);
    // The old pointer is only compared, not followed. A different address shows that the second
    // line came on a panel of its own.
    EXPECT_NE(name, welcome);
    EXPECT_EQ(NameOnPanel(name), "붕신");
    EXPECT_TRUE(name->isText);
    // One frame after opening, less than a quarter of the line's bytes may be visible.
    EXPECT_LT(ScriptOnPanel(name).size(), TutorialManager::Script(Step_::Name).size() / 4)
        << "each line types from nothing";
}

TEST_F(TutorialTest, GrillStepsFollowThePlayersTouchesAndHoldTheGrillBack) {
    OpenTutorial();
    // Kept for the comparison at the end of the test, after more than a minute of play may have
    // passed on the grill.
    const float openTime = Day().openTime;
    EXPECT_FALSE(screen->roof->GetButton(Roof::Buttons::Btn_Pause)->gameObject()->activeSelf());
    EXPECT_FALSE(screen->roof->GetButton(Roof::Buttons::Btn_Table)->gameObject()->activeSelf());
    EXPECT_FALSE(screen->GetButton(Scene_Tutorial::Buttons::Btn_TopView)->gameObject()->activeSelf());
    EXPECT_FALSE(screen->GetButton(Scene_Tutorial::Buttons::Btn_BottomView)->gameObject()->activeSelf());
    EXPECT_TRUE(screen->GetButton(Scene_Tutorial::Buttons::Btn_Skip)->gameObject()->activeSelf());
    EXPECT_FALSE(GasButton()->interactable());

    const int pan = FastestPan();
    // Read before any pulse starts, so that it is the scale the pan has to return to after each
    // step.
    const engine::Vector3 panScale = Pen(pan)->transform()->localScale();
    ReadLine();
    // The second line is on show here. The touch is repeated below while the Dough line is on
    // show, because the grill must stay closed until that line has been read as well.
    TouchPan(pan);
    EXPECT_FALSE(HasPastry(pan)) << "no touch reaches the grill while the speaker talks";
    ReadLine();
    ASSERT_EQ(Current(), Step_::Dough);
    TouchPan(pan);
    EXPECT_FALSE(HasPastry(pan));

    ReadLine();  // Dough: the fastest pan pulses until dough is poured
    // A few frames for the pulse to start; the same wait comes before the other pulse checks.
    Step(8);
    EXPECT_TRUE(Pulsing(Pen(pan)));
    TouchPan(pan);
    ASSERT_TRUE(HasPastry(pan));
    EXPECT_EQ(Current(), Step_::Topping);
    // Pouring the dough must end the pulse and give the pan its own scale back, otherwise the next
    // pulse would start from a wrong size.
    EXPECT_TRUE(AtRest(Pen(pan), panScale));

    ReadLine();  // Topping: the pan with plain dough pulses
    Step(8);
    EXPECT_TRUE(Pulsing(Pen(pan)));
    TouchPan(pan);
    ASSERT_TRUE(Burn(pan)->topping->gameObject()->activeSelf());
    EXPECT_EQ(Current(), Step_::Flipper);

    ReadLine();  // Flipper
    TouchPan(pan);
    // The step does not move on in the frame of the touch, so the test waits for it, at most one
    // second. The half second further down lets the flip's rotation finish before the angles are
    // compared.
    ASSERT_TRUE(StepUntil([&] { return Current() == Step_::Fire; }, 1));
    EXPECT_EQ(Burn(pan)->State(), BurnState::VLOW);
    StepSeconds(0.5f);
    EXPECT_EQ(Pen(pan)->transform()->localEulerAngles(), engine::Vector3(0, 0, 0)) << "the flip ended";
    EXPECT_TRUE(AtRest(Pen(pan), panScale));
    EXPECT_FALSE(GasButton()->interactable());

    ReadLine();  // Fire: the gas button works from here on and the heat control pulses
    EXPECT_TRUE(GasButton()->interactable());
    Step(8);
    EXPECT_TRUE(Pulsing(GasSlider()));
    ASSERT_TRUE(Tap("Btn_Gas"));
    // With the gas turned up the pastry bakes in simulated time. The limit of 60 seconds only
    // stops a pastry that never becomes GOOD from hanging the test.
    ASSERT_TRUE(StepUntil([&] { return Current() == Step_::Make; }, 60));
    EXPECT_EQ(Burn(pan)->State(), BurnState::GOOD);
    EXPECT_TRUE(AtRest(GasSlider()));

    // Left on the pan far past its burning time, a tutorial pastry stays GOOD.
    Burn(pan)->burnTime = 1000;
    // The burn time was forced far up, and these frames let the pastry judge its state again from
    // it.
    Step(4);
    EXPECT_EQ(Burn(pan)->State(), BurnState::GOOD);
    EXPECT_TRUE(GasButton()->interactable());
    EXPECT_EQ(Day().openTime, openTime) << "the clock stands still outside the open-time step";
    EXPECT_FALSE(screen->roof->GetButton(Roof::Buttons::Btn_Pause)->gameObject()->activeSelf());
}

TEST_F(TutorialTest, MakeCountsThePastriesOnTheShelfNotThePastriesMade) {
    OpenTutorial();
    PassTo(Step_::Make);
    ReadLine();
    // One short of the twelve that the step asks for, so it has to keep waiting.
    Shelve(11);
    EXPECT_EQ(Current(), Step_::Make);
    // Four leave the shelf (as a guest would take them): sixteen made, eleven on the shelf.
    Managers::Game().OutputBag(4);
    // The shelf goes from 11 to 7 and back to 11. A step that added up the pastries made would
    // have passed here; the single one below brings the shelf to 12.
    Shelve(4);
    EXPECT_EQ(Current(), Step_::Make);
    Shelve(1);
    EXPECT_EQ(Current(), Step_::Shelf);
}

TEST_F(TutorialTest, AWaitWhoseConditionAlreadyHoldsPassesOnTheTapThatStartsIt) {
    OpenTutorial();
    PassTo(Step_::Make);
    // The line has not been read yet, so the wait has not started, and a full shelf alone does not
    // move the step.
    Shelve(12);
    ASSERT_EQ(Current(), Step_::Make);
    StepSeconds(Tutorial_Speech::kTypingSeconds + 0.05f);
    ASSERT_TRUE(Tap("Btn_Speech"));
    // No frame is stepped after the tap: the condition is tested at once when the wait starts, and
    // the next line is already open.
    EXPECT_EQ(Current(), Step_::Shelf);
    EXPECT_NE(Panel(), nullptr);
}

TEST_F(TutorialTest, AreaButtonsAppearAtTheirStepAndTheWayToTheGuestsPulses) {
    OpenTutorial();
    PassTo(Step_::AreaButton);
    engine::Button* top = screen->GetButton(Scene_Tutorial::Buttons::Btn_TopView);
    EXPECT_FALSE(top->gameObject()->activeSelf());
    ReadLine();
    EXPECT_TRUE(top->gameObject()->activeSelf());
    EXPECT_TRUE(screen->GetButton(Scene_Tutorial::Buttons::Btn_BottomView)->gameObject()->activeSelf());
    Step(8);
    EXPECT_TRUE(Pulsing(top));
    ASSERT_TRUE(Tap("Btn_TopView"));
    Step();
    EXPECT_EQ(Current(), Step_::Zone);
    EXPECT_TRUE(AtRest(top));
    // Scroll position 1 is the guests' end of the screen, so the tap has moved the view all the
    // way there.
    EXPECT_GE(tutorialScreen->GetScrollValue(), 1);
}

TEST_F(TutorialTest, AfterTheSkillStepTheDayClosesAndTheLastLinesFollow) {
    OpenTutorial();
    PassTo(Step_::Skill);
    const float frozen = Day().openTime;
    // The Skill line is on show and unread for these three seconds, and the clock must not move
    // meanwhile.
    StepSeconds(3);
    EXPECT_EQ(Day().openTime, frozen);
    ReadLine();  // no level-up is waiting: the step passes and five seconds are left
    EXPECT_EQ(Current(), Step_::OpenTime);
    // The step sets the clock to five seconds and lets it run, so up to two frames may already be
    // gone.
    EXPECT_NEAR(Day().openTime, 5, 2 * step());
    // Five seconds are left on the clock, and the limit of eight leaves room for the closing
    // itself.
    ASSERT_TRUE(StepUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Close; }, 8));
    ReadLine();  // OpenTime: the day is closed already
    EXPECT_EQ(Current(), Step_::Receipt);
    ReadLine();
    EXPECT_EQ(Current(), Step_::Bye);
    ReadLine();
    EXPECT_EQ(Current(), Step_::God);
}

TEST_F(TutorialTest, ADayThatRunsOutOfTimeReachesTheReceiptWithTheLastLinesOverIt) {
    OpenTutorial();
    PassTo(Step_::OpenTime);
    // The OpenTime line is left unread on purpose: the clock runs out and the receipt opens
    // beneath a speaker who is still on show.
    ASSERT_TRUE(StepUntil([] { return Managers::Game().sequence() == GameManager::GameSequence::Close; }, 8));
    ASSERT_TRUE(StepUntil([this] { return Find("Popup_Receipt") != nullptr; }, 1));
    ReadLine();  // OpenTime
    ASSERT_EQ(Current(), Step_::Receipt);
    // The speaker talks over the receipt: taps in the middle of the screen reach his panel.
    engine::GameObject* receipt = Find("Popup_Receipt");
    ReadLine();
    ReadLine();  // Bye
    ASSERT_EQ(Current(), Step_::God);
    ReadLine();
    // The preference is written one frame after the last tap, so this frame has to pass before it
    // is read.
    Step();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial", 0), 1);
    StepSeconds(6);  // the receipt's reveal, on real time
    EXPECT_NE(Find("Btn_NormalCashUp"), nullptr);
    EXPECT_EQ(Find("Btn_TripleCashUp"), nullptr) << "no triple cash-up on the tutorial's receipt";
    // The same object as before the last lines, so finishing the tutorial neither closed the
    // receipt nor opened a second one.
    EXPECT_EQ(Find("Popup_Receipt"), receipt);
}

TEST_F(TutorialTest, ThePreferenceIsStoredOneFrameAfterTheLastLineIsTappedAway) {
    OpenTutorial();
    PassTo(Step_::God);
    // Waits out the typing without `ReadLine`, so that the preference can be checked between the
    // wait and the tap.
    StepSeconds(Tutorial_Speech::kTypingSeconds + 0.05f);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Tutorial"));
    ASSERT_TRUE(Tap("Btn_Speech"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Tutorial")) << "not in the frame of the tap";
    EXPECT_EQ(PrefsFile().find("Tutorial"), std::string::npos) << "closing now would not count it";
    Step();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial", 0), 1);
    EXPECT_NE(PrefsFile().find("\"Tutorial\""), std::string::npos) << "written to disk at once";
    EXPECT_EQ(Panel(), nullptr);
    StepSeconds(2);
    EXPECT_EQ(Panel(), nullptr) << "nothing is shown after the last line";
    EXPECT_EQ(Managers::Backend().nowState, BackendManager::State::Tutorial) << "the receipt leaves";
}

/// Where the player asks to skip: the panel's button, or the screen's top-left one between two lines
/// or while a line shows (the panel's touch area lies over the whole screen then).
enum class SkipFrom { Panel, ScreenBetweenLines, ScreenOverALine };

// One way of skipping: the step to move to and the button to press there.
struct SkipCase {
    TutorialManager::Sequence step;
    SkipFrom from;
};

class TutorialSkipTest : public TutorialFixture, public ::testing::WithParamInterface<SkipCase> {
protected:
    // The panel and the screen each have a skip button, so the one to press is looked up through
    // its owner and not by name alone. It is tapped by position, which means that whatever lies on
    // top at that point gets the touch.
    void AskToSkip(SkipFrom from) {
        engine::GameObject* skip = from == SkipFrom::Panel
                                       ? Util::FindChild(Panel()->gameObject(), "Btn_Skip", true)
                                       : screen->GetButton(Scene_Tutorial::Buttons::Btn_Skip)->gameObject();
        ASSERT_NE(skip, nullptr);
        TapAt(CanvasCentre(*skip));
        Step();
    }
    /// The confirmation's button `name` ("Btn_No" or "Btn_Exit").
    void Answer(const char* name) {
        engine::GameObject* popup = Find("Popup_SkipTutorial");
        ASSERT_NE(popup, nullptr) << "skipping asks first";
        // Searched inside the popup, so a button of the same name elsewhere on the screen cannot
        // be taken for it.
        engine::GameObject* button = Util::FindChild(popup, name, true);
        ASSERT_NE(button, nullptr);
        TapAt(CanvasCentre(*button));
        Step();
    }
};

TEST_P(TutorialSkipTest, SkipAsksThenStoresTheTutorialAsDoneDropsTheDayAndOpensTheLobby) {
    const SkipCase c = GetParam();
    OpenTutorial();
    PassTo(c.step);
    ASSERT_NE(Panel(), nullptr);
    if (c.from == SkipFrom::ScreenBetweenLines) {
        ReadLine();  // the line is tapped away first: between lines only the screen's button is there
    }
    // Taken after the optional `ReadLine`, because reading a line can itself move the tutorial on.
    // This is the step that answering "no" has to preserve.
    const TutorialManager::Sequence step = Tutorial().curSequence();
    // The player thinks better of it: the tutorial stays where it was.
    ASSERT_NO_FATAL_FAILURE(AskToSkip(c.from));
    ASSERT_NO_FATAL_FAILURE(Answer("Btn_No"));
    EXPECT_EQ(Find("Popup_SkipTutorial"), nullptr);
    EXPECT_TRUE(Tutorial().CheckTutorial());
    EXPECT_EQ(Tutorial().curSequence(), step);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Tutorial"));
    // Then skips.
    ASSERT_NO_FATAL_FAILURE(AskToSkip(c.from));
    ASSERT_NO_FATAL_FAILURE(Answer("Btn_Exit"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial", 0), 1);
    EXPECT_NE(PrefsFile().find("\"Tutorial\""), std::string::npos);
    EXPECT_EQ(Managers::Game().SaveData(), nullptr);
    EXPECT_EQ(log().Count("진행된 데이터가 모두 소멸합니다."), 1);
    EXPECT_EQ(Managers::Game().sequence(), GameManager::GameSequence::Server);
    ASSERT_TRUE(StepUntil([] { return engine::World::Get().activeSceneName() == "Lobby"; }, 1));
    EXPECT_EQ(log().Count("Tutorial Scene Clear."), 1);
    // The step's wait went with the screen: nothing of the tutorial comes back in the lobby.
    Managers::Game().InputCreate(BurnState::GOOD);
    // A fresh pastry has just been sent off, the kind of event the shelf wait looks for. Two
    // seconds would be enough for a surviving wait to show a panel in the lobby.
    StepSeconds(2);
    EXPECT_EQ(Find("Tutorial_Speech"), nullptr);
    EXPECT_FALSE(Tutorial().CheckTutorial());
}

// The between-lines cases use steps that, once read, wait for something the test does not do:
// pouring dough, filling the shelf, changing the view or closing the day. A step whose condition
// already held would open its next line at once, and there would be no gap to press the screen's
// button in.
INSTANTIATE_TEST_SUITE_P(
    EveryKindOfStep, TutorialSkipTest,
    ::testing::Values(SkipCase{TutorialManager::Sequence::Welcome, SkipFrom::Panel},
                      SkipCase{TutorialManager::Sequence::Name, SkipFrom::ScreenOverALine},
                      SkipCase{TutorialManager::Sequence::Dough, SkipFrom::ScreenBetweenLines},
                      SkipCase{TutorialManager::Sequence::Fire, SkipFrom::Panel},
                      SkipCase{TutorialManager::Sequence::Make, SkipFrom::ScreenBetweenLines},
                      SkipCase{TutorialManager::Sequence::Shelf, SkipFrom::ScreenOverALine},
                      SkipCase{TutorialManager::Sequence::AreaButton, SkipFrom::ScreenBetweenLines},
                      SkipCase{TutorialManager::Sequence::Zone, SkipFrom::Panel},
                      SkipCase{TutorialManager::Sequence::Skill, SkipFrom::Panel},
                      SkipCase{TutorialManager::Sequence::OpenTime, SkipFrom::ScreenBetweenLines},
                      SkipCase{TutorialManager::Sequence::Receipt, SkipFrom::ScreenOverALine},
                      SkipCase{TutorialManager::Sequence::God, SkipFrom::Panel}));

TEST_F(TutorialTest, TheGuestStepsBringOneGuestWhoWaitsForThePlayer) {
    titleData["CartExpMaxDefault"] = "1000";  // no level-up stops the clock while the guest leaves
    OpenTutorial();
    PassTo(Step_::Shelf);
    // The shelf is filled first, so that the guest can be served at the Receive step further down.
    Shelve(12);
    ReadLine();  // Shelf: one arrival tick brings the guest
    ASSERT_EQ(Managers::Guest().activeGuest.size(), 1u);
    GuestController* guest = Managers::Guest().activeGuest.front();
    EXPECT_EQ(Current(), Step_::GuestVisit);

    ReadLine();  // the guest is there already: the step passes on its tap
    EXPECT_EQ(Current(), Step_::AreaButton);
    // Three times the normal delay between guests would bring more on an ordinary day. Here both
    // the active list and the total stay at one.
    StepSeconds(3 * Managers::Game().guestVisitDelay);
    EXPECT_EQ(Managers::Guest().activeGuest.size(), 1u) << "no guest comes by time in the tutorial";
    EXPECT_EQ(Managers::Game().SaveData()->guestTotalVisitCount, 1);

    ReadLine();
    ASSERT_TRUE(Tap("Btn_TopView"));
    Step();
    ASSERT_EQ(Current(), Step_::Zone);
    ASSERT_TRUE(StepUntil([&] { return guest->GetState() == GuestController::State::IDLE; }, 5));
    // The collider's offset is in physics units, so it is scaled to pixels before the guest's
    // transform takes it to canvas space. The guest's position is read anew on each call.
    const auto head = [&] {
        auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
        return guest->transform()->LocalToRoot().Apply(box->offset() * engine::kPixelsPerUnit);
    };
    // Over the guest area the speaker stands aside: the guest the lines talk about stays in view.
    const auto covered = [&] {
        engine::Vector2 c[4];
        Util::FindChild(Panel()->gameObject(), "Img_Speaker", true)->transform()->GetRootCorners(c);
        const engine::Vector2 at = head();
        // Sorts the two bounds first, so the test also works for a mirrored picture: 3 lies
        // between 5 and 1 as well as between 1 and 5.
        const auto between = [](float v, float a, float b) {
            return std::min(a, b) <= v && v <= std::max(a, b);
        };
        return between(at.x, c[0].x, c[2].x) && between(at.y, c[0].y, c[2].y);
    };
    EXPECT_FALSE(covered()) << "the Zone line";
    ReadLine();  // Zone
    ASSERT_EQ(Current(), Step_::Order);
    EXPECT_FALSE(covered()) << "the Order line";
    ReadLine();
    engine::Slider* patience = guest->guestUI()->GetSlider(GuestLayer::Sliders::Slider_Patient);
    Step(8);
    EXPECT_TRUE(Pulsing(patience));
    engine::GameObject* hand = Find("TutorialHand");
    ASSERT_NE(hand, nullptr);
    EXPECT_LT((hand->transform()->CanvasPosition() - head()).Length(), 60)
        << "the hand points where the guest is touched";
    // Long enough for the patience bar to be seen standing at 0 while the guest still waits and
    // does not leave.
    StepSeconds(20);
    EXPECT_EQ(patience->value(), 0) << "the tutorial's guest never runs out of patience";
    EXPECT_EQ(guest->GetState(), GuestController::State::IDLE);

    engine::Button* give = guest->guestUI()->GetButton(GuestLayer::Buttons::Btn_Give);
    guest->RefreshUI();  // as a change of the shelf count evaluates it
    EXPECT_FALSE(give->interactable()) << "the give button is held up to and including Order";
    // The touch selects the guest and completes the Order step in the same frame, which is why the
    // checks follow without a step.
    TapAt(head());
    EXPECT_TRUE(guest->IsSelect());
    EXPECT_EQ(Current(), Step_::Receive);
    EXPECT_TRUE(AtRest(patience));
    ReadLine();
    ASSERT_TRUE(give->interactable()) << "evaluated again when the selected guest has grown";
    Step(8);
    EXPECT_TRUE(Pulsing(give));
    TapAt(CanvasCentre(*give->gameObject()));
    ASSERT_TRUE(StepUntil([&] { return Current() == Step_::Skill; }, 5));
    EXPECT_EQ(Managers::Game().SaveData()->guestSuccessCount, 1);
    // The guest's view takes a moment to go after the sale, so the button is given up to three
    // seconds to come to rest.
    EXPECT_TRUE(StepUntil([&] { return AtRest(give); }, 3))
        << "the give button's pulse goes with the guest's view";
    EXPECT_EQ(Find("TutorialHand"), nullptr);
}

TEST_F(TutorialTest, NoRushOfGuestsComesWhenTheStandingClockLandsOnAMultipleOf25) {
    OpenTutorial();
    PassTo(Step_::GuestVisit);  // the Shelf step brought the one guest
    ASSERT_EQ(Managers::Guest().activeGuest.size(), 1u);
    // The served guest's time bonus, as it lands on a normal day's rush time.
    Day().AddOpenTime(150 - Day().openTime);
    // The clock now stands at exactly 150, which is 6 times 25. Two seconds on that value would
    // show a rush that is triggered by it, whether as new guests, a waiting queue or the
    // announcement.
    StepSeconds(2);
    EXPECT_EQ(Managers::Guest().activeGuest.size(), 1u);
    EXPECT_EQ(Managers::Game().guestWait(), 0);
    EXPECT_EQ(Find("Effect_TimeLimit"), nullptr) << "no rush is announced either";
}

TEST_F(TutorialTest, AGuestTouchedBeforeTheOrderStepIsNotSelected) {
    OpenTutorial();
    PassTo(Step_::Shelf);
    ReadLine();
    // Reading the Shelf line has just brought the guest, so the list has a front element to take.
    GuestController* guest = Managers::Guest().activeGuest.front();
    PassTo(Step_::AreaButton);
    ReadLine();
    ASSERT_TRUE(StepUntil([&] { return guest->GetState() == GuestController::State::IDLE; }, 5));
    // The view reaches the guests in the same frame as the touch: the touch is handled first.
    tutorialScreen->SetScrollView(1);
    auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
    TapAt(guest->transform()->LocalToRoot().Apply(box->offset() * engine::kPixelsPerUnit));
    // The view change did complete the AreaButton step in that frame, yet the touch was judged
    // while the guest could not be selected, so it has no effect.
    EXPECT_EQ(Current(), Step_::Zone);
    EXPECT_FALSE(guest->IsSelect());
}
