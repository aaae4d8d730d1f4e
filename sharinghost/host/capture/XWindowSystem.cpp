/*
 * Each query locks m_mutex, checks that Open has created m_pQueries and passes the question on to
 * it, turning X windows and rectangles into the interface's types. Before a successful Open, or
 * for window 0 where a window is asked about, the answer is 0, false or empty and no query is
 * made. m_pQueries works on the display of m_connection and is declared after it, so it is
 * destroyed first.
 */
#include "XWindowSystem.h"

#include "XWindowQueries.h"

XWindowSystem::XWindowSystem() = default;
// Needs the complete XWindowQueries, which the header only declares.
XWindowSystem::~XWindowSystem() = default;

bool XWindowSystem::Open(const std::string& display)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection.Open(display.empty() ? nullptr : display.c_str()))
        return false;
    m_pQueries = std::make_unique<XWindowQueries>(m_connection.Dpy());
    return true;
}

WindowHandle XWindowSystem::GetDesktopWindow()
{
    std::lock_guard lock(m_mutex);
    return m_pQueries ? static_cast<WindowHandle>(m_pQueries->Root()) : 0;
}

std::uint32_t XWindowSystem::GetWindowProcessId(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    return m_pQueries && window ? m_pQueries->ProcessId(window) : 0;
}

std::string XWindowSystem::GetWindowText(WindowHandle window, std::size_t maxLength)
{
    std::lock_guard lock(m_mutex);
    if (!m_pQueries || !window)
        return {};
    std::string title = m_pQueries->Title(window);
    // maxLength counts the bytes of the string, not its characters, and includes no terminator.
    if (title.size() > maxLength)
        title.resize(maxLength);
    return title;
}

std::vector<WindowHandle> XWindowSystem::GetTopLevelWindows()
{
    std::lock_guard lock(m_mutex);
    std::vector<WindowHandle> out;
    if (m_pQueries)
        for (Window w : m_pQueries->TopLevelWindows())
            out.push_back(static_cast<WindowHandle>(w));
    return out;
}

bool XWindowSystem::IsWindowVisible(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    return m_pQueries && window && m_pQueries->IsShown(window);
}

bool XWindowSystem::IsIconic(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    return m_pQueries && window && m_pQueries->IsIconic(window);
}

bool XWindowSystem::OpenIcon(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    if (!m_pQueries || !window)
        return false;
    // The result says that Restore was called, not that the window is already open.
    m_pQueries->Restore(window);
    return true;
}

bool XWindowSystem::GetWindowRect(WindowHandle window, WindowRect* rect)
{
    std::lock_guard lock(m_mutex);
    ScreenRect r;
    // rect stays unwritten on failure; on success it receives four edges, not a width and height.
    if (!m_pQueries || !window || !rect || !m_pQueries->Geometry(window, r))
        return false;
    *rect = { r.left, r.top, r.right, r.bottom };
    return true;
}

bool XWindowSystem::GetWindowRegion(WindowHandle window, std::vector<WindowRect>* region)
{
    std::lock_guard lock(m_mutex);
    std::vector<ScreenRect> rects;
    if (!m_pQueries || !window || !region || !m_pQueries->ShapeRects(window, rects))
        return false;
    // Clearing waits until the query has succeeded, so a failed call leaves the caller's list as
    // it was.
    region->clear();
    for (const ScreenRect& r : rects)
        region->push_back({ r.left, r.top, r.right, r.bottom });
    return true;
}

WindowHandle XWindowSystem::GetForegroundWindow()
{
    std::lock_guard lock(m_mutex);
    return m_pQueries ? static_cast<WindowHandle>(m_pQueries->FocusWindow()) : 0;
}

WindowHandle XWindowSystem::WindowFromPoint(int x, int y)
{
    std::lock_guard lock(m_mutex);
    // This is the only case without a window to name; once open, a point over no window yields the
    // root.
    if (!m_pQueries)
        return 0;
    const Window w = m_pQueries->WindowAtPoint(x, y);
    // The root stands for "no window", as the desktop window does.
    return static_cast<WindowHandle>(w ? w : m_pQueries->Root());
}
