/*
 * Cuts a rectangle into pieces and sends each in the Tight form that suits its colours. PutRect
 * hands over to EncodeRect, which looks for large solid areas, sends them as fills and recurses
 * into what surrounds them; the rest goes through SendSimply to SendSubrect. There the colours are
 * counted and one sender is picked, with Raw as the fallback. The senders share the work buffer,
 * the pool and four deflate streams that persist between calls, so results must reach the viewer
 * in the order they were queued.
 */
#include "CTightEncoder.h"

#include "PixelBytes.h"
#include "QuenroEncodings.h"
#include "TightCompactLength.h"
#include "TightSmoothness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Rectangles below this many pixels are sent without looking for solid areas.
constexpr int kSearchMinArea = 4096;
// A solid area smaller than this is not worth cutting the rectangle for.
constexpr int kSolidMinArea = 2048;
constexpr std::size_t kMinCompressBytes = QuenroEncodings::kTightMinCompress;
// Headers are built in front of the data, which start this far into a block.
constexpr std::size_t kDataOffset = 200;
// JPEG is worth it for palettes only above this many colours.
constexpr int kJpegMinColours = 96;

constexpr std::uint8_t kTightEncoding[4] = {0x00, 0x00, 0x00, 0x07};
constexpr std::uint8_t kFillControl = QuenroEncodings::kTightFill << 4;
constexpr std::uint8_t kJpegControl = QuenroEncodings::kTightJpeg << 4;
constexpr std::uint8_t kFullColourControl = 0x00;
// The upper four bits hold the stream number plus a flag, 0x40, for a filter byte that follows:
// 0x50 is stream 1, 0x60 stream 2 and 0x70 stream 3. The lower four bits stay clear for the reset
// bits SendCompressed adds.
constexpr std::uint8_t kMonoControl = 0x50;
constexpr std::uint8_t kIndexedControl = 0x60;
constexpr std::uint8_t kGradientControl = 0x70;
constexpr std::uint8_t kPaletteFilter = QuenroEncodings::kTightPaletteFilter;
constexpr std::uint8_t kGradientFilter = QuenroEncodings::kTightGradientFilter;

template <typename P>
P At(const std::uint8_t* buffer, int i)
{
    return PixelBytes::Load<P>(buffer + static_cast<std::size_t>(i) * sizeof(P));
}

// A rectangle's pixels read row after row as one sequence, from the framebuffer
// or the work buffer alike.
template <typename P>
class PixelWalk {
public:
    // The pitch is in bytes, the width in pixels. For 10 × 4 pixels of 16 bits with a pitch of 20
    // the walk treats the area as one row of 40. Pixel must not be called once w × h pixels have
    // been passed, so callers test their own count first.
    PixelWalk(const std::uint8_t* first, int pitch, int w, int h)
        : m_first(first)
        , m_pitch(static_cast<std::size_t>(pitch))
        // Rows that follow each other directly read as one long row.
        , m_width(static_cast<std::size_t>(pitch) == static_cast<std::size_t>(w) * sizeof(P) ? w * h : w)
    {
    }
    P Pixel() const { return PixelBytes::Load<P>(m_first + m_row + static_cast<std::size_t>(m_column) * sizeof(P)); }
    void Next()
    {
        if (++m_column == m_width) {
            m_column = 0;
            m_row += m_pitch;
        }
    }

private:
    const std::uint8_t* m_first;
    std::size_t m_pitch;
    int m_width;
    std::size_t m_row = 0;
    int m_column = 0;
};

// Returns 1 for a single colour, 2 with background and foreground set, the palette's count for
// more, or 0 when the colours exceed maxColours. Solid and two-colour areas are settled without
// touching the palette. With 8-bit pixels a third colour gives 0 at once, as an index would be no
// shorter than the pixel.
template <typename P>
int CountColoursOf(const std::uint8_t* pixels, int pitch, int w, int h, int maxColours, TightPalette& palette,
                   std::uint32_t* background, std::uint32_t* foreground)
{
    const int n = w * h;
    PixelWalk<P> walk(pixels, pitch, w, h);
    const P c0 = walk.Pixel();
    int i = 1;
    walk.Next();
    while (i < n && walk.Pixel() == c0) {
        ++i;
        walk.Next();
    }
    if (i >= n)
        return 1;
    if (maxColours < 2)
        return 0;
    int n0 = i;
    const P c1 = walk.Pixel();
    int n1 = 0; // the first c1 is not counted
    // Since the first c1 is left out of n1, the test n1 < n0 below gives a tie to c0. For A A B B
    // the counts are n0 = 2 and n1 = 1, so A becomes the background; for A B B they are 1 and 1,
    // and B does.
    for (++i, walk.Next(); i < n; ++i, walk.Next()) {
        const P c = walk.Pixel();
        if (c == c0)
            ++n0;
        else if (c == c1)
            ++n1;
        else
            break;
    }
    if (i >= n) {
        *background = n1 < n0 ? c0 : c1;
        *foreground = n1 < n0 ? c1 : c0;
        return 2;
    }
    if constexpr (sizeof(P) == 1) {
        return 0;
    } else {
        // The walk stands on the third colour here, so the two known colours go in with their
        // counts and the loop carries on from this pixel. Whole runs are inserted at once, which
        // saves a palette lookup per pixel.
        palette.Reset(maxColours);
        palette.Insert(c0, n0);
        palette.Insert(c1, n1);
        while (i < n) {
            const P c = walk.Pixel();
            int run = 1;
            walk.Next();
            while (i + run < n && walk.Pixel() == c) {
                ++run;
                walk.Next();
            }
            if (!palette.Insert(c, run))
                return 0;
            i += run;
        }
        palette.Order();
        return palette.Count();
    }
}

