/*
 * Pins the Tight encoder's output for small pictures, each built so that one way of sending must
 * win, either byte for byte or by its control and filter bytes. The fixture's Use builds a fresh
 * RoundTrip and has to come first; settings and pixels follow, and Send then encodes, decodes and
 * hands back the results. A fresh encoder has the reset bits of all four zlib streams pending, so
 * the first result that can carry them has a control byte ending in F. The last test needs no
 * screen and asks a bare encoder for its rectangle counts.
 */
#include "RoundTrip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

constexpr PixelFormat kLocal888 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
constexpr PixelFormat kRgb565 {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}};

// A Tight encoder on a small 32-bit screen sending 16-bit pixels.
class TightGolden : public ::testing::Test {
protected:
    void Use(const PixelFormat& local, int width, int height)
    {
        m_trip = std::make_unique<RoundTrip>(local, kRgb565, width, height);
        ASSERT_TRUE(m_trip->SetupOk());
    }
    void SetRgb(const std::vector<std::uint32_t>& rgb) { m_trip->Paint(rgb); }
    std::vector<EncodedResult> Send(const CodecRect& rect)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns one. The results are copied out, so a test may keep them across its next
        // Send.
        EXPECT_TRUE(m_trip->Send(rect));
        return m_trip->LastResults();
    }

    std::unique_ptr<RoundTrip> m_trip;
};

// Joins the runs in order, then cuts the list or pads it with black to exactly `count` pixels,
// which must be the width times the height given to Use.
std::vector<std::uint32_t> Pattern(int count, std::initializer_list<std::pair<int, std::uint32_t>> runs)
{
    std::vector<std::uint32_t> out;
    for (const auto& [length, colour] : runs)
        out.insert(out.end(), length, colour);
    out.resize(count, 0);
    return out;
}

