#pragma once

#include <cstdint>

// The 16-byte pixel-format record shared by the sharing host and the encoder.
// Maxima are in host byte order here; the wire form is big-endian.
struct PixelFormat {
    std::uint8_t bitsPerPixel;
    std::uint8_t depth;
    std::uint8_t bigEndian;
    std::uint8_t trueColour;
    std::uint16_t redMax;
    std::uint16_t greenMax;
    std::uint16_t blueMax;
    std::uint8_t redShift;
    std::uint8_t greenShift;
    std::uint8_t blueShift;
    std::uint8_t pad[3];
};

#ifdef __cplusplus
static_assert(sizeof(PixelFormat) == 16, "PixelFormat travels as 16 bytes");

// Equality as the encoder sees it: pad bytes never count, byte order does not
// matter at 8 bits, and colour fields only matter for true colour.
inline bool PixelFormatEquals(const PixelFormat& a, const PixelFormat& b)
{
    if (a.bitsPerPixel != b.bitsPerPixel || a.depth != b.depth || a.trueColour != b.trueColour)
        return false;
    if (a.bitsPerPixel != 8 && a.bigEndian != b.bigEndian)
        return false;
    if (!a.trueColour)
        return true;
    return a.redMax == b.redMax && a.greenMax == b.greenMax && a.blueMax == b.blueMax
        && a.redShift == b.redShift && a.greenShift == b.greenShift && a.blueShift == b.blueShift;
}

// A 32-bit format whose three components are whole bytes travels as 3 bytes R, G, B in Tight.
inline bool IsPacked24(const PixelFormat& f)
{
    return f.bitsPerPixel == 32 && f.depth == 24 && f.redMax == 255 && f.greenMax == 255 && f.blueMax == 255;
}
#endif