// Packs pixels to one bit each, highest bit first, with 1 for any pixel that is not the
// background. Rows start on a new byte: 10 pixels take 2 bytes, the second using just its top two
// bits. The bitmap overwrites its own source, which works because up to eight pixels are read
// before their byte is stored, so writing never overtakes reading.
template <typename P>
int BuildMonoBitmap(std::uint8_t* buffer, int w, int h, std::uint32_t background)
{
    const int rowBytes = (w + 7) / 8;
    int pixel = 0;
    for (int row = 0; row < h; ++row) {
        std::uint8_t* out = buffer + static_cast<std::size_t>(row) * rowBytes;
        for (int x = 0; x < w; x += 8) {
            std::uint8_t bits = 0;
            for (int b = 0; b < 8 && x + b < w; ++b, ++pixel) {
                if (At<P>(buffer, pixel) != background)
                    bits |= static_cast<std::uint8_t>(0x80 >> b);
            }
            out[x / 8] = bits;
        }
    }
    return rowBytes * h;
}

// Replaces each pixel by its palette index within the same buffer. An index takes one byte and a
// pixel at least two, so the write position stays behind the pixels still to be read. The last
// colour and its index are remembered, so a run costs one lookup.
template <typename P>
void BuildIndices(std::uint8_t* buffer, int n, const TightPalette& palette)
{
    P last = At<P>(buffer, 0);
    int index = palette.IndexOf(last);
    for (int i = 0; i < n; ++i) {
        const P c = At<P>(buffer, i);
        if (c != last) {
            last = c;
            index = palette.IndexOf(c);
        }
        buffer[i] = static_cast<std::uint8_t>(index);
    }
}

// Replaces each colour component by its difference from left + upper - upperLeft, clamped to the
// component's range. With left 10, upper 20 and upperLeft 15 the prediction is 15, so a value of
// 17 is stored as 2. A negative difference wraps within the mask: -2 with a maximum of 31 becomes
// 30. The caller passes previous zeroed, so the first row is predicted from zeros above.
template <typename P>
void FilterGradientOf(std::uint8_t* buffer, int w, int h, const PixelFormat& format, bool swap, int* previous)
{
    const std::uint32_t max[3] = {format.redMax, format.greenMax, format.blueMax};
    const int shift[3] = {format.redShift, format.greenShift, format.blueShift};
    for (int row = 0; row < h; ++row) {
        int upper[3] = {0, 0, 0};
        int here[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x) {
            std::uint8_t* at = buffer + (static_cast<std::size_t>(row) * w + x) * sizeof(P);
            P p = PixelBytes::Load<P>(at);
            if (swap)
                p = PixelBytes::Swap(p);
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                const int upperLeft = upper[c];
                const int left = here[c];
                // The order matters: upper still holds the pixel above the left neighbour until it
                // is overwritten, and previous must be read before it takes the current value for
                // the next row.
                upper[c] = previous[x * 3 + c];
                here[c] = static_cast<int>((p >> shift[c]) & max[c]);
                previous[x * 3 + c] = here[c];
                const int prediction = std::clamp(left + upper[c] - upperLeft, 0, static_cast<int>(max[c]));
                out |= (static_cast<std::uint32_t>(here[c] - prediction) & max[c]) << shift[c];
            }
            P value = static_cast<P>(out);
            if (swap)
                value = PixelBytes::Swap(value);
            PixelBytes::Store<P>(at, value);
        }
    }
}

// Scales each component to the range 0 to 255: with a maximum of 31, a value of 16 gives 16 × 255
// / 31 = 131 and 31 gives 255.
template <typename P>
void ToRgbRows(const std::uint8_t* buffer, int n, const PixelFormat& format, bool swap, std::uint8_t* rgb)
{
    const std::uint32_t max[3] = {format.redMax, format.greenMax, format.blueMax};
    const int shift[3] = {format.redShift, format.greenShift, format.blueShift};
    for (int i = 0; i < n; ++i) {
        P p = At<P>(buffer, i);
        if (swap)
            p = PixelBytes::Swap(p);
        for (int c = 0; c < 3; ++c)
            *rgb++ = static_cast<std::uint8_t>(((p >> shift[c]) & max[c]) * 255 / max[c]);
    }
}

// Pairs component shifts, as PackedShifts returns them, with the byte order they produce in memory
// on a little-endian host. Shifts 16, 8, 0 put blue in the lowest byte, hence BGRX.
struct PackedLayout {
    int red;
    int green;
    int blue;
    JpegCompressor::Layout layout;
};

