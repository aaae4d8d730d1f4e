/*
 * Decodes screen updates of the RFB remote framebuffer protocol into a framebuffer held in the
 * client's pixel format, and keeps the cursor, pointer position and last-rectangle mark that
 * arrive the same way. SetFormat must succeed first; Decode then reads the encoding number and
 * hands the rest to one handler, which returns 0 when done, -1 for malformed data and -2 for a
 * rectangle that does not fit. All input goes through Reader, and bytes left over make a result
 * fail. Tight data shares four zlib streams that live on from one result to the next, so results
 * must be decoded in order and none left out.
 */
#include "CTightDecoder.h"

#include "PixelBytes.h"
#include "QuenroEncodings.h"
#include "TightCompactLength.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace QuenroEncodings;

// Screens beyond this many pixels are refused rather than allocated.
constexpr std::size_t kMaxScreenPixels = std::size_t {16384} * 16384;

// Accepts whole-byte depths with true colour only, as pixels are built from shifts and maxima and
// not from a colour map. A maximum of 0 would leave that colour without any bits.
bool Supported(const PixelFormat& f)
{
    return (f.bitsPerPixel == 8 || f.bitsPerPixel == 16 || f.bitsPerPixel == 32) && f.trueColour && f.redMax
        && f.greenMax && f.blueMax;
}

} // namespace

// Bounds-checked reading of one result.
class CTightDecoder::Reader {
public:
    Reader(const std::uint8_t* data, std::size_t length)
        : m_data(data)
        , m_length(length)
    {
    }
    // Subtracts from the length instead of adding n to the position, since the sum could wrap for
    // a huge n and look small enough.
    bool Has(std::size_t n) const { return m_length - m_pos >= n; }
    // Returns a pointer into the caller's data without copying, so it lasts only as long as that
    // data. When too little is left it returns null and the position stays where it was.
    const std::uint8_t* Take(std::size_t n)
    {
        if (!Has(n))
            return nullptr;
        const std::uint8_t* at = m_data + m_pos;
        m_pos += n;
        return at;
    }
    bool Byte(std::uint8_t* out)
    {
        const std::uint8_t* at = Take(1);
        if (at)
            *out = *at;
        return at != nullptr;
    }
    // The high byte comes first: 01 02 gives 258. On failure out is left untouched.
    bool Word(int* out)
    {
        const std::uint8_t* at = Take(2);
        if (at)
            *out = (at[0] << 8) | at[1];
        return at != nullptr;
    }
    bool CompactLength(std::uint32_t* out)
    {
        // Read reports how many bytes the length itself took. Zero means it could not be read and
        // leaves the position unchanged.
        const int used = TightCompactLength::Read(m_data + m_pos, m_length - m_pos, out);
        m_pos += static_cast<std::size_t>(used);
        return used > 0;
    }
    bool AtEnd() const { return m_pos == m_length; }

private:
    const std::uint8_t* m_data;
    std::size_t m_length;
    std::size_t m_pos = 0;
};

CTightDecoder::CTightDecoder()
{
    // Only clears the structures. TakeData calls inflateInit when a stream is first needed, and
    // m_bStreamReady records which ones zlib has set up.
    for (z_stream& stream : m_streams)
        stream = z_stream {};
}

CTightDecoder::~CTightDecoder()
{
    for (int i = 0; i < 4; ++i) {
        if (m_bStreamReady[i])
            inflateEnd(&m_streams[i]);
    }
}

// Every check comes before the first assignment, so a refused format returns -2 with the previous
// format, picture and streams still in use. An accepted one starts over with a zeroed framebuffer
// and fresh streams.
int CTightDecoder::SetFormat(const PixelFormat& format, int width, int height)
{
    // The pixel limit is needed beside the limit per side: 65535 x 4096 is 268,431,360 pixels and
    // passes, while 65535 x 4097 is 268,496,895 and is refused.
    if (!Supported(format) || width <= 0 || height <= 0 || width > 65535 || height > 65535
        || static_cast<std::size_t>(width) * height > kMaxScreenPixels)
        return -2;
    m_format = format;
    m_nWidth = width;
    m_nHeight = height;
    m_bPacked24 = IsPacked24(format);
    // Tight drops the unused byte of a packed 32-bit pixel, so its pixels may be shorter on the
    // wire than in the framebuffer. Lengths of Tight data must use this size, framebuffer offsets
    // BytesPerPixel().
    m_nTightPixelBytes = m_bPacked24 ? 3 : format.bitsPerPixel / 8;
    m_framebuffer.assign(static_cast<std::size_t>(width) * height * BytesPerPixel(), 0);
    ResetStreams();
    return 0;
}

