/*
 * Checks that rectangles are cut along a fixed screen grid, first by exact piece lists and then by
 * counting how often each pixel is covered. Pieces come out one input rectangle at a time, row by
 * row from the top and left to right.
 */
#include "TileCut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rects = std::vector<ScreenRect>;

struct CutCase {
    std::string name;
    Rects input;
    int tile;
    Rects expected;
};

class TileCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(TileCut, CutsOnTheScreenGrid)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(CutIntoTiles(c.input, c.tile), c.expected);
}

// Cuts fall on multiples of the tile size, also below zero: with tile 4, a left edge of -10 lies
// in the cell from -12 to -8, so its first piece ends at -8. Tile size 0 turns cutting off. The
// case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileCut,
    ::testing::Values(
        CutCase { "InsideOneTileStays", { { 130, 10, 200, 100 } }, 128, { { 130, 10, 200, 100 } } },
        CutCase { "ExactTileStays", { { 128, 128, 256, 256 } }, 128, { { 128, 128, 256, 256 } } },
        // The grid is the screen's, not the rectangle's: a window at x 100 is cut at 128.
        CutCase { "MovedWindowRowByRow",
                  { { 100, 200, 300, 400 } },
                  128,
                  { { 100, 200, 128, 256 }, { 128, 200, 256, 256 }, { 256, 200, 300, 256 },
                    { 100, 256, 128, 384 }, { 128, 256, 256, 384 }, { 256, 256, 300, 384 },
                    { 100, 384, 128, 400 }, { 128, 384, 256, 400 }, { 256, 384, 300, 400 } } },
        CutCase { "EachRectangleInTurn",
                  { { 0, 0, 10, 10 }, { 120, 0, 136, 4 } },
                  128,
                  { { 0, 0, 10, 10 }, { 120, 0, 128, 4 }, { 128, 0, 136, 4 } } },
        CutCase { "NegativeCoordinatesFloorToTheGrid", { { -10, -5, 5, 3 } }, 4,
                  { { -10, -5, -8, -4 }, { -8, -5, -4, -4 }, { -4, -5, 0, -4 }, { 0, -5, 4, -4 }, { 4, -5, 5, -4 },
                    { -10, -4, -8, 0 }, { -8, -4, -4, 0 }, { -4, -4, 0, 0 }, { 0, -4, 4, 0 }, { 4, -4, 5, 0 },
                    { -10, 0, -8, 3 }, { -8, 0, -4, 3 }, { -4, 0, 0, 3 }, { 0, 0, 4, 3 }, { 4, 0, 5, 3 } } },
        CutCase { "EmptyRectanglesDropped", { { 5, 5, 5, 9 }, { 0, 0, 1, 1 } }, 128, { { 0, 0, 1, 1 } } },
        CutCase { "NoGridKeepsTheList", { { 0, 0, 500, 500 } }, 0, { { 0, 0, 500, 500 } } }),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(TileCutCover, PiecesCoverEachPixelOnce)
{
    const Rects input { { 3, 7, 1000, 600 }, { 1200, 0, 1920, 1080 } };
    // One counter per pixel, indexed y * 1920 + x, so a gap shows as 0 and an overlap as 2.
    std::vector<int> cover(1920 * 1080, 0);
    for (const ScreenRect& piece : CutIntoTiles(input, 128)) {
        EXPECT_LE(piece.Width(), 128);
        EXPECT_LE(piece.Height(), 128);
        for (int y = piece.top; y < piece.bottom; ++y)
            for (int x = piece.left; x < piece.right; ++x)
                ++cover[y * 1920 + x];
    }
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const bool inside = input[0].Contains(x, y) || input[1].Contains(x, y);
            // The two inputs do not overlap, so 1 is the right count inside either. ASSERT stops
            // at the first wrong pixel instead of reporting up to two million.
            ASSERT_EQ(cover[y * 1920 + x], inside ? 1 : 0) << x << "," << y;
        }
}

} // namespace
