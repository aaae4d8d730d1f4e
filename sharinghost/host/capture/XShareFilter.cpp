#include "XShareFilter.h"

#include "XWindowQueries.h"

XShareFilter::XShareFilter() = default;
XShareFilter::~XShareFilter() = default;

bool XShareFilter::Open(const std::string& display, std::uint32_t processId)
{
    if (!m_connection.Open(display.empty() ? nullptr : display.c_str()))
        return false;
    m_pQueries = std::make_unique<XWindowQueries>(m_connection.Dpy());
    m_nProcessId = processId;
    return true;
}

bool XShareFilter::IsPointOnShare(int x, int y)
{
    if (!m_pQueries)
        return false;
    if (m_nProcessId == 0)
        return true;
    const Window w = m_pQueries->WindowAtPoint(x, y);
    return w && m_pQueries->ProcessId(w) == m_nProcessId;
}

bool XShareFilter::IsFocusOnShare()
{
    if (!m_pQueries)
        return false;
    if (m_nProcessId == 0)
        return true;
    const Window w = m_pQueries->FocusWindow();
    return w && m_pQueries->ProcessId(w) == m_nProcessId;
}
