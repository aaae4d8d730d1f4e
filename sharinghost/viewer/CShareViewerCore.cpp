/*
 * Turns the host's byte stream into a picture, a cursor and replies. Feed collects bytes in a
 * buffer and has ParseOne take whole messages off its front, while m_state decides whether they
 * are read as version, HostInit, HostInfo or ordinary messages, in that order. Rectangles go to
 * the decoder and then to the coverage record; a new format or size passes through ApplyFormat,
 * which carries the picture over. Errors end in Fail, after which no more input is accepted.
 */
#include "CShareViewerCore.h"

#include "WireBytes.h"

#include <cstring>

namespace {

constexpr char kVersion[] = "RFB 005.005\n";
constexpr std::size_t kVersionLength = 12;
constexpr std::int32_t kRawEncoding = 0;
constexpr std::int32_t kCopyRectEncoding = 1;
constexpr std::int32_t kTightEncoding = 7;
constexpr std::int32_t kLastRectEncoding = -224;

using WireBytes::Read16;
using WireBytes::Read32;
using WireBytes::Write16;
using WireBytes::Write32;

// Rounds to nearest by adding half the divisor: 1 of 7 becomes (255 + 3) / 7 = 36. A maximum of 0
// gives 0 instead of a division by zero.
std::uint32_t ScaleTo8(std::uint32_t value, std::uint32_t max)
{
    return max ? (value * 255 + max / 2) / max : 0;
}

// Rounds as well, so a component with a maximum up to 255 survives the trip to 8 bits and back: 36
// with maximum 7 gives (252 + 127) / 255 = 1.
std::uint32_t ScaleFrom8(std::uint32_t value, std::uint32_t max)
{
    return (value * max + 127) / 255;
}

} // namespace

CShareViewerCore::CShareViewerCore(SendFunction send)
    : m_send(std::move(send))
{
}

void CShareViewerCore::Send(const unsigned char* bytes, std::size_t length) const
{
    if (m_send)
        m_send(bytes, length);
}

// Returns -1 so that a caller can fail in one return statement. Nothing here leaves kError again,
// so Error keeps the first reason.
int CShareViewerCore::Fail(const char* why)
{
    m_state = kError;
    m_error = why;
    return -1;
}

int CShareViewerCore::Feed(const unsigned char* bytes, std::size_t length)
{
    if (m_state == kError)
        return -1;
    if (length && !bytes)
        return Fail("null bytes");
    m_nBytes += length;
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
    std::size_t offset = 0;
    int result = 0;
    // A handled message uses at least one byte, so the loop advances, and ParseOne is not called
    // with nothing held, which lets it read the type byte unchecked.
    while (offset < m_buffer.size()) {
        std::size_t used = 0;
        const int parsed = ParseOne(m_buffer.data() + offset, m_buffer.size() - offset, &used);
        if (parsed < 0) {
            result = -1;
            break;
        }
        if (parsed == 1)
            break;
        offset += used;
    }
    // One erase after the loop avoids moving the rest of the buffer for each message. A partial
    // message stays at the front for the next call.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(offset));
    return result;
}

