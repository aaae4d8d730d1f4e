/*
 * Exercises the encoder's C interface through handles: argument checks, return codes, and the
 * exact bytes queued for copies, cursors, raw rows and solid fills. A handle is created, given a
 * local and a remote format, fed with Put calls and drained with GetResult until that returns 1.
 * Most Put tests run on both encoder types through a fixture that owns the handle and a black
 * screen. In the codes checked here, 0 is success, -2 a bad argument and -1 a request that can't
 * be met with the formats set.
 */
#include "Quenro.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr PixelFormat kLocal32 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
constexpr PixelFormat kRemote16 {16, 16, 0, 1, 31, 63, 31, 0, 5, 11, {0, 0, 0}};
constexpr PixelFormat kRemote8 {8, 8, 0, 1, 7, 7, 3, 0, 3, 6, {0, 0, 0}};

// One drained queue entry. The bytes are copied out of the encoder's buffer so that tests can
// compare them after further calls on the handle.
struct Result {
    CodecRect rect;
    std::vector<std::uint8_t> bytes;
};

// One handle with both formats set on a 64 × 48 screen.
class EncoderHandleTest : public ::testing::TestWithParam<int> {
protected:
    // The parameter is the encoder type, so each TEST_P body must hold for both 0 and 1. ASSERT
    // stops the setup at the first failing call, as the later ones need a working handle and
    // formats.
    void SetUp() override
    {
        ASSERT_EQ(Quenro_EncoderCreate(&m_handle, GetParam()), 0);
        ASSERT_EQ(Quenro_EncoderSetLocalFormat(m_handle, &kLocal32, kWidth, kHeight), 0);
        ASSERT_EQ(Quenro_EncoderSetRemoteFormat(m_handle, &kRemote16), 0);
        m_screen.assign(kWidth * kHeight, 0);
    }
    void TearDown() override { Quenro_EncoderDelete(m_handle); }

    // Empties the queue: GetResult hands out the next entry with each call and returns non-zero
    // once there is none. A second call therefore gives only what was put since the first, and an
    // empty vector after refused puts.
    std::vector<Result> Take()
    {
        std::vector<Result> results;
        CodecRect rect {};
        const unsigned char* data = nullptr;
        int length = 0;
        while (Quenro_EncoderGetResult(m_handle, &rect, &data, &length) == 0)
            results.push_back({rect, std::vector<std::uint8_t>(data, data + length)});
        return results;
    }
    const unsigned char* Screen() const { return reinterpret_cast<const unsigned char*>(m_screen.data()); }

    static constexpr std::uint16_t kWidth = 64;
    static constexpr std::uint16_t kHeight = 48;
    EncoderHandle m_handle = nullptr;
    std::vector<std::uint32_t> m_screen;
};

// Type 0 gives Raw rectangles and type 1 gives Tight ones, as the byte checks further down show.
INSTANTIATE_TEST_SUITE_P(BasicAndTight, EncoderHandleTest, ::testing::Values(0, 1));

TEST(QuenroCreate, RefusesBadArguments)
{
    EncoderHandle handle = nullptr;
    EXPECT_EQ(Quenro_EncoderCreate(nullptr, 1), -2);
    EXPECT_EQ(Quenro_EncoderCreate(&handle, 2), -2);
    EXPECT_EQ(Quenro_EncoderCreate(&handle, -1), -2);
    // A refused create must leave the caller's pointer as it was.
    EXPECT_EQ(handle, nullptr);
}

TEST(QuenroCreate, FreshHandleHasEmptyQueueAndRefusesPutsWithoutFormats)
{
    for (int type : {0, 1}) {
        EncoderHandle handle = nullptr;
        ASSERT_EQ(Quenro_EncoderCreate(&handle, type), 0);
        CodecRect rect {};
        const unsigned char* data = nullptr;
        int length = 0;
        // An empty queue is reported as 1, apart from the negative codes, so that a drain loop can
        // tell its normal end from an error.
        EXPECT_EQ(Quenro_EncoderGetResult(handle, &rect, &data, &length), 1);
        EXPECT_EQ(Quenro_EncoderGetResult(handle, nullptr, &data, &length), -2);
        // Only the local format is set, so the puts below still lack a remote format and must give
        // -1. That holds even for LastRect, which carries no pixels.
        ASSERT_EQ(Quenro_EncoderSetLocalFormat(handle, &kLocal32, 16, 16), 0);
        std::vector<std::uint32_t> screen(256, 0);
        const CodecRect whole {0, 0, 16, 16};
        EXPECT_EQ(Quenro_EncoderPutRect(handle, reinterpret_cast<const unsigned char*>(screen.data()), &whole), -1);
        EXPECT_EQ(Quenro_EncoderPutLastRect(handle), -1);
        EXPECT_EQ(Quenro_EncoderGetResult(handle, &rect, &data, &length), 1);
        Quenro_EncoderDelete(handle);
    }
}

