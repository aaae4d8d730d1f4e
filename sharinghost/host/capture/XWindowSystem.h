#pragma once

#include "IWindowSystem.h"
#include "XScreenConnection.h"

#include <memory>
#include <mutex>
#include <string>

class XWindowQueries;

// The host's window and process queries answered by an X display, on a connection
// of its own that any thread may use (one call at a time).
class XWindowSystem : public IWindowSystem {
public:
    XWindowSystem();
    ~XWindowSystem() override;
    bool Open(const std::string& display);

    WindowHandle GetDesktopWindow() override;
    std::uint32_t GetWindowProcessId(WindowHandle window) override;
    std::string GetWindowText(WindowHandle window, std::size_t maxLength) override;
    std::vector<WindowHandle> GetTopLevelWindows() override;
    bool IsWindowVisible(WindowHandle window) override;
    bool IsIconic(WindowHandle window) override;
    bool OpenIcon(WindowHandle window) override;
    bool GetWindowRect(WindowHandle window, WindowRect* rect) override;
    bool GetWindowRegion(WindowHandle window, std::vector<WindowRect>* region) override;
    WindowHandle GetForegroundWindow() override;
    WindowHandle WindowFromPoint(int x, int y) override;

private:
    std::mutex m_mutex;
    XScreenConnection m_connection;
    std::unique_ptr<XWindowQueries> m_pQueries;
};
