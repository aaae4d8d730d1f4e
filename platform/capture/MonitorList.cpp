/*
 * Turns the X server's monitor records into a plain list and picks from it. Read needs an open
 * display; Primary and Secondary work only on the list they are given. Secondary asks Primary
 * which entry to leave out, so the two agree even when no entry is flagged.
 */
#include "MonitorList.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

std::vector<MonitorInfo> MonitorList::Read(Display* display)
{
    std::vector<MonitorInfo> monitors;
    const Window root = DefaultRootWindow(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        // True restricts the answer to active monitors. The list is one allocation that
        // XRRFreeMonitors releases, while each atom name needs an XFree of its own.
        if (XRRMonitorInfo* list = XRRGetMonitors(display, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                MonitorInfo monitor;
                if (char* name = XGetAtomName(display, list[i].name)) {
                    monitor.name = name;
                    XFree(name);
                }
                monitor.x = list[i].x;
                monitor.y = list[i].y;
                monitor.width = list[i].width;
                monitor.height = list[i].height;
                monitor.primary = list[i].primary;
                if (monitor.width > 0 && monitor.height > 0)
                    monitors.push_back(monitor);
            }
            XRRFreeMonitors(list);
        }
    }
    if (monitors.empty()) {
        const int screen = DefaultScreen(display);
        monitors.push_back({"screen", 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen), true});
    }
    return monitors;
}

MonitorInfo MonitorList::Primary(const std::vector<MonitorInfo>& monitors)
{
    for (const MonitorInfo& monitor : monitors)
        if (monitor.primary)
            return monitor;
    return monitors.empty() ? MonitorInfo {} : monitors.front();
}

bool MonitorList::Secondary(const std::vector<MonitorInfo>& monitors, MonitorInfo& secondary)
{
    const MonitorInfo primary = Primary(monitors);
    bool found = false;
    for (const MonitorInfo& monitor : monitors) {
        // Primary returns a copy, so the entry is recognised by name and origin; testing the flag
        // instead would miss a primary chosen only for being first.
        const bool isPrimary = monitor.name == primary.name && monitor.x == primary.x && monitor.y == primary.y;
        if (!isPrimary) {
            secondary = monitor;
            found = true;
        }
    }
    return found;
}