TEST_P(EncoderHandleTest, NullPointersAndZeroSizesAreBadArguments)
{
    const CodecRect rect {0, 0, 4, 4};
    const CodecPoint point {0, 0};
    int count = 0;
    EXPECT_EQ(Quenro_EncoderSetLocalFormat(m_handle, nullptr, 10, 10), -2);
    EXPECT_EQ(Quenro_EncoderSetLocalFormat(m_handle, &kLocal32, 0, 10), -2);
    EXPECT_EQ(Quenro_EncoderSetLocalFormat(m_handle, &kLocal32, 10, 0), -2);
    EXPECT_EQ(Quenro_EncoderSetRemoteFormat(m_handle, nullptr), -2);
    EXPECT_EQ(Quenro_EncoderNumCodecRects(m_handle, nullptr, &count), -2);
    EXPECT_EQ(Quenro_EncoderNumCodecRects(m_handle, &rect, nullptr), -2);
    EXPECT_EQ(Quenro_EncoderPutRect(m_handle, nullptr, &rect), -2);
    EXPECT_EQ(Quenro_EncoderPutRect(m_handle, Screen(), nullptr), -2);
    EXPECT_EQ(Quenro_EncoderPutCopy(m_handle, nullptr, &rect), -2);
    EXPECT_EQ(Quenro_EncoderPutCopy(m_handle, &point, nullptr), -2);
    // The pointer arguments are mask, colour, rectangle and hot spot. Null mask and colour alone
    // are not an error, so each of these two calls fails on its missing last or next-to-last
    // argument.
    EXPECT_EQ(Quenro_EncoderPutCursor(m_handle, nullptr, nullptr, nullptr, &point), -2);
    EXPECT_EQ(Quenro_EncoderPutCursor(m_handle, nullptr, nullptr, &rect, nullptr), -2);
    // A refused call must not leave a partly built result in the queue.
    EXPECT_EQ(Take().size(), 0u);
}

// Nothing outside the local framebuffer is ever read.
TEST_P(EncoderHandleTest, RectanglesOffTheScreenAreRefusedBeforeReading)
{
    // The screen is 64 × 48: 60 + 5 = 65 is one column too far and 44 + 5 = 49 one row too far.
    // The last case catches sums kept in 16 bits, where 65535 + 2 wraps to 1 and would look as if
    // it were on the screen.
    const CodecRect cases[] = {
        {60, 0, 5, 1}, {0, 44, 1, 5}, {64, 0, 1, 1}, {0, 0, 65, 48}, {0, 0, 0, 5}, {0, 0, 5, 0}, {65535, 65535, 2, 2},
    };
    for (const CodecRect& rect : cases) {
        EXPECT_EQ(Quenro_EncoderPutRect(m_handle, Screen(), &rect), -2) << rect.x << "," << rect.y;
        // With no movement the source equals the destination, so the same bad rectangle is refused
        // for copies as well.
        const CodecPoint still {0, 0};
        EXPECT_EQ(Quenro_EncoderPutCopy(m_handle, &still, &rect), -2);
    }
    EXPECT_EQ(Take().size(), 0u);
}

