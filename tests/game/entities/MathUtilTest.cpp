/*
 * Checks two math helpers against tables of worked values: one turns an index into a cell on a
 * square spiral, the other turns an angle in degrees into a unit vector.
 */
#include <gtest/gtest.h>

#include "game/core/MathUtil.h"

namespace {

TEST(MathUtil, SpiralPosWalksTheSquareRings) {
    struct Case {
        int i;
        glm::vec2 cell;
    };
    // A negative index gives the origin. Ring 1 is indices 0 to 7, and 8 steps down to y = -2 to
    // open ring 2, which ends at 23.
    const Case cases[] = {
        {-1, {0, 0}},   {-5, {0, 0}},   {0, {0, -1}},   {1, {1, -1}},   {2, {1, 0}},   {3, {1, 1}},
        {4, {0, 1}},    {5, {-1, 1}},   {6, {-1, 0}},   {7, {-1, -1}},  {8, {-1, -2}}, {9, {0, -2}},
        {10, {1, -2}},  {11, {2, -2}},  {12, {2, -1}},  {15, {2, 2}},   {19, {-2, 2}}, {23, {-2, -2}},
        {24, {-2, -3}}, {48, {-3, -4}}, {79, {-4, -4}}, {80, {-4, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(MathUtil::SpiralPos(c.i), c.cell);
    }
    // Every cell of the first rings comes exactly once, in rings of 8r cells.
    for (int i = 0; i < 120; ++i) {
        // 120 indices are exactly five full rings: 8 + 16 + 24 + 32 + 40.
        const glm::vec2 p = MathUtil::SpiralPos(i);
        for (int j = 0; j < i; ++j) ASSERT_NE(MathUtil::SpiralPos(j), p) << i << " and " << j;
    }
}

TEST(MathUtil, AngularPosIsCosineThenSine) {
    struct Case {
        float degrees;
        glm::vec2 v;
    };
    const Case cases[] = {
        {0, {1, 0}},   {90, {0, 1}}, {180, {-1, 0}}, {270, {0, -1}}, {45, {0.70710678f, 0.70710678f}},
        {-90, {0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const glm::vec2 v = MathUtil::AngularPos(c.degrees);
        // Sine and cosine of a right angle are not exact in float, hence the tolerance.
        EXPECT_NEAR(v.x, c.v.x, 1e-6f);
        EXPECT_NEAR(v.y, c.v.y, 1e-6f);
    }
}

}  // namespace
