/*
 * Checks the decoder by feeding it hand-built results, each one an encoding number of four bytes
 * followed by its body, and comparing return codes, pixels and cursor state. The fixture gives
 * every test a fresh decoder with a small 16-bit screen, so inflate streams and pointer state do
 * not carry over between tests. Within one test they do carry over, and the stream reset and
 * marker tests depend on that.
 */
#include "CTightDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace {

constexpr PixelFormat kRgb565 {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}};
constexpr PixelFormat kRgb888 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};

using Bytes = std::vector<std::uint8_t>;

// Z_SYNC_FLUSH pushes out all pending bytes without ending the stream, which suits a decoder whose
// inflate streams live on between results. The 64 spare bytes leave room for the zlib header and
// the flush marker when the data hardly shrink.
Bytes Deflated(const Bytes& raw)
{
    z_stream z {};
    deflateInit(&z, 6);
    Bytes out(raw.size() + 64);
    z.next_in = const_cast<std::uint8_t*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// A 16 × 8 screen of 16-bit pixels.
class DecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_decoder.SetFormat(kRgb565, 16, 8), 0); }
    CTightDecoder m_decoder;
};

TEST_F(DecoderTest, MalformedResultsAreRefusedWithoutCrashing)
{
    const Bytes garbage(40, 0xAB);
    // Control byte 0x00 selects stream 0 without a filter, and 40 is the compact length of the
    // garbage that follows.
    Bytes badInflate = {0, 0, 0, 7, 0x00, 40};
    badInflate.insert(badInflate.end(), garbage.begin(), garbage.end());
    // Control byte 0x90 announces a JPEG image, again with a length of 40.
    Bytes badJpeg = {0, 0, 0, 7, 0x90, 40};
    badJpeg.insert(badJpeg.end(), garbage.begin(), garbage.end());
    struct Case {
        const char* name;
        CodecRect rect;
        Bytes bytes;
        int expected;
    };
    // The numbers are chosen to miss by little. A 2 × 1 raw rectangle needs 4 bytes and gets 3.
    // The copy reads columns 14 to 17 of a 16-pixel screen. The palette byte 0x02 means three
    // colours, so index 5 has no entry. The compact length FF 01 is 127 + 128 = 255, with 3 bytes
    // present.
    const Case cases[] = {
        {"shorter than an encoding number", {0, 0, 1, 1}, {0, 0, 0}, -1},
        {"unknown encoding", {0, 0, 1, 1}, {0, 0, 0, 5}, -1},
        {"raw cut short", {0, 0, 2, 1}, {0, 0, 0, 0, 1, 2, 3}, -1},
        {"raw with bytes left over", {0, 0, 1, 1}, {0, 0, 0, 0, 1, 2, 3}, -1},
        {"raw outside the screen", {15, 0, 2, 1}, {0, 0, 0, 0, 1, 2, 3, 4}, -2},
        {"copy from outside the screen", {0, 0, 4, 4}, {0, 0, 0, 1, 0, 14, 0, 0}, -2},
        {"tight without control byte", {0, 0, 1, 1}, {0, 0, 0, 7}, -1},
        {"tight control above JPEG", {0, 0, 1, 1}, {0, 0, 0, 7, 0xA0, 0, 0}, -1},
        {"fill cut short", {0, 0, 1, 1}, {0, 0, 0, 7, 0x80, 1}, -1},
        {"unknown filter", {0, 0, 1, 1}, {0, 0, 0, 7, 0x40, 0x07, 0, 0}, -1},
        {"palette index beyond the palette", {0, 0, 2, 1}, {0, 0, 0, 7, 0x60, 0x01, 0x02, 1, 1, 2, 2, 3, 3, 0, 5}, -1},
        {"compact length beyond the data", {0, 0, 16, 8}, {0, 0, 0, 7, 0x00, 0xFF, 0x01, 1, 2, 3}, -1},
        {"compressed garbage", {0, 0, 16, 8}, badInflate, -1},
        {"JPEG garbage", {0, 0, 16, 8}, badJpeg, -1},
        {"cursor cut short", {0, 0, 8, 8}, {0xFF, 0xFF, 0xFF, 0x10, 0, 0, 0, 0}, -1},
        {"last rect with a tail", {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0x20, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_decoder.Decode(c.rect, c.bytes.data(), c.bytes.size()), c.expected) << c.name;
}

// Each format breaks one rule: a zero colour maximum, no true colour, or 24 bits per pixel. The
// last two calls use a good format with a bad size; 65535 × 65535 pixels of 2 bytes would come to
// about 8.6 GB.
TEST_F(DecoderTest, RefusesUnusableFormats)
{
    CTightDecoder decoder;
    const std::uint8_t lastRect[] = {0xFF, 0xFF, 0xFF, 0x20};
    EXPECT_EQ(decoder.Decode(CodecRect {}, lastRect, 4), -2) << "no format yet";
    PixelFormat zero = kRgb565;
    zero.redMax = 0;
    PixelFormat mapped = kRgb565;
    mapped.trueColour = 0;
    PixelFormat bits24 = kRgb888;
    bits24.bitsPerPixel = 24;
    EXPECT_EQ(decoder.SetFormat(zero, 10, 10), -2);
    EXPECT_EQ(decoder.SetFormat(mapped, 10, 10), -2);
    EXPECT_EQ(decoder.SetFormat(bits24, 10, 10), -2);
    EXPECT_EQ(decoder.SetFormat(kRgb565, 0, 10), -2);
    EXPECT_EQ(decoder.SetFormat(kRgb565, 65535, 65535), -2);
}

TEST_F(DecoderTest, CopyRectHandlesOverlap)
{
    // Raw row 0 with pixel values 0..15, then copy pixels 0-7 one to the right.
    Bytes raw = {0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        raw.push_back(static_cast<std::uint8_t>(i));
        raw.push_back(0);
    }
    ASSERT_EQ(m_decoder.Decode(CodecRect {0, 0, 16, 1}, raw.data(), raw.size()), 0);
    const Bytes copy = {0, 0, 0, 1, 0, 0, 0, 0};
    ASSERT_EQ(m_decoder.Decode(CodecRect {1, 0, 8, 1}, copy.data(), copy.size()), 0);
    // Source columns 0-7 and target columns 1-8 share seven pixels. A plain left-to-right copy
    // would smear pixel 0 over all eight, so finding x - 1 at each x shows that the overlap was
    // respected. Column 9 lies just past the target and must keep its value.
    for (int x = 1; x <= 8; ++x)
        EXPECT_EQ(m_decoder.PixelAt(x, 0), static_cast<std::uint32_t>(x - 1));
    EXPECT_EQ(m_decoder.PixelAt(9, 0), 9u);
}

TEST_F(DecoderTest, ResetBitsRestartAStream)
{
    const Bytes raw(16 * 8 * 2, 0x11);
    const Bytes compressed = Deflated(raw);
    Bytes result = {0, 0, 0, 7, 0x00};
    std::uint8_t length[3];
    int n = 0;
    // A compact length carries seven bits per byte, lowest first, with the top bit saying that
    // another byte follows. A size of 300 would be written as AC 02, since 300 = 2 × 128 + 44.
    length[n++] = static_cast<std::uint8_t>((compressed.size() & 0x7F) | (compressed.size() >= 128 ? 0x80 : 0));
    if (compressed.size() >= 128)
        length[n++] = static_cast<std::uint8_t>(compressed.size() >> 7);
    result.insert(result.end(), length, length + n);
    result.insert(result.end(), compressed.begin(), compressed.end());
    ASSERT_EQ(m_decoder.Decode(CodecRect {0, 0, 16, 8}, result.data(), result.size()), 0);
    EXPECT_EQ(m_decoder.PixelAt(3, 3), 0x1111u);
    // The same fresh-stream bytes again only decode after a reset of stream 0.
    EXPECT_EQ(m_decoder.Decode(CodecRect {0, 0, 16, 8}, result.data(), result.size()), -1);
    // Bit 0 of the control byte resets stream 0, after which a zlib header at the start of the
    // data is expected again.
    result[4] = 0x01;
    EXPECT_EQ(m_decoder.Decode(CodecRect {0, 0, 16, 8}, result.data(), result.size()), 0);
}

TEST_F(DecoderTest, CursorsAndMarkers)
{
    // After the encoding number come the hot spot (2, 3), two RGB colours, one bitmap byte and one
    // mask byte, as a row of 8 pixels fills a single byte.
    const Bytes xcursor = {0xFF, 0xFF, 0xFF, 0x10, 0, 2, 0, 3, 0, 0, 0, 255, 255, 255, 0xF0, 0x0F};
    ASSERT_EQ(m_decoder.Decode(CodecRect {0, 0, 8, 1}, xcursor.data(), xcursor.size()), 0);
    EXPECT_FALSE(m_decoder.Cursor().rich);
    EXPECT_EQ(m_decoder.Cursor().hotX, 2);
    EXPECT_EQ(m_decoder.Cursor().hotY, 3);
    EXPECT_EQ(m_decoder.Cursor().bitmap, Bytes {0xF0});
    EXPECT_EQ(m_decoder.Cursor().mask, Bytes {0x0F});
    const Bytes position = {0xFF, 0xFF, 0xFF, 0x18};
    // The position travels in the rectangle's x and y; the body is just the encoding number.
    ASSERT_EQ(m_decoder.Decode(CodecRect {7, 5, 0, 0}, position.data(), position.size()), 0);
    EXPECT_EQ(m_decoder.PointerX(), 7);
    EXPECT_EQ(m_decoder.PointerY(), 5);
    const Bytes last = {0xFF, 0xFF, 0xFF, 0x20};
    EXPECT_FALSE(m_decoder.LastRectSeen());
    ASSERT_EQ(m_decoder.Decode(CodecRect {}, last.data(), last.size()), 0);
    EXPECT_TRUE(m_decoder.LastRectSeen());
}

} // namespace