// Packed pixels whose bytes already sit in an order libjpeg reads directly.
constexpr PackedLayout kPackedLayouts[] = {
    {16, 8, 0, JpegCompressor::Layout::BGRX},
    {0, 8, 16, JpegCompressor::Layout::RGBX},
    {24, 16, 8, JpegCompressor::Layout::XBGR},
    {8, 16, 24, JpegCompressor::Layout::XRGB},
};

} // namespace

int CTightEncoder::Init()
{
    return CRectEncoder::Init();
}

// Answers 0 for large rectangles, because the search for solid areas makes the number depend on
// the pixels. Smaller ones follow the same cut as SendSimply. With an area limit of 1000 and a
// width limit of 100, a 150 × 20 rectangle gives pieces of 10 rows, so 2 × 2 = 4.
int CTightEncoder::NumCodecRects(const CodecRect& rect, int* count)
{
    const int w = rect.width;
    const int h = rect.height;
    // The rectangle is not checked against the screen here, so its area may exceed an int.
    if (static_cast<long long>(w) * h >= kSearchMinArea) {
        *count = 0;
        return 0;
    }
    const int area = CompressRow().maxRectArea;
    const int width = CompressRow().maxRectWidth;
    if (w <= width && w * h <= area)
        *count = 1;
    else
        *count = ((h - 1) / (area / std::min(w, width)) + 1) * ((w - 1) / width + 1);
    return 0;
}

// Starts all four streams afresh on this side and marks all four for reset, so that the viewer's
// inflate state follows with the next compressed result.
int CTightEncoder::SetStreamHead()
{
    for (DeflateStream& stream : m_streams)
        stream.End();
    m_nResetBits = 0x0F;
    return 0;
}

// The pool is reset here and not in EncodeRect, which calls itself and would otherwise take back
// the results of its earlier pieces.
int CTightEncoder::PutRect(const std::uint8_t* framebuffer, const CodecRect& rect)
{
    const int check = CheckFramebufferRect(rect);
    if (check != 0)
        return check;
    if (!CanTranslate())
        return -1;
    m_pool->Reset();
    m_framebuffer = framebuffer;
    return EncodeRect(rect.x, rect.y, rect.width, rect.height);
}

// Scans the rectangle in 16 × 16 tiles for a solid one, grows it, and sends it as one fill if it
// is big enough. What lies around it is encoded by recursion, and the call ends there. Without
// such an area the whole goes to SendSimply.
int CTightEncoder::EncodeRect(int x, int y, int w, int h)
{
    if (!CanTranslate())
        return -1;
    // Room for the largest piece the level allows. SendSimply keeps its pieces within that area,
    // so the senders can translate into the buffer without a size check. A level with larger
    // pieces makes it grow on the next call.
    const std::size_t needed = static_cast<std::size_t>(PixelBytes()) * CompressRow().maxRectArea;
    if (m_nWorkBufferSize < needed) {
        m_workBuffer.reset();
        m_nWorkBufferSize = 0;
        m_workBuffer.reset(new (std::nothrow) std::uint8_t[needed + 1]);
        if (!m_workBuffer)
            return PutRaw(m_framebuffer, CodecRect {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                                                    static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)});
        m_nWorkBufferSize = needed + 1;
    }
    m_bPacked24 = IsPacked24(OutputFormat());
    if (w * h < kSearchMinArea) {
        SendSimply(x, y, w, h);
        return 0;
    }
    const int rowsPerPiece = CompressRow().maxRectArea / std::min(w, CompressRow().maxRectWidth);
    for (int dy = y; dy < y + h; dy += 16) {
        // Once a full piece of rows has been scanned without a cut it is sent and the rectangle
        // shrinks from the top. The sum y + h stays the same, so the loop's end does not move, and
        // a later solid area cannot reach back into rows already sent.
        if (dy - y >= rowsPerPiece) {
            SendSimply(x, y, w, rowsPerPiece);
            y += rowsPerPiece;
            h -= rowsPerPiece;
        }
        const int dh = dy + 16 <= y + h ? 16 : y + h - dy;
        for (int dx = x; dx < x + w; dx += 16) {
            const int dw = dx + 16 <= x + w ? 16 : x + w - dx;
            std::uint32_t colour = 0;
            if (!IsSolid(dx, dy, dw, dh, &colour, false))
                continue;
            int wb = 0;
            int hb = 0;
            FindBestSolidArea(dx, dy, w - (dx - x), h - (dy - y), colour, &wb, &hb);
            // A small solid area is skipped unless it fills the whole remaining rectangle: 64 × 16
            // = 1024 pixels would not be cut out of a larger one.
            if (wb * hb != w * h && wb * hb < kSolidMinArea)
                continue;
            int xb = dx;
            int yb = dy;
            ExtendSolidArea(x, y, w, h, colour, &xb, &yb, &wb, &hb);
            const int right = w - (xb - x) - wb;
            const int below = h - (yb - y) - hb;
            // The strips above and below take the full width, while those at the sides take just
            // the solid area's height, so the five parts cover the rectangle without overlap.
            if (yb - y > 0)
                EncodeRect(x, y, w, yb - y);
            if (xb - x > 0)
                EncodeRect(x, yb, xb - x, hb);
            SendSolid(xb, yb, wb, hb);
            if (right > 0)
                EncodeRect(xb + wb, yb, right, hb);
            if (below > 0)
                EncodeRect(x, yb + hb, w, below);
            return 0;
        }
    }
    SendSimply(x, y, w, h);
    return 0;
}

