/*
 * Drives the tween library through real engine frames and checks the values, callbacks and active
 * state that result. The fixture clears the routine scheduler, the tween manager, the world and
 * the clock around each test, because all of them are global state. A test creates tweens, steps
 * time with fixed frame lengths and compares the target with a value worked out by hand. Many end
 * values are compared with exact equality, since code that waits for a value to be reached depends
 * on it. Later tests cover stale handles, routines that await a tween, and what playing tweens ask
 * of the frame loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameDemand.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        RoutineScheduler::Reset();
        TweenManager::Reset();
        World::Get().Reset();
        Time::Reset();
    }

    // At the default step ten frames make one second, so the durations in the tests read directly
    // as frame counts.
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            Engine::Frame(dt);
        }
    }
    static RectTransform* MakeRect(const char* name = "R") { return GameObject::Create(name)->transform(); }

    // A plain float driven by the generic tween.
    float value = 0;
    // Both lambdas capture the fixture, so the tween must not be stepped after the fixture is
    // gone; TearDown resets the manager while the member still exists.
    Tween FloatTo(float end, float duration) {
        return tween::To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

}  // namespace

TEST_F(TweenTest, ATweenStepsWithEveryFrameAndLandsExactlyOnItsEnd) {
    int completed = 0;
    value = 0.1f;
    Tween t = FloatTo(0.7f, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Frames(5);
    // Half of the one second has passed: 0.1 + 0.6 * 0.5 = 0.4.
    EXPECT_NEAR(value, 0.4f, 1e-5f);
    EXPECT_TRUE(t.IsActive());
    Frames(5);
    EXPECT_EQ(value, 0.7f);  // exactly, not 0.1 + 0.6 * 1 in floats
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 1);
    Frames(3);
    EXPECT_EQ(completed, 1);

    // The library default ease is OutQuad.
    value = 0;
    // The returned handle is dropped and the tween still plays, so a handle does not own its
    // tween. OutQuad half way gives 1 - 0.5 * 0.5 = 0.75.
    FloatTo(1, 1);
    Frames(5);
    EXPECT_NEAR(value, 0.75f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        int frames;  // of 0.1 s; each loop is 1 s from 0 to 10
        float expected;
        bool active;
    };
    // Expected values follow from the elapsed time. Yoyo after 13 frames is 0.3 s into its second
    // leg, so 10 - 3 = 7. Endless yoyo after 52 frames has finished five legs and is 0.2 s into a
    // backward one, so 10 - 2 = 8. Endless restart after 123 frames is 0.3 s into a loop, so 3.
    const Case cases[] = {
        {"restart, second loop half way", LoopType::Restart, 2, 15, 5, true},
        {"restart, at its start again", LoopType::Restart, 2, 11, 1, true},
        {"restart ends on the end value", LoopType::Restart, 2, 20, 10, false},
        {"yoyo, on the way back", LoopType::Yoyo, 2, 13, 7, true},
        {"yoyo of two ends where it began", LoopType::Yoyo, 2, 20, 0, false},
        {"yoyo of three ends at the end value", LoopType::Yoyo, 3, 30, 10, false},
        {"yoyo forever keeps going", LoopType::Yoyo, -1, 52, 8, true},
        {"restart forever keeps going", LoopType::Restart, -1, 123, 3, true},
        {"zero loops play once", LoopType::Restart, 0, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Endless loops from an earlier case would go on writing to the same float, so each case
        // starts with an empty manager.
        ResetAll();
        value = 0;
        Tween t = FloatTo(10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        Frames(c.frames);
        EXPECT_NEAR(value, c.expected, 1e-3f);
        EXPECT_EQ(t.IsActive(), c.active);
    }
}

TEST_F(TweenTest, CompleteAllJumpsEveryTweenToItsEndAndCallsOnCompleteOnce) {
    RectTransform* a = MakeRect("A");
    RectTransform* b = MakeRect("B");
    b->SetLocalPosition({10, 20, 0});
    int completed = 0;
    auto count = [&] { ++completed; };
    tween::Scale(a, 0.1f, 0.25f).SetEase(Ease::InQuad).OnComplete(count);
    tween::LocalMoveY(b, 50, 0.8f).SetRelative().OnComplete(count);      // relative: ends at 20 + 50
    tween::LocalRotate(a, {90, 0, 0}, 1).SetDelay(5).OnComplete(count);  // not started yet
    value = 0;
    Tween yoyo = FloatTo(1, 1).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear).OnComplete(count);
    // After 1.3 s the scale and the move have already ended by themselves and called back twice.
    // The rotation still waits in its delay, and the yoyo is 0.3 s into its second leg.
    Frames(13);  // the endless yoyo is on a backward leg
    ASSERT_TRUE(yoyo.IsActive());

    tween::CompleteAll();
    EXPECT_EQ(a->localScale(), (Vector3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(b->localPosition(), (Vector3{10, 70, 0}));
    EXPECT_EQ(a->localEulerAngles(), (Vector3{90, 0, 0}));
    EXPECT_EQ(value, 0.f);  // the end of the leg in progress
    // Two callbacks came from the frames and two from CompleteAll, which also finishes a tween
    // still in its delay and an endless one.
    EXPECT_EQ(completed, 4);
    EXPECT_EQ(TweenManager::activeCount(), 0u);
    // With no tween left, a second call must not repeat a callback.
    tween::CompleteAll();
    Frames(2);
    EXPECT_EQ(completed, 4);
}

TEST_F(TweenTest, KillAndCompleteByTargetLeaveOtherTargetsAlone) {
    RectTransform* a = MakeRect("A");
    RectTransform* b = MakeRect("B");
    int completedA = 0, completedB = 0;
    tween::LocalMoveX(a, 100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    tween::Scale(a, 2, 1).SetEase(Ease::Linear);
    tween::LocalMoveX(b, 100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completedB; });
    Frames(3);
    EXPECT_TRUE(tween::IsTweening(a));
    // Kill returns how many tweens it removed: here the move and the scale, both bound to the same
    // transform.
    EXPECT_EQ(tween::Kill(a), 2);
    EXPECT_FALSE(tween::IsTweening(a));
    EXPECT_TRUE(tween::IsTweening(b));
    Frames(2);
    // Linear motion covers 10 units a frame. The killed tween stops after three frames at 30,
    // while the other runs all five and reaches 50.
    EXPECT_NEAR(a->localPosition().x, 30, 1e-3f);  // stays where it was killed
    EXPECT_NEAR(b->localPosition().x, 50, 1e-3f);
    EXPECT_EQ(completedA, 0);

    EXPECT_EQ(tween::Complete(b), 1);
    EXPECT_EQ(b->localPosition().x, 100.f);
    EXPECT_EQ(completedB, 1);
    // Completing the tween has already removed it, so nothing is left to kill; a null target also
    // matches nothing.
    EXPECT_EQ(tween::Kill(b, true), 0);
    EXPECT_EQ(tween::Kill(nullptr), 0);

    tween::Scale(a, 3, 1);
    tween::KillAll();
    EXPECT_EQ(TweenManager::activeCount(), 0u);
}

TEST_F(TweenTest, ADestroyedTargetTakesItsTweensWithItWithoutCallbacks) {
    struct Case {
        const char* name;
        bool immediate;
    };
    for (const Case& c : {Case{"destroy at the end of the frame", false}, Case{"destroy at once", true}}) {
        SCOPED_TRACE(c.name);
        ResetAll();
        GameObject* go = GameObject::Create("Doomed");
        Image* image = go->AddComponent<Image>();
        int completed = 0;
        // One tween targets the transform and the other a component, so both kinds of target are
        // checked against the destruction of their object.
        Tween move = tween::LocalMove(go->transform(), {100, 0, 0}, 1).OnComplete([&] { ++completed; });
        Tween fade = tween::Fade(image, 0, 1).OnComplete([&] { ++completed; });
        Frames(2);
        c.immediate ? GameObject::DestroyImmediate(go) : GameObject::Destroy(go);
        // Together with the two frames before, this makes 1.4 s, longer than either tween. One
        // that survived its target would have completed by now and raised the count.
        Frames(12);
        EXPECT_FALSE(move.IsActive());
        EXPECT_FALSE(fade.IsActive());
        EXPECT_EQ(completed, 0);
        move.Kill(true);  // a stale handle does nothing
        fade.Complete();
        EXPECT_EQ(completed, 0);
    }
}

TEST_F(TweenTest, RealTimeTweensPlayAtTimeScaleZeroAndScaledOnesFreeze) {
    RectTransform* pan = MakeRect("Pan");
    RectTransform* coin = MakeRect("Coin");
    Time::SetTimeScale(0);
    // SetUpdate(true) puts this tween on real time. Three frames are 0.3 s, enough for its 0.25 s
    // even at time scale 0, while the coin keeps its start scale and still counts as tweening.
    tween::LocalRotate(pan, {90, 0, 0}, 0.25f).SetEase(Ease::Linear).SetUpdate(true);
    tween::Scale(coin, 0.1f, 0.25f).SetEase(Ease::InQuad);
    Frames(3);
    EXPECT_EQ(pan->localEulerAngles(), (Vector3{90, 0, 0}));
    EXPECT_EQ(coin->localScale(), (Vector3{1, 1, 1}));
    EXPECT_TRUE(tween::IsTweening(coin));
    Time::SetTimeScale(1);
    Frames(3);
    EXPECT_EQ(coin->localScale(), (Vector3{0.1f, 0.1f, 0.1f}));
}

TEST_F(TweenTest, APunchSwingsBothWaysAndEndsExactlyOnItsStart) {
    RectTransform* rt = MakeRect();
    rt->SetLocalScale({1, 1, 1});
    Tween t = tween::PunchScale(rt, {0.1f, 0.1f, 0.1f}, 1, 10, 1).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0);
    float highest = 1, lowest = 1;
    // Stops at 59 of the 60 frames in the one second, so the extremes are sampled while the punch
    // still plays.
    for (int i = 0; i < 59 && t.IsActive(); ++i) {
        Engine::Frame(1.f / 60);
        highest = std::max(highest, rt->localScale().x);
        lowest = std::min(lowest, rt->localScale().x);
    }
    EXPECT_NEAR(highest, 1.1f, 0.02f);
    // The swing below 1 must be clearly visible, yet never go deeper than the punch strength of
    // 0.1 allows.
    EXPECT_LT(lowest, 0.95f);
    EXPECT_GE(lowest, 0.9f - 1e-4f);
    // Two frames bring the total to 61, so the end is passed even if the summed sixtieths fall
    // slightly short of one second.
    Frames(2, 1.f / 60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(rt->localScale(), (Vector3{1, 1, 1}));

    // Forever: every loop begins and ends on the start value, and killing leaves it where it is.
    Tween pulse =
        tween::PunchScale(rt, {0.05f, 0.05f, 0.05f}, 1).SetEase(Ease::Linear).SetLoops(-1).SetUpdate(true);
    // Twenty frames are exactly two loops of one second, which puts the scale back at its start
    // value.
    Frames(20);
    EXPECT_TRUE(pulse.IsActive());
    EXPECT_NEAR(rt->localScale().x, 1, 1e-5f);
    Frames(3);
    // Three frames into the third loop the scale may be off its start. Complete moves an endless
    // tween to the end of the current loop, which for a punch is exactly 1.
    pulse.Complete();
    EXPECT_EQ(rt->localScale(), (Vector3{1, 1, 1}));
}

TEST_F(TweenTest, AJumpArcsUpAndLandsOnItsTarget) {
    RectTransform* rt = MakeRect();
    rt->SetPosition({1, 1, 0});
    Tween t = tween::Jump(rt, {2, 0.5f, 0}, 0.5f, 1, 0.25f).SetEase(Ease::Linear);
    // Half way along, the straight line from (1, 1) to (2, 0.5) is at (1.5, 0.75), and the arc
    // adds its full height of 0.5 to y. Steps of 0.125 s add up to 0.25 without rounding.
    Frames(1, 0.125f);  // the top of the arc
    EXPECT_NEAR(rt->position().x, 1.5f, 1e-4f);
    EXPECT_NEAR(rt->position().y, 0.75f + 0.5f, 1e-4f);
    Frames(1, 0.125f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(rt->position().x, 2, 1e-5f);
    EXPECT_NEAR(rt->position().y, 0.5f, 1e-5f);
}

TEST_F(TweenTest, ADelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
    value = 0;
    Tween t = FloatTo(10, 1).SetEase(Ease::Linear).SetDelay(0.25f);
    Frames(2);
    EXPECT_EQ(value, 0.f);
    value = 5;  // changed while the tween waits: it starts from here
    Frames(1);  // 0.05 s past the delay
    // The start is 5 and not the 0 from creation time: 5 + (10 - 5) * 0.05 = 5.25.
    EXPECT_NEAR(value, 5.25f, 1e-4f);
    Frames(10);
    EXPECT_EQ(value, 10.f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, TweensMadeInOnCompleteStartWithTheNextFrame) {
    value = 0;
    float second = 0;
    // The first tween ends in frame 2 and creates the second during that frame's tween step. The
    // second must not advance in the same step, so it is still 0 after frame 2 and half way, 0.1
    // of 0.2 s, after frame 3.
    FloatTo(1, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
        tween::To<float>([&] { return second; }, [&](float v) { second = v; }, 1, 0.2f).SetEase(Ease::Linear);
    });
    Frames(2);
    EXPECT_EQ(value, 1.f);
    EXPECT_EQ(second, 0.f);
    Frames(1);
    EXPECT_NEAR(second, 0.5f, 1e-5f);
}

TEST_F(TweenTest, HandlesStaySafeWhenTheirSlotIsReused) {
    value = 0;
    Tween first = FloatTo(1, 0.1f);
    Frames(1);
    ASSERT_FALSE(first.IsActive());
    float other = 0;
    Tween second = tween::To<float>([&] { return other; }, [&](float v) { other = v; }, 1, 1);
    // Both handles now name the same slot, so the slot alone cannot tell them apart. Calls through
    // the old handle must leave the new tween running, chained setters included.
    EXPECT_EQ(second.slot(), first.slot());
    first.Kill();
    first.SetLoops(-1).SetEase(Ease::InBack);
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(Tween{}.IsActive());
}

TEST_F(TweenTest, ARoutineAwaitsATweenUntilItCompletesOrIsKilled) {
    RectTransform* rt = MakeRect();
    std::vector<int64_t> resumed;
    // The lambda captures nothing and takes pointers, because coroutine parameters are copied into
    // the coroutine's own frame while captures would stay in the lambda object.
    auto routine = [](RectTransform* rt, std::vector<int64_t>* resumed) -> Routine {
        co_await tween::LocalMoveX(rt, 100, 0.3f).WaitForCompletion();
        resumed->push_back(Time::frameCount());
        resumed->push_back(static_cast<int64_t>(rt->localPosition().x));
        Tween t = tween::LocalMoveX(rt, 0, 10);
        co_await t;
        resumed->push_back(Time::frameCount());
    };
    StartRoutine(nullptr, routine(rt, &resumed));
    Frames(4);
    // The tween ends in the tween stage of frame 3; the routine sees it at the routine stage of 4.
    EXPECT_EQ(resumed, (std::vector<int64_t>{4, 100}));
    // The second tween would run for 10 s. Killing it must also release the waiting routine, which
    // resumes in the next frame, number 5.
    tween::Kill(rt);
    Frames(1);
    EXPECT_EQ(resumed, (std::vector<int64_t>{4, 100, 5}));
}

TEST_F(TweenTest, WaitingForAFadedColourToEqualItsTargetEnds) {
    // The guest fade: brighten to the colour, wait until it equals the target, then fade the alpha.
    Image* figure = GameObject::Create("Figure")->AddComponent<Image>();
    figure->SetColor({0, 0, 0, 0});
    bool done = false;
    auto fade = [](Image* figure, bool* done) -> Routine {
        const Color target{1, 1, 1, 1};
        tween::ColorTo(figure, target, 0.25f).SetEase(Ease::Linear);
        // The comparison is exact. If the tween stopped a rounding error short of the target, this
        // wait would never end.
        co_await WaitUntil([=] { return figure->color() == target; });
        tween::Fade(figure, 1, 0.25f).SetEase(Ease::Linear);
        // Alpha is already 1 when this fade starts and stays 1 throughout, so the condition holds
        // at its first check.
        co_await WaitUntil([=] { return figure->color().a == 1; });
        *done = true;
    };
    StartRoutine(nullptr, fade(figure, &done));
    // The limit of 100 frames turns a wait that never ends into a failed expectation instead of a
    // hanging test.
    for (int i = 0; i < 100 && !done; ++i) {
        Engine::Frame(1.f / 60);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(figure->color(), (Color{1, 1, 1, 1}));

    // A darkening fade with a duration that is no multiple of the frame time.
    Tween t = tween::ColorTo(figure, {0.3f, 0.3f, 0.3f, 1}, 0.55f).SetEase(Ease::InOutSine).SetLoops(2);
    for (int i = 0; i < 200 && t.IsActive(); ++i) {
        Engine::Frame(1.f / 60);
    }
    EXPECT_EQ(figure->color(), (Color{0.3f, 0.3f, 0.3f, 1}));
}

TEST_F(TweenTest, WidgetAndRectangleTweensReachTheirEndsAndTouchNothingElse) {
    GameObject* go = GameObject::Create("Widget");
    RectTransform* rt = go->transform();
    Image* image = go->AddComponent<Image>();
    CanvasGroup* group = go->AddComponent<CanvasGroup>();
    Slider* slider = GameObject::Create("Slider")->AddComponent<Slider>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1});
    rt->SetSizeDelta({855, 167});
    rt->SetAnchoredPosition({0, -300});
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    // Two loops of 0.4 s make this the longest tween of the group. After two frames alpha is half
    // way from 1 to 0, and the eight frames in all finish it.
    tween::Fade(image, 0, 0.4f).SetEase(Ease::Linear).SetLoops(2);
    tween::Fade(group, 0.25f, 0.4f);
    tween::SliderValue(slider, 0.8f, 0.4f);
    // OutBack overshoots its end before settling, so the exact comparison below checks that the
    // last step lands on the end value.
    tween::SizeDelta(rt, {855, 0}, 0.4f).SetEase(Ease::OutBack);
    tween::AnchorPos(rt, {0, 120}, 0.4f).SetEase(Ease::InQuad);
    Frames(2);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-5f);
    EXPECT_EQ(image->color().r, 0.2f);  // a fade leaves the colour alone
    Frames(6);
    EXPECT_EQ(TweenManager::activeCount(), 0u);
    EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 0}));
    EXPECT_EQ(group->alpha(), 0.25f);
    EXPECT_EQ(slider->value(), 0.8f);
    EXPECT_EQ(heard.size(), 4u);  // one change per step
    EXPECT_EQ(rt->sizeDelta(), (Vector2{855, 0}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 120}));
}

// What the playing tweens ask of the window's frame loop: a tween that ends wants every frame, a
// screen where only endless loops play is drawn at the ambient rate, and no tween asks nothing.
TEST_F(TweenTest, TweensThatEndWantEveryFrameAndEndlessLoopsTheAmbientRate) {
    // Begin must come before the frame and Collect after it, so that the demand read afterwards is
    // the one raised by this single frame. Each call also advances the tweens by 0.1 s.
    auto asked = [] {
        FrameDemand::Begin();
        Engine::Frame(0.1f);
        FrameDemand::Collect();
    };
    asked();
    EXPECT_TRUE(FrameDemand::idle());

    Tween loop = FloatTo(1, 0.5f).SetLoops(-1, LoopType::Yoyo);
    Tween once = tween::To<float>([] { return 0.f; }, [](float) {}, 1, 0.3f);
    asked();
    // Both tweens play here, and the one that ends outweighs the lower rate the endless loop asks
    // for.
    EXPECT_TRUE(FrameDemand::continuous());

    Frames(3);  // the one that ends has ended
    EXPECT_FALSE(once.IsActive());
    asked();
    EXPECT_FALSE(FrameDemand::continuous());
    EXPECT_EQ(FrameDemand::rate(), FrameDemand::kAmbientFrameRate);

    loop.Kill();
    asked();
    EXPECT_TRUE(FrameDemand::idle());
}