// Clearing the flag makes TakeData set the stream up again with an empty dictionary. inflateEnd
// runs only for streams that were set up.
void CTightDecoder::ResetStreams()
{
    for (int i = 0; i < 4; ++i) {
        if (m_bStreamReady[i])
            inflateEnd(&m_streams[i]);
        m_bStreamReady[i] = false;
    }
}

std::uint32_t CTightDecoder::PixelAt(int x, int y) const
{
    const std::size_t offset = (static_cast<std::size_t>(y) * m_nWidth + x) * BytesPerPixel();
    return PixelBytes::LoadOrdered(m_framebuffer.data() + offset, BytesPerPixel(), m_format.bigEndian);
}

// Does no bounds check of its own. The drawing handlers rely on Decode having passed their
// rectangle through Inside.
void CTightDecoder::StoreValue(int x, int y, std::uint32_t value)
{
    const std::size_t offset = (static_cast<std::size_t>(y) * m_nWidth + x) * BytesPerPixel();
    PixelBytes::StoreOrdered(m_framebuffer.data() + offset, value, BytesPerPixel(), m_format.bigEndian);
}

std::uint32_t CTightDecoder::ReadTightPixel(const std::uint8_t* in) const
{
    // Packed pixels come as red, green, blue whatever the byte order of the format, so they are
    // placed by the shifts: with shifts 16, 8 and 0 the bytes 11 22 33 become 0x112233.
    if (m_bPacked24) {
        return (std::uint32_t {in[0]} << m_format.redShift) | (std::uint32_t {in[1]} << m_format.greenShift)
            | (std::uint32_t {in[2]} << m_format.blueShift);
    }
    return PixelBytes::LoadOrdered(in, BytesPerPixel(), m_format.bigEndian);
}

bool CTightDecoder::Inside(const CodecRect& rect) const
{
    // The sums are computed as int, so 65000 + 1000 is 66000 and fails the comparison instead of
    // wrapping at 16 bits. Empty rectangles are refused too.
    return rect.width > 0 && rect.height > 0 && rect.x + rect.width <= m_nWidth && rect.y + rect.height <= m_nHeight;
}

int CTightDecoder::Decode(const CodecRect& rect, const std::uint8_t* data, std::size_t length)
{
    // Supported lets no format with a depth of 0 through, so 0 means that none has been accepted
    // yet.
    if (m_format.bitsPerPixel == 0)
        return -2;
    Reader in(data, length);
    const std::uint8_t* head = in.Take(4);
    if (!head)
        return -1;
    // The number is signed because RFB gives its pseudo-encodings negative values: FF FF FF 11 is
    // -239.
    const auto encoding = static_cast<std::int32_t>((std::uint32_t {head[0]} << 24) | (std::uint32_t {head[1]} << 16)
                                                    | (std::uint32_t {head[2]} << 8) | head[3]);
    // Only the encodings that draw need a rectangle inside the screen. For a cursor the rectangle
    // carries the size of its image, and for a pointer position x and y are the message itself.
    switch (encoding) {
    case kRaw: return Inside(rect) ? DecodeRaw(rect, in) : -2;
    case kCopyRect: return Inside(rect) ? DecodeCopy(rect, in) : -2;
    case kTight: return Inside(rect) ? DecodeTight(rect, in) : -2;
    case kRichCursor: return DecodeRichCursor(rect, in);
    case kXCursor: return DecodeXCursor(rect, in);
    case kPointerPos:
        m_nPointerX = rect.x;
        m_nPointerY = rect.y;
        return in.AtEnd() ? 0 : -1;
    case kLastRect:
        m_bLastRect = true;
        return in.AtEnd() ? 0 : -1;
    default: return -1;
    }
}

int CTightDecoder::DecodeRaw(const CodecRect& rect, Reader& in)
{
    const std::size_t rowBytes = std::size_t {rect.width} * BytesPerPixel();
    // The data must hold exactly the rectangle's rows with no padding: 10 x 4 pixels of 4 bytes
    // are 160 bytes. This is settled before the framebuffer is touched.
    const std::uint8_t* pixels = in.Take(rowBytes * rect.height);
    if (!pixels || !in.AtEnd())
        return -1;
    for (int row = 0; row < rect.height; ++row) {
        std::memcpy(m_framebuffer.data() + ((std::size_t {rect.y} + row) * m_nWidth + rect.x) * BytesPerPixel(),
                    pixels + row * rowBytes, rowBytes);
    }
    return 0;
}