// Cuts a rectangle to the level's limits without looking at its pixels. With an area limit of 6000
// and a width limit of 100, a 250 × 90 rectangle gets pieces of 60 rows: three across, two down,
// with the last ones narrower and lower.
void CTightEncoder::SendSimply(int x, int y, int w, int h)
{
    const int area = CompressRow().maxRectArea;
    const int width = CompressRow().maxRectWidth;
    if (w <= width && w * h <= area) {
        SendSubrect(x, y, w, h);
        return;
    }
    const int pieceHeight = area / std::min(w, width);
    for (int dy = y; dy < y + h; dy += pieceHeight) {
        for (int dx = x; dx < x + w; dx += width)
            SendSubrect(dx, dy, std::min(width, x + w - dx), std::min(pieceHeight, y + h - dy));
    }
}

void CTightEncoder::SendSolid(int x, int y, int w, int h)
{
    SendFill(CodecRect {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(w),
                        static_cast<std::uint16_t>(h)});
}

// Encodes one piece that is within the level's limits. It sets m_subrect, m_pixels, m_nPitch and
// the filled flag first, as the counting, the smoothness test and the senders read them from
// there.
void CTightEncoder::SendSubrect(int x, int y, int w, int h)
{
    const CodecRect rect {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h)};
    m_subrect = rect;
    if (m_translator.IsPlainCopy()) {
        // The viewer's pixels are the framebuffer's: they are read in place and
        // copied only for the ways that rewrite them.
        m_pixels = m_framebuffer + static_cast<std::size_t>(y) * m_nBytesPerLine
            + static_cast<std::size_t>(x) * PixelBytes();
        m_nPitch = m_nBytesPerLine;
        m_bWorkBufferFilled = false;
    } else {
        TranslateRect(m_framebuffer, m_workBuffer.get(), rect);
        m_pixels = m_workBuffer.get();
        m_nPitch = w * PixelBytes();
        m_bWorkBufferFilled = true;
    }
    const int n = w * h;
    // Larger pieces may have larger palettes. With a divisor of 32, 640 pixels allow 20 colours. A
    // piece too small for two by this rule still gets two when it reaches monoMinArea.
    int maxColours = n / CompressRow().maxColoursDivisor;
    if (maxColours < 2 && n >= CompressRow().monoMinArea)
        maxColours = 2;
    m_nPaletteColours = CountColours(w, h, maxColours);
    int result = -1;
    // The colour count picks the sender: 0 means too many for a palette, so smooth pieces go to
    // JPEG or the gradient filter and others to full colour. A large palette moves to JPEG at
    // quality 0 to 3 if the piece is smooth.
    switch (m_nPaletteColours) {
    case 0:
        if (IsSmooth(w, h))
            result = m_nQualityLevel != -1 ? SendJpeg(rect, QualityRow().jpegQuality) : SendGradient(rect);
        else
            result = SendFullColour(rect);
        break;
    case 1:
        result = SendFill(rect);
        break;
    case 2:
        result = SendMono(rect);
        break;
    default:
        if (m_nPaletteColours > kJpegMinColours && m_nQualityLevel >= 0 && m_nQualityLevel <= 3 && IsSmooth(w, h))
            result = SendJpeg(rect, QualityRow().jpegQuality);
        else
            result = SendIndexed(rect);
        break;
    }
    // The senders may have rewritten the work buffer by now, but Raw translates again from the
    // framebuffer, so nothing they did affects it.
    if (result != 0)
        PutRaw(m_framebuffer, rect);
}

// Compares framebuffer pixels in the local format, before any translation. With matchColour the
// area must have the given colour; otherwise its first pixel sets the colour. The result is
// written to colour just when the area is solid.
bool CTightEncoder::IsSolid(int x, int y, int w, int h, std::uint32_t* colour, bool matchColour) const
{
    const int bytes = m_localFormat.bitsPerPixel / 8;
    const std::uint8_t* row = m_framebuffer + static_cast<std::size_t>(y) * m_nBytesPerLine
        + static_cast<std::size_t>(x) * bytes;
    auto check = [&](auto zero) {
        using P = decltype(zero);
        const P first = PixelBytes::Load<P>(row);
        if (matchColour && first != *colour)
            return false;
        for (int dy = 0; dy < h; ++dy, row += m_nBytesPerLine) {
            for (int dx = 0; dx < w; ++dx) {
                if (At<P>(row, dx) != first)
                    return false;
            }
        }
        *colour = first;
        return true;
    };
    switch (bytes) {
    case 1: return check(std::uint8_t {});
    case 2: return check(std::uint16_t {});
    default: return check(std::uint32_t {});
    }
}