int CShareViewerCore::ApplyFormat(const PixelFormat& format, int width, int height)
{
    // The kept picture survives the change: converted and loaded as one raw rectangle.
    if (width <= 0 || height <= 0 || std::size_t(width) * std::size_t(height) > kMaxScreenPixels)
        return Fail("screen size out of range");
    // Must be taken before SetFormat and the assignments below, because Picture reads the
    // decoder's pixels with the format and size still in force.
    const std::vector<std::uint32_t> picture = m_bFormatSet ? Picture() : std::vector<std::uint32_t>();
    const int oldWidth = m_nWidth;
    const int oldHeight = m_nHeight;
    if (m_decoder.SetFormat(format, width, height) != 0)
        return Fail("unsupported pixel format or screen size");
    m_format = format;
    m_nWidth = width;
    m_nHeight = height;
    const bool hadPicture = m_bFormatSet;
    m_bFormatSet = true;
    // A new screen size is a new screen: the kept picture is not the host's.
    if (!hadPicture || width != oldWidth || height != oldHeight)
        m_coverage.Reset(width, height);
    if (!hadPicture || picture.empty())
        return 0;
    const int bytesPerPixel = format.bitsPerPixel / 8;
    // The four zero bytes in front are the raw encoding number, which precedes the pixels just as
    // in a rectangle from the host.
    std::vector<unsigned char> raw(4 + std::size_t(width) * height * bytesPerPixel, 0);
    unsigned char* out = raw.data() + 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += bytesPerPixel) {
            // Old rows are addressed by the old width: growing from 4x2 to 8x4, pixel (1, 1) comes
            // from index 1 * 4 + 1 = 5. Positions outside the old screen turn black, and a smaller
            // screen cuts off the right and bottom.
            const std::uint32_t rgb = x < oldWidth && y < oldHeight ? picture[std::size_t(y) * oldWidth + x] : 0;
            const std::uint32_t value = ScaleFrom8(rgb >> 16 & 0xFF, format.redMax) << format.redShift
                | ScaleFrom8(rgb >> 8 & 0xFF, format.greenMax) << format.greenShift
                | ScaleFrom8(rgb & 0xFF, format.blueMax) << format.blueShift;
            for (int i = 0; i < bytesPerPixel; ++i) {
                // With 2 bytes a pixel, big-endian order uses shifts 8 then 0, little-endian 0
                // then 8.
                const int shift = format.bigEndian ? 8 * (bytesPerPixel - 1 - i) : 8 * i;
                out[i] = std::uint8_t(value >> shift);
            }
        }
    }
    const CodecRect whole {0, 0, std::uint16_t(width), std::uint16_t(height)};
    // Decoded directly, without NoteArrived, so carried-over pixels do not count as having come
    // from the host.
    if (m_decoder.Decode(whole, raw.data(), raw.size()) != 0)
        return Fail("cannot keep the picture");
    return 0;
}

