/*
 * Decides whether remote input may go to a point or to the focus by comparing the window found
 * there with what SetShare stored. Until Open succeeds both questions are answered with false,
 * even though m_bDesktop starts as true.
 */
#include "XShareFilter.h"

#include "XWindowQueries.h"

// Defined here because the unique_ptr member needs the complete XWindowQueries.
XShareFilter::XShareFilter() = default;
XShareFilter::~XShareFilter() = default;

bool XShareFilter::Open(const std::string& display)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection.Open(display.empty() ? nullptr : display.c_str()))
        return false;
    m_pQueries = std::make_unique<XWindowQueries>(m_connection.Dpy());
    return true;
}

void XShareFilter::SetShare(std::uint32_t window)
{
    std::lock_guard lock(m_mutex);
    m_bDesktop = !m_pQueries || window == 0 || window == m_pQueries->Root();
    m_nWindow = window;
    m_nProcessId = m_bDesktop ? 0 : m_pQueries->ProcessId(window);
}

bool XShareFilter::IsPointOnShare(int x, int y)
{
    std::lock_guard lock(m_mutex);
    if (!m_pQueries)
        return false;
    if (m_bDesktop)
        return true;
    const Window w = m_pQueries->WindowAtPoint(x, y);
    // Without the m_nProcessId test, two windows lacking a process id would match as 0 == 0.
    return w && (w == m_nWindow || (m_nProcessId && m_pQueries->ProcessId(w) == m_nProcessId));
}

bool XShareFilter::IsFocusOnShare()
{
    std::lock_guard lock(m_mutex);
    if (!m_pQueries)
        return false;
    if (m_bDesktop)
        return true;
    const Window w = m_pQueries->FocusWindow();
    return w && (w == m_nWindow || (m_nProcessId && m_pQueries->ProcessId(w) == m_nProcessId));
}
