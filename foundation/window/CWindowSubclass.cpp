/*
 * Keeps one object's place in the chain of hooks on a window and moves events along it. HookWindow
 * links or unlinks the object, WindowProc hands an event to the next older object, and Default
 * re-sends the event now being handled down the same path.
 */
#include "CWindowSubclass.h"

#include "WindowSubclassFilter.h"

#include <QWidget>

CWindowSubclass::CWindowSubclass() = default;

CWindowSubclass::~CWindowSubclass()
{
    // Non-virtual call: the derived part is already gone.
    CWindowSubclass::HookWindow(nullptr);
}

bool CWindowSubclass::HookWindow(HWND window)
{
    if (!window) {
        if (m_window) {
            // Unlink looks the chain up by m_window, so the member may be cleared only afterwards.
            WindowSubclassFilter::Unlink(this);
            m_window = nullptr;
        }
        return true;
    }
    // Also refuses the window already hooked; unhook with null first.
    if (m_window)
        return false;
    m_window = window;
    WindowSubclassFilter::Link(this);
    return true;
}

bool CWindowSubclass::IsWindowAlive() const
{
    // A window stays in the map until its destruction unhooks it.
    return m_window && WindowSubclassFilter::Newest(m_window) != nullptr;
}

void CWindowSubclass::Invalidate()
{
    if (auto* widget = qobject_cast<QWidget*>(m_window))
        widget->update();
}

bool CWindowSubclass::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return IsValid() && ::PostMessage(m_window, message, wParam, lParam);
}

LRESULT CWindowSubclass::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return IsValid() ? ::SendMessage(m_window, message, wParam, lParam) : 0;
}

bool CWindowSubclass::WindowProc(HWND, QEvent* event)
{
    if (!IsWindowAlive())
        return false;
    if (!m_next)
        return false; // the window's own handling follows
    return m_next->WindowProc(m_window, event);
}

bool CWindowSubclass::Default()
{
    HWND window = nullptr;
    QEvent* event = WindowSubclassFilter::CurrentEvent(&window);
    // Inside a nested event of another window the current event is not this object's, so it is not
    // passed on.
    if (!event || window != m_window || !IsWindowAlive())
        return false;
    return CWindowSubclass::WindowProc(window, event);
}
