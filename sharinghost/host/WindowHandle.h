#pragma once

#include <cstdint>

// A top-level window of the display (an X window id); 0 is none. It travels as
// the 32-bit key of HostInfo and comes back in RestoreWindows.
using WindowHandle = std::uint32_t;

// A rectangle in screen pixels, right and bottom exclusive.
struct WindowRect {
    int left;
    int top;
    int right;
    int bottom;
};
