/*
 * Samples the label animations as plain functions of time, with no window or font. The bouncing
 * label is checked against its formula at scattered times, the marquee phases by stepping through
 * about two full cycles and comparing each value with the one before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/SceneTesting.h"

namespace {

TEST(BouncyLabel, StaysCentredOnItsPointWhileScaling) {
    const glm::vec4 bounds(0.0f, 0.0f, 140.0f, 35.0f);
    for (float t : {0.0f, 0.4f, 1.0f, 2.5f, 100.0f}) {
        const BouncyPlacement placed = PlaceBouncy(t, bounds);
        EXPECT_NEAR(placed.Scale.x, 1.0f + 0.25f * std::cos(3.0f * t), 1e-5f);
        EXPECT_EQ(placed.Scale.x, placed.Scale.y);
        EXPECT_GE(placed.Scale.x, 0.75f);
        EXPECT_LE(placed.Scale.x, 1.25f);
        // Half the unscaled size is added, so the position must not follow the scale: a width of
        // 140 puts x at -770 at any time.
        EXPECT_FLOAT_EQ(placed.Position.x + bounds.z / 2.0f, -700.0f) << t;
        EXPECT_FLOAT_EQ(placed.Position.y + bounds.w / 2.0f, 400.0f) << t;
    }
}

TEST(MarqueePhases, RightRisesLeftFallsBothWithinUnitRange) {
    float previousRight = RightMarqueePhase(10.0f), previousLeft = LeftMarqueePhase(10.0f);
    for (float t = 10.05f; t < 14.0f; t += 0.05f) {
        const float right = RightMarqueePhase(t), left = LeftMarqueePhase(t);
        ASSERT_GE(right, 0.0f);
        ASSERT_LT(right, 1.0f);
        ASSERT_GE(left, 0.0f);
        ASSERT_LT(left, 1.0f);
        // Away from the wrap, the right phase grows and the left one shrinks by 0.5 per second.
        if (right > previousRight) {
            EXPECT_NEAR(right - previousRight, 0.025f, 1e-3f) << t;
        }
        if (left < previousLeft) {
            EXPECT_NEAR(previousLeft - left, 0.025f, 1e-3f) << t;
        }
        // A step moves the phase by 0.025, so a wrap can only start close to the end; 0.05 leaves
        // room for rounding.
        EXPECT_TRUE(right > previousRight || previousRight > 0.95f) << "only wraps from the top, t=" << t;
        EXPECT_TRUE(left < previousLeft || previousLeft < 0.05f) << "only wraps from the bottom, t=" << t;
        previousRight = right;
        previousLeft = left;
    }
    EXPECT_FLOAT_EQ(RightMarqueePhase(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(LeftMarqueePhase(1.0f), 0.5f);
    // At 1 second both phases are 0.5; this value tells the directions apart.
    EXPECT_FLOAT_EQ(LeftMarqueePhase(0.5f), 0.75f);
}

}  // namespace
