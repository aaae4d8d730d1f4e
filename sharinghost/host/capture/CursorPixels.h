#pragma once

#include "CaptureFormat.h"
#include "XCursorReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A cursor as the viewers get it: a 1-bit mask (ceil(width / 8) bytes a row,
// 1 = cursor pixel, most significant bit first) and colour pixels in the
// framebuffer's format (4 bytes a pixel of room, packed at its own size).
struct CursorPixels {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> colour;

    // From an AND mask (1 = transparent, andRowBytes a row) and colour pixels of
    // bytesPerPixel: the mask is inverted and repacked; a pixel outside the mask with
    // a non-zero colour (an inverting pixel) joins the mask with colour 0.
    static void RepackMask(const std::uint8_t* andBits, std::size_t andRowBytes, int width, int height,
                           std::uint8_t* colour, int bytesPerPixel, std::vector<std::uint8_t>& mask);
    // From XFixes' premultiplied ARGB: pixels at least half opaque are the cursor.
    static bool FromArgb(const CursorImage& image, const CaptureFormat& format, CursorPixels& out);
};
