/*
 * Checks how reported changes and moves are merged into the two lists of one update: rectangles to
 * copy, which share a single delta, and rectangles to send as pixels. A copy's region is its
 * destination, and the source lies one delta back. Whatever cannot be expressed by the shared
 * delta has to turn up as changed, or the viewer would keep stale pixels. The later tests put a
 * clipping tracker in front, which trims regions before handing them to the same accumulator.
 */
#include "CChangeAccumulator.h"
#include "CClippedChangeTracker.h"

#include <gtest/gtest.h>

namespace {

using Rects = std::vector<ScreenRect>;

class Accumulator : public ::testing::Test {
protected:
    void SetUp() override { m_acc.SetCopyEnabled(1); }
    UpdateLists Update() const
    {
        UpdateLists lists;
        m_acc.GetUpdateInfo(lists);
        return lists;
    }
    CChangeAccumulator m_acc;
};

TEST_F(Accumulator, ChainedMovesStayOneCopyWithTheSummedDelta)
{
    // This moves 0..100 to 10..110. The next copy reads exactly 10..110 and writes 15..115, so its
    // pixels come from 0..100 in the end and one delta of 15 describes both.
    m_acc.AddCopied(CRegion(10, 0, 110, 100), 10, 0);
    m_acc.AddCopied(CRegion(15, 0, 115, 100), 5, 0);
    const UpdateLists u = Update();
    EXPECT_EQ(u.copyDx, 15);
    EXPECT_EQ(u.copyDy, 0);
    EXPECT_EQ(u.copied, (Rects { { 15, 0, 115, 100 } }));
    // The strip the second move uncovered is sent as changed.
    EXPECT_EQ(u.changed, (Rects { { 10, 0, 15, 100 } }));
}

// An update has room for one delta. The areas are 10000 and 100 pixels, so sending the smaller one
// as pixels costs less.
TEST_F(Accumulator, LargerCopyStaysAndTheSmallerBecomesChanged)
{
    m_acc.AddCopied(CRegion(10, 0, 110, 100), 10, 0);
    m_acc.AddCopied(CRegion(500, 500, 510, 510), 0, 5);
    const UpdateLists u = Update();
    EXPECT_EQ(u.copyDx, 10);
    EXPECT_EQ(u.copied, (Rects { { 10, 0, 110, 100 } }));
    EXPECT_EQ(u.changed, (Rects { { 500, 500, 510, 510 } }));
}

TEST_F(Accumulator, EqualAreasTheNewerCopyWins)
{
    m_acc.AddCopied(CRegion(0, 0, 10, 10), 0, 5);
    m_acc.AddCopied(CRegion(500, 500, 510, 510), 3, 0);
    const UpdateLists u = Update();
    EXPECT_EQ(u.copyDx, 3);
    EXPECT_EQ(u.copyDy, 0);
    EXPECT_EQ(u.copied, (Rects { { 500, 500, 510, 510 } }));
    EXPECT_EQ(u.changed, (Rects { { 0, 0, 10, 10 } }));
}

TEST_F(Accumulator, PixelsChangedInTheSourceArriveChangedAtTheDestination)
{
    // These pixels lie in the source of the next copy. The viewer still has the old ones there, so
    // copying them would spread stale content to 100..110; that part is sent as changed instead.
    m_acc.AddChanged(CRegion(0, 0, 10, 10));
    m_acc.AddCopied(CRegion(100, 0, 200, 100), 100, 0);
    const UpdateLists u = Update();
    EXPECT_EQ(u.changed, (Rects { { 0, 0, 10, 10 }, { 100, 0, 110, 10 } }));
    EXPECT_EQ(m_acc.Copied(), CRegion(100, 0, 200, 100).Subtract(CRegion(100, 0, 110, 10)));
}

TEST_F(Accumulator, CopiedRectanglesOrderedForASafeInPlaceCopy)
{
    // Four squares in two bands, with gaps so that they do not merge into larger rectangles.
    const CRegion twoBands =
        CRegion(0, 0, 10, 10).Union(CRegion(20, 0, 30, 10)).Union(CRegion(0, 20, 10, 30)).Union(CRegion(20, 20, 30, 30));
    struct Case {
        int dx, dy;
        Rects expected;
    };
    const ScreenRect a { 0, 0, 10, 10 }, b { 20, 0, 30, 10 }, c { 0, 20, 10, 30 }, d { 20, 20, 30, 30 };
    const Case cases[] = {
        { 5, 5, { d, c, b, a } },   // right and down: bottom band first, right to left
        { -5, -5, { a, b, c, d } }, // left and up
        { 5, -5, { b, a, d, c } },
        { -5, 5, { c, d, a, b } },
        { 0, 0, { a, b, c, d } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
        // Without this the previous case's copy would be merged with the next one and alter its
        // delta.
        m_acc.Clear();
        m_acc.AddCopied(twoBands, k.dx, k.dy);
        EXPECT_EQ(Update().copied, k.expected);
    }
}

TEST_F(Accumulator, CopiesDisabledEveryCopyIsAChange)
{
    m_acc.SetCopyEnabled(0);
    m_acc.AddCopied(CRegion(10, 0, 110, 100), 10, 0);
    const UpdateLists u = Update();
    EXPECT_TRUE(u.copied.empty());
    EXPECT_EQ(u.changed, (Rects { { 10, 0, 110, 100 } }));
}

TEST_F(Accumulator, ChangedOverACopyIsNotCopied)
{
    m_acc.AddCopied(CRegion(0, 0, 100, 100), 0, 10);
    m_acc.AddChanged(CRegion(0, 0, 100, 50));
    // The later change overwrote rows 0 to 50, so only the rest may still be copied.
    EXPECT_EQ(Update().copied, (Rects { { 0, 50, 100, 100 } }));
    m_acc.Clear();
    EXPECT_TRUE(m_acc.IsEmpty());
}

TEST(ClippedTracker, CopyWithSourcePartlyOutsideTheClip)
{
    CChangeAccumulator acc;
    acc.SetCopyEnabled(1);
    CClippedChangeTracker clipped(acc, CRegion(0, 0, 100, 100));
    // The source is -20..30. Its part left of the clip is unavailable, so columns 0 to 20 of the
    // destination are sent as changed and the rest stays a copy.
    clipped.AddCopied(CRegion(0, 0, 50, 50), 20, 0);
    UpdateLists u;
    acc.GetUpdateInfo(u);
    EXPECT_EQ(u.copied, (Rects { { 20, 0, 50, 50 } }));
    EXPECT_EQ(u.changed, (Rects { { 0, 0, 20, 50 } }));
}

TEST(ClippedTracker, EverythingIsClipped)
{
    CChangeAccumulator acc;
    acc.SetCopyEnabled(1);
    CClippedChangeTracker clipped(acc, CRegion(0, 0, 100, 100));
    clipped.AddChanged(CRegion(-10, -10, 20, 20));
    clipped.AddSecond(CRegion(90, 90, 120, 120));
    // A destination wholly outside the clip leaves no trace, neither as a copy nor as a change.
    clipped.AddCopied(CRegion(200, 200, 300, 300), 5, 5);
    EXPECT_EQ(acc.Changed().Rects(), (Rects { { 0, 0, 20, 20 } }));
    EXPECT_EQ(acc.Second().Rects(), (Rects { { 90, 90, 100, 100 } }));
    EXPECT_TRUE(acc.Copied().IsEmpty());
}

} // namespace
