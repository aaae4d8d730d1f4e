/*
 * Keeps the grabbed screen beside a packed copy of what was sent, and finds the tiles where they
 * differ. Allocate or Attach must succeed first; both leave the two buffers equal, so later
 * comparisons look for changes since then. CompareRect copies each tile it reports into the send
 * buffer, while MoveRect and FillSend change the send buffer alone. Rectangles are clipped to the
 * screen before any row address is formed.
 */
#include "CaptureBuffers.h"

#include <algorithm>
#include <cstring>

bool CaptureBuffers::Allocate(int width, int height, int bytesPerPixel, std::size_t captureStride)
{
    // Released before the checks, so a refused size leaves no buffers, whereas a refused Attach
    // leaves the earlier state as it was.
    Release();
    if (width <= 0 || height <= 0 || (bytesPerPixel != 2 && bytesPerPixel != 4)
        || captureStride < std::size_t(width) * bytesPerPixel)
        return false;
    m_ownCapture.assign(captureStride * height, 0);
    return Attach(m_ownCapture.data(), width, height, bytesPerPixel, captureStride);
}

bool CaptureBuffers::Attach(std::uint8_t* capture, int width, int height, int bytesPerPixel,
                            std::size_t captureStride)
{
    if (!capture || width <= 0 || height <= 0 || (bytesPerPixel != 2 && bytesPerPixel != 4)
        || captureStride < std::size_t(width) * bytesPerPixel)
        return false;
    m_pCapture = capture;
    m_nWidth = width;
    m_nHeight = height;
    m_nBytesPerPixel = bytesPerPixel;
    m_nCaptureStride = captureStride;
    // Rows of 1367 pixels at 2 bytes take 2734 bytes here, while the capture stride may be 2736
    // because of padding.
    m_nSendStride = std::size_t(width) * bytesPerPixel;
    m_send.assign(m_nSendStride * height, 0);
    CopyAllToSend();
    return true;
}

void CaptureBuffers::Release()
{
    m_pCapture = nullptr;
    m_ownCapture.clear();
    m_ownCapture.shrink_to_fit();
    m_send.clear();
    m_send.shrink_to_fit();
    m_nWidth = m_nHeight = m_nBytesPerPixel = 0;
    m_nCaptureStride = m_nSendStride = 0;
}

void CaptureBuffers::CopyAllToSend()
{
    for (int y = 0; y < m_nHeight; ++y)
        std::memcpy(m_send.data() + y * m_nSendStride, m_pCapture + y * m_nCaptureStride, m_nSendStride);
}

void CaptureBuffers::CompareRect(CRegion& out, const ScreenRect& input) const
{
    ScreenRect rect = input.Intersect(Screen());
    if (rect.IsEmpty() || !m_pCapture)
        return;
    // At 16 bits two pixels share a 32-bit word; start on an even pixel.
    if (m_nBytesPerPixel == 2)
        rect.left &= ~1;
    const int width = rect.Width();
    const bool narrow = width <= 15;
    // The tile size follows the width of the whole rectangle: 8 up to 15 pixels, 16 from 16 to 31,
    // otherwise 64. A width of 100 gives tiles of 64 and 36 pixels.
    const int tile = narrow ? 8 : (width < 32 ? 16 : 64);
    const int bpp = m_nBytesPerPixel;
    for (int ty = rect.top; ty < rect.bottom; ty += tile) {
        const int tileBottom = std::min(ty + tile, rect.bottom);
        for (int tx = rect.left; tx < rect.right; tx += tile) {
            const int tileRight = std::min(tx + tile, rect.right);
            const std::size_t rowBytes = std::size_t(tileRight - tx) * bpp;
            // At least one byte, so no comparison has length zero. A 64-pixel row at 4 bytes is
            // 256 bytes, in four segments of 64: the first row compares bytes 0 to 63, the second
            // 64 to 127, and the fifth starts over.
            const std::size_t segmentBytes = std::max<std::size_t>(rowBytes / m_nSegments, 1);
            int segment = 0;
            int differing = -1;
            for (int y = ty; y < tileBottom; ++y) {
                std::size_t offset = segment * segmentBytes;
                // The last segment also takes the remainder: 10 bytes in four segments give
                // lengths 2, 2, 2 and 4.
                std::size_t length = segment == m_nSegments - 1 ? rowBytes - offset : segmentBytes;
                // A row with fewer bytes than segments runs out: with 2 bytes and four segments,
                // the third row would start at offset 2, so the whole row is compared instead.
                if (offset >= rowBytes) {
                    offset = 0;
                    length = rowBytes;
                }
                const std::uint8_t* a = m_pCapture + y * m_nCaptureStride + std::size_t(tx) * bpp + offset;
                const std::uint8_t* b = m_send.data() + y * m_nSendStride + std::size_t(tx) * bpp + offset;
                if (std::memcmp(a, b, length) != 0) {
                    differing = y;
                    break;
                }
                segment = (segment + 1) % m_nSegments;
            }
            if (differing < 0)
                continue;
            // Narrow tiles are reported from the first differing row found, others in full. The
            // copy below covers exactly the reported rows, which keeps the send buffer in step
            // with the reported region.
            const int top = narrow ? differing : ty;
            out = out.Union(CRegion(tx, top, tileRight, tileBottom));
            for (int y = top; y < tileBottom; ++y)
                std::memcpy(m_send.data() + y * m_nSendStride + std::size_t(tx) * bpp,
                            m_pCapture + y * m_nCaptureStride + std::size_t(tx) * bpp, rowBytes);
        }
    }
}

// Clears out first, where CompareRect adds to it, so out and in must be different objects. Where
// input rectangles overlap, the first comparison has already updated the send buffer and the
// second finds nothing new there.
void CaptureBuffers::CompareRegion(CRegion& out, const CRegion& in) const
{
    out.Clear();
    for (const ScreenRect& r : in.Rects()) {
        CRegion temporary;
        CompareRect(temporary, r);
        if (!temporary.IsEmpty())
            out = out.Union(temporary);
    }
}

void CaptureBuffers::MoveRect(const ScreenRect& input, int dx, int dy)
{
    // Only the part whose source and destination both lie on the screen moves.
    const ScreenRect rect = input.Intersect(Screen()).Intersect(Screen().Offset(dx, dy));
    if (rect.IsEmpty())
        return;
    const std::size_t rowBytes = std::size_t(rect.Width()) * m_nBytesPerPixel;
    // memmove, because with dy of 0 the source and destination overlap within one row.
    const auto moveRow = [&](int y) {
        std::memmove(m_send.data() + y * m_nSendStride + std::size_t(rect.left) * m_nBytesPerPixel,
                     m_send.data() + (y - dy) * m_nSendStride + std::size_t(rect.left - dx) * m_nBytesPerPixel,
                     rowBytes);
    };
    // Source above or level: bottom row first, so no source row is overwritten early.
    if (dy >= 0)
        for (int y = rect.bottom - 1; y >= rect.top; --y)
            moveRow(y);
    else
        for (int y = rect.top; y < rect.bottom; ++y)
            moveRow(y);
}

// The value fills bytes, not pixels: 0x10 makes a 16-bit pixel 0x1010.
void CaptureBuffers::FillSend(const ScreenRect& input, std::uint8_t value)
{
    const ScreenRect rect = input.Intersect(Screen());
    if (rect.IsEmpty())
        return;
    for (int y = rect.top; y < rect.bottom; ++y)
        std::memset(m_send.data() + y * m_nSendStride + std::size_t(rect.left) * m_nBytesPerPixel, value,
                    std::size_t(rect.Width()) * m_nBytesPerPixel);
}
