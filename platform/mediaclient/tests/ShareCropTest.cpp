// The shared window's part of a host share's picture: the screen around it
// comes as one fill colour and is left out.
#include "ShareCrop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kFill = 0xC0C0C0;

// A 40 x 30 screen of fill with a window of its own colours.
std::vector<uint32_t> Screen(int x, int y, int width, int height)
{
    std::vector<uint32_t> pixels(40 * 30, kFill);
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            pixels[size_t(row) * 40 + size_t(column)] = (column - x) < width / 2 ? 0xFF0000 : 0x0000FF;
    return pixels;
}

TEST(ShareCropTest, OnlyTheSharedWindowIsShown)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> pixels;
        bool desktop;
        ShareArea expected;
    };
    std::vector<uint32_t> covered = Screen(10, 5, 20, 10);
    covered[size_t(8) * 40 + 12] = 0xB4B4B4; // a part covered by another window is still the window's
    std::vector<uint32_t> noFill(40 * 30, 0x123456);
    noFill[0] = 1;
    noFill[39] = 2;
    noFill[40 * 29] = 3;
    const Case cases[] = {
        {"a window in the middle", Screen(10, 5, 20, 10), false, {10, 5, 20, 10}},
        {"a covered part inside", covered, false, {10, 5, 20, 10}},
        {"a window in a corner", Screen(0, 0, 12, 8), false, {0, 0, 12, 8}},
        {"the whole desktop is never cut", Screen(10, 5, 20, 10), true, {0, 0, 40, 30}},
        {"corners without a common fill", noFill, false, {0, 0, 40, 30}},
        {"nothing but fill", std::vector<uint32_t>(40 * 30, kFill), false, {0, 0, 40, 30}},
        {"a picture shorter than its size", std::vector<uint32_t>(10, kFill), false, {0, 0, 40, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareCrop::SharedWindowArea(c.pixels, 40, 30, c.desktop), c.expected) << c.what;
}

TEST(ShareCropTest, TheCutHoldsTheWindowsRows)
{
    const std::vector<uint32_t> screen = Screen(10, 5, 20, 10);
    const std::vector<uint32_t> cut = ShareCrop::Cut(screen, 40, {10, 5, 20, 10});
    ASSERT_EQ(cut.size(), 200u);
    EXPECT_EQ(cut[0], 0xFF0000u);
    EXPECT_EQ(cut[19], 0x0000FFu);
    EXPECT_EQ(cut[199], 0x0000FFu);
}

} // namespace
