// The live command's steps and the monitor the full-screen video panel goes to.

#include "LiveMeetingRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks two rules of the live meeting as tables: the step a live command takes from the current
// state, and the index of the monitor that gets the full-screen panel. Starting from state 0
// reports the start and pushes messages, while resuming only pushes them.
TEST(LiveMeetingRulesTest, LiveCommandStartsPausesAndResumes)
{
    struct Case
    {
        const char* what;
        int barState;
        int newState;
        bool reportStart;
        bool pushMessages;
    };
    const Case cases[] = {
        {"not live starts and tells the web service", 0, 1, true, true},
        {"live pauses without pushing the bus", 1, 2, false, false},
        {"paused resumes and pushes the bus again", 2, 1, false, true},
        {"an unknown state counts as paused", 7, 1, false, true},
    };
    for (const Case& c : cases) {
        const LiveStep step = LiveMeetingRules::NextLiveState(c.barState);
        EXPECT_EQ(step.newState, c.newState) << c.what;
        EXPECT_EQ(step.reportStart, c.reportStart) << c.what;
        EXPECT_EQ(step.pushMessages, c.pushMessages) << c.what;
    }
}

TEST(LiveMeetingRulesTest, FullScreenGoesToTheOtherMonitorOrStays)
{
    // The rectangles are x, y, width and height; the third monitor lies left of the primary, at
    // negative x.
    const QRect primary(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1920, 1080);
    const QRect third(-1024, 0, 1024, 768);
    struct Case
    {
        const char* what;
        std::vector<QRect> monitors;
        QRect window;
        int expected;
    };
    // The result is an index into the monitor list. The larger overlap decides where the window
    // is: at x 1000 and 1200 wide it covers 280 pixels of the primary and 920 of the second, so it
    // counts as on the second and the answer is 0. At x 200 it covers 1080 and 120, which gives 1.
    // An empty list gives -1.
    const Case cases[] = {
        {"from the primary of two to the second", {primary, second}, QRect(100, 100, 800, 600), 1},
        {"from the second to the primary", {primary, second}, QRect(1400, 50, 800, 600), 0},
        {"mostly on the second counts as the second", {primary, second}, QRect(1000, 0, 1200, 600), 0},
        {"mostly on the primary counts as the primary", {primary, second}, QRect(200, 0, 1200, 600), 1},
        {"from a third monitor to the primary", {primary, second, third}, QRect(-900, 10, 500, 500), 0},
        {"off every monitor: the nearest, the primary", {primary, second}, QRect(-3000, 100, 400, 300), 1},
        {"one monitor: the panel stays on it", {primary}, QRect(100, 100, 800, 600), 0},
        {"one monitor, window off it: still that monitor", {primary}, QRect(5000, 5000, 100, 100), 0},
        {"no monitors", {}, QRect(0, 0, 10, 10), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveMeetingRules::FullScreenMonitor(c.monitors, c.window), c.expected) << c.what;
}

} // namespace