int CTightDecoder::DecodeCopy(const CodecRect& rect, Reader& in)
{
    int sourceX = 0;
    int sourceY = 0;
    if (!in.Word(&sourceX) || !in.Word(&sourceY) || !in.AtEnd())
        return -1;
    // The data names only the top left corner of the source; its size is that of the target.
    // Decode has checked the target alone, so the source needs its own Inside check.
    const CodecRect source {static_cast<std::uint16_t>(sourceX), static_cast<std::uint16_t>(sourceY), rect.width,
                            rect.height};
    if (!Inside(source))
        return -2;
    const std::size_t rowBytes = std::size_t {rect.width} * BytesPerPixel();
    // Source and target may overlap, so the source is copied out in full first. Moving an area
    // down by one row directly would overwrite row 1 with row 0 before row 1 had been read.
    std::vector<std::uint8_t> copy(rowBytes * rect.height);
    for (int row = 0; row < rect.height; ++row) {
        std::memcpy(copy.data() + row * rowBytes,
                    m_framebuffer.data() + ((std::size_t {source.y} + row) * m_nWidth + source.x) * BytesPerPixel(),
                    rowBytes);
    }
    for (int row = 0; row < rect.height; ++row) {
        std::memcpy(m_framebuffer.data() + ((std::size_t {rect.y} + row) * m_nWidth + rect.x) * BytesPerPixel(),
                    copy.data() + row * rowBytes, rowBytes);
    }
    return 0;
}

int CTightDecoder::DecodeRichCursor(const CodecRect& rect, Reader& in)
{
    int hotX = 0;
    int hotY = 0;
    if (!in.Word(&hotX) || !in.Word(&hotY))
        return -1;
    const std::size_t pixelBytes = std::size_t {rect.width} * rect.height * BytesPerPixel();
    // The mask has one bit per pixel and each row is filled up to a whole byte: a width of 17
    // takes 3 bytes, so ten rows take 30.
    const std::size_t maskBytes = std::size_t {rect.height} * ((rect.width + 7) / 8);
    const std::uint8_t* pixels = in.Take(pixelBytes);
    const std::uint8_t* mask = in.Take(maskBytes);
    if (!pixels || !mask || !in.AtEnd())
        return -1;
    // Replaced only after everything has been read, so a malformed result leaves the previous
    // cursor in place. The fresh object also drops the data of the other cursor kind.
    m_cursor = DecodedCursor {};
    m_cursor.rich = true;
    m_cursor.hotX = hotX;
    m_cursor.hotY = hotY;
    m_cursor.width = rect.width;
    m_cursor.height = rect.height;
    m_cursor.pixels.assign(pixels, pixels + pixelBytes);
    m_cursor.mask.assign(mask, mask + maskBytes);
    return 0;
}

int CTightDecoder::DecodeXCursor(const CodecRect& rect, Reader& in)
{
    int hotX = 0;
    int hotY = 0;
    if (!in.Word(&hotX) || !in.Word(&hotY))
        return -1;
    const std::size_t maskBytes = std::size_t {rect.height} * ((rect.width + 7) / 8);
    // Two colours of three bytes each, foreground first, then a bitmap and a mask of the same
    // size. A failed Take does not move the position and a later one may still succeed, so all
    // three pointers are tested.
    const std::uint8_t* colours = in.Take(6);
    const std::uint8_t* bitmap = in.Take(maskBytes);
    const std::uint8_t* mask = in.Take(maskBytes);
    if (!colours || !bitmap || !mask || !in.AtEnd())
        return -1;
    m_cursor = DecodedCursor {};
    m_cursor.hotX = hotX;
    m_cursor.hotY = hotY;
    m_cursor.width = rect.width;
    m_cursor.height = rect.height;
    std::memcpy(m_cursor.foreground, colours, 3);
    std::memcpy(m_cursor.background, colours + 3, 3);
    m_cursor.bitmap.assign(bitmap, bitmap + maskBytes);
    m_cursor.mask.assign(mask, mask + maskBytes);
    return 0;
}

