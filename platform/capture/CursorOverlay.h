#pragma once
// Draws the cursor (as XCursorReader reads it) into a captured frame of any of
// the screen's pixel formats, 8-bit palettes included.

#include "ScreenPixelFormat.h"

#include <cstdint>

struct CursorImage;

class CursorOverlay
{
public:
    // The frame holds width x height packed pixels whose top left corner is
    // (originX, originY) on the screen; the cursor's hot spot lands on the
    // pointer. Transparent pixels leave the frame as it is; what falls outside
    // the frame is clipped.
    static void Blend(const CursorImage& cursor, int pointerX, int pointerY, uint8_t* frame, int width, int height,
                      const ScreenPixelFormat& format, int originX, int originY);
};
