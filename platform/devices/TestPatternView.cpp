/*
 * Moves a zoom and a centre one step per call in the direction last set, then clamps them.
 */
#include "TestPatternView.h"

#include <algorithm>

void TestPatternView::Move(int code) { m_motion = code >= 1 && code <= 6 ? code : 0; }

void TestPatternView::Step()
{
    switch (m_motion) {
    case 1: m_centerY -= kPanStep; break;
    case 2: m_centerY += kPanStep; break;
    case 3: m_centerX -= kPanStep; break;
    case 4: m_centerX += kPanStep; break;
    case 5: m_zoom /= kZoomStep; break;
    case 6: m_zoom *= kZoomStep; break;
    default: return;
    }
    Clamp();
}

void TestPatternView::Clamp()
{
    m_zoom = std::clamp(m_zoom, 1.0, kMaxZoom);
    // Half the visible share of the pattern: zoom 2 keeps the centre within 0.25 to 0.75, zoom 1
    // pins it at 0.5.
    const double half = 0.5 / m_zoom;
    m_centerX = std::clamp(m_centerX, half, 1.0 - half);
    m_centerY = std::clamp(m_centerY, half, 1.0 - half);
}
