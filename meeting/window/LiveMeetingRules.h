#pragma once
// The widget-free rules of the live meeting and the full-screen video panel:
// what the live command turns the bar's state into, and which monitor the
// detached video panel goes to. The window's controllers apply them.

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

// The monitor (index into `monitors`, primary first) the detached video panel
// goes to: from the primary, the second; from any other, the primary. With a
// single monitor the panel stays on it. The window's monitor is the one it
// overlaps most, else the one nearest to its centre. -1 without monitors.
int FullScreenMonitor(std::span<const QRect> monitors, const QRect& window);

} // namespace LiveMeetingRules