// Finds the largest solid block with its top left corner at x, y. It goes down in bands of 16
// rows, and the width can only shrink, since the block must be solid over its full height. If the
// bands reach 200, 120 and 40 pixels, the candidates are 200 × 16 = 3200, 120 × 32 = 3840 and 40 ×
// 48 = 1920, and the second wins.
void CTightEncoder::FindBestSolidArea(int x, int y, int w, int h, std::uint32_t colour, int* bestW, int* bestH) const
{
    int best = 0;
    *bestW = 0;
    *bestH = 0;
    int widthSoFar = w;
    for (int dy = y; dy < y + h; dy += 16) {
        const int dh = dy + 16 <= y + h ? 16 : y + h - dy;
        const int dw = std::min(widthSoFar, 16);
        if (!IsSolid(x, dy, dw, dh, &colour, true))
            break;
        int dx = x + dw;
        while (dx < x + widthSoFar) {
            const int tile = std::min(16, x + widthSoFar - dx);
            if (!IsSolid(dx, dy, tile, dh, &colour, true))
                break;
            dx += tile;
        }
        widthSoFar = dx - x;
        if (widthSoFar * (dy + dh - y) > best) {
            best = widthSoFar * (dy + dh - y);
            *bestW = widthSoFar;
            *bestH = dy + dh - y;
        }
    }
}

// The tile search moves in steps of 16, so the true edges are found here line by line. Rows are
// tested over the current width, then columns over the new height, which keeps the area a solid
// rectangle at each step. It stays within x, y, w, h.
void CTightEncoder::ExtendSolidArea(int x, int y, int w, int h, std::uint32_t colour, int* xb, int* yb, int* wb,
                                    int* hb) const
{
    for (int row = *yb - 1; row >= y && IsSolid(*xb, row, *wb, 1, &colour, true); --row) {
        --*yb;
        ++*hb;
    }
    for (int row = *yb + *hb; row < y + h && IsSolid(*xb, row, *wb, 1, &colour, true); ++row)
        ++*hb;
    for (int column = *xb - 1; column >= x && IsSolid(column, *yb, 1, *hb, &colour, true); --column) {
        --*xb;
        ++*wb;
    }
    for (int column = *xb + *wb; column < x + w && IsSolid(column, *yb, 1, *hb, &colour, true); ++column)
        ++*wb;
}

// Gives a sender a copy it may rewrite. When m_pixels points into the framebuffer the translation
// happens on the first call; later calls for the same piece return the buffer as it is, rewritten
// or not, so a piece can have just one sender that changes it.
std::uint8_t* CTightEncoder::WorkPixels()
{
    if (!m_bWorkBufferFilled) {
        TranslateRect(m_framebuffer, m_workBuffer.get(), m_subrect);
        m_bWorkBufferFilled = true;
    }
    return m_workBuffer.get();
}

int CTightEncoder::CountColours(int w, int h, int maxColours)
{
    auto count = [&](auto zero) {
        return CountColoursOf<decltype(zero)>(m_pixels, m_nPitch, w, h, maxColours, m_palette, &m_monoBackground,
                                              &m_monoForeground);
    };
    switch (PixelBytes()) {
    case 1: return count(std::uint8_t {});
    case 2: return count(std::uint16_t {});
    default: return count(std::uint32_t {});
    }
}

// Guesses from sampled neighbouring pixels whether JPEG or the gradient filter would do well. It
// builds a histogram of their differences, rejects pieces that are nearly flat, checks that small
// differences fall off evenly and compares the mean squared error with the level's threshold.
bool CTightEncoder::IsSmooth(int w, int h) const
{
    const PixelFormat& out = OutputFormat();
    if (m_localFormat.bitsPerPixel == 8 || out.bitsPerPixel == 8 || w < 8 || h < 8)
        return false;
    const bool quality = m_nQualityLevel != -1;
    if (quality ? w * h < kSearchMinArea : w * h < CompressRow().gradientMinArea)
        return false;
    std::uint64_t histogram[256] = {};
    std::uint64_t samples = 0;
    const std::uint8_t* buffer = m_pixels;
    const std::size_t pitch = static_cast<std::size_t>(m_nPitch);
    std::uint64_t error = 0;
    if (m_bPacked24) {
        const SmoothSample sample = TightSmoothness::SamplePacked(buffer, pitch, w, h, out.bigEndian ? 1 : 0,
                                                                  TightSmoothness::Fastest());
        samples = sample.pairs;
        std::copy(sample.small, sample.small + 8, histogram);
        // Each pair counts three components, so 33 stands for a third of 100. With 100 pairs, 288
        // equal components out of 300 give 95 and the piece is too flat. Passing this test also
        // keeps the divisor below above zero.
        if (histogram[0] * 33 / samples >= 95)
            return false;
        error = sample.squares / (3 * samples - histogram[0]);
    } else {
        const bool swap = out.bigEndian != m_localFormat.bigEndian;
        const std::uint32_t max[3] = {out.redMax, out.greenMax, out.blueMax};
        const int shift[3] = {out.redShift, out.greenShift, out.blueShift};
        auto pixel = [&](const std::uint8_t* row, int i) -> std::uint32_t {
            if (out.bitsPerPixel == 16) {
                const std::uint16_t p = At<std::uint16_t>(row, i);
                return swap ? PixelBytes::Swap(p) : p;
            }
            const std::uint32_t p = At<std::uint32_t>(row, i);
            return swap ? PixelBytes::Swap(p) : p;
        };
        TightSmoothness::SampleRuns(w, h, [&](int row, int column) {
            const std::uint8_t* line = buffer + row * pitch;
            for (int left = column; left < column + 7; ++left) {
                const std::uint32_t a = pixel(line, left);
                const std::uint32_t b = pixel(line, left + 1);
                // Here the three component differences are added up to one entry per pair, unlike
                // the packed case, and sums above 255 share the last entry.
                int sum = 0;
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(static_cast<int>((a >> shift[c]) & max[c]) - static_cast<int>((b >> shift[c]) & max[c]));
                ++histogram[std::min(sum, 255)];
            }
            samples += 7;
        });
        // Leaves as soon as 90 percent of the pairs differ by at most 1. What remains has some
        // larger differences, so samples - histogram[0] cannot be zero.
        if ((histogram[0] + histogram[1]) * 100 / samples >= 90)
            return false;
        for (int d = 1; d < 256; ++d)
            error += histogram[d] * d * d;
        error /= samples - histogram[0];
    }
    // A smooth picture shows every small difference, none more than twice as often as the one
    // before. Counts of 40 and then 90 fail, since 90 is above 80.
    for (int d = 1; d < 8; ++d) {
        if (histogram[d] == 0 || histogram[d] > histogram[d - 1] * 2)
            return false;
    }
    std::uint64_t threshold;
    if (m_bPacked24)
        threshold = quality ? QualityRow().jpegThreshold24 : CompressRow().gradientThreshold24;
    else
        threshold = quality ? QualityRow().jpegThreshold : CompressRow().gradientThreshold;
    return error < threshold;
}