// Sets `used` only when it returns 0. After a 1 the same message is parsed again from its first
// byte, so a reply or a counter may change only once the whole message is held.
int CShareViewerCore::ParseOne(const unsigned char* p, std::size_t held, std::size_t* used)
{
    switch (m_state) {
    case kWaitVersion:
        if (held < kVersionLength)
            return 1;
        if (std::memcmp(p, kVersion, kVersionLength) != 0)
            return Fail("host is not version 5.5");
        Send(reinterpret_cast<const unsigned char*>(kVersion), kVersionLength);
        m_state = kWaitHostInit;
        *used = kVersionLength;
        return 0;
    case kWaitHostInit: {
        if (held < 24)
            return 1;
        const std::uint32_t nameLength = Read32(p + 20);
        // Checked before waiting for the name, so an excessive length fails at once instead of
        // letting the buffer grow towards it.
        if (nameLength > kMaxNameLength)
            return Fail("host name too long");
        if (held < 24 + std::size_t(nameLength))
            return 1;
        m_hostName.assign(reinterpret_cast<const char*>(p + 24), nameLength);
        const int width = Read16(p);
        const int height = Read16(p + 2);
        if (ApplyFormat(WireBytes::ReadPixelFormat(p + 4), width, height) != 0)
            return -1;
        m_state = kWaitHostInfo;
        *used = 24 + nameLength;
        return 0;
    }
    case kWaitHostInfo: {
        if (held < 4)
            return 1;
        const std::uint16_t count = Read16(p + 2);
        if (count > kMaxInfoEntries)
            return Fail("too many host info entries");
        std::size_t at = 4;
        // Entries vary in length, so they can only be found by walking from the first one, and
        // each new attempt does that again.
        for (std::uint16_t i = 0; i < count; ++i) {
            if (held < at + 8)
                return 1;
            const std::uint32_t key = Read32(p + at);
            const std::uint32_t textLength = Read32(p + at + 4);
            if (textLength > kMaxNameLength)
                return Fail("host info text too long");
            if (held < at + 8 + textLength)
                return 1;
            // Only the first entry is kept. If a later one is still incomplete, the next attempt
            // stores the same values again.
            if (i == 0) {
                m_nInfoKey = key;
                m_infoTitle.assign(reinterpret_cast<const char*>(p + at + 8), textLength);
            }
            at += 8 + textLength;
        }
        m_state = kNormal;
        *used = at;
        return 0;
    }
    case kNormal:
        break;
    case kError:
        return -1;
    }

    const std::uint8_t type = p[0];
    switch (type) {
    case 0: // FramebufferUpdate
        if (held < 4)
            return 1;
        m_nLastLevels = p[1];
        m_nRectsLeft = Read16(p + 2);
        // A count of 0xFFFF leaves the number of rectangles open; such an update ends at a
        // rectangle with the last-rect encoding.
        m_bOpenCount = m_nRectsLeft == 0xFFFF;
        m_bInUpdate = true;
        // No rectangle will come to close an empty update, so it completes here.
        if (m_nRectsLeft == 0) {
            m_bInUpdate = false;
            ++m_nUpdatesCompleted;
        }
        *used = 4;
        break;
    case 4: { // ScreenSizeChanged
        if (held < 6)
            return 1;
        if (ApplyFormat(m_format, Read16(p + 2), Read16(p + 4)) != 0)
            return -1;
        *used = 6;
        break;
    }
    case 30: { // EncodedRect
        if (held < 4)
            return 1;
        // Covers 8 bytes of position and size plus the payload, but not the 4 bytes before them. A
        // length of 14 means a 4-byte encoding, 2 bytes of data and 18 bytes used.
        const std::uint16_t length = Read16(p + 2);
        if (length < 8)
            return Fail("short rectangle");
        if (held < 4 + std::size_t(length))
            return 1;
        if (!m_bInUpdate)
            return Fail("rectangle outside an update");
        const CodecRect rect {Read16(p + 4), Read16(p + 6), Read16(p + 8), Read16(p + 10)};
        const unsigned char* payload = p + 12;
        const std::size_t payloadLength = length - 8u;
        if (payloadLength < 4)
            return Fail("rectangle without encoding");
        if (m_decoder.Decode(rect, payload, payloadLength) != 0)
            return Fail("rectangle does not decode");
        // Comes after the decode so that a rectangle the decoder refused is never marked as
        // arrived.
        NoteArrived(rect, payload, payloadLength);
        const bool last = std::int32_t(Read32(payload)) == kLastRectEncoding;
        // In a counted update each rectangle takes one off, whatever its encoding; in an open one
        // the counter stays untouched.
        if ((m_bOpenCount && last) || (!m_bOpenCount && --m_nRectsLeft == 0)) {
            m_bInUpdate = false;
            ++m_nUpdatesCompleted;
        }
        *used = 4 + length;
        break;
    }
    case 0xE0: // FullScreenFlag
        ++m_nFullScreenFlags;
        *used = 1;
        break;
    case 33: { // HostPixelFormat
        if (held < 20)
            return 1;
        ++m_nPixelFormats;
        // The size stays the same, so ApplyFormat converts the picture and leaves the coverage
        // alone.
        if (ApplyFormat(WireBytes::ReadPixelFormat(p + 4), m_nWidth, m_nHeight) != 0)
            return -1;
        *used = 20;
        break;
    }
    case 34: { // SequenceMark: echoed at once
        if (held < 8)
            return 1;
        // Carries back p[1] and the four bytes at p + 4: 34 5 0 0 0 0 0 9 is answered by 32 5 0 0
        // 0 0 0 9.
        unsigned char ack[8] = {32, p[1], 0, 0, p[4], p[5], p[6], p[7]};
        Send(ack, sizeof ack);
        ++m_nProbes;
        *used = 8;
        break;
    }
    default:
        return Fail("unknown message type");
    }
    // Handshake messages return earlier and incomplete ones return 1, so each ordinary message is
    // listed once, when handled.
    m_types.push_back(type);
    return 0;
}

