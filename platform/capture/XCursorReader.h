#pragma once

#include <X11/Xlib.h>
#include <cstdint>
#include <vector>

// The pointer's current image as XFixes reports it: premultiplied ARGB pixels,
// hot spot, and a serial that changes whenever the shape does.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    unsigned long serial = 0;
    std::vector<std::uint32_t> argb;
};

class XCursorReader {
public:
    // False when the server has no XFixes.
    bool Init(Display* display);
    bool ReadImage(CursorImage& out) const;
    bool PointerPosition(int& x, int& y) const;

private:
    Display* m_pDisplay = nullptr;
};