void CTightEncoder::PackedShifts(int shifts[3]) const
{
    // Work-buffer pixels carry the viewer's byte order; read in ours, a
    // component of a swapped pixel sits 24 - shift bits up.
    const PixelFormat& f = OutputFormat();
    // With swapped order a component at shift 16 is found at 8, and one at shift 0 at 24.
    const bool flip = f.bigEndian != m_localFormat.bigEndian;
    shifts[0] = flip ? 24 - f.redShift : f.redShift;
    shifts[1] = flip ? 24 - f.greenShift : f.greenShift;
    shifts[2] = flip ? 24 - f.blueShift : f.blueShift;
}

// Appends one colour to the header and advances its length. Packed formats give three bytes in the
// order red, green, blue; others keep the bytes as they lie in memory, because the translated
// pixel already has the viewer's byte order.
void CTightEncoder::AddPixel(Header& header, std::uint32_t pixel) const
{
    std::uint8_t* out = header.bytes + header.length;
    if (m_bPacked24) {
        int shift[3];
        PackedShifts(shift);
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>(pixel >> shift[c]);
        header.length += 3;
        return;
    }
    switch (PixelBytes()) {
    case 1: *out = static_cast<std::uint8_t>(pixel); break;
    case 2: PixelBytes::Store<std::uint16_t>(out, static_cast<std::uint16_t>(pixel)); break;
    default: PixelBytes::Store<std::uint32_t>(out, pixel); break;
    }
    header.length += PixelBytes();
}

// Drops the unused byte of each 32-bit pixel and returns the new length. The output may be the
// source itself: pixel i is loaded from byte 4i before anything is written at 3i.
int CTightEncoder::PackPixels(const std::uint8_t* source, int n, std::uint8_t* out) const
{
    int shift[3];
    PackedShifts(shift);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = At<std::uint32_t>(source, i);
        *out++ = static_cast<std::uint8_t>(p >> shift[0]);
        *out++ = static_cast<std::uint8_t>(p >> shift[1]);
        *out++ = static_cast<std::uint8_t>(p >> shift[2]);
    }
    return n * 3;
}

// Sends a single colour for an area of any size, translating just its first pixel. No stream is
// involved, so pending reset bits are left for the next compressed result.
int CTightEncoder::SendFill(const CodecRect& rect)
{
    Header header;
    std::memcpy(header.bytes, kTightEncoding, 4);
    header.bytes[4] = kFillControl;
    header.length = 5;
    std::uint8_t* pixel = m_workBuffer.get();
    TranslateRect(m_framebuffer, pixel, CodecRect {rect.x, rect.y, 1, 1});
    switch (PixelBytes()) {
    case 1: AddPixel(header, *pixel); break;
    case 2: AddPixel(header, At<std::uint16_t>(pixel, 0)); break;
    default: AddPixel(header, At<std::uint32_t>(pixel, 0)); break;
    }
    std::uint8_t* block = nullptr;
    if (m_pool->Request(header.length, &block) != 0)
        return -1;
    std::memcpy(block, header.bytes, header.length);
    return Append(rect, block, header.length);
}

