/*
 * Checks EvaluateEase at the middle of selected curves, between mirrored pairs, and at and beyond
 * both ends of every curve from Unset to InOutBounce.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace engine;

// Back curves leave the 0 to 1 range on purpose, so OutBack is above 1 at half time. Unset gives
// 0.75, the same as OutQuad.
TEST(EaseTest, CurvesHaveTheirShapeAtTheMiddle) {
    struct Case {
        Ease ease;
        float atHalf;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},         {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},      {Ease::InCubic, 0.125f},     {Ease::OutCubic, 0.875f},
        {Ease::InOutSine, 0.5f},      {Ease::InSine, 0.29289322f}, {Ease::OutSine, 0.70710678f},
        {Ease::OutBack, 1.0876975f},  {Ease::InBack, -0.0876975f}, {Ease::InOutCubic, 0.5f},
        {Ease::OutBounce, 0.765625f}, {Ease::InExpo, 0.03125f},    {Ease::Unset, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
    }
    // In and Out are mirror images.
    EXPECT_NEAR(EvaluateEase(Ease::InQuad, 0.3f), 1 - EvaluateEase(Ease::OutQuad, 0.7f), 1e-6f);
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.2f), 1 - EvaluateEase(Ease::OutBack, 0.8f), 1e-6f);
}

TEST(EaseTest, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    // Walking the enum as integers relies on its values having no gaps and on InOutBounce being
    // the last one to test.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        Ease ease = static_cast<Ease>(e);
        // The ends are compared exactly because tweens must land on their end value without a
        // rounding error. Times outside 0 to 1 are clamped.
        EXPECT_EQ(EvaluateEase(ease, 0), 0.f);
        EXPECT_EQ(EvaluateEase(ease, 1), 1.f);
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.f);
        EXPECT_EQ(EvaluateEase(ease, 1.5f), 1.f);
        // Close to the ends the curve is close to the ends too (no jump at the last step).
        EXPECT_NEAR(EvaluateEase(ease, 0.9999f), 1.f, 0.02f);
        EXPECT_NEAR(EvaluateEase(ease, 0.0001f), 0.f, 0.02f);
    }
    EXPECT_EQ(static_cast<int>(Ease::OutBack), 27);  // the number templates store
}
