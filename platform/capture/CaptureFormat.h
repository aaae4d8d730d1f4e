#pragma once

#include <cstdint>

// The pixel layout of a screen as the capture hands it on: bits per pixel of the
// buffer (16 or 32), the visual's depth, and per colour its mask, shift and maximum.
struct CaptureFormat {
    int bitsPerPixel = 0;
    int depth = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::uint16_t redMax = 0, greenMax = 0, blueMax = 0;
    std::uint16_t redShift = 0, greenShift = 0, blueShift = 0;

    int BytesPerPixel() const { return bitsPerPixel / 8; }
};

// The format of a true-colour visual: bits per pixel 16 or 32 (depth 24 arrives as
// 32), each mask non-zero and contiguous. Anything else (palettes, depth 8, a
// visual without masks) is refused, so no shift is ever derived from a zero mask.
bool CaptureFormatFromMasks(int depth, int bitsPerPixel, bool trueColour, std::uint32_t redMask,
                           std::uint32_t greenMask, std::uint32_t blueMask, CaptureFormat& out);
