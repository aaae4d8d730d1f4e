/*
 * Picks a monitor, clamps the asked rectangle to it and copies that part of the screen into one
 * reused bitmap with the cursor blended in. Open fixes the monitor, the size, the pixel format and
 * the bitmap; each Grab relies on those values, so Open has to succeed first.
 */
#include "CScreenGrabber.h"

#include "CursorOverlay.h"
#include "RecorderLog.h"
#include "XCursorReader.h"
#include "XScreenConnection.h"
#include "XShmGrabber.h"

#include <algorithm>

namespace {
// The pixel layouts the writer takes as RGB32, RGB24, RGB565 and RGB8.
bool WriterTakes(const ScreenPixelFormat& format)
{
    // The masks matter as much as the depth: 16 bits pass only as 5-6-5, so a screen with masks
    // 0x7C00, 0x03E0 and 0x001F is refused, and 8 bits need a palette.
    switch (format.bitsPerPixel) {
    case 32:
    case 24:
        return format.redMask == 0xFF0000 && format.greenMask == 0x00FF00 && format.blueMask == 0x0000FF;
    case 16:
        return format.redMask == 0xF800 && format.greenMask == 0x07E0 && format.blueMask == 0x001F;
    case 8:
        return format.paletted;
    default:
        return false;
    }
}

void LogMonitor(const MonitorInfo& monitor, int depth)
{
    qCDebug(lcRecorder, "Width: %d, Height: %d, Depth: %d, device: %s, offsetx: %d, offsety: %d", monitor.width,
            monitor.height, depth, monitor.name.c_str(), monitor.x, monitor.y);
}
}

// The connection is declared first and so destroyed last, after the grabber and the cursor reader
// that were set up from it.
struct CScreenGrabber::X11Source {
    XScreenConnection connection;
    XShmGrabber grabber;
    XCursorReader cursor;
    CursorImage image;
};

CScreenGrabber::CScreenGrabber() = default;

// Defined here because the unique_ptr can delete X11Source only where that type is complete.
CScreenGrabber::~CScreenGrabber() = default;

int CScreenGrabber::Open(int left, int top, int right, int bottom, int display)
{
    m_nLeft = left;
    m_nTop = top;
    m_nRight = right;
    m_nBottom = bottom;
    m_nAskedDisplay = display;
    m_x = std::make_unique<X11Source>();
    if (!m_x->connection.Open()) {
        qCDebug(lcRecorder, "the X display cannot be opened");
        return -1;
    }

    const std::vector<MonitorInfo> monitors = MonitorList::Read(m_x->connection.Dpy());
    m_nMonitors = static_cast<int>(monitors.size());
    m_Primary = MonitorList::Primary(monitors);
    m_Secondary = {};
    // Only a monitor with a size is a second one to record.
    const bool secondary = MonitorList::Secondary(monitors, m_Secondary) && m_Secondary.width > 0
                           && m_Secondary.height > 0;
    if (!secondary)
        m_Secondary = {};
    m_format = ReadScreenPixelFormat(m_x->connection);
    LogMonitor(m_Primary, m_format.bitsPerPixel);
    if (secondary)
        LogMonitor(m_Secondary, m_format.bitsPerPixel);
    m_nCurMonitor = display == 1 && secondary ? 2 : 1;
    qCDebug(lcRecorder, "AskedDisplay = %d, CurMonitor = %d, Monitors = %d", m_nAskedDisplay, m_nCurMonitor,
            m_nMonitors);

    // A monitor lies inside the screen, so a rectangle clamped to it can be grabbed.
    const MonitorInfo& monitor = m_nCurMonitor == 2 ? m_Secondary : m_Primary;
    // On a monitor 1920 wide, left -10 and right 2000 become 0 and 1920. A rectangle that is
    // reversed or wholly outside the monitor ends with a width or height of 0 or less and fails
    // below.
    m_nLeft = std::max(m_nLeft, 0);
    m_nTop = std::max(m_nTop, 0);
    m_nRight = std::min(m_nRight, monitor.width);
    m_nBottom = std::min(m_nBottom, monitor.height);
    m_nWidth = m_nRight - m_nLeft;
    m_nHeight = m_nBottom - m_nTop;
    if (m_nWidth <= 0 || m_nHeight <= 0) {
        qCDebug(lcRecorder, "capture rectangle empty after clamping to the monitor");
        return -1;
    }
    if (!WriterTakes(m_format)) {
        qCDebug(lcRecorder, "screen pixel format not recordable: %d bits per pixel", m_format.bitsPerPixel);
        return -1;
    }
    if (!m_x->grabber.Init(m_x->connection)) {
        qCDebug(lcRecorder, "the screen cannot be grabbed");
        return -1;
    }
    m_bCursor = m_x->cursor.Init(m_x->connection.Dpy());
    // Rows have no padding: 1920 x 1080 at 32 bits takes 8294400 bytes. Until a first Open gets
    // this far the bitmap is empty, which Grab checks.
    m_pBits.assign(static_cast<size_t>(m_nWidth) * m_nHeight * m_format.bitsPerPixel / 8, 0);
    return 0;
}

int CScreenGrabber::Grab()
{
    if (m_pBits.empty() || !m_x)
        return -1;
    // The rectangle is relative to the monitor but the grab is in screen coordinates: left 100 on
    // a monitor at x 1920 starts at 2020.
    const int originX = MonitorX() + m_nLeft;
    const int originY = MonitorY() + m_nTop;
    if (!m_x->grabber.GrabPacked({originX, originY, originX + m_nWidth, originY + m_nHeight}, m_pBits.data()))
        return -1;
    int pointerX = 0, pointerY = 0;
    // The new picture is already in the bitmap here, so -1 means only that the cursor is missing
    // from it.
    if (!m_bCursor || !m_x->cursor.ReadImage(m_x->image) || !m_x->cursor.PointerPosition(pointerX, pointerY))
        return -1;
    CursorOverlay::Blend(m_x->image, pointerX, pointerY, m_pBits.data(), m_nWidth, m_nHeight, m_format, originX,
                         originY);
    return 0;
}
