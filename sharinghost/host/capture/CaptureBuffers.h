#pragma once

#include "CRegion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The two framebuffers of a capture: the capture buffer (the screen as last
// grabbed, rows of whatever stride its source has: X pads rows, the ring packs
// them) and the send buffer (what the viewers were sent, packed rows, as the
// encoder reads them). Every row address uses its own buffer's stride.
class CaptureBuffers {
public:
    // Own capture buffer of the given stride (at least width × bytes per pixel).
    bool Allocate(int width, int height, int bytesPerPixel, std::size_t captureStride);
    // Capture buffer owned elsewhere (the ring's framebuffer).
    bool Attach(std::uint8_t* capture, int width, int height, int bytesPerPixel, std::size_t captureStride);
    void Release();
    // The send buffer becomes a copy of the capture buffer.
    void CopyAllToSend();

    // Tiles compared a segment of a row at a time, the segment rotating per row; the
    // differing tiles are added to out and copied into the send buffer.
    void CompareRect(CRegion& out, const ScreenRect& rect) const;
    void CompareRegion(CRegion& out, const CRegion& in) const;
    // Copies, inside the send buffer, the pixels at rect − delta to rect.
    void MoveRect(const ScreenRect& rect, int dx, int dy);
    // Every byte of every pixel of rect (clipped) in the send buffer becomes value.
    void FillSend(const ScreenRect& rect, std::uint8_t value);

    void SetSegments(int segments) { m_nSegments = segments; }
    int Segments() const { return m_nSegments; }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    ScreenRect Screen() const { return { 0, 0, m_nWidth, m_nHeight }; }
    int BytesPerPixel() const { return m_nBytesPerPixel; }
    std::uint8_t* Capture() const { return m_pCapture; }
    std::size_t CaptureStride() const { return m_nCaptureStride; }
    std::uint8_t* Send() { return m_send.data(); }
    const std::uint8_t* Send() const { return m_send.data(); }
    std::size_t SendStride() const { return m_nSendStride; }

private:
    std::uint8_t* m_pCapture = nullptr;
    std::vector<std::uint8_t> m_ownCapture;
    mutable std::vector<std::uint8_t> m_send;
    std::size_t m_nCaptureStride = 0;
    std::size_t m_nSendStride = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBytesPerPixel = 0;
    int m_nSegments = 4;
};
