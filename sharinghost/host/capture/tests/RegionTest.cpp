/*
 * Checks region arithmetic by comparing the exact rectangle list a region yields, so both the
 * covered area and its division into bands are pinned. Union, Intersect and Subtract return new
 * regions and can be chained, while Offset, Clear and Assign change the object they are called on.
 * Rectangles are half-open: right and bottom lie outside.
 */
#include "CRegion.h"

#include <gtest/gtest.h>

namespace {

using Rects = std::vector<ScreenRect>;

TEST(Region, EmptyAndDegenerateRectangles)
{
    EXPECT_TRUE(CRegion().IsEmpty());
    EXPECT_TRUE(CRegion(5, 5, 5, 10).IsEmpty());
    // Right smaller than left counts as empty; the edges are not swapped into a valid rectangle.
    EXPECT_TRUE(CRegion(5, 5, 4, 10).IsEmpty());
    EXPECT_EQ(CRegion().RectCount(), 0);
    EXPECT_EQ(CRegion().BoundingBox(), ScreenRect {});
    EXPECT_TRUE(CRegion().Rects().empty());
}

// Two overlapping squares: GDI's y-x bands are the top strip, the overlap strip
// with its two spans merged into one, and the bottom strip.
TEST(Region, UnionBandsAreYXBanded)
{
    const CRegion r = CRegion(0, 0, 20, 20).Union(CRegion(10, 10, 30, 30));
    EXPECT_EQ(r.Rects(), (Rects { { 0, 0, 20, 10 }, { 0, 10, 30, 20 }, { 10, 20, 30, 30 } }));
    EXPECT_EQ(r.RectCount(), 3);
    EXPECT_EQ(r.BoundingBox(), (ScreenRect { 0, 0, 30, 30 }));
}

TEST(Region, TouchingBandsWithEqualSpansCoalesce)
{
    // The first two squares share the span 0 to 10 and touch at y 10, so they form one band. The
    // third fills 10 to 20 over the same height, which leaves a single rectangle.
    const CRegion r = CRegion(0, 0, 10, 10).Union(CRegion(0, 10, 10, 20)).Union(CRegion(10, 0, 20, 20));
    EXPECT_EQ(r.Rects(), (Rects { { 0, 0, 20, 20 } }));
}

struct OrderCase {
    const char* name;
    bool leftToRight, topToBottom;
    Rects expected;
};

TEST(Region, GetRectsOrders)
{
    // Two bands, two rectangles each.
    const CRegion r = CRegion(0, 0, 10, 10).Union(CRegion(20, 0, 30, 10)).Union(CRegion(0, 20, 10, 30)).Union(
        CRegion(20, 20, 30, 30));
    const ScreenRect a { 0, 0, 10, 10 }, b { 20, 0, 30, 10 }, c { 0, 20, 10, 30 }, d { 20, 20, 30, 30 };
    // The two flags act independently: one reverses the rectangles within a band, the other
    // reverses the bands. Bottom-up alone therefore gives c, d, a, b and not the full reversal.
    const OrderCase cases[] = {
        { "leftToRightTopToBottom", true, true, { a, b, c, d } },
        { "rightToLeftTopToBottom", false, true, { b, a, d, c } },
        { "leftToRightBottomUp", true, false, { c, d, a, b } },
        { "rightToLeftBottomUp", false, false, { d, c, b, a } },
    };
    for (const OrderCase& oc : cases) {
        SCOPED_TRACE(oc.name);
        EXPECT_EQ(r.Rects(oc.leftToRight, oc.topToBottom), oc.expected);
    }
}

TEST(Region, SetOperationsLeaveOperandsAlone)
{
    const CRegion a(0, 0, 100, 100);
    const CRegion b(50, 50, 150, 150);
    EXPECT_EQ(a.Intersect(b).Rects(), (Rects { { 50, 50, 100, 100 } }));
    EXPECT_EQ(a.Subtract(b).Rects(), (Rects { { 0, 0, 100, 50 }, { 0, 50, 50, 100 } }));
    EXPECT_EQ(b.Subtract(a).Rects(), (Rects { { 100, 50, 150, 100 }, { 50, 100, 150, 150 } }));
    EXPECT_TRUE(a.Intersect(CRegion(200, 200, 300, 300)).IsEmpty());
    EXPECT_TRUE(a.Subtract(a).IsEmpty());
    EXPECT_EQ(a.Rects(), (Rects { { 0, 0, 100, 100 } }));
    EXPECT_EQ(b.Rects(), (Rects { { 50, 50, 150, 150 } }));
}

TEST(Region, HoleInTheMiddle)
{
    const CRegion r = CRegion(0, 0, 30, 30).Subtract(CRegion(10, 10, 20, 20));
    EXPECT_EQ(r.Rects(), (Rects { { 0, 0, 30, 10 }, { 0, 10, 10, 20 }, { 20, 10, 30, 20 }, { 0, 20, 30, 30 } }));
    // Filling the hole must bring back the single rectangle, because equality is tested against a
    // region that was never cut.
    EXPECT_EQ(r.Union(CRegion(10, 10, 20, 20)), CRegion(0, 0, 30, 30));
}

TEST(Region, OffsetAndClear)
{
    CRegion r = CRegion(0, 0, 10, 10).Union(CRegion(20, 20, 30, 30));
    r.Offset(-5, 7);
    EXPECT_EQ(r.Rects(), (Rects { { -5, 7, 5, 17 }, { 15, 27, 25, 37 } }));
    CRegion copy;
    // The copy must hold its own rectangles: clearing r afterwards leaves both in it.
    copy.Assign(r);
    r.Clear();
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(copy.RectCount(), 2);
}

} // namespace
