/*
 * Checks the rounding division and the pixel-to-HIMETRIC conversions built around 2540 units to
 * the inch, with expected values worked out by hand.
 */
#include "Himetric.h"

#include <gtest/gtest.h>

namespace {

TEST(HimetricTest, MulDivRoundsHalfAwayFromZeroAndFailsAsWindowsDoes)
{
    const struct
    {
        std::int32_t a, b, c, expected;
    } cases[] = {
        {2540, 100, 96, 2646},   // 2645.83
        {2540, 1, 96, 26},       // 26.46
        {2540, 3, 96, 79},       // 79.375
        {2540, 120, 96, 3175},   // exact
        {1, 3, 2, 2},            // 1.5 goes up
        {-1, 3, 2, -2},          // and -1.5 down
        {5, 5, -2, -13},         // -12.5
        {1, 1, 0, -1},           // no divisor
        {0x7FFFFFFF, 4, 1, -1},  // does not fit
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(HimetricTest, PixelsAndHimetricFollowTheLogicalDpi)
{
    EXPECT_EQ(HimetricFromPixels(96, 96), 2540);
    // 2540 * 200 / 120 is 4233.33, so this rounds down.
    EXPECT_EQ(HimetricFromPixels(200, 120), 4233);
    // 2646 * 96 / 2540 is 100.006, which returns to 100 pixels.
    EXPECT_EQ(PixelsFromHimetric(2646, 96), 100);
}

} // namespace
