#pragma once

#include "WindowHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The window and process queries the host and the capture make of the display
// (Win32's GetDesktopWindow, GetWindowThreadProcessId, EnumWindows, IsIconic,
// OpenIcon, WindowFromPoint, GetWindowRgn...). The X11 capture implements it;
// tests give a table of windows.
class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    virtual WindowHandle GetDesktopWindow() = 0;
    // The process that owns the window; 0 when unknown (counts as another process).
    virtual std::uint32_t GetWindowProcessId(WindowHandle window) = 0;
    // The title, at most maxLength bytes.
    virtual std::string GetWindowText(WindowHandle window, std::size_t maxLength) = 0;
    // Top-level windows in stacking order, topmost first.
    virtual std::vector<WindowHandle> GetTopLevelWindows() = 0;
    virtual bool IsWindowVisible(WindowHandle window) = 0;
    // Minimised (iconic).
    virtual bool IsIconic(WindowHandle window) = 0;
    // Restores a minimised window (map and raise).
    virtual bool OpenIcon(WindowHandle window) = 0;
    virtual bool GetWindowRect(WindowHandle window, WindowRect* rect) = 0;
    // The window's shape in screen coordinates; false when it has none (its rectangle counts).
    virtual bool GetWindowRegion(WindowHandle window, std::vector<WindowRect>* region) = 0;
    virtual WindowHandle GetForegroundWindow() = 0;
    virtual WindowHandle WindowFromPoint(int x, int y) = 0;
};
