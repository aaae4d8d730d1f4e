#pragma once
// The widget-free rules of the live meeting, the synchronised-watch items and
// the full-screen video panel: what the live command turns the bar's state
// into, the one form of a watch item's id, and which monitor the detached
// video panel goes to. The window's controllers apply them.

#include <QRect>

#include <cstdint>
#include <span>
#include <string>

// One press of the live command, from the state the top bar shows.
struct LiveStep
{
    int newState = 0;        // 1 live, 2 paused
    bool reportStart = false; // the web service hears of the first start
    bool pushMessages = false; // the media server takes the bus as it stands
};

namespace LiveMeetingRules {

// 0 (not live) starts, 1 (live) pauses, anything else (paused) resumes.
LiveStep NextLiveState(int barState);

// "SyncWatchVideo<user>-<camera>": the dash keeps user 1 camera 10000 apart
// from user 11000 camera 0, which a plain concatenation merges.
std::string SyncWatchVideoId(uint32_t userId, int camera);

// The monitor (index into `monitors`, primary first) the detached video panel
// goes to: from the primary, the second; from any other, the primary. With a
// single monitor the panel stays on it. The window's monitor is the one it
// overlaps most, else the one nearest to its centre. -1 without monitors.
int FullScreenMonitor(std::span<const QRect> monitors, const QRect& window);

} // namespace LiveMeetingRules