// Shared end of the four stream-based senders. It compresses the n bytes at the start of the work
// buffer, or copies them as they are when below the minimum, and puts the header in front. Byte 4
// of the header is filled in here, so callers leave it open. The block is requested before any
// stream state changes, so a failure there needs no undoing.
int CTightEncoder::SendCompressed(const CodecRect& rect, Header& header, int controlBase, Stream stream, int level,
                                  int strategy, std::size_t n, std::size_t dataOffset)
{
    const std::size_t room = n < kMinCompressBytes ? n : CompressRoom(n);
    std::uint8_t* block = nullptr;
    if (m_pool->Request(dataOffset + room, &block) != 0)
        return -1;
    // The reset bits travel with this result and are cleared, but a copy is kept to restore them
    // if the result cannot be queued.
    const std::uint8_t pending = m_nResetBits;
    header.bytes[4] = static_cast<std::uint8_t>(controlBase | pending);
    m_nResetBits = 0;
    std::uint8_t* data = block + dataOffset;
    std::size_t dataLength = n;
    if (n < kMinCompressBytes) {
        std::memcpy(data, m_workBuffer.get(), n);
    } else {
        const int produced = m_streams[stream].Compress(m_workBuffer.get(), n, data, room, level, strategy);
        if (produced < 0) {
            // The viewer never sees this result: its streams must be told again, and
            // this one starts afresh because ours has moved on.
            m_nResetBits = static_cast<std::uint8_t>(pending | (1 << stream));
            return -1;
        }
        // The length is written for compressed data alone; for short data the viewer works it out
        // from the rectangle and the filter.
        header.length += TightCompactLength::Write(header.bytes + header.length, static_cast<std::uint32_t>(produced));
        dataLength = static_cast<std::size_t>(produced);
    }
    // The header's final size is known only now, so it is laid backwards from the data and the two
    // form one continuous run. This requires dataOffset to be at least the header's length.
    std::uint8_t* start = data - header.length;
    std::memcpy(start, header.bytes, header.length);
    if (Append(rect, start, static_cast<int>(header.length + dataLength)) != 0) {
        // Compressing has moved our stream past data the viewer will not get, so the stream is
        // dropped and a reset is announced. Short data never touched the stream, and the earlier
        // bits are enough.
        if (n >= kMinCompressBytes) {
            m_streams[stream].End();
            m_nResetBits = static_cast<std::uint8_t>(pending | (1 << stream));
        } else {
            m_nResetBits = pending;
        }
        return -1;
    }
    return 0;
}

// The header holds the palette filter, the number of colours less one, and the two colours with
// the background first, so that bit 0 in the bitmap means background.
int CTightEncoder::SendMono(const CodecRect& rect)
{
    Header header;
    std::memcpy(header.bytes, kTightEncoding, 4);
    header.bytes[5] = kPaletteFilter;
    header.bytes[6] = 1;
    header.length = 7;
    AddPixel(header, m_monoBackground);
    AddPixel(header, m_monoForeground);
    std::uint8_t* pixels = WorkPixels();
    int n = 0;
    switch (PixelBytes()) {
    case 1: n = BuildMonoBitmap<std::uint8_t>(pixels, rect.width, rect.height, m_monoBackground); break;
    case 2: n = BuildMonoBitmap<std::uint16_t>(pixels, rect.width, rect.height, m_monoBackground); break;
    default: n = BuildMonoBitmap<std::uint32_t>(pixels, rect.width, rect.height, m_monoBackground); break;
    }
    return SendCompressed(rect, header, kMonoControl, kMonoStream, CompressRow().monoZlibLevel, Z_DEFAULT_STRATEGY,
                          static_cast<std::size_t>(n), kDataOffset);
}

// Sends a palette and one index byte per pixel. The colours must be added in the palette's own
// order, as BuildIndices takes its numbers from there. The data start 4 bytes further on for each
// colour, the most a palette entry can take.
int CTightEncoder::SendIndexed(const CodecRect& rect)
{
    if (PixelBytes() == 1)
        return -1;
    const int colours = m_palette.Count();
    Header header;
    std::memcpy(header.bytes, kTightEncoding, 4);
    header.bytes[5] = kPaletteFilter;
    header.bytes[6] = static_cast<std::uint8_t>(colours - 1);
    header.length = 7;
    for (int i = 0; i < colours; ++i)
        AddPixel(header, m_palette.Colour(i));
    const int n = rect.width * rect.height;
    if (PixelBytes() == 2)
        BuildIndices<std::uint16_t>(WorkPixels(), n, m_palette);
    else
        BuildIndices<std::uint32_t>(WorkPixels(), n, m_palette);
    return SendCompressed(rect, header, kIndexedControl, kIndexedStream, CompressRow().indexedZlibLevel,
                          Z_DEFAULT_STRATEGY, static_cast<std::size_t>(n), kDataOffset + 4 * colours);
}

// Sends the pixels without a filter, so the header ends at the control byte. Packed formats shrink
// first: 100 pixels go from 400 to 300 bytes.
int CTightEncoder::SendFullColour(const CodecRect& rect)
{
    Header header;
    std::memcpy(header.bytes, kTightEncoding, 4);
    header.length = 5;
    const int pixels = rect.width * rect.height;
    std::uint8_t* work = WorkPixels();
    const int n = m_bPacked24 ? PackPixels(work, pixels, work) : pixels * PixelBytes();
    return SendCompressed(rect, header, kFullColourControl, kFullColourStream, CompressRow().fullColourZlibLevel,
                          Z_DEFAULT_STRATEGY, static_cast<std::size_t>(n), kDataOffset);
}

