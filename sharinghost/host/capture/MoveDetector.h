#pragma once

#include "ScreenRect.h"

#include <cstdint>

// Turns a move of the focus window between two cycles into a copy: the window's
// new rectangle on the screen, restricted to where its source lies on the screen.
class MoveDetector {
public:
    // shown: the window is viewable and has a rectangle. True with destination and
    // delta when the same window moved since the last call.
    bool Detect(std::uint32_t window, bool shown, const ScreenRect& rect, const ScreenRect& screen,
                ScreenRect& destination, int& dx, int& dy);
    void Reset();

private:
    std::uint32_t m_window = 0;
    ScreenRect m_rect;
};
