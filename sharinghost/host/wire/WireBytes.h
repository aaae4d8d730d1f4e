/*
 * Converts between raw protocol bytes and integers with the most significant byte first, and lays
 * a PixelFormat out as 16 bytes or reads it back, using the 16-bit helpers for the colour maxima.
 * Nothing here checks a length, so a caller must already hold the bytes.
 */
#pragma once

#include "PixelFormat.h"

#include <cstdint>

// Big-endian fields of the viewer protocol.
namespace WireBytes {

inline std::uint16_t Read16(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }
inline std::uint32_t Read32(const unsigned char* p)
{
    // The casts come first because a byte promotes to signed int, where a value of 0x80 or more
    // shifted by 24 would reach the sign bit.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
inline void Write16(unsigned char* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
inline void Write32(unsigned char* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

inline PixelFormat ReadPixelFormat(const unsigned char* p)
{
    PixelFormat f {};
    f.bitsPerPixel = p[0];
    f.depth = p[1];
    f.bigEndian = p[2];
    f.trueColour = p[3];
    f.redMax = Read16(p + 4);
    f.greenMax = Read16(p + 6);
    f.blueMax = Read16(p + 8);
    f.redShift = p[10];
    f.greenShift = p[11];
    f.blueShift = p[12];
    return f;
}

inline void WritePixelFormat(unsigned char* p, const PixelFormat& f)
{
    p[0] = f.bitsPerPixel;
    p[1] = f.depth;
    p[2] = f.bigEndian;
    p[3] = f.trueColour;
    Write16(p + 4, f.redMax);
    Write16(p + 6, f.greenMax);
    Write16(p + 8, f.blueMax);
    p[10] = f.redShift;
    p[11] = f.greenShift;
    p[12] = f.blueShift;
    // Padding, zeroed so that all 16 bytes are defined whatever the buffer held.
    p[13] = p[14] = p[15] = 0;
}

} // namespace WireBytes