void CTightEncoder::FilterGradient(int w, int h)
{
    // Sized to the rectangle: the widest one a level allows is far beyond 2048 pixels.
    m_previousRow.assign(static_cast<std::size_t>(w) * 3, 0);
    int* previous = m_previousRow.data();
    std::uint8_t* buffer = WorkPixels();
    const PixelFormat& f = OutputFormat();
    const bool flip = f.bigEndian != m_localFormat.bigEndian;
    if (!m_bPacked24) {
        if (PixelBytes() == 2)
            FilterGradientOf<std::uint16_t>(buffer, w, h, f, flip, previous);
        else
            FilterGradientOf<std::uint32_t>(buffer, w, h, f, flip, previous);
        return;
    }
    int shift[3];
    PackedShifts(shift);
    // Three bytes are written for every four read, and each pixel is loaded before its output is
    // stored, so the filter can run in place. The narrowing to a byte makes a difference of -2
    // into 254, which undoes itself when the viewer adds the prediction.
    std::uint8_t* out = buffer;
    for (int row = 0; row < h; ++row) {
        int upper[3] = {0, 0, 0};
        int here[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = At<std::uint32_t>(buffer, row * w + x);
            for (int c = 0; c < 3; ++c) {
                const int upperLeft = upper[c];
                const int left = here[c];
                upper[c] = previous[x * 3 + c];
                here[c] = static_cast<int>((p >> shift[c]) & 0xFF);
                previous[x * 3 + c] = here[c];
                const int prediction = std::clamp(left + upper[c] - upperLeft, 0, 255);
                *out++ = static_cast<std::uint8_t>(here[c] - prediction);
            }
        }
    }
}

// The filter has to run before SendCompressed, which reads its input from the work buffer.
// Z_FILTERED suits the many small values that the prediction leaves behind.
int CTightEncoder::SendGradient(const CodecRect& rect)
{
    if (PixelBytes() == 1)
        return SendFullColour(rect);
    FilterGradient(rect.width, rect.height);
    Header header;
    std::memcpy(header.bytes, kTightEncoding, 4);
    header.bytes[5] = kGradientFilter;
    header.length = 6;
    const int pixels = rect.width * rect.height;
    const int n = pixels * (m_bPacked24 ? 3 : PixelBytes());
    return SendCompressed(rect, header, kGradientControl, kGradientStream, CompressRow().gradientZlibLevel,
                          Z_FILTERED, static_cast<std::size_t>(n), kDataOffset);
}

// Falls back to full colour for 8-bit pixels or when the compressor fails. That remains possible
// because this method writes its RGB rows to a buffer of their own and leaves the work buffer
// unchanged.
int CTightEncoder::SendJpeg(const CodecRect& rect, int quality)
{
    if (m_localFormat.bitsPerPixel == 8 || PixelBytes() == 1)
        return SendFullColour(rect);
    const int w = rect.width;
    const int h = rect.height;
    const std::size_t room = static_cast<std::size_t>(w) * h * PixelBytes() + kDataOffset;
    std::uint8_t* block = nullptr;
    if (m_pool->Request(kDataOffset + room, &block) != 0)
        return -1;
    const PixelFormat& f = OutputFormat();
    const bool flip = f.bigEndian != m_localFormat.bigEndian;
    const std::uint8_t* pixels = m_pixels;
    int pitch = m_nPitch;
    JpegCompressor::Layout layout = JpegCompressor::Layout::RGB;
    bool direct = false;
    // On a little-endian host the compressor can read packed pixels where they are, often straight
    // from the framebuffer, if their byte order is in the table. Otherwise they are first
    // converted to three-byte RGB rows.
    if (m_bPacked24 && !PixelBytes::HostIsBigEndian()) {
        int shift[3];
        PackedShifts(shift);
        for (const PackedLayout& entry : kPackedLayouts) {
            if (entry.red == shift[0] && entry.green == shift[1] && entry.blue == shift[2]) {
                layout = entry.layout;
                direct = true;
            }
        }
    }
    if (!direct) {
        pixels = WorkPixels();
        m_rgbRows.resize(static_cast<std::size_t>(w) * h * 3);
        if (m_bPacked24) {
            PackPixels(pixels, w * h, m_rgbRows.data());
        } else if (PixelBytes() == 2) {
            ToRgbRows<std::uint16_t>(pixels, w * h, f, flip, m_rgbRows.data());
        } else {
            ToRgbRows<std::uint32_t>(pixels, w * h, f, flip, m_rgbRows.data());
        }
        pixels = m_rgbRows.data();
        pitch = w * 3;
    }
    const int length = m_jpeg.Compress(pixels, w, h, pitch, layout, quality, block + kDataOffset, room);
    if (length < 0)
        return SendFullColour(rect);
    Header header;
    std::memcpy(header.bytes, kTightEncoding, 4);
    header.bytes[4] = kJpegControl;
    header.length = 5;
    header.length += TightCompactLength::Write(header.bytes + header.length, static_cast<std::uint32_t>(length));
    // The same backwards layout as in SendCompressed: the image starts at kDataOffset and the
    // header ends right before it.
    std::uint8_t* start = block + kDataOffset - header.length;
    std::memcpy(start, header.bytes, header.length);
    return Append(rect, start, header.length + length);
}
