/*
 * Declares a window system whose answers come from a table the caller supplies, so window code can
 * run without a display. Table order stands for stacking order. OpenIcon changes the table, and
 * the caller can read the effect back as a copy of the windows or as a count.
 */
#pragma once

#include "IWindowSystem.h"

#include <mutex>
#include <vector>

// A table of windows standing in for the display: window 1 is the desktop.
class CSyntheticWindows : public IWindowSystem {
public:
    struct Window {
        WindowHandle handle;
        std::uint32_t processId;
        std::string title;
        bool visible;
        bool iconic;
        WindowRect rect;
    };

    // The answer for a point no listed window covers; it need not be in the table itself.
    static constexpr WindowHandle kDesktop = 1;

    // Topmost first.
    void SetWindows(std::vector<Window> windows);
    std::vector<Window> WindowsNow() const;
    int RestoreCount() const;

    WindowHandle GetDesktopWindow() override { return kDesktop; }
    std::uint32_t GetWindowProcessId(WindowHandle window) override;
    std::string GetWindowText(WindowHandle window, std::size_t maxLength) override;
    std::vector<WindowHandle> GetTopLevelWindows() override;
    bool IsWindowVisible(WindowHandle window) override;
    bool IsIconic(WindowHandle window) override;
    bool OpenIcon(WindowHandle window) override;
    bool GetWindowRect(WindowHandle window, WindowRect* rect) override;
    // No window here has a shape, so its rectangle counts.
    bool GetWindowRegion(WindowHandle, std::vector<WindowRect>*) override { return false; }
    WindowHandle GetForegroundWindow() override;
    WindowHandle WindowFromPoint(int x, int y) override;

private:
    const Window* Find(WindowHandle window) const;

    mutable std::mutex m_mutex;
    std::vector<Window> m_windows;
    int m_nRestores = 0;
};
