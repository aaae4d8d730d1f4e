// The tile arithmetic against the worked examples, and the layout texts.
#include "VideoTileLayout.h"

#include <gtest/gtest.h>

namespace {

struct GridCase
{
    // W and H are the tile area, N the number of tiles, ax:ay the picture's aspect ratio.
    uint32_t W, H, N;
    int ax, ay;
    VideoGrid expected;
};

// Expected values are rows, columns, tile width and tile height, where 20 of the height is not
// picture. Five tiles at 4:3 give two rows of three: 632/3 rounds up to 211, the picture height
// 211*3/4 rounds up to 159, and 159+20 makes 179.
const GridCase kGridCases[] = {
    {632, 449, 1, 4, 3, {1, 1, 572, 449}},   // the columns candidate overflows the panel
    {632, 449, 2, 4, 3, {1, 2, 316, 257}},
    {632, 449, 2, 16, 9, {2, 1, 365, 225}},
    {632, 449, 4, 4, 3, {2, 2, 274, 225}},
    {632, 449, 5, 4, 3, {2, 3, 211, 179}},
    {632, 449, 9, 4, 3, {3, 3, 174, 150}},
    {300, 600, 4, 4, 3, {4, 1, 174, 150}},   // a tall panel stacks the tiles
    {632, 449, 0, 4, 3, {0, 0, 0, 0}},       // no tiles
    {0, 0, 3, 4, 3, {0, 0, 0, 0}},           // nothing fits
    {10, 10, 1, 4, 3, {0, 0, 0, 0}},         // a row below the caption wraps and never fits
};

TEST(VideoTileLayout, GridExamples)
{
    for (const GridCase& c : kGridCases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " N=" << c.N << " " << c.ax << ":" << c.ay);
        EXPECT_EQ(ComputeVideoGrid(c.W, c.H, c.N, c.ax, c.ay), c.expected);
    }
}

TEST(VideoTileLayout, CeilDiv)
{
    EXPECT_EQ(CeilDiv(10, 5), 2u);
    EXPECT_EQ(CeilDiv(11, 5), 3u);
    EXPECT_EQ(CeilDiv(0, 7), 0u);
    // The largest dividend catches a version that adds the divisor minus one first: that sum would
    // wrap to 0.
    EXPECT_EQ(CeilDiv(0xFFFFFFFFu, 2), 0x80000000u);
}

struct SplitCase
{
    // N counts the main window too, so N=4 leaves three small tiles to arrange.
    uint32_t W, H, N, ax, ay;
    MainVideoSplit expected;
    bool below;
};

// The first part is the main tile, the second the grid of small ones. In the first row the main
// tile takes 474 of 632, three quarters, and the remaining 158 becomes one column of three. In the
// second row the small tiles are 191x163: less 20 that is 143 of picture height, so they stay 4:3
// although the main picture is 16:9.
const SplitCase kSplitCases[] = {
    {632, 449, 4, 4, 3, {{1, 1, 474, 375}, {3, 1, 158, 139}}, false},
    {632, 449, 4, 16, 9, {{1, 1, 474, 286}, {1, 3, 191, 163}}, true},
    {300, 600, 4, 4, 3, {{1, 1, 300, 245}, {2, 2, 150, 133}}, true},
    {1016, 569, 6, 4, 3, {{1, 1, 732, 569}, {3, 2, 142, 127}}, false}, // not capped
    {632, 449, 1, 4, 3, {{1, 1, 474, 375}, {0, 0, 0, 0}}, false},      // one window left
};

TEST(VideoTileLayout, MainVideoExamples)
{
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " N=" << c.N << " " << c.ax << ":" << c.ay);
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // the flag unwritten.
        bool below = !c.below;
        EXPECT_EQ(ComputeMainVideoLayout(c.W, c.H, c.N, c.ax, c.ay, below), c.expected);
        EXPECT_EQ(below, c.below);
    }
}

TEST(VideoTileLayout, ThreeWindowLayoutText)
{
    // Two columns of 316 and two rows of 257, with the windows numbered row by row from video0.
    const std::vector<std::string> expected = {"EvaLayout, 4, 2, 1, 1", "zzz,316,316,", "23,,,",
                                               "257,video0,video1,", "257,video2,video3,"};
    EXPECT_EQ(VideoGridLayoutRows({2, 2, 316, 257}), expected);
    // A grid of no rows holds only the first row: the engine hides every window.
    EXPECT_EQ(VideoGridLayoutRows({}), std::vector<std::string>{"EvaLayout, 4, 2, 1, 1"});
}

TEST(VideoTileLayout, TileAreaRefusesAreasThatWouldWrap)
{
    // The area is the client size less 8 in width and 31 in height: 640x480 gives 632x449 and 9x32
    // gives 1x1. A width of 8 or a height of 31 leaves nothing and is refused.
    struct AreaCase
    {
        int cw, ch;
        bool ok;
        uint32_t W, H;
    } const cases[] = {
        {640, 480, true, 632, 449}, {9, 32, true, 1, 1}, {8, 480, false, 0, 0},
        {640, 31, false, 0, 0},     {3, 20, false, 0, 0}, {0, 0, false, 0, 0},
    };
    for (const AreaCase& c : cases) {
        // 77 is a marker: a refusal must also set both outputs to 0, not leave them as they were.
        uint32_t W = 77, H = 77;
        EXPECT_EQ(VideoTileArea(c.cw, c.ch, W, H), c.ok) << c.cw << "x" << c.ch;
        EXPECT_EQ(W, c.W);
        EXPECT_EQ(H, c.H);
    }
}

TEST(VideoTileLayout, MainVideoPlacementsRightAndBelow)
{
    bool below = true;
    const MainVideoSplit right = ComputeMainVideoLayout(632, 449, 4, 4, 3, below);
    ASSERT_FALSE(below);
    // Each entry is window index, x, y, width, height. The small column starts at 2+474=476 and
    // steps down by 139: 26, 165, 304.
    const std::vector<VideoTilePlacement> rightExpected = {
        {0, 2, 26, 474, 375}, {1, 476, 26, 158, 139}, {2, 476, 165, 158, 139}, {3, 476, 304, 158, 139}};
    EXPECT_EQ(MainVideoPlacements(right, below, {true, true, true, true}), rightExpected);

    // A hidden window keeps its cell: the next one does not move up.
    const std::vector<VideoTilePlacement> hidden = {{0, 2, 26, 474, 375}, {1, 476, 26, 158, 139},
                                                    {3, 476, 304, 158, 139}};
    EXPECT_EQ(MainVideoPlacements(right, below, {true, true, false, true}), hidden);

    const MainVideoSplit under = ComputeMainVideoLayout(632, 449, 4, 16, 9, below);
    ASSERT_TRUE(below);
    // Below the main tile the small ones start at 26+286=312 and step right by 191: 2, 193, 384.
    const std::vector<VideoTilePlacement> belowExpected = {
        {0, 2, 26, 474, 286}, {1, 2, 312, 191, 163}, {2, 193, 312, 191, 163}, {3, 384, 312, 191, 163}};
    EXPECT_EQ(MainVideoPlacements(under, below, {true, true, true, true}), belowExpected);

    // One window: only the main one is placed.
    const MainVideoSplit single = ComputeMainVideoLayout(632, 449, 1, 4, 3, below);
    EXPECT_EQ(MainVideoPlacements(single, below, {true}).size(), 1u);
}

} // namespace
