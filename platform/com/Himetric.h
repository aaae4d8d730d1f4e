#pragma once
// Pixel sizes and HIMETRIC extents (hundredths of a millimetre, 2540 to the
// inch), converted as Windows does: by MulDiv over the screen's logical DPI.

#include <cstdint>

// a × b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the
// result does not fit, as Windows' MulDiv.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

std::int32_t HimetricFromPixels(std::int32_t pixels, std::int32_t pixelsPerInch);
std::int32_t PixelsFromHimetric(std::int32_t himetric, std::int32_t pixelsPerInch);

// The primary screen's logical pixels per inch, per axis; 96 without a screen.
struct LogicalDpi
{
    std::int32_t x;
    std::int32_t y;
};
LogicalDpi ScreenLogicalDpi();