void CShareViewerCore::NoteArrived(const CodecRect& rect, const unsigned char* payload, std::size_t length)
{
    const std::int32_t encoding = std::int32_t(Read32(payload));
    // Other encodings, such as a cursor's, fall through both branches and mark nothing.
    if (encoding == kRawEncoding || encoding == kTightEncoding) {
        m_coverage.Add(rect.x, rect.y, rect.width, rect.height);
    } else if (encoding == kCopyRectEncoding && length >= 8) {
        // A copy brings the host's pixels only where its source had them.
        if (m_coverage.Covers(Read16(payload + 4), Read16(payload + 6), rect.width, rect.height))
            m_coverage.Add(rect.x, rect.y, rect.width, rect.height);
    }
}

void CShareViewerCore::SendFullScreenRequest()
{
    const unsigned char message[1] = {0xE0};
    Send(message, 1);
}

void CShareViewerCore::SendKeyEvent(std::uint32_t keysym, bool down)
{
    unsigned char message[8] = {4, std::uint8_t(down ? 1 : 0), 0, 0};
    Write32(message + 4, keysym);
    Send(message, sizeof message);
}

void CShareViewerCore::SendPointerEvent(int x, int y, std::uint8_t buttonMask)
{
    unsigned char message[6] = {5, buttonMask};
    // Negative coordinates go out as 0; cut to 16 bits, -1 would otherwise arrive as 65535.
    Write16(message + 2, std::uint32_t(x < 0 ? 0 : x));
    Write16(message + 4, std::uint32_t(y < 0 ? 0 : y));
    Send(message, sizeof message);
}

void CShareViewerCore::SendRestoreWindows(std::uint32_t window)
{
    unsigned char message[8] = {20};
    Write32(message + 4, window);
    Send(message, sizeof message);
}

std::uint32_t CShareViewerCore::PixelRgb(int x, int y) const
{
    const std::uint32_t v = m_decoder.PixelAt(x, y);
    const PixelFormat& f = m_format;
    // The shift binds tighter than the mask. With red at shift 0 and maximum 31, the value 0x001F
    // gives 31, scaled to 255, hence 0xFF0000.
    return ScaleTo8(v >> f.redShift & f.redMax, f.redMax) << 16 | ScaleTo8(v >> f.greenShift & f.greenMax, f.greenMax) << 8
        | ScaleTo8(v >> f.blueShift & f.blueMax, f.blueMax);
}

bool CShareViewerCore::CursorPicture(std::vector<std::uint32_t>* pixels, std::vector<std::uint8_t>* mask, int* width,
                                     int* height, int* hotX, int* hotY) const
{
    const DecodedCursor& cursor = m_decoder.Cursor();
    const PixelFormat& f = m_format;
    const int bytesPerPixel = f.bitsPerPixel / 8;
    const std::size_t count = std::size_t(cursor.width) * std::size_t(cursor.height);
    // Checked before any output is written, so on false the caller's variables keep their values.
    // The size test also keeps the loop below inside cursor.pixels.
    if (!cursor.rich || count == 0 || bytesPerPixel <= 0 || cursor.pixels.size() < count * bytesPerPixel)
        return false;
    pixels->resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < bytesPerPixel; ++b) {
            const int shift = f.bigEndian ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
            v |= std::uint32_t(cursor.pixels[i * bytesPerPixel + b]) << shift;
        }
        (*pixels)[i] = ScaleTo8(v >> f.redShift & f.redMax, f.redMax) << 16
            | ScaleTo8(v >> f.greenShift & f.greenMax, f.greenMax) << 8 | ScaleTo8(v >> f.blueShift & f.blueMax, f.blueMax);
    }
    *mask = cursor.mask;
    *width = cursor.width;
    *height = cursor.height;
    *hotX = cursor.hotX;
    *hotY = cursor.hotY;
    return true;
}

std::vector<std::uint32_t> CShareViewerCore::Picture() const
{
    std::vector<std::uint32_t> picture(std::size_t(m_nWidth) * m_nHeight);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            picture[std::size_t(y) * m_nWidth + x] = PixelRgb(x, y);
    return picture;
}
