/*
 * Checks how colour masks become the shifts and maxima of a capture format, using one table of
 * accepted and refused screen layouts. Each row feeds CaptureFormatFromMasks; accepted rows then
 * have the resulting fields compared, while refused rows need only the false result.
 */
#include "CaptureFormat.h"

#include <gtest/gtest.h>

namespace {

// Refused rows leave out the maxima and shifts, which aggregate initialization sets to 0 and the
// test does not read.
struct FormatCase {
    const char* name;
    int depth, bitsPerPixel;
    bool trueColour;
    std::uint32_t red, green, blue;
    bool accepted;
    std::uint16_t redMax, greenMax, blueMax, redShift, greenShift, blueShift;
};

// A shift is the mask's lowest set bit and a maximum is the mask moved down by it: 0x07E0 starts
// at bit 5 and has six bits, giving shift 5 and maximum 63.
constexpr FormatCase kCases[] = {
    { "depth24InThirtyTwoBits", 24, 32, true, 0xFF0000, 0x00FF00, 0x0000FF, true, 255, 255, 255, 16, 8, 0 },
    { "depth16As565", 16, 16, true, 0xF800, 0x07E0, 0x001F, true, 31, 63, 31, 11, 5, 0 },
    { "depth15As555", 15, 16, true, 0x7C00, 0x03E0, 0x001F, true, 31, 31, 31, 10, 5, 0 },
    { "bgrOrder", 24, 32, true, 0x0000FF, 0x00FF00, 0xFF0000, true, 255, 255, 255, 0, 8, 16 },
    { "depth8Palette", 8, 8, false, 0, 0, 0, false },
    { "paletteAtSixteenBits", 16, 16, false, 0xF800, 0x07E0, 0x001F, false },
    { "zeroMasksNeverGiveShifts", 24, 32, true, 0, 0, 0, false },
    { "oneZeroMask", 16, 16, true, 0xF800, 0, 0x001F, false },
    { "maskWithHoles", 24, 32, true, 0xF0F000, 0x000F00, 0x0000FF, false },
    { "overlappingMasks", 24, 32, true, 0xFF0000, 0xFFFF00, 0x0000FF, false },
    { "twentyFourBitPixels", 24, 24, true, 0xFF0000, 0x00FF00, 0x0000FF, false },
};

TEST(CaptureFormat, MasksGiveShiftsAndMaximaOrRefuse)
{
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CaptureFormat f;
        ASSERT_EQ(CaptureFormatFromMasks(c.depth, c.bitsPerPixel, c.trueColour, c.red, c.green, c.blue, f), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(f.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(f.redMax, c.redMax);
        EXPECT_EQ(f.greenMax, c.greenMax);
        EXPECT_EQ(f.blueMax, c.blueMax);
        EXPECT_EQ(f.redShift, c.redShift);
        EXPECT_EQ(f.greenShift, c.greenShift);
        EXPECT_EQ(f.blueShift, c.blueShift);
    }
}

} // namespace
