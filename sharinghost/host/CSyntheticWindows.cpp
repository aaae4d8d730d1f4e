/*
 * Answers window queries from a table in memory, held in stacking order, instead of asking a
 * display. The methods lock the mutex, search the table from the top and return copies, so no
 * pointer into it leaves the class. A handle the table lacks gives zero, false or an empty string.
 */
#include "CSyntheticWindows.h"

void CSyntheticWindows::SetWindows(std::vector<Window> windows)
{
    std::lock_guard lock(m_mutex);
    m_windows = std::move(windows);
    // The count belongs to the table, so a new table starts again from zero.
    m_nRestores = 0;
}

std::vector<CSyntheticWindows::Window> CSyntheticWindows::WindowsNow() const
{
    std::lock_guard lock(m_mutex);
    return m_windows;
}

int CSyntheticWindows::RestoreCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nRestores;
}

// The caller must already hold m_mutex, which is not recursive, and may use the pointer only while
// holding it.
const CSyntheticWindows::Window* CSyntheticWindows::Find(WindowHandle window) const
{
    for (const Window& w : m_windows)
        if (w.handle == window)
            return &w;
    return nullptr;
}

std::uint32_t CSyntheticWindows::GetWindowProcessId(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    const Window* w = Find(window);
    return w ? w->processId : 0;
}

std::string CSyntheticWindows::GetWindowText(WindowHandle window, std::size_t maxLength)
{
    std::lock_guard lock(m_mutex);
    const Window* w = Find(window);
    return w ? w->title.substr(0, maxLength) : std::string();
}

std::vector<WindowHandle> CSyntheticWindows::GetTopLevelWindows()
{
    std::lock_guard lock(m_mutex);
    std::vector<WindowHandle> handles;
    for (const Window& w : m_windows)
        handles.push_back(w.handle);
    return handles;
}

bool CSyntheticWindows::IsWindowVisible(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    const Window* w = Find(window);
    return w && w->visible;
}

bool CSyntheticWindows::IsIconic(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    const Window* w = Find(window);
    return w && w->iconic;
}

bool CSyntheticWindows::OpenIcon(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    for (Window& w : m_windows) {
        if (w.handle == window) {
            w.iconic = false;
            // Counts calls that found the window, even when it was not iconic.
            ++m_nRestores;
            return true;
        }
    }
    return false;
}

bool CSyntheticWindows::GetWindowRect(WindowHandle window, WindowRect* rect)
{
    std::lock_guard lock(m_mutex);
    const Window* w = Find(window);
    if (!w || !rect)
        return false;
    *rect = w->rect;
    return true;
}

WindowHandle CSyntheticWindows::GetForegroundWindow()
{
    std::lock_guard lock(m_mutex);
    return m_windows.empty() ? 0 : m_windows.front().handle;
}

WindowHandle CSyntheticWindows::WindowFromPoint(int x, int y)
{
    std::lock_guard lock(m_mutex);
    // The first hit is the topmost. Right and bottom edges are exclusive: a window from 0 to 100
    // contains x = 99 but not x = 100.
    for (const Window& w : m_windows)
        if (w.visible && !w.iconic && x >= w.rect.left && x < w.rect.right && y >= w.rect.top && y < w.rect.bottom)
            return w.handle;
    return kDesktop;
}
