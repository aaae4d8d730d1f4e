#pragma once

#include "ScreenRect.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cstddef>
#include <cstdint>
#include <vector>

class XScreenConnection;

// Reads screen rectangles through one shared-memory segment as large as the
// screen, then copies the rows to the caller's buffer with the caller's stride.
// Without MIT-SHM (a remote display) it falls back to XGetImage.
class XShmGrabber {
public:
    XShmGrabber() = default;
    ~XShmGrabber();
    XShmGrabber(const XShmGrabber&) = delete;
    XShmGrabber& operator=(const XShmGrabber&) = delete;

    bool Init(const XScreenConnection& connection);
    void Release();

    // Row stride X gives a full-width image (rows padded to 32 bits).
    std::size_t ScreenStride() const { return m_nScreenStride; }
    int BytesPerPixel() const { return m_nBytesPerPixel; }
    bool UsesShm() const { return m_bShm; }

    // Copies rect (clipped to the screen) to destination, whose pixel (0, 0) is the
    // screen's (0, 0): row y of the rectangle lands at destination + y * stride.
    bool Grab(const ScreenRect& rect, std::uint8_t* destination, std::size_t stride);
    // Copies rect to packed rows starting at destination (rect.Width() pixels a row).
    bool GrabPacked(const ScreenRect& rect, std::uint8_t* destination);

    // Copies the rows' spans [left, right) to packed rows at destination, in the
    // order given, in one round trip: the server gathers them into a pixmap first.
    // Polling a few rows each cycle would otherwise cost a round trip a row.
    bool GrabRows(const std::vector<int>& rows, int left, int right, std::uint8_t* destination);

private:
    bool GrabAt(const ScreenRect& rect, std::uint8_t* topLeft, std::size_t stride);

    Display* m_pDisplay = nullptr;
    Window m_root = 0;
    Visual* m_pVisual = nullptr;
    int m_nDepth = 0;
    ScreenRect m_screen;
    int m_nBytesPerPixel = 0;
    std::size_t m_nScreenStride = 0;
    bool m_bShm = false;
    bool m_bAttached = false;
    XShmSegmentInfo m_shm {};
    Pixmap m_rowPixmap = 0;
    int m_nRowPixmapHeight = 0;
    GC m_rowGc = nullptr;
};