TEST_P(EncoderHandleTest, CopiesFromOffTheScreenAreRefused)
{
    struct Case {
        CodecRect destination;
        CodecPoint delta;
        int expected;
    };
    // The source origin is the destination minus the delta. For x, 10 + 51 = 61 and 61 + 4 = 65
    // passes the width of 64; for y, 10 + 35 + 4 = 49 passes the height of 48. In the last case
    // the source covers 60 to 63 and 44 to 47, which just fits.
    const Case cases[] = {
        {{0, 0, 4, 4}, {1, 0}, -2},    // source x would be -1 (0xFFFF on the wire)
        {{0, 0, 4, 4}, {0, 1}, -2},
        {{10, 10, 4, 4}, {-51, 0}, -2}, // source reaches x 65
        {{10, 10, 4, 4}, {0, -35}, -2},
        {{10, 10, 4, 4}, {10, 10}, 0},
        {{0, 0, 4, 4}, {-60, -44}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quenro_EncoderPutCopy(m_handle, &c.delta, &c.destination), c.expected);
}

TEST_P(EncoderHandleTest, CopyRectCarriesTheSourceOrigin)
{
    const CodecRect destination {10, 20, 8, 8};
    const CodecPoint delta {-5, 3};
    ASSERT_EQ(Quenro_EncoderPutCopy(m_handle, &delta, &destination), 0);
    const auto results = Take();
    ASSERT_EQ(results.size(), 1u);
    // Four big-endian bytes give encoding 1, then come two 16-bit source coordinates: 10 - (-5) =
    // 15 = 0x0F and 20 - 3 = 17 = 0x11. The destination travels in the rectangle, not in the
    // bytes.
    EXPECT_THAT(results[0].bytes, ElementsAre(0x00, 0x00, 0x00, 0x01, 0x00, 0x0F, 0x00, 0x11));
    EXPECT_EQ(results[0].rect.x, 10);
    EXPECT_EQ(results[0].rect.width, 8);
}

TEST_P(EncoderHandleTest, LastRectAndPointerPosAreBareEncodings)
{
    ASSERT_EQ(Quenro_EncoderPutLastRect(m_handle), 0);
    auto results = Take();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0].bytes, ElementsAre(0xFF, 0xFF, 0xFF, 0x20));
    // The OR of the four fields is zero only when each of them is zero.
    EXPECT_EQ(results[0].rect.x | results[0].rect.y | results[0].rect.width | results[0].rect.height, 0);

    // An empty rectangle with neither mask nor colour reports the pointer's position alone, taken
    // from x and y.
    const CodecRect position {30, 40, 0, 0};
    const CodecPoint hot {0, 0};
    ASSERT_EQ(Quenro_EncoderPutCursor(m_handle, nullptr, nullptr, &position, &hot), 0);
    results = Take();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0].bytes, ElementsAre(0xFF, 0xFF, 0xFF, 0x18));
    EXPECT_EQ(results[0].rect.x, 30);
}

TEST_P(EncoderHandleTest, RichCursorHasPixelsThenMask)
{
    std::vector<std::uint32_t> colour(32 * 32, 0x00FF0000);
    // Four bytes hold one 32-pixel mask row, so this is room for two 128-byte planes; only 128
    // bytes of mask are expected in the result.
    std::vector<std::uint8_t> mask(32 * 4 * 2, 0xA5);
    const CodecRect rect {0, 0, 32, 32};
    // The hot spot goes out as 16-bit values, so 0x10003 is cut to its low half, 3.
    const CodecPoint hot {0x10003, 7};
    ASSERT_EQ(Quenro_EncoderPutCursor(m_handle, mask.data(), reinterpret_cast<const unsigned char*>(colour.data()),
                                      &rect, &hot),
              0);
    const auto results = Take();
    ASSERT_EQ(results.size(), 1u);
    const auto& bytes = results[0].bytes;
    // The header is 4 bytes of encoding and 4 of hot spot; then come 32 * 32 pixels of 2 bytes and
    // 32 rows of 4 mask bytes.
    ASSERT_EQ(bytes.size(), 8u + 2048u + 128u);
    EXPECT_THAT(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
                ElementsAre(0xFF, 0xFF, 0xFF, 0x11, 0x00, 0x03, 0x00, 0x07));
    // Pure red in the 16-bit remote format is 31 at shift 0.
    EXPECT_EQ(bytes[8], 0x1F);
    EXPECT_EQ(bytes[9], 0x00);
    // The mask follows the last pixel directly, with no padding between them.
    EXPECT_EQ(bytes[8 + 2048], 0xA5);
}

TEST_P(EncoderHandleTest, MonochromeCursorPutsBitmapBeforeMask)
{
    std::vector<std::uint8_t> input(12);
    for (int i = 0; i < 12; ++i)
        input[i] = static_cast<std::uint8_t>(i + 1);
    // A row of 17 pixels rounds up to 3 bytes, so two rows make a 6-byte plane and the 12 input
    // bytes are two planes. The output has the encoding, the hot spot, a black and a white RGB
    // triple, then the second plane (7 to 12) before the first (1 to 6).
    const CodecRect rect {0, 0, 17, 2};
    const CodecPoint hot {1, 2};
    ASSERT_EQ(Quenro_EncoderPutCursor(m_handle, input.data(), nullptr, &rect, &hot), 0);
    const auto results = Take();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0].bytes, ElementsAre(0xFF, 0xFF, 0xFF, 0x10, 0, 1, 0, 2, 0, 0, 0, 255, 255, 255, 7, 8, 9,
                                              10, 11, 12, 1, 2, 3, 4, 5, 6));
}

