// gtest before Xlib: Xlib's macros (None, Bool) break gtest's templates.
#include <gtest/gtest.h>

#include "CaptureBuffers.h"
#include "CursorPixels.h"
#include "MoveDetector.h"
#include "SampleGrid.h"
#include "ShareMask.h"

#include <cstring>

namespace {

using Rects = std::vector<ScreenRect>;

// A capture buffer whose rows are padded beyond width × bpp, as X pads them.
class Buffers : public ::testing::Test {
protected:
    void Make(int width, int height, int bpp, std::size_t padding = 12)
    {
        ASSERT_TRUE(m_b.Allocate(width, height, bpp, std::size_t(width) * bpp + padding));
    }
    void Poke(int x, int y, std::uint8_t value = 0x5A)
    {
        m_b.Capture()[y * m_b.CaptureStride() + x * m_b.BytesPerPixel()] = value;
    }
    Rects Compare(const ScreenRect& r)
    {
        CRegion out;
        m_b.CompareRect(out, r);
        return out.Rects();
    }
    CaptureBuffers m_b;
};

TEST_F(Buffers, TileSizeFollowsTheRectangleWidth)
{
    struct Case {
        const char* name;
        ScreenRect rect;
        int x, y;
        Rects expected;
    };
    const Case cases[] = {
        // Wide: 64-pixel tiles, reported whole.
        { "wide64", { 0, 0, 128, 64 }, 70, 4, { { 64, 0, 128, 64 } } },
        // Below 32 pixels wide: 16-pixel tiles, cut at the rectangle's edge.
        { "medium16", { 0, 0, 20, 64 }, 16, 16, { { 16, 16, 20, 32 } } },
        // Narrow (at most 15): 8-pixel tiles, reported from the differing row.
        { "narrow8", { 0, 0, 10, 64 }, 1, 20, { { 0, 20, 8, 24 } } },
        { "outsideTheRect", { 0, 0, 64, 32 }, 70, 4, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(128, 64, 4);
        Poke(c.x, c.y);
        EXPECT_EQ(Compare(c.rect), c.expected);
    }
}

TEST_F(Buffers, OneSegmentPerRowRotating)
{
    Make(128, 64, 4);
    // Row 5 of a 64-pixel tile compares its second quarter (pixels 16..31 of the
    // tile); a change in the first quarter on that row goes unseen this time.
    Poke(64 + 2, 5);
    EXPECT_TRUE(Compare({ 0, 0, 128, 64 }).empty());
    Poke(64 + 20, 5);
    EXPECT_EQ(Compare({ 0, 0, 128, 64 }), (Rects { { 64, 0, 128, 64 } }));
    // The ring back-end compares halves.
    Make(128, 64, 4);
    m_b.SetSegments(2);
    Poke(64 + 40, 1);
    EXPECT_EQ(Compare({ 0, 0, 128, 64 }), (Rects { { 64, 0, 128, 64 } }));
}

TEST_F(Buffers, DifferingTilesAreCopiedToTheSendBuffer)
{
    Make(128, 64, 4);
    Poke(70, 4, 0x77);
    EXPECT_EQ(Compare({ 0, 0, 128, 64 }).size(), 1u);
    EXPECT_EQ(m_b.Send()[4 * m_b.SendStride() + 70 * 4], 0x77);
    EXPECT_TRUE(Compare({ 0, 0, 128, 64 }).empty());
}

TEST_F(Buffers, SixteenBitsStartOnAnEvenPixel)
{
    // Odd width and padded rows, as a 16-bit screen of width 1023 has.
    Make(127, 40, 2, 2);
    Poke(2, 0);
    EXPECT_EQ(Compare({ 3, 0, 60, 16 }), (Rects { { 2, 0, 60, 16 } }));
}

TEST_F(Buffers, CompareRegionCollectsEveryRectangle)
{
    Make(128, 64, 4);
    Poke(1, 20);
    Poke(100, 40);
    CRegion in = CRegion(0, 16, 10, 24).Union(CRegion(96, 32, 128, 64));
    CRegion out;
    m_b.CompareRegion(out, in);
    EXPECT_EQ(out.Rects(), (Rects { { 0, 20, 8, 24 }, { 96, 32, 128, 64 } }));
}

TEST_F(Buffers, MoveRectCopiesInsideTheSendBuffer)
{
    Make(64, 64, 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            std::memset(m_b.Send() + y * m_b.SendStride() + x * 4, (x + 3 * y) & 0xFF, 4);
    const std::vector<std::uint8_t> before(m_b.Send(), m_b.Send() + m_b.SendStride() * 64);
    // Overlapping move right and down.
    m_b.MoveRect({ 10, 10, 40, 40 }, 5, 3);
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 40; ++x)
            ASSERT_EQ(m_b.Send()[y * m_b.SendStride() + x * 4], before[(y - 3) * m_b.SendStride() + (x - 5) * 4]);
    // And back up-left.
    m_b.MoveRect({ 5, 5, 20, 20 }, -4, -4);
    EXPECT_EQ(m_b.Send()[5 * m_b.SendStride() + 5 * 4], before[9 * m_b.SendStride() + 9 * 4]);
}

TEST(Mask, FillBytes)
{
    struct Case {
        int bpp, pass;
        std::uint32_t first, second;
        std::uint8_t expected;
    };
    const Case cases[] = {
        { 2, 1, 200, 100, 0xC8 }, { 2, 2, 200, 100, 0x64 }, { 2, 1, 214, 82, 0xD6 }, { 2, 2, 214, 82, 0x52 },
        { 4, 1, 200, 100, 0xC0 }, { 4, 2, 200, 100, 0xB4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareMask::FillByte(c.bpp, c.pass, c.first, c.second), c.expected);
}

TEST(Mask, SharedCoveredAndOutside)
{
    // Top to bottom: another process's window over the shared one, and one below.
    const std::vector<ShareMask::Window> windows = {
        { CRegion(50, 50, 150, 150), false },
        { CRegion(0, 0, 100, 100), true },
        { CRegion(0, 0, 200, 200), false },
    };
    CRegion shared, covered;
    ShareMask::Regions(windows, shared, covered);
    EXPECT_EQ(covered, CRegion(50, 50, 100, 100));
    EXPECT_EQ(shared, CRegion(0, 0, 100, 100).Subtract(CRegion(50, 50, 100, 100)));

    CaptureBuffers b;
    ASSERT_TRUE(b.Allocate(200, 200, 2, 400));
    ShareMask::Apply(b, CRegion(0, 0, 200, 200), shared, covered, 200, 100);
    const auto pixel = [&](int x, int y) {
        std::uint16_t v;
        std::memcpy(&v, b.Send() + y * b.SendStride() + x * 2, 2);
        return v;
    };
    EXPECT_EQ(pixel(10, 10), 0x0000);  // shared, untouched
    EXPECT_EQ(pixel(60, 60), 0x6464);  // covered
    EXPECT_EQ(pixel(150, 20), 0xC8C8); // outside the share
    EXPECT_EQ(pixel(199, 199), 0xC8C8);
}

TEST(Cursor, MaskRepackAndInvertingPixels)
{
    // 10 × 2 cursor, AND rows of 2 bytes (1 = transparent), 4-byte colours.
    const std::uint8_t andBits[] = { 0x0F, 0xFF, 0xFF, 0x7F };
    std::vector<std::uint8_t> colour(10 * 2 * 4, 0);
    colour[(1 * 10 + 9) * 4] = 0x12; // transparent with a colour: an inverting pixel
    std::vector<std::uint8_t> mask;
    CursorPixels::RepackMask(andBits, 2, 10, 2, colour.data(), 4, mask);
    // Row 0: pixels 0..3 shown; row 1: pixels 8 (AND bit 0), 9 (inverting) shown.
    EXPECT_EQ(mask, (std::vector<std::uint8_t> { 0xF0, 0x00, 0x00, 0xC0 }));
    EXPECT_EQ(colour[(1 * 10 + 9) * 4], 0);
}

TEST(Cursor, FromArgbInTheScreenFormat)
{
    CursorImage image;
    image.width = 2;
    image.height = 1;
    image.hotX = 1;
    image.argb = { 0xFFFF0000, 0x00000000 };
    CaptureFormat f16;
    ASSERT_TRUE(CaptureFormatFromMasks(16, 16, true, 0xF800, 0x07E0, 0x001F, f16));
    CursorPixels shape;
    ASSERT_TRUE(CursorPixels::FromArgb(image, f16, shape));
    EXPECT_EQ(shape.mask, (std::vector<std::uint8_t> { 0x80 }));
    EXPECT_EQ(shape.colour[0], 0x00);
    EXPECT_EQ(shape.colour[1], 0xF8);
    EXPECT_EQ(shape.hotX, 1);
    image.width = 0;
    EXPECT_FALSE(CursorPixels::FromArgb(image, f16, shape));
}

TEST(Grid, SamplePointsPerPhase)
{
    std::vector<std::pair<int, int>> points;
    SampleGrid::Points({ 0, 0, 100, 70 }, 0, points);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>> { { 0, 0 }, { 32, 0 }, { 64, 0 }, { 96, 0 }, { 0, 32 },
                                                          { 32, 32 }, { 64, 32 }, { 96, 32 }, { 0, 64 }, { 32, 64 },
                                                          { 64, 64 }, { 96, 64 } }));
    // Phase 7: offset 28; x while 32 i < 100 − 28, y while 32 j < 70 − 28 − 1.
    SampleGrid::Points({ 0, 0, 100, 70 }, 7, points);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>> { { 28, 28 }, { 60, 28 }, { 92, 28 }, { 28, 60 }, { 60, 60 },
                                                          { 92, 60 } }));
}

