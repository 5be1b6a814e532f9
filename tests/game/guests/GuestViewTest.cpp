/*
 * Checks what the player sees and can touch of the guests: touch box, fade-in, selection, speech
 * bubble, give button and idle animation. Guests come in through the fixture, are stepped until
 * idle and are then touched at the head, after which the slot, its view and the one shared bubble
 * must agree. The shelf feeds the same picture, because its count decides the colour in the bubble
 * and whether the give button is open. The last test removes the screen in the middle of all this
 * and checks that nothing of it still answers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/resource/Sprite.h"
#include "engine/ui/Animator.h"
#include "game/cooking/ShelfCarpcake.h"
#include "game/present/SpriteManager.h"
#include "game/present/Util.h"
#include "tests/game/guests/GuestFixture.h"

using State = GuestController::State;
using Grade = BurnManager::BurnState;

// Every order here is exactly two pastries, so two on the shelf are enough and one is short.
class GuestViewTest : public GuestFixture {
protected:
    void SetUp() override {
        GuestFixture::SetUp();
        titleData["OrderMin"] = "2";
        titleData["OrderMax"] = "3";
    }
    // Call this only while a guest is selected: without a selection Bubble() is null, and it is
    // dereferenced here.
    engine::Color CountColor() { return Bubble()->GetText(Speech::Texts::Text_BagCount)->color(); }
};

// The lowest 240 units of the picture take no touches. For a picture of 600 that leaves a box of
// 600 − 240 = 360, whose centre lies at 240 + 360 / 2 = 420 above the feet.
TEST_F(GuestViewTest, TheTouchBoxCoversThePictureFrom240UnitsUp) {
    OpenGuestDay();
    // A picture 600 units high in place of kind 3's own.
    engine::Sprite tall;
    tall.rect = {0, 0, 320, 600};
    // The pivot is at the bottom centre, so heights count from the guest's feet.
    tall.pivot = {0.5f, 0};
    Managers::Sprite().spriteDict["Guest_3"][0] = &tall;
    View(0)->OnRendering(3);
    auto* box = Slot(0)->gameObject()->GetComponent<engine::BoxCollider2D>();
    // The collider is kept in world units; multiplying by kPixelsPerUnit brings it back to the
    // units of the picture.
    EXPECT_FLOAT_EQ(box->size().y * engine::kPixelsPerUnit, 360);
    EXPECT_FLOAT_EQ(box->offset().y * engine::kPixelsPerUnit, 420);
    engine::RectTransform* figure = Slot(0)->guest()->transform();
    EXPECT_EQ(figure->sizeDelta(), (engine::Vector2{320, 600}));
    EXPECT_EQ(figure->pivot(), (engine::Vector2{0.5f, 0}));
    // The sprite table still points at the local `tall`, so the manager is set up again before
    // that goes out of scope. The checks above are EXPECTs, which let the test reach this line
    // even when one fails.
    Managers::Sprite().Init();
}

// The patience slider is already up during the fade, but touches and the idle animation wait for
// its end.
TEST_F(GuestViewTest, AGuestComesInFromDarkToFullColourAndAcceptsTouchesOnlyThen) {
    OpenGuestDay();
    Arrive();
    EXPECT_EQ(Slot(0)->GetState(), State::SPAWN);
    EXPECT_TRUE(View(0)->GetSlider(GuestLayer::Sliders::Slider_Patient)->gameObject()->activeSelf());
    TapAt(HeadOf(0));
    EXPECT_FALSE(Slot(0)->IsSelect()) << "not selectable while it fades in";
    UntilIdle(0);
    EXPECT_EQ(View(0)->GetImage(GuestLayer::Images::Guest)->color(), (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(View(0)
                    ->GetImage(GuestLayer::Images::Guest)
                    ->gameObject()
                    ->GetComponent<engine::Animator>()
                    ->enabled());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SFX/VisitGuest"), 1);
}

TEST_F(GuestViewTest, SelectingAGuestEnlargesItDimsTheOthersAndOpensItsBubble) {
    OpenGuestDay();
    // Three pastries for an order of two, so the bubble's two numbers differ and one pastry has to
    // stay without an outline.
    Shelve({Grade::GOOD, Grade::LOW, Grade::EXCELLENT});
    Arrive();
    Arrive();
    UntilIdle(0);
    UntilIdle(1);
    TouchGuest(1);
    EXPECT_TRUE(Slot(1)->IsSelect());
    // CheckOriginScale is true only at the guest's normal size, so false here means that it has
    // grown.
    EXPECT_FALSE(Slot(1)->CheckOriginScale());
    EXPECT_TRUE(GiveShown(1));
    EXPECT_TRUE(GiveButton(1)->IsInteractable());
    EXPECT_FLOAT_EQ(Alpha(1), 1);
    EXPECT_FLOAT_EQ(Alpha(0), GuestLayer::kDimmedAlpha);
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(Bubble()->GetText(Speech::Texts::Text_WantCount)->text(), "2");
    EXPECT_EQ(Bubble()->GetText(Speech::Texts::Text_BagCount)->text(), "3");
    EXPECT_EQ(CountColor(), Util::hexToColor(Speech::kEnoughColor));
    ASSERT_EQ(Slot(1)->outlineList().size(), 2u) << "the two pastries that would go are outlined";
    // Each marker sits behind the pastry it marks, the oldest first, whatever the shelf holds.
    for (size_t i = 0; i < 2; ++i) {
        // Index 0 of burnBag is the oldest pastry, the first to be handed over.
        const engine::GameObject* pastry = Managers::Game().burnBag[i]->gameObject();
        EXPECT_NEAR(CanvasCentre(*Slot(1)->outlineList()[i]).x, CanvasCentre(*pastry).x, 1) << "marker " << i;
    }
    // The bubble's tail points down at the selected guest.
    engine::RectTransform* tail = Bubble()->GetTransform(Speech::Transforms::Tail);
    ASSERT_NE(tail, nullptr);
    EXPECT_NEAR(CanvasCentre(*tail->gameObject()).x, HeadOf(1).x, 1);
    const std::string name = Bubble()->GetText(Speech::Texts::Text_Name)->text();
    // rfind with position 0 looks at the start only, so this asks whether the name begins with the
    // arrow.
    EXPECT_EQ(name.rfind("▶  ", 0), 0u) << name;

    // The other guest: the first one is deselected and all are at full opacity again.
    TouchGuest(0);
    EXPECT_TRUE(Slot(0)->IsSelect());
    EXPECT_FALSE(Slot(1)->IsSelect());
    EXPECT_TRUE(Slot(1)->CheckOriginScale());
    EXPECT_FALSE(GiveShown(1));
    // Slot 1 goes straight from full opacity to dimmed as the selection moves to slot 0.
    EXPECT_FLOAT_EQ(Alpha(1), GuestLayer::kDimmedAlpha);
    EXPECT_TRUE(Slot(1)->outlineList().empty());

    // The same guest again: deselected, the give button goes only after the shrink.
    TapAt(HeadOf(0));
    EXPECT_FALSE(Slot(0)->IsSelect());
    EXPECT_TRUE(GiveShown(0)) << "still shown during the 0.1 s shrink";
    // Longer than the shrink of 0.1 s, so the give button must have gone by now.
    StepSeconds(0.2f);
    EXPECT_FALSE(GiveShown(0));
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FLOAT_EQ(Alpha(0), 1);
    EXPECT_FLOAT_EQ(Alpha(1), 1);
}

TEST_F(GuestViewTest, ATouchDuringTheGrowDeselects) {
    OpenGuestDay();
    Arrive();
    UntilIdle(0);
    // Press and release take one frame each, which leaves the guest selected with its grow barely
    // begun. A second touch must count even though that animation is still running.
    engine::Input::InjectTouchDown(0, HeadOf(0));
    Step();
    engine::Input::InjectTouchUp(0, HeadOf(0));
    Step();
    ASSERT_TRUE(Slot(0)->IsSelect());
    ASSERT_FALSE(Slot(0)->CheckOriginScale()) << "half way through the grow";
    TapAt(HeadOf(0));
    EXPECT_FALSE(Slot(0)->IsSelect());
}

TEST_F(GuestViewTest, TheBubbleTurnsRedAndGiveLocksWhenTheShelfDropsBelowTheOrder) {
    OpenGuestDay();
    Shelve({Grade::GOOD, Grade::GOOD});
    Arrive();
    UntilIdle(0);
    TouchGuest(0);
    ASSERT_TRUE(GiveButton(0)->IsInteractable());
    // Takes one pastry off the shelf, 2 → 1. The open bubble and the button have to follow without
    // another touch.
    Managers::Game().OutputBag(1);
    EXPECT_EQ(Bubble()->GetText(Speech::Texts::Text_BagCount)->text(), "1");
    EXPECT_EQ(CountColor(), Util::hexToColor(Speech::kShortColor));
    EXPECT_FALSE(GiveButton(0)->IsInteractable());
    // A locked button also stops catching touches, not just reacting to them.
    EXPECT_FALSE(GiveButton(0)->gameObject()->GetComponent<engine::Image>()->raycastTarget());
    PressGive(0);
    EXPECT_EQ(Slot(0)->GetState(), State::IDLE) << "a locked give button does nothing";

    // One more pastry makes 2 again, which must undo both the red number and the lock.
    Shelve({Grade::LOW});
    EXPECT_EQ(CountColor(), Util::hexToColor(Speech::kEnoughColor));
    EXPECT_TRUE(GiveButton(0)->IsInteractable());
}

TEST_F(GuestViewTest, AGuestThatComesInWhileAnotherIsSelectedEndsItsFadeDimmed) {
    OpenGuestDay();
    Arrive();
    UntilIdle(0);
    Arrive();
    ASSERT_EQ(Slot(1)->GetState(), State::SPAWN);
    TouchGuest(0);
    UntilIdle(1);
    // The fade of slot 1 began before slot 0 was selected, so its end must respect the selection
    // instead of setting full opacity.
    EXPECT_FLOAT_EQ(Alpha(1), GuestLayer::kDimmedAlpha);
}

TEST_F(GuestViewTest, TheIdleAnimationPlaysAPassThenRestsFourOrFiveSeconds) {
    OpenGuestDay();
    Arrive();
    UntilIdle(0);
    auto* animator = Slot(0)->guest()->GetComponent<engine::Animator>();
    ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
    const float pass = animator->GetCurrentAnimatorStateInfo().length;
    EXPECT_GE(animator->runtimeAnimatorController()->states[0].clip.frames.size(), 4u);
    // Count the restarts over 20 s: one every pass plus 4 or 5 seconds.
    int restarts = 0;
    float last = animator->GetCurrentNormalizedTime();
    for (int frame = 0; frame < 64 * 20; ++frame) {
        Step();
        const float now = animator->GetCurrentNormalizedTime();
        // Normalized time falls only when the clip starts over, so each drop is one restart.
        restarts += now < last ? 1 : 0;
        last = now;
    }
    // The rest between passes is 4 to 5 s, and one restart of leeway is given on either side. With
    // a pass of 1 s the bounds would be 20 / 6 → 3 − 1 = 2 and 20 / 5 + 1 = 5.
    EXPECT_GE(restarts, static_cast<int>(20 / (pass + 5)) - 1);
    EXPECT_LE(restarts, static_cast<int>(20 / (pass + 4)) + 1);
}

TEST_F(GuestViewTest, AScreenThatGoesTakesItsGuestsAndTheirSubscriptionsWithIt) {
    OpenGuestDay();
    Shelve({Grade::GOOD, Grade::GOOD});
    Arrive();
    UntilIdle(0);
    TouchGuest(0);
    Arrive();  // a second guest half way through its fade-in
    Step(4);
    Slot(0)->Attack();  // and the first one on its way out
    Step(2);
    // Makes sure there are guests to lose; otherwise the empty lists below would prove nothing.
    ASSERT_FALSE(Guests().activeGuest.empty());
    ASSERT_TRUE(LoadScene("Lobby"));
    Step(2);
    EXPECT_TRUE(Guests().activeGuest.empty());
    EXPECT_TRUE(Guests().frontGuests.empty());
    EXPECT_EQ(Managers::Calls().baseArea.OnShow(), nullptr);
    EXPECT_EQ(Managers::Calls().roof.OnShow(), nullptr);
    // The shelf and the wait counter still change in the lobby; nothing of the gone screen answers.
    Managers::Game().AddGuestWait(1, false);
    Managers::Game().SaveData()->AddOpenTime(-1);
    // Long enough for a fade or walk-out of the old screen that was still running to reach its end
    // and show itself.
    StepSeconds(2);
    EXPECT_EQ(Bubble(), nullptr);
}
