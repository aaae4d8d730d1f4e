/*
 * Checks the conversion of pixels from one PixelFormat to another. Single values go through a
 * helper that rebuilds a translator for the pair, converts a 1 × 1 rectangle and returns the
 * stored bytes as a number. The other tests look at when pixels are copied unchanged, how the
 * source line length is used, and which format pairs Rebuild turns down. Rebuild has to succeed
 * before Translate is called, and OutputFormat then describes the pixels written.
 */
#include "PixelTranslator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr PixelFormat kLocal32 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
// Red is in the low bits here and blue at bit 11, the mirror of kRgb565, so going between the two
// must move components although both take 16 bits.
constexpr PixelFormat kRemote16 {16, 16, 0, 1, 31, 63, 31, 0, 5, 11, {0, 0, 0}};
constexpr PixelFormat kRgb565 {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}};

std::uint32_t TranslateOne(const PixelFormat& local, const PixelFormat& remote, std::uint32_t pixel,
                           PixelTranslator* translator = nullptr)
{
    PixelTranslator own;
    PixelTranslator& t = translator ? *translator : own;
    EXPECT_TRUE(t.Rebuild(local, remote));
    std::uint8_t in[4] = {};
    // The low bytes of the number come first in memory only on a little-endian host, which the
    // expected values below assume.
    std::memcpy(in, &pixel, local.bitsPerPixel / 8);
    std::uint8_t out[4] = {};
    t.Translate(local, in, out, 4, 1, 1);
    std::uint32_t value = 0;
    std::memcpy(&value, out, t.OutputFormat().bitsPerPixel / 8);
    return value;
}

TEST(PixelTranslator, TableCases)
{
    PixelFormat remoteBigEndian = kRemote16;
    remoteBigEndian.bigEndian = 1;
    PixelFormat colourMapped8 {8, 8, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}};
    PixelFormat oneBit {32, 3, 0, 1, 1, 1, 1, 0, 1, 2, {0, 0, 0}};
    PixelFormat remote32 {32, 24, 0, 1, 255, 255, 255, 0, 8, 16, {0, 0, 0}};
    struct Case {
        const char* name;
        PixelFormat local;
        PixelFormat remote;
        std::uint32_t in;
        std::uint32_t out;
    };
    // Scaling rounds with half the input maximum: 0x84 is 132, and (132 * 31 + 127) / 255 = 4219 /
    // 255 gives 16. Big-endian 31 is stored as 00 1F and reads back as 0x1F00. The colour-mapped
    // remote gets red at bit 0 and blue at bit 6, hence 7 and 3 << 6 = 0xC0.
    const Case cases[] = {
        {"pure red to the host's 16 bits", kLocal32, kRemote16, 0x00FF0000, 31},
        {"pure blue to the host's 16 bits", kLocal32, kRemote16, 0x000000FF, 31u << 11},
        {"big-endian output is byte-swapped", kLocal32, remoteBigEndian, 0x00FF0000, 0x1F00},
        {"565 white stays white", kRgb565, kRemote16, 0xFFFF, 0xFFFF},
        {"565 green to 16 bits", kRgb565, kRemote16, 0x07E0, 63u << 5},
        {"colour map: fixed 8-bit red", kLocal32, colourMapped8, 0x00FF0000, 0x07},
        {"colour map: fixed 8-bit blue", kLocal32, colourMapped8, 0x000000FF, 0xC0},
        {"maximum 1 scales to 0", oneBit, remote32, 0x0, 0x0},
        {"maximum 1 scales to 255", oneBit, remote32, 0x7, 0x00FFFFFF},
        {"rounding to the nearest step", kLocal32, kRemote16, 0x00840000, (0x84 * 31 + 127) / 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateOne(c.local, c.remote, c.in), c.out) << c.name;
}

TEST(PixelTranslator, PicksTheSpecifiedTranslator)
{
    PixelTranslator t;
    ASSERT_TRUE(t.Rebuild(kLocal32, kLocal32));
    EXPECT_TRUE(t.IsPlainCopy());
    ASSERT_TRUE(t.Rebuild(kRgb565, kRemote16));
    EXPECT_FALSE(t.IsPlainCopy());
    PixelFormat colourMapped8 {8, 8, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}};
    ASSERT_TRUE(t.Rebuild(kLocal32, colourMapped8));
    EXPECT_EQ(t.OutputFormat().bitsPerPixel, 8);
    EXPECT_EQ(t.OutputFormat().trueColour, 1);
    EXPECT_EQ(t.OutputFormat().blueShift, 6);
}

TEST(PixelTranslator, PlainCopyKeepsTheSourceRows)
{
    PixelTranslator t;
    ASSERT_TRUE(t.Rebuild(kLocal32, kLocal32));
    // A 2 × 2 rectangle out of rows 3 pixels long.
    const std::uint32_t source[6] = {1, 2, 3, 4, 5, 6};
    std::uint32_t out[4] = {};
    // The line length is 12 bytes, three source pixels, so the second row starts at the value 4;
    // output rows are packed, and 3 and 6 are left out.
    t.Translate(kLocal32, reinterpret_cast<const std::uint8_t*>(source), reinterpret_cast<std::uint8_t*>(out), 12, 2, 2);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 2u);
    EXPECT_EQ(out[2], 4u);
    EXPECT_EQ(out[3], 5u);
}

TEST(PixelTranslator, RefusesUnsupportedPairs)
{
    PixelFormat colourMapped16 = kRemote16;
    colourMapped16.trueColour = 0;
    PixelFormat localMapped = kLocal32;
    localMapped.trueColour = 0;
    PixelFormat local24 = kLocal32;
    local24.bitsPerPixel = 24;
    // A component's maximum is the divisor when it is scaled, so zero has to be refused.
    PixelFormat zeroMax = kLocal32;
    zeroMax.redMax = 0;
    PixelTranslator t;
    EXPECT_FALSE(t.Rebuild(kLocal32, colourMapped16));
    EXPECT_FALSE(t.Ready());
    EXPECT_FALSE(t.Rebuild(localMapped, kRemote16));
    EXPECT_FALSE(t.Rebuild(local24, kRemote16));
    EXPECT_FALSE(t.Rebuild(zeroMax, kRemote16));
    EXPECT_TRUE(t.Rebuild(PixelFormat {}, kRemote16)) << "nothing to build until both are set";
}

} // namespace