// Yields rawLength bytes of pixel data or null. The result points either into the input or into
// m_inflated, which the next inflating call overwrites, so it must be used up before then.
const std::uint8_t* CTightDecoder::TakeData(Reader& in, int stream, std::size_t rawLength)
{
    // Short data is sent uncompressed and without a length in front, and it leaves the zlib stream
    // untouched.
    if (rawLength < kTightMinCompress)
        return in.Take(rawLength);
    std::uint32_t compressed = 0;
    if (!in.CompactLength(&compressed))
        return nullptr;
    const std::uint8_t* source = in.Take(compressed);
    if (!source)
        return nullptr;
    z_stream& z = m_streams[stream];
    if (!m_bStreamReady[stream]) {
        z = z_stream {};
        if (inflateInit(&z) != Z_OK)
            return nullptr;
        m_bStreamReady[stream] = true;
    }
    // One spare byte shows a result that inflates to more than it should.
    m_inflated.resize(rawLength + 1);
    z.next_in = const_cast<std::uint8_t*>(source);
    z.avail_in = compressed;
    z.next_out = m_inflated.data();
    z.avail_out = static_cast<uInt>(rawLength + 1);
    const int status = inflate(&z, Z_SYNC_FLUSH);
    // Exactly one byte of output must remain. For a rawLength of 300, 301 bytes are offered: none
    // left means too much data, two or more left means too little. All input must be used as well,
    // or the stream would be out of step for the next result. Z_BUF_ERROR only says that no
    // further progress was possible. Z_STREAM_END is refused, as the stream has to stay open for
    // later results.
    if ((status != Z_OK && status != Z_BUF_ERROR) || z.avail_in != 0 || z.avail_out != 1)
        return nullptr;
    return m_inflated.data();
}

int CTightDecoder::DecodeTight(const CodecRect& rect, Reader& in)
{
    std::uint8_t control = 0;
    if (!in.Byte(&control))
        return -1;
    // The low four bits each reset one stream, the high four give the kind. Resets come first
    // because they apply to every kind, also to a fill or a JPEG that uses no stream. Control 0x62
    // resets stream 1 and then reads with kind 6 from stream 2.
    for (int i = 0; i < 4; ++i) {
        if ((control >> i) & 1) {
            if (m_bStreamReady[i])
                inflateEnd(&m_streams[i]);
            m_bStreamReady[i] = false;
        }
    }
    const int kind = control >> 4;
    const int w = rect.width;
    const int h = rect.height;
    if (kind == kTightFill) {
        const std::uint8_t* pixel = in.Take(m_nTightPixelBytes);
        if (!pixel || !in.AtEnd())
            return -1;
        const std::uint32_t value = ReadTightPixel(pixel);
        // Only the first row is built pixel by pixel; the rows below are copies of it, so it has
        // to be complete before the memcpy loop starts.
        for (int x = rect.x; x < rect.x + w; ++x)
            StoreValue(x, rect.y, value);
        const std::size_t rowBytes = static_cast<std::size_t>(w) * BytesPerPixel();
        const std::uint8_t* first = m_framebuffer.data() + (std::size_t {rect.y} * m_nWidth + rect.x) * BytesPerPixel();
        for (int y = rect.y + 1; y < rect.y + h; ++y)
            std::memcpy(m_framebuffer.data() + (static_cast<std::size_t>(y) * m_nWidth + rect.x) * BytesPerPixel(), first,
                        rowBytes);
        return 0;
    }
    if (kind == kTightJpeg)
        return DecodeJpeg(rect, in);
    if (kind > kTightJpeg)
        return -1;
    const int stream = kind & 3;
    // Stays 0 when no filter byte follows, which leads to the plain copy at the end.
    std::uint8_t filter = 0;
    if ((kind & kTightFilterFollows) && !in.Byte(&filter))
        return -1;
    const std::size_t pixels = std::size_t {rect.width} * rect.height;
    if (filter == kTightPaletteFilter) {
        std::uint8_t countByte = 0;
        if (!in.Byte(&countByte))
            return -1;
        // The byte holds the count less one, so 0 means one colour and 255 means 256. The count
        // can therefore never exceed the values array.
        const int colours = countByte + 1;
        const std::uint8_t* palette = in.Take(static_cast<std::size_t>(colours) * m_nTightPixelBytes);
        if (!palette)
            return -1;
        std::uint32_t values[256];
        for (int i = 0; i < colours; ++i)
            values[i] = ReadTightPixel(palette + i * m_nTightPixelBytes);
        const int rowBytes = (w + 7) / 8;
        // With two colours each pixel is one bit and rows are filled up to whole bytes; otherwise
        // each pixel is one index byte. A 10 x 4 rectangle takes 8 bytes in the first case and 40
        // in the second.
        const std::size_t rawLength = colours == 2 ? std::size_t {rect.height} * rowBytes : pixels;
        const std::uint8_t* data = TakeData(in, stream, rawLength);
        if (!data || !in.AtEnd())
            return -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int index = 0;
                // The leftmost pixel is the highest bit: x = 9 reads byte 1 of the row, shifted
                // right by 6.
                if (colours == 2)
                    index = (data[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                else
                    index = data[y * w + x];
                // An index byte can name an entry beyond the palette, such as 200 with five
                // colours, whose slot in values was never filled.
                if (index >= colours)
                    return -1;
                StoreValue(rect.x + x, rect.y + y, values[index]);
            }
        }
        return 0;
    }
    if (filter > kTightGradientFilter)
        return -1;
    const std::uint8_t* data = TakeData(in, stream, pixels * m_nTightPixelBytes);
    if (!data || !in.AtEnd())
        return -1;
    if (filter == kTightGradientFilter) {
        Unfilter(rect, data);
        return 0;
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * w * m_nTightPixelBytes;
        if (!m_bPacked24) {
            // Unpacked pixels travel exactly as the screen keeps them.
            std::memcpy(m_framebuffer.data() + ((std::size_t {rect.y} + y) * m_nWidth + rect.x) * BytesPerPixel(), row,
                        static_cast<std::size_t>(w) * BytesPerPixel());
            continue;
        }
        for (int x = 0; x < w; ++x)
            StoreValue(rect.x + x, rect.y + y, ReadTightPixel(row + static_cast<std::size_t>(x) * 3));
    }
    return 0;
}

