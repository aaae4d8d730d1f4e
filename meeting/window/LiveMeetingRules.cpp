/*
 * Decides what a press of the live command leads to and which monitor takes the detached video
 * panel. Both answers depend on the arguments alone, with no state kept between calls.
 * FullScreenMonitor relies on NearestMonitor, which compares overlaps first and falls back to
 * distances when the window touches no monitor.
 */
#include "LiveMeetingRules.h"

#include <array>
#include <cstdlib>
#include <limits>

namespace LiveMeetingRules {

namespace {

struct LiveRow
{
    int barState;
    LiveStep step;
};

// Row 2 stands for every state that is neither "not live" nor "live".
constexpr std::array<LiveRow, 3> kLiveRows = {{
    {0, {1, true, true}},
    {1, {2, false, false}},
    {2, {1, false, true}},
}};

int64_t Overlap(const QRect& a, const QRect& b)
{
    // The width is widened before multiplying, so the area is computed in 64 bits.
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
}

int64_t DistanceSquared(const QRect& monitor, const QPoint& point)
{
    // QRect's right and bottom are the last pixels inside. For a 1920x1080 monitor at 0,0 and the
    // point 2000,1100, dx is 81 and dy 21, giving 7002; a point inside gives 0.
    const int dx = point.x() < monitor.left() ? monitor.left() - point.x()
                   : point.x() > monitor.right() ? point.x() - monitor.right() : 0;
    const int dy = point.y() < monitor.top() ? monitor.top() - point.y()
                   : point.y() > monitor.bottom() ? point.y() - monitor.bottom() : 0;
    return int64_t(dx) * dx + int64_t(dy) * dy;
}

int NearestMonitor(std::span<const QRect> monitors, const QRect& window)
{
    int best = 0;
    int64_t bestOverlap = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t overlap = Overlap(monitors[i], window);
        // Strictly greater: on equal overlaps the lower index wins, which favours the primary.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = int(i);
        }
    }
    if (bestOverlap > 0)
        return best;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t distance = DistanceSquared(monitors[i], window.center());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

} // namespace

LiveStep NextLiveState(int barState)
{
    for (const LiveRow& row : kLiveRows) {
        if (row.barState == barState)
            return row.step;
    }
    return kLiveRows.back().step;
}

int FullScreenMonitor(std::span<const QRect> monitors, const QRect& window)
{
    if (monitors.empty())
        return -1;
    if (monitors.size() == 1)
        return 0;
    // With three monitors, a window on index 2 goes to 0, and index 2 is never a target.
    return NearestMonitor(monitors, window) == 0 ? 1 : 0;
}

} // namespace LiveMeetingRules
