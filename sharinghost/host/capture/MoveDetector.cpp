/*
 * Remembers one window and its last rectangle, and reports a copy when that window's top-left
 * corner has shifted since the previous call.
 */
#include "MoveDetector.h"

bool MoveDetector::Detect(std::uint32_t window, bool shown, const ScreenRect& rect, const ScreenRect& screen,
                          ScreenRect& destination, int& dx, int& dy)
{
    if (window != m_window) {
        m_window = window;
        m_rect = shown ? rect : ScreenRect {};
        return false;
    }
    if (!shown) {
        m_rect = {};
        return false;
    }
    const ScreenRect old = m_rect;
    m_rect = rect;
    if (rect.IsEmpty() || old.IsEmpty() || rect == old)
        return false;
    dx = rect.left - old.left;
    dy = rect.top - old.top;
    // Resized in place: nothing travelled.
    if (dx == 0 && dy == 0)
        return false;
    // With a screen of 0..1000, a window going from -50..150 to 50..250 has dx = 100; only
    // 100..250 had its source on the screen.
    destination = rect.Intersect(screen).Intersect(screen.Offset(dx, dy));
    return !destination.IsEmpty();
}

void MoveDetector::Reset()
{
    m_window = 0;
    m_rect = {};
}