TEST_F(TightGolden, EightByEightTwoColoursIsUncompressedMono)
{
    constexpr std::uint32_t kBlack = 0x000000;
    constexpr std::uint32_t kWhite = 0xFFFFFF;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint8_t> expected;
    };
    std::vector<std::uint32_t> checker(64);
    for (int i = 0; i < 64; ++i)
        checker[i] = ((i / 8 + i) % 2) ? kWhite : kBlack;
    // Each expectation reads: encoding 7 in four big-endian bytes, control byte, palette filter 1,
    // number of colours less one, background and other colour as little-endian 5-6-5, then one bit
    // per pixel, leftmost highest, set for the other colour. In the second case row 3 holds seven
    // black pixels and one white, hence 0xFE. The eight bytes of bits are under Tight's 12-byte
    // limit, so they travel uncompressed and without a length.
    const Case cases[] = {
        // 32 black then 32 white: counted 32 against 31, black is the background.
        {"first colour more frequent", Pattern(64, {{32, kBlack}, {32, kWhite}}),
         {0, 0, 0, 7, 0x5F, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        // 31 black then 33 white: counted 31 against 32, the colour found second is the background.
        {"equal counted counts", Pattern(64, {{31, kBlack}, {33, kWhite}}),
         {0, 0, 0, 7, 0x5F, 0x01, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00}},
        // 32 of each: the first occurrence of the second colour is not counted.
        {"equal true counts", checker,
         {0, 0, 0, 7, 0x5F, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
    };
    for (const Case& c : cases) {
        // A new encoder for every case: with a reused one the bits would already be sent and the
        // control byte would be 0x50 instead of 0x5F.
        Use(kLocal888, 8, 8);
        SetRgb(c.pixels);
        const auto results = Send(CodecRect {0, 0, 8, 8});
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_THAT(results[0].bytes, ElementsAreArray(c.expected)) << c.name;
        EXPECT_EQ(m_trip->Mismatches(CodecRect {0, 0, 8, 8}), 0) << c.name;
    }
}

TEST_F(TightGolden, ResetBitsTravelWithTheFirstCompressedWayOnly)
{
    Use(kLocal888, 16, 16);
    // On rows of 16, the 40 coloured pixels fill rows 0 and 1 and the left half of row 2. The mono
    // rectangle thus sees 24 of them against 40 white ones, while the solid rectangle lies wholly
    // in white.
    SetRgb(Pattern(256, {{40, 0x0000FF}, {216, 0xFFFFFF}}));
    const CodecRect solid {8, 8, 8, 8};
    const CodecRect mono {0, 0, 8, 8};
    auto results = Send(solid);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].bytes[4], 0x80) << "Fill leaves the reset bits pending";
    results = Send(mono);
    EXPECT_EQ(results[0].bytes[4], 0x5F);
    results = Send(mono);
    EXPECT_EQ(results[0].bytes[4], 0x50);
    // Arms all four reset bits again; the decoder's streams are restarted with it so that both
    // ends begin afresh.
    m_trip->Encoder().SetStreamHead();
    m_trip->Decoder().ResetStreams();
    results = Send(mono);
    EXPECT_EQ(results[0].bytes[4], 0x5F);
}

TEST_F(TightGolden, TooFewPixelsForAPaletteAtLevelZeroGoFullColour)
{
    Use(kLocal888, 5, 1);
    m_trip->Encoder().SetCompressLevel(0);
    SetRgb({0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000});
    const auto results = Send(CodecRect {0, 0, 5, 1});
    ASSERT_EQ(results.size(), 1u);
    // Five 16-bit pixels are 10 bytes, again below the 12-byte limit, so they follow the control
    // byte directly. 0x0F means stream 0, no filter byte and all four resets.
    EXPECT_THAT(results[0].bytes,
                ElementsAreArray({0, 0, 0, 7, 0x0F, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST_F(TightGolden, SolidLeftHalfGoesFirstAsFill)
{
    Use(kLocal888, 100, 100);
    std::vector<std::uint32_t> rgb = SyntheticScreen::MakeNoise(100, 100, 12345);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 50; ++x)
            rgb[y * 100 + x] = 0x336699;
    }
    SetRgb(rgb);
    int count = -1;
    ASSERT_EQ(m_trip->Encoder().NumCodecRects(CodecRect {0, 0, 100, 100}, &count), 0);
    // The count is 0 although two results follow, so callers can't take 0 to mean that nothing
    // will be sent.
    EXPECT_EQ(count, 0);
    const auto results = Send(CodecRect {0, 0, 100, 100});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(WayOf(results[0]), Way::Fill);
    EXPECT_EQ(results[0].rect.x, 0);
    EXPECT_EQ(results[0].rect.width, 50);
    EXPECT_EQ(results[0].rect.height, 100);
    // The right half is noise, with far too many colours for a palette and no smoothness for a
    // gradient.
    EXPECT_EQ(WayOf(results[1]), Way::FullColour);
    EXPECT_EQ(results[1].rect.x, 50);
    EXPECT_EQ(results[1].rect.width, 50);
    EXPECT_EQ(m_trip->Mismatches(CodecRect {0, 0, 100, 100}), 0);
}

// A 5-6-5 screen whose horizontal steps are mostly small: smooth, and with
// 25 reds × 64 greens far more colours than a palette holds.
std::vector<std::uint8_t> SmoothScreen565(std::uint32_t seed)
{
    std::vector<std::uint8_t> screen(100 * 100 * 2);
    std::uint32_t random = seed;
    // The weights add up to 100 and pick stays below 100, so the search below always ends inside
    // the table, with a step from 0 to 9.
    static constexpr int kStepWeights[] = {40, 25, 14, 8, 5, 3, 2, 1, 1, 1};
    for (int y = 0; y < 100; ++y) {
        int green = 32;
        for (int x = 0; x < 100; ++x) {
            random = random * 1664525 + 1013904223;
            int pick = static_cast<int>((random >> 8) % 100);
            int step = 0;
            while (pick >= kStepWeights[step]) {
                pick -= kStepWeights[step];
                ++step;
            }
            const int sign = (random >> 30) & 1 ? 1 : -1;
            // A step that would leave 0..63 is taken the other way: from 60, +5 would give 65, so
            // green becomes 55. With steps of at most 9 the turned step always fits.
            green = green + sign * step >= 0 && green + sign * step <= 63 ? green + sign * step : green - sign * step;
            const std::uint16_t value = static_cast<std::uint16_t>(((y / 4) << 11) | (green << 5) | 7);
            std::memcpy(&screen[(y * 100 + x) * 2], &value, 2);
        }
    }
    return screen;
}

TEST_F(TightGolden, SmoothManyColouredSixteenBitsGoesGradientWithoutQuality)
{
    Use(kRgb565, 100, 100);
    // The bytes are already in the local 5-6-5 format, so they replace the screen directly instead
    // of going through Paint, which converts from RGB.
    m_trip->Screen() = SmoothScreen565(7);
    const auto results = Send(CodecRect {0, 0, 100, 100});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(WayOf(results[0]), Way::Gradient);
    EXPECT_EQ(results[0].bytes[4], 0x7F) << "stream 3 with a filter byte, all streams reset";
    EXPECT_EQ(results[0].bytes[5], 0x02);
    EXPECT_EQ(m_trip->Mismatches(CodecRect {0, 0, 100, 100}), 0);
}

TEST_F(TightGolden, PaletteSizedColourCountsStayIndexedAboveQualityThree)
{
    Use(kRgb565, 100, 100);
    std::vector<std::uint8_t>& screen = m_trip->Screen();
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Row 0 has colours 0 and 1, row 99 has 198 and 199. Splitting the number into red
            // (modulo 32) and green (divided by 32) keeps all 200 pixel values distinct.
            const int colour = y * 2 + x / 50; // 200 colours, 50 pixels each
            const std::uint16_t value = static_cast<std::uint16_t>(((colour % 32) << 11) | ((colour / 32) << 5));
            std::memcpy(&screen[(y * 100 + x) * 2], &value, 2);
        }
    }
    m_trip->Encoder().SetQualityLevel(5);
    const auto results = Send(CodecRect {0, 0, 100, 100});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(WayOf(results[0]), Way::Indexed);
    EXPECT_EQ(results[0].bytes[5], 0x01);
    // The palette size is sent less one, so 200 colours read as 199.
    EXPECT_EQ(results[0].bytes[6], 199);
    EXPECT_EQ(m_trip->Mismatches(CodecRect {0, 0, 100, 100}), 0);
}

TEST(TightCounts, NumCodecRectsFollowsTheTuningRow)
{
    struct Case {
        int level;
        CodecRect rect;
        int expected;
    };
    // The cases sit on both sides of 4096 pixels: 63 × 65 is 4095 and gives 1, 64 × 64 is 4096 and
    // gives 0. The shape doesn't matter, as the 4095-pixel row and column show.
    const Case cases[] = {
        {6, {0, 0, 64, 64}, 0}, {6, {0, 0, 10, 10}, 1}, {6, {0, 0, 4095, 1}, 1},
        {0, {0, 0, 1, 4095}, 1}, {9, {0, 0, 63, 65}, 1}, {9, {0, 0, 64, 64}, 0},
    };
    for (const Case& c : cases) {
        CTightEncoder encoder;
        encoder.SetCompressLevel(static_cast<unsigned>(c.level));
        // Starts at -1, a value no case expects, so a count that is never written fails the test.
        int count = -1;
        ASSERT_EQ(encoder.NumCodecRects(c.rect, &count), 0);
        EXPECT_EQ(count, c.expected) << c.rect.width << "x" << c.rect.height;
    }
}

} // namespace