TEST_P(EncoderHandleTest, CursorWithoutMaskIsRefused)
{
    // Unlike the empty rectangle that means position only, a cursor with a size needs its mask.
    const CodecRect rect {0, 0, 8, 8};
    const CodecPoint hot {0, 0};
    EXPECT_EQ(Quenro_EncoderPutCursor(m_handle, nullptr, nullptr, &rect, &hot), -2);
}

TEST(QuenroBasicEncoder, RawRowsHaveNoPadding)
{
    EncoderHandle handle = nullptr;
    ASSERT_EQ(Quenro_EncoderCreate(&handle, 0), 0);
    ASSERT_EQ(Quenro_EncoderSetLocalFormat(handle, &kLocal32, 5, 3), 0);
    ASSERT_EQ(Quenro_EncoderSetRemoteFormat(handle, &kRemote16), 0);
    // Pure red, green, blue, white, black, red again in a 3 × 2 corner of a 5 × 3 screen.
    std::vector<std::uint32_t> screen(15, 0x00808080);
    const std::uint32_t corner[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFF0000};
    // Corner pixel 3 goes to screen[5], the start of the second 5-pixel line. The grey around the
    // corner would show up in the output if the line length were misused.
    for (int i = 0; i < 6; ++i)
        screen[(i / 3) * 5 + i % 3] = corner[i];
    const CodecRect rect {0, 0, 3, 2};
    int count = 0;
    ASSERT_EQ(Quenro_EncoderNumCodecRects(handle, &rect, &count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(Quenro_EncoderPutRect(handle, reinterpret_cast<const unsigned char*>(screen.data()), &rect), 0);
    CodecRect out {};
    const unsigned char* data = nullptr;
    int length = 0;
    ASSERT_EQ(Quenro_EncoderGetResult(handle, &out, &data, &length), 0);
    // Four zero bytes are the Raw encoding, followed by six little-endian pixels of 2 bytes: green
    // is 63 << 5 = 0x07E0, stored as E0 07. The 16 bytes in all leave no room for row padding.
    EXPECT_THAT(std::vector<std::uint8_t>(data, data + length),
                ElementsAre(0, 0, 0, 0, 0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0xFF, 0xFF, 0x00, 0x00, 0x1F, 0x00));
    Quenro_EncoderDelete(handle);
}

TEST(QuenroFormats, UnsupportedAndDegenerateFormats)
{
    EncoderHandle handle = nullptr;
    ASSERT_EQ(Quenro_EncoderCreate(&handle, 1), 0);
    ASSERT_EQ(Quenro_EncoderSetLocalFormat(handle, &kLocal32, 16, 16), 0);
    PixelFormat colourMapped16 = kRemote16;
    colourMapped16.trueColour = 0;
    // Formats that are well formed but unsupported give -1, while a zero maximum below gives -2.
    // An 8-bit colour map is accepted, since the translator replaces it with fixed 8-bit colours.
    EXPECT_EQ(Quenro_EncoderSetRemoteFormat(handle, &colourMapped16), -1);
    PixelFormat colourMapped8 = kRemote8;
    colourMapped8.trueColour = 0;
    EXPECT_EQ(Quenro_EncoderSetRemoteFormat(handle, &colourMapped8), 0);
    PixelFormat zeroMax = kRemote16;
    zeroMax.greenMax = 0;
    EXPECT_EQ(Quenro_EncoderSetRemoteFormat(handle, &zeroMax), -2);
    PixelFormat zeroLocal = kLocal32;
    zeroLocal.blueMax = 0;
    EXPECT_EQ(Quenro_EncoderSetLocalFormat(handle, &zeroLocal, 16, 16), -2);
    PixelFormat twentyFour = kLocal32;
    twentyFour.bitsPerPixel = 24;
    EXPECT_EQ(Quenro_EncoderSetLocalFormat(handle, &twentyFour, 16, 16), -1);
    // After a failed rebuild nothing that needs translation can be encoded.
    std::vector<std::uint32_t> screen(256, 0);
    const CodecRect rect {0, 0, 4, 4};
    EXPECT_EQ(Quenro_EncoderPutRect(handle, reinterpret_cast<const unsigned char*>(screen.data()), &rect), -1);
    Quenro_EncoderDelete(handle);
}

TEST(QuenroTight, SolidRectanglesAreSingleFills)
{
    struct Case {
        std::uint16_t size;
        int expectedCount;
    };
    // The count announced beforehand is 0 for the 64 × 64 rectangle and 1 for the 10 × 10 one, yet
    // both puts must queue exactly one result covering the whole rectangle.
    for (const Case c : {Case {64, 0}, Case {10, 1}}) {
        EncoderHandle handle = nullptr;
        ASSERT_EQ(Quenro_EncoderCreate(&handle, 1), 0);
        ASSERT_EQ(Quenro_EncoderSetLocalFormat(handle, &kLocal32, 64, 64), 0);
        ASSERT_EQ(Quenro_EncoderSetRemoteFormat(handle, &kRemote16), 0);
        std::vector<std::uint32_t> screen(64 * 64, 0x0000FF);
        const CodecRect rect {0, 0, c.size, c.size};
        // Starting at -1 makes sure that the expected 0 was really written by the call.
        int count = -1;
        ASSERT_EQ(Quenro_EncoderNumCodecRects(handle, &rect, &count), 0);
        EXPECT_EQ(count, c.expectedCount);
        ASSERT_EQ(Quenro_EncoderPutRect(handle, reinterpret_cast<const unsigned char*>(screen.data()), &rect), 0);
        CodecRect out {};
        const unsigned char* data = nullptr;
        int length = 0;
        // The result has the same 7 bytes at either size: encoding 7, the fill control byte 0x80
        // and one 2-byte pixel.
        ASSERT_EQ(Quenro_EncoderGetResult(handle, &out, &data, &length), 0);
        // Blue at shift 11 of the 16-bit format, little-endian.
        EXPECT_THAT(std::vector<std::uint8_t>(data, data + length), ElementsAre(0, 0, 0, 7, 0x80, 0x00, 0xF8));
        EXPECT_EQ(out.width, c.size);
        EXPECT_EQ(Quenro_EncoderGetResult(handle, &out, &data, &length), 1);
        Quenro_EncoderDelete(handle);
    }
}

TEST_P(EncoderHandleTest, ResultsComeOutInOrderPastTheFirstHundred)
{
    for (int i = 0; i < 150; ++i) {
        // One put per result; each resets the pool, so only the rectangles are compared.
        const CodecRect destination {static_cast<std::uint16_t>(i % 60), static_cast<std::uint16_t>(i / 60), 1, 1};
        // With a zero delta the source is the destination itself, so the copy stays on the screen.
        // x stops at 59, and the last rectangle, i = 149, is at x 29, y 2.
        const CodecPoint delta {0, 0};
        ASSERT_EQ(Quenro_EncoderPutCopy(m_handle, &delta, &destination), 0);
    }
    CodecRect rect {};
    const unsigned char* data = nullptr;
    int length = 0;
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(Quenro_EncoderGetResult(m_handle, &rect, &data, &length), 0);
        EXPECT_EQ(rect.x, i % 60);
        EXPECT_EQ(rect.y, i / 60);
    }
    EXPECT_EQ(Quenro_EncoderGetResult(m_handle, &rect, &data, &length), 1);
}

TEST_P(EncoderHandleTest, SameLocalFormatWithAnotherWidthOnlyChangesTheLineLength)
{
    // The screen is now 32 pixels wide: row 1 of the rectangle starts at pixel 32.
    ASSERT_EQ(Quenro_EncoderSetLocalFormat(m_handle, &kLocal32, 32, 48), 0);
    // With the old width of 64 this pixel would lie in row 0, and the rectangle at row 1 would
    // come out black.
    m_screen[32] = 0xFFFFFF;
    const CodecRect rect {0, 1, 1, 1};
    ASSERT_EQ(Quenro_EncoderPutRect(m_handle, Screen(), &rect), 0);
    const auto results = Take();
    ASSERT_EQ(results.size(), 1u);
    const auto& bytes = results[0].bytes;
    // White in 16 bits is FF FF whether Raw (4 + 2 bytes) or a Tight fill (5 + 2 bytes).
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xFF);
}

} // namespace
