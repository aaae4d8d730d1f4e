/*
 * Builds Raw, CopyRect, cursor, pointer position and LastRect results and queues them for
 * GetResult. Each public put checks its input, resets the pool, requests one block, writes the
 * big-endian encoding number and the body, and appends the block. Init must have succeeded first,
 * as the puts use the pool without testing it. Both pixel formats must be set as well, since they
 * drive the translator that produces the viewer's pixels.
 */
#include "CRectEncoder.h"

#include "QuenroEncodings.h"

#include <cstring>
#include <new>

namespace {

using namespace QuenroEncodings;

// The number goes out in two's complement, high byte first, so -240 becomes FF FF FF 10.
void WriteEncoding(std::uint8_t* out, std::int32_t encoding)
{
    const auto value = static_cast<std::uint32_t>(encoding);
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// Keeps the low 16 bits, high byte first: 300 becomes 01 2C.
void Write16(std::uint8_t* out, std::int32_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
}

// A format whose colour fields would make the tables divide by zero is no format.
bool HasZeroMaximum(const PixelFormat& format)
{
    return format.trueColour && (format.redMax == 0 || format.greenMax == 0 || format.blueMax == 0);
}

} // namespace

int CRectEncoder::Init()
{
    if (!m_pool) {
        m_pool.reset(new (std::nothrow) BufferPool(0));
        if (!m_pool)
            return -1;
    }
    return 0;
}

int CRectEncoder::NumCodecRects(const CodecRect&, int* count)
{
    *count = 1;
    return 0;
}

// Starts at the rectangle's first pixel and steps by a whole framebuffer line. The rectangle is
// not checked here, so a caller has to run CheckFramebufferRect or an equal test before.
int CRectEncoder::TranslateRect(const std::uint8_t* framebuffer, std::uint8_t* destination, const CodecRect& rect)
{
    if (!CanTranslate())
        return -1;
    const std::uint8_t* source = framebuffer + static_cast<std::size_t>(rect.y) * m_nBytesPerLine
        + static_cast<std::size_t>(rect.x) * (m_localFormat.bitsPerPixel / 8);
    m_translator.Translate(m_localFormat, source, destination, m_nBytesPerLine, rect.width, rect.height);
    return 0;
}

int CRectEncoder::SetStreamHead()
{
    return 0;
}

// The translator depends on both formats, so a change on either side rebuilds it. Setting an equal
// format again is skipped, except while the slot has 0 bits per pixel, the mark of a format not
// yet set.
int CRectEncoder::SetFormat(PixelFormat& slot, const PixelFormat& format)
{
    if (PixelFormatEquals(slot, format) && slot.bitsPerPixel != 0)
        return 0;
    slot = format;
    return m_translator.Rebuild(m_localFormat, m_remoteFormat) ? 0 : -1;
}

int CRectEncoder::SetLocalFormat(const PixelFormat& format, std::uint16_t width, std::uint16_t height)
{
    if (width == 0 || height == 0 || HasZeroMaximum(format))
        return -2;
    // Framebuffer lines are taken to follow each other without padding: 100 pixels of 16 bits make
    // 200 bytes.
    m_nBytesPerLine = width * format.bitsPerPixel / 8;
    m_nFramebufferWidth = width;
    m_nFramebufferHeight = height;
    return SetFormat(m_localFormat, format);
}

int CRectEncoder::SetRemoteFormat(const PixelFormat& format)
{
    if (HasZeroMaximum(format))
        return -2;
    return SetFormat(m_remoteFormat, format);
}

// Just the low byte counts, and a value above 9 falls back to 6: 0x109 gives 9, while 12 gives 6.
void CRectEncoder::SetCompressLevel(unsigned level)
{
    const unsigned low = level & 0xFF;
    m_nCompressLevel = low <= 9 ? static_cast<int>(low) : 6;
}

// Reads the low byte as SetCompressLevel does, but a value above 9 gives -1, which makes
// CTightEncoder do without JPEG.
void CRectEncoder::SetQualityLevel(unsigned level)
{
    const unsigned low = level & 0xFF;
    m_nQualityLevel = low <= 9 ? static_cast<int>(low) : -1;
}

bool CRectEncoder::InsideFramebuffer(int x, int y, int width, int height) const
{
    return x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= m_nFramebufferWidth
        && y + height <= m_nFramebufferHeight;
}

// The order of the checks decides the code: an empty rectangle gives -2 even while the formats are
// missing.
int CRectEncoder::CheckFramebufferRect(const CodecRect& rect) const
{
    if (rect.width == 0 || rect.height == 0)
        return -2;
    if (!FormatsSet())
        return -1;
    if (!InsideFramebuffer(rect.x, rect.y, rect.width, rect.height))
        return -2;
    return 0;
}

int CRectEncoder::Append(const CodecRect& rect, const std::uint8_t* data, int length)
{
    return m_results.Append(rect, data, length) == 0 ? 0 : -1;
}

// Leaves the pool alone, because CTightEncoder falls back to it halfway through a rectangle, when
// earlier results still lie there. The extra 4 bytes hold the encoding number, and the pool's cap
// on a request keeps the length within an int.
int CRectEncoder::PutRaw(const std::uint8_t* framebuffer, const CodecRect& rect)
{
    if (!CanTranslate())
        return -1;
    const std::size_t length
        = std::size_t {rect.width} * rect.height * (OutputFormat().bitsPerPixel / 8) + 4;
    std::uint8_t* block = nullptr;
    if (m_pool->Request(length, &block) != 0)
        return -1;
    WriteEncoding(block, kRaw);
    TranslateRect(framebuffer, block + 4, rect);
    return Append(rect, block, static_cast<int>(length));
}

int CRectEncoder::PutRect(const std::uint8_t* framebuffer, const CodecRect& rect)
{
    const int check = CheckFramebufferRect(rect);
    if (check != 0)
        return check;
    m_pool->Reset();
    return PutRaw(framebuffer, rect);
}

// Chooses the encoding from its arguments: a 0 × 0 rectangle sends the pointer position, a colour
// image gives a rich cursor, and a mask alone gives an X cursor. In the last case mask must point
// to two bitmaps of maskBytes each.
int CRectEncoder::PutCursor(const std::uint8_t* mask, const std::uint8_t* colour, const CodecRect& rect,
                            const CodecPoint& hotSpot)
{
    if (!FormatsSet())
        return -1;
    m_pool->Reset();
    std::uint8_t* block = nullptr;
    if (rect.width == 0 && rect.height == 0) {
        if (m_pool->Request(4, &block) != 0)
            return -1;
        WriteEncoding(block, kPointerPos);
        return Append(rect, block, 4);
    }
    if (!mask || rect.width == 0 || rect.height == 0)
        return -2;
    if (colour && !CanTranslate())
        return -1;
    const std::size_t maskBytes = std::size_t {rect.height} * ((rect.width + 7) / 8);
    const std::size_t pixelBytes = std::size_t {rect.width} * rect.height * (OutputFormat().bitsPerPixel / 8);
    if (m_pool->Request(8 + pixelBytes + 2 * maskBytes, &block) != 0)
        return -1;
    Write16(block + 4, hotSpot.x);
    Write16(block + 6, hotSpot.y);
    if (colour) {
        WriteEncoding(block, kRichCursor);
        // Cursor colour rows are padded to whole 32-bit words.
        const int sourceLine = (rect.width * (m_localFormat.bitsPerPixel / 8) + 3) & ~3;
        m_translator.Translate(m_localFormat, colour, block + 8, sourceLine, rect.width, rect.height);
        std::memcpy(block + 8 + pixelBytes, mask, maskBytes);
        return Append(rect, block, static_cast<int>(8 + pixelBytes + maskBytes));
    }
    WriteEncoding(block, kXCursor);
    static constexpr std::uint8_t kBlackOnWhite[6] = {0, 0, 0, 255, 255, 255};
    std::memcpy(block + 8, kBlackOnWhite, sizeof kBlackOnWhite);
    // The caller has the mask first and the image second, while the wire wants the image first, so
    // the halves trade places.
    std::memcpy(block + 14, mask + maskBytes, maskBytes);
    std::memcpy(block + 14 + maskBytes, mask, maskBytes);
    return Append(rect, block, static_cast<int>(14 + 2 * maskBytes));
}

int CRectEncoder::PutCopy(const CodecPoint& delta, const CodecRect& rect)
{
    const int check = CheckFramebufferRect(rect);
    if (check != 0)
        return check;
    // The wire names the place the pixels come from, not the movement: a target x of 100 with a
    // delta of 30 gives source 70. The 64-bit sums keep an extreme delta from overflowing before
    // the range check.
    const std::int64_t sourceX = std::int64_t {rect.x} - delta.x;
    const std::int64_t sourceY = std::int64_t {rect.y} - delta.y;
    if (sourceX < 0 || sourceY < 0 || sourceX + rect.width > m_nFramebufferWidth
        || sourceY + rect.height > m_nFramebufferHeight)
        return -2;
    m_pool->Reset();
    std::uint8_t* block = nullptr;
    if (m_pool->Request(8, &block) != 0)
        return -1;
    WriteEncoding(block, kCopyRect);
    Write16(block + 4, static_cast<std::int32_t>(sourceX));
    Write16(block + 6, static_cast<std::int32_t>(sourceY));
    return Append(rect, block, 8);
}

int CRectEncoder::PutLastRect()
{
    if (!FormatsSet())
        return -1;
    m_pool->Reset();
    std::uint8_t* block = nullptr;
    if (m_pool->Request(4, &block) != 0)
        return -1;
    WriteEncoding(block, kLastRect);
    return Append(CodecRect {0, 0, 0, 0}, block, 4);
}

int CRectEncoder::GetResult(CodecRect* rect, const std::uint8_t** data, int* length)
{
    return m_results.Pop(rect, data, length);
}
