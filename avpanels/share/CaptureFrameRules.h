#pragma once
// The capture-region frame's drawn parts without a window: a 10-px green
// outline of the client rectangle (5 px of it inside) and a 40-px line along
// the top edge (20 px inside). Those parts are half transparent and drag the
// frame; the white inside is the shape's hole, so clicks pass to the windows below.

#include <vector>

struct FrameRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

namespace CaptureFrameRules {
constexpr int kInitialWidth = 650;
constexpr int kInitialHeight = 505;
constexpr int kBorderInside = 5;  // half the 10-px pen
constexpr int kTopBandInside = 20; // half the 40-px line
constexpr int kOpacity = 127;      // of 255
constexpr unsigned kGreen = 0x0000FF00; // COLORREF RGB(0, 255, 0)

// The drawn parts of a client area of that size: the shape mask's rectangles.
std::vector<FrameRect> DrawnParts(int width, int height);
// A press there drags the frame; elsewhere it belongs to the window below.
bool DragsFrame(int width, int height, int x, int y);

// The frame has no system border to size it by (it is frameless so that its
// white inside can be a hole); its corners serve instead: a press on a drawn
// part within kCornerGrip px of a corner sizes the frame toward that corner.
constexpr int kCornerGrip = 16;
enum FrameEdge : unsigned { kEdgeNone = 0, kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8 };
unsigned ResizeEdgesAt(int width, int height, int x, int y);
} // namespace CaptureFrameRules
