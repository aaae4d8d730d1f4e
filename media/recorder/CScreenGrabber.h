#pragma once
// The screen source of screen recordings: a rectangle of the primary or the
// secondary monitor, grabbed into a bitmap of packed rows with the cursor
// drawn in.

#include "MonitorList.h"
#include "ScreenPixelFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScreenGrabber
{
public:
    CScreenGrabber();
    ~CScreenGrabber();
    CScreenGrabber(const CScreenGrabber&) = delete;
    CScreenGrabber& operator=(const CScreenGrabber&) = delete;

    // The rectangle is in the chosen monitor's pixels: display 1 with more
    // than one monitor is the secondary, anything else the primary. Left and
    // top are clamped at 0, right and bottom at the monitor's size. 0 ready,
    // -1 failed (no display, an empty rectangle, a pixel format the writer
    // cannot take).
    int Open(int left, int top, int right, int bottom, int display);
    // 0 done, -1 failed; after a failure the bitmap keeps the previous picture
    // (or the new one without the cursor when only the cursor could not be read).
    int Grab();

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int BitsPerPixel() const { return m_format.bitsPerPixel; }
    const ScreenPixelFormat& PixelFormat() const { return m_format; }
    const uint8_t* Bits() const { return m_pBits.data(); }
    size_t FrameBytes() const { return m_pBits.size(); }
    int CurrentMonitor() const { return m_nCurMonitor; }
    // The chosen monitor's origin on the screen.
    int MonitorX() const { return m_nCurMonitor == 2 ? m_Secondary.x : m_Primary.x; }
    int MonitorY() const { return m_nCurMonitor == 2 ? m_Secondary.y : m_Primary.y; }
    int Left() const { return m_nLeft; }
    int Top() const { return m_nTop; }

private:
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    MonitorInfo m_Primary;
    MonitorInfo m_Secondary;
    int m_nMonitors = 0;
    // The X connection, the shared-memory grabber and the cursor reader; kept
    // out of this header so that Xlib's macros stay out of the recorder's code.
    struct X11Source;
    std::unique_ptr<X11Source> m_x;
    bool m_bCursor = false;
    std::vector<uint8_t> m_pBits;
    ScreenPixelFormat m_format;
    int m_nAskedDisplay = 0;
    int m_nCurMonitor = 1;
};
