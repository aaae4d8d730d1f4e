#include "CRectTracker.h"

#include <gtest/gtest.h>

namespace {

CRectTracker Tracker(int left, int top, int right, int bottom)
{
    CRectTracker tracker;
    tracker.m_rect = {left, top, right, bottom};
    return tracker;
}

// Handles lie outside the rectangle; the inside is the middle (code 8).
TEST(CRectTrackerTest, HitCodesFollowTheHandlesOutsideTheRectangle)
{
    const CRectTracker tracker = Tracker(100, 100, 200, 150);
    struct Case {
        QPoint point;
        CRectTracker::Hit hit;
    };
    const Case cases[] = {
        {{97, 97}, CRectTracker::hitTopLeft}, {{202, 97}, CRectTracker::hitTopRight},
        {{202, 152}, CRectTracker::hitBottomRight}, {{97, 152}, CRectTracker::hitBottomLeft},
        {{150, 96}, CRectTracker::hitTop}, {{203, 125}, CRectTracker::hitRight}, {{150, 153}, CRectTracker::hitBottom},
        {{96, 125}, CRectTracker::hitLeft}, {{100, 100}, CRectTracker::hitMiddle}, {{199, 149}, CRectTracker::hitMiddle},
        {{150, 125}, CRectTracker::hitMiddle}, {{300, 300}, CRectTracker::hitNothing}, {{130, 90}, CRectTracker::hitNothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tracker.HitTest(c.point), c.hit) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(CRectTracker().HitTest({0, 0}), CRectTracker::hitNothing) << "no selection hits nothing";
}

TEST(CRectTrackerTest, TrackingMovesTheHitEdgesAndEndsNormalised)
{
    struct Case {
        const char* name;
        CRectTracker::Hit hit;
        QPoint to;
        CRectTracker::Rect expected;
    };
    const Case cases[] = {
        {"move", CRectTracker::hitMiddle, {160, 140}, {110, 120, 210, 170}},
        {"bottom right", CRectTracker::hitBottomRight, {160, 140}, {100, 100, 210, 170}},
        {"left only", CRectTracker::hitLeft, {160, 140}, {110, 100, 200, 150}},
        {"dragged past the other side", CRectTracker::hitRight, {0, 140}, {50, 100, 100, 150}},
    };
    for (const Case& c : cases) {
        CRectTracker tracker = Tracker(100, 100, 200, 150);
        tracker.BeginTrack(c.hit, {150, 120});
        tracker.TrackTo(c.to);
        tracker.EndTrack();
        EXPECT_EQ(tracker.m_rect.left, c.expected.left) << c.name;
        EXPECT_EQ(tracker.m_rect.top, c.expected.top) << c.name;
        EXPECT_EQ(tracker.m_rect.right, c.expected.right) << c.name;
        EXPECT_EQ(tracker.m_rect.bottom, c.expected.bottom) << c.name;
    }
}

} // namespace
