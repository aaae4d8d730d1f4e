/*
 * Decides which pixels of the capture frame are drawn and whether a press on them moves or sizes
 * it. DrawnParts is the one source of the shape: DragsFrame tests its rectangles, and
 * ResizeEdgesAt turns away points outside them.
 */
#include "CaptureFrameRules.h"

#include <algorithm>

namespace CaptureFrameRules {

std::vector<FrameRect> DrawnParts(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // Bands are cut to the client area, so a tiny frame gets no rectangle reaching past it.
    const int top = std::min(kTopBandInside, height);
    const int side = std::min(kBorderInside, width);
    const int bottom = std::min(kBorderInside, height);
    return {
        {0, 0, width, top},                         // top band with the label
        {0, 0, side, height},                       // left
        {std::max(0, width - side), 0, width, height}, // right
        {0, std::max(0, height - bottom), width, height}, // bottom
    };
}

bool DragsFrame(int width, int height, int x, int y)
{
    for (const FrameRect& part : DrawnParts(width, height)) {
        if (part.Contains(x, y))
            return true;
    }
    return false;
}

unsigned ResizeEdgesAt(int width, int height, int x, int y)
{
    if (!DragsFrame(width, height, x, y))
        return kEdgeNone;
    // At 650 x 505, (640, 3) gives right | top = 6, while (300, 3) has no horizontal edge and
    // drags.
    const unsigned horizontal = x < kCornerGrip ? kEdgeLeft : x >= width - kCornerGrip ? kEdgeRight : kEdgeNone;
    const unsigned vertical = y < kCornerGrip ? kEdgeTop : y >= height - kCornerGrip ? kEdgeBottom : kEdgeNone;
    // Only a corner sizes; the straight parts of the outline drag.
    return horizontal != kEdgeNone && vertical != kEdgeNone ? horizontal | vertical : kEdgeNone;
}

} // namespace CaptureFrameRules
