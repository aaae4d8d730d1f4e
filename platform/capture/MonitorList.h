#pragma once
// The active monitors as RandR 1.5 lists them: the primary and the others,
// each with its origin on the screen and its size.

// Xlib's own declaration, so that users of this header do not get Xlib's macros.
typedef struct _XDisplay Display;

#include <string>
#include <vector>

struct MonitorInfo {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

class MonitorList
{
public:
    // The monitors in the server's order. Without RandR 1.5 (or with no
    // monitor listed), the whole screen as one primary monitor.
    static std::vector<MonitorInfo> Read(Display* display);
    // The primary monitor (the first one when none is marked primary).
    static MonitorInfo Primary(const std::vector<MonitorInfo>& monitors);
    // The last active monitor that is not the primary; false when there is none.
    static bool Secondary(const std::vector<MonitorInfo>& monitors, MonitorInfo& secondary);
};