// Undoes the gradient filter, which sends each colour as its difference from a prediction: left
// plus above minus upper left. With 200, 100 and 50 the prediction is 250, and a difference of 10
// gives 260, which the mask turns into 4. m_previousRow holds the unmasked colours of the row
// above and starts at zero, as do the neighbours left of each row.
void CTightDecoder::Unfilter(const CodecRect& rect, const std::uint8_t* data)
{
    const int w = rect.width;
    m_previousRow.assign(static_cast<std::size_t>(w) * 3, 0);
    int* previous = m_previousRow.data();
    const int max[3] = {m_bPacked24 ? 255 : m_format.redMax, m_bPacked24 ? 255 : m_format.greenMax,
                        m_bPacked24 ? 255 : m_format.blueMax};
    const int shift[3] = {m_format.redShift, m_format.greenShift, m_format.blueShift};
    for (int y = 0; y < rect.height; ++y) {
        int upper[3] = {0, 0, 0};
        int here[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* at = data + (static_cast<std::size_t>(y) * w + x) * m_nTightPixelBytes;
            const std::uint32_t filtered
                = m_bPacked24 ? 0 : PixelBytes::LoadOrdered(at, BytesPerPixel(), m_format.bigEndian);
            std::uint32_t value = 0;
            for (int c = 0; c < 3; ++c) {
                // Both neighbours must be saved before the lines below replace them: upper[c]
                // still belongs to the column on the left, and previous still holds the row above
                // until here[c] is written into it.
                const int upperLeft = upper[c];
                const int left = here[c];
                upper[c] = previous[x * 3 + c];
                const int prediction = std::clamp(left + upper[c] - upperLeft, 0, max[c]);
                const int difference = m_bPacked24 ? at[c] : static_cast<int>((filtered >> shift[c]) & max[c]);
                // The mask makes the sum wrap as the filter expects, because a maximum such as 31,
                // 63 or 255 has all its bits set.
                here[c] = (difference + prediction) & max[c];
                previous[x * 3 + c] = here[c];
                value |= static_cast<std::uint32_t>(here[c]) << shift[c];
            }
            StoreValue(rect.x + x, rect.y + y, value);
        }
    }
}

int CTightDecoder::DecodeJpeg(const CodecRect& rect, Reader& in)
{
    std::uint32_t length = 0;
    if (!in.CompactLength(&length))
        return -1;
    const std::uint8_t* jpeg = in.Take(length);
    if (!jpeg || !in.AtEnd())
        return -1;
    // Width and height are passed along because the loops below take three bytes from m_rgb for
    // each pixel of the rectangle.
    if (!m_jpeg.Decompress(jpeg, length, rect.width, rect.height, m_rgb))
        return -1;
    const std::uint32_t max[3] = {m_format.redMax, m_format.greenMax, m_format.blueMax};
    const int shift[3] = {m_format.redShift, m_format.greenShift, m_format.blueShift};
    const std::uint8_t* rgb = m_rgb.data();
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            std::uint32_t value = 0;
            if (m_bPacked24) {
                value = (std::uint32_t {rgb[0]} << shift[0]) | (std::uint32_t {rgb[1]} << shift[1])
                    | (std::uint32_t {rgb[2]} << shift[2]);
                rgb += 3;
            } else {
                // Scales 0..255 to the colour's own range, and the 127 rounds to the nearest step:
                // with a maximum of 31, 128 gives 4095 / 255 = 16 and 255 gives 31.
                for (int c = 0; c < 3; ++c)
                    value |= ((*rgb++ * max[c] + 127) / 255) << shift[c];
            }
            StoreValue(rect.x + x, rect.y + y, value);
        }
    }
    return 0;
}
