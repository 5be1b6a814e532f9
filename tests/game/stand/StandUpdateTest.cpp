/*
 * Steps a running day through its last seconds and checks what its open time drives: the close
 * with its receipt, the warnings before it, and a clock that stands still in the tutorial. The
 * tests set the open time close to a threshold, then step the frames that should notice it. A
 * warning that closes also reaches the grill, where it ends a pan's turn.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/backend/BackendManager.h"
#include "game/stand/CartManager.h"
#include "game/views/effects/Effect_TimeLimit.h"
#include "tests/game/cooking/GrillFixture.h"

using Sequence = GameManager::GameSequence;

class StandUpdateTest : public GrillFixture {
protected:
    SaveData& Day() { return *Managers::Game().SaveData(); }
    CartManager& Cart() { return Managers::Cart(); }
};

class OpenTimeTest : public GrillFixture {
protected:
    // Static because it supplies the base constructor's argument, before the fixture exists. A
    // 0.02 s frame is longer than the 0.01 s the tests leave, so one step takes the clock below
    // zero.
    static Options Frames() {
        Options o;
        o.step = 0.02f;
        return o;
    }
    OpenTimeTest() : GrillFixture(Frames()) {}
};

// Running out and closing take two frames: the first takes the time to 0.01 - 0.02 = -0.01 with
// the day still open, the second closes it.
TEST_F(OpenTimeTest, TheDayClosesOnTheFrameAfterTheOpenTimeRunsOut) {
    StartDay();
    SaveData& day = *Managers::Game().SaveData();
    day.SetOpenTime(0.01f);
    Step();
    EXPECT_NEAR(day.openTime, -0.01f, 1e-6f);
    EXPECT_EQ(Managers::Game().sequence(), Sequence::Open);
    Step();
    EXPECT_EQ(Managers::Game().sequence(), Sequence::Close);
    EXPECT_EQ(popups, (std::vector<std::string>{"Popup_Receipt"}));
    const float left = day.openTime;
    Step(10);  // closed: the stand update no longer runs
    EXPECT_EQ(day.openTime, left);
    EXPECT_EQ(popups.size(), 1u);
}

// The first step uses up the time, and only then is the level-up made due, so both fall in one
// frame. The close must win, and the ten further steps show that no selection comes late.
TEST_F(OpenTimeTest, ALevelUpInTheFrameTheDayClosesOpensNoSelectionOverTheReceipt) {
    StartDay();
    SaveData& day = *Managers::Game().SaveData();
    const int level = day.cartLv;
    day.SetOpenTime(0.01f);
    Step();
    ASSERT_EQ(Managers::Game().sequence(), Sequence::Open);
    // The bar has just filled as the time runs out.
    expBar->SetFillAmount(1);
    Managers::Cart().isExpUpper = true;
    Step();
    EXPECT_EQ(Managers::Game().sequence(), Sequence::Close);
    EXPECT_EQ(popups, (std::vector<std::string>{"Popup_Receipt"}));
    EXPECT_EQ(day.cartLv, level) << "the closed day levels no more";
    Step(10);
    EXPECT_EQ(popups, (std::vector<std::string>{"Popup_Receipt"}));
}

TEST_F(StandUpdateTest, TheTutorialRunsTheClockOnlyInItsOpenTimeStep) {
    StartDay();
    Managers::Backend().nowState = BackendManager::State::Tutorial;  // at its first step
    const float before = Day().openTime;
    StepSeconds(1);
    EXPECT_EQ(Day().openTime, before);
    // Back in the Game state the same second of steps takes one off, so it was the tutorial state
    // that held the clock.
    Managers::Backend().nowState = BackendManager::State::Game;
    StepSeconds(1);
    EXPECT_NEAR(Day().openTime, before - 1, 1e-3f);
}

TEST_F(StandUpdateTest, CountingWarningsShowTheWholeSecondsLeftOrTheEnd) {
    StartDay();
    struct Case {
        float openTime;
        const char* text;
    };
    // The text drops the fraction: 4.6 reads 4, while 0.4 leaves no whole second and gets the end
    // word instead of 0.
    for (const Case& c : {Case{4.6f, "4"}, Case{0.4f, "종료!"}}) {
        SCOPED_TRACE(c.text);
        Day().SetOpenTime(c.openTime + step());  // the next frame takes one step off
        Step();
        engine::GameObject* effect = engine::World::Get().Find("Effect_TimeLimit");
        ASSERT_NE(effect, nullptr);
        auto* text = effect->Find("Text_WarningTime")->GetComponent<engine::Text>();
        EXPECT_EQ(text->text(), c.text);
        // Scale 2 shrinking to 1 over a second; the frame that showed it took its first step.
        EXPECT_FLOAT_EQ(text->transform()->localScale().x, 2 - step());
        Day().SetOpenTime(100);  // keep the day open; no new warning starts while this one shows
        StepSeconds(0.5f);
        EXPECT_NEAR(text->transform()->localScale().x, 1.5f, 0.02f);
        StepSeconds(0.55f);
        EXPECT_FALSE(effect->activeSelf());  // given back to its pool
        EXPECT_FALSE(Day().isTimeCheck);
    }
}

TEST_F(StandUpdateTest, TheThirtySecondWarningFadesAndClosesAfterTwoSeconds) {
    StartDay();
    Day().SetOpenTime(30.2f);
    Step();
    EXPECT_TRUE(Day().isTimeCheck);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/HurryUp"), 1);
    engine::GameObject* effect = engine::World::Get().Find("Effect_TimeLimit");
    ASSERT_NE(effect, nullptr);
    auto* text = effect->Find("Text_WarningTime")->GetComponent<engine::Text>();
    EXPECT_EQ(text->text(), "30초 남았습니다!!!");
    // The band behind the words fades with them and is whole again for the pool's next warning.
    auto* backdrop = effect->Find("Img_Backdrop")->GetComponent<engine::Image>();
    // The band fades in proportion to its own starting alpha, so that is kept for comparison. Were
    // it near 0, the half-way check would pass within its tolerance without any fade.
    const float bandAlpha = backdrop->color().a;
    ASSERT_GT(bandAlpha, 0.3f);
    StepSeconds(1.5f);
    EXPECT_NEAR(text->color().a, 0.5f, 0.05f);
    EXPECT_NEAR(backdrop->color().a, bandAlpha / 2, 0.05f);
    StepSeconds(0.6f);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(text->color(), engine::Color::white());
    EXPECT_FLOAT_EQ(backdrop->color().a, bandAlpha);
    EXPECT_FALSE(Day().isTimeCheck);
}

TEST_F(StandUpdateTest, AWarningThatClosesMakesATurningPanFinishItsTurnAtOnce) {
    StartDay();
    TouchPan(4);
    TouchPan(4);  // the topping waits
    Managers::Calls().screens.Call(&GameScreens::ShowTimeLimit, Define::TimeLimit::Wave);
    // The warning lasts two seconds, so a flip started after 1.9 s is still turning when it
    // closes.
    StepSeconds(1.9f);
    Down(4);  // the flip starts in this frame
    Step();
    ASSERT_EQ(Pen(4)->state, PenController::State::ANIMATION);
    ASSERT_LT(Pen(4)->transform()->localEulerAngles().x, 90);
    StepSeconds(0.1f);  // the warning closes
    // The closing jumps the turn to 90 degrees but leaves the state at ANIMATION; the rest of the
    // flip must still play before the pan is idle and level.
    EXPECT_EQ(Pen(4)->transform()->localEulerAngles(), engine::Vector3(90, 0, 0));
    EXPECT_EQ(Pen(4)->state, PenController::State::ANIMATION);
    engine::Input::InjectTouchUp(0);
    StepSeconds(0.5f);
    EXPECT_EQ(Pen(4)->state, PenController::State::IDLE);
    EXPECT_EQ(Pen(4)->transform()->localEulerAngles(), engine::Vector3(0, 0, 0));
}