TEST(Grid, FirstPassFillsAndSizeChangesRefill)
{
    SampleGrid grid;
    std::vector<std::size_t> changed;
    grid.Compare(3, { 1, 2, 3 }, changed);
    EXPECT_TRUE(changed.empty());
    grid.Compare(3, { 1, 9, 3 }, changed);
    EXPECT_EQ(changed, (std::vector<std::size_t> { 1 }));
    grid.Compare(3, { 1, 9, 3 }, changed);
    EXPECT_TRUE(changed.empty());
    // Another screen size: another count of samples, filled before any comparison.
    grid.Compare(3, { 5, 5 }, changed);
    EXPECT_TRUE(changed.empty());
    grid.Reset();
    EXPECT_FALSE(grid.HasTable(3));
}

TEST(Move, FocusWindowMoves)
{
    const ScreenRect screen { 0, 0, 1000, 800 };
    MoveDetector d;
    ScreenRect dest;
    int dx = 0, dy = 0;
    EXPECT_FALSE(d.Detect(7, true, { 100, 100, 300, 200 }, screen, dest, dx, dy));
    EXPECT_TRUE(d.Detect(7, true, { 120, 110, 320, 210 }, screen, dest, dx, dy));
    EXPECT_EQ(dest, (ScreenRect { 120, 110, 320, 210 }));
    EXPECT_EQ(dx, 20);
    EXPECT_EQ(dy, 10);
    // Unchanged, resized in place, switched window: no copy.
    EXPECT_FALSE(d.Detect(7, true, { 120, 110, 320, 210 }, screen, dest, dx, dy));
    EXPECT_FALSE(d.Detect(7, true, { 120, 110, 400, 300 }, screen, dest, dx, dy));
    EXPECT_FALSE(d.Detect(8, true, { 0, 0, 50, 50 }, screen, dest, dx, dy));
    // Moved partly off the screen: the destination keeps only what has its source on the screen.
    EXPECT_TRUE(d.Detect(8, true, { -20, 0, 30, 50 }, screen, dest, dx, dy));
    EXPECT_EQ(dest, (ScreenRect { 0, 0, 30, 50 }));
    // Hidden: forgotten.
    EXPECT_FALSE(d.Detect(8, false, {}, screen, dest, dx, dy));
    EXPECT_FALSE(d.Detect(8, true, { 0, 0, 50, 50 }, screen, dest, dx, dy));
}

} // namespace
