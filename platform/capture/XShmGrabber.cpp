/*
 * Copies screen pixels into the caller's memory, through a shared-memory segment when the server
 * can attach one and through XGetImage otherwise. Init records the screen's geometry and sizes the
 * segment for a full frame. Grab and GrabPacked clip or check their rectangle and share GrabAt,
 * while GrabRows gathers scattered rows in a pixmap so that one fetch brings them all. Release
 * uses the display given to Init, so it must run before that connection is closed.
 */
#include "XShmGrabber.h"

#include "XScreenConnection.h"

#include <X11/Xutil.h>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

XShmGrabber::~XShmGrabber()
{
    Release();
}

bool XShmGrabber::Init(const XScreenConnection& connection)
{
    Release();
    m_pDisplay = connection.Dpy();
    if (!m_pDisplay)
        return false;
    m_root = connection.Root();
    m_pVisual = connection.ScreenVisual();
    m_nDepth = connection.Depth();
    m_screen = connection.Bounds();
    m_nBytesPerPixel = connection.ImageBitsPerPixel() / 8;
    if (m_nBytesPerPixel <= 0 || m_screen.IsEmpty())
        return false;

    // The stride is whatever X pads a full-width row to; never assume width × bpp.
    XImage* probe = XCreateImage(m_pDisplay, m_pVisual, m_nDepth, ZPixmap, 0, nullptr, m_screen.Width(), 1, 32, 0);
    if (!probe)
        return false;
    // The probe has no pixel data; only Xlib's padding arithmetic is wanted. At 3 bytes per pixel
    // a width of 1366 needs 4098 bytes, padded to 4100.
    m_nScreenStride = static_cast<std::size_t>(probe->bytes_per_line);
    XDestroyImage(probe);

    // From here on a failure still returns true: m_bShm stays false and the grabs go through
    // XGetImage.
    if (!XShmQueryExtension(m_pDisplay))
        return true;
    const std::size_t size = m_nScreenStride * m_screen.Height();
    m_shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (m_shm.shmid < 0)
        return true;
    m_shm.shmaddr = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
    if (m_shm.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        m_shm = {};
        return true;
    }
    m_shm.readOnly = False;
    {
        // XShmAttach only queues a request; a refusal, as from a server on another machine, shows
        // up after the trap's sync. Waiting for it also keeps the removal below from running
        // before the server has attached.
        XErrorTrap trap(m_pDisplay);
        XShmAttach(m_pDisplay, &m_shm);
        m_bAttached = !trap.Failed();
    }
    // Marked for removal at once: the segment goes away with the last detach,
    // even when the process dies.
    shmctl(m_shm.shmid, IPC_RMID, nullptr);
    m_bShm = m_bAttached;
    return true;
}

void XShmGrabber::Release()
{
    if (m_pDisplay) {
        if (m_rowGc)
            XFreeGC(m_pDisplay, m_rowGc);
        if (m_rowPixmap)
            XFreePixmap(m_pDisplay, m_rowPixmap);
    }
    m_rowGc = nullptr;
    m_rowPixmap = 0;
    m_nRowPixmapHeight = 0;
    if (m_bAttached && m_pDisplay) {
        XShmDetach(m_pDisplay, &m_shm);
        // Lets the server carry out the detach before the local mapping goes away.
        XSync(m_pDisplay, False);
    }
    if (m_shm.shmaddr && m_shm.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(m_shm.shmaddr);
    m_shm = {};
    m_bAttached = false;
    m_bShm = false;
    // Zero makes GrabAt and GrabRows refuse until Init has run again, even though m_pDisplay is
    // still set.
    m_nBytesPerPixel = 0;
}

bool XShmGrabber::Grab(const ScreenRect& rect, std::uint8_t* destination, std::size_t stride)
{
    const ScreenRect r = rect.Intersect(m_screen);
    if (r.IsEmpty())
        return true;
    // destination stands for the screen's top left corner, so a clipped rectangle still lands at
    // its own place: left 10, top 2 at 4 bytes per pixel starts 2 * stride + 40 bytes in.
    return GrabAt(r, destination + r.top * stride + static_cast<std::size_t>(r.left) * m_nBytesPerPixel, stride);
}

bool XShmGrabber::GrabPacked(const ScreenRect& rect, std::uint8_t* destination)
{
    // Packed rows have no place for clipped parts, so a rectangle reaching off the screen is
    // refused. An empty one passes only as all zeros, which is what Intersect returns for it.
    if (rect.Intersect(m_screen) != rect)
        return false;
    if (rect.IsEmpty())
        return true;
    return GrabAt(rect, destination, static_cast<std::size_t>(rect.Width()) * m_nBytesPerPixel);
}

bool XShmGrabber::GrabAt(const ScreenRect& r, std::uint8_t* topLeft, std::size_t stride)
{
    if (!m_pDisplay || m_nBytesPerPixel <= 0)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(r.Width()) * m_nBytesPerPixel;
    XImage* image = nullptr;
    if (m_bShm) {
        // The header covers just r's size over the same segment; r lies within the screen, so it
        // fits the full-frame allocation.
        image = XShmCreateImage(m_pDisplay, m_pVisual, m_nDepth, ZPixmap, m_shm.shmaddr, &m_shm, r.Width(), r.Height());
        if (!image)
            return false;
        if (!XShmGetImage(m_pDisplay, m_root, image, r.left, r.top, AllPlanes)) {
            XDestroyImage(image);
            return false;
        }
    } else {
        image = XGetImage(m_pDisplay, m_root, r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
        if (!image)
            return false;
    }
    bool ok = image->bits_per_pixel == m_nBytesPerPixel * 8;
    if (ok) {
        for (int y = 0; y < r.Height(); ++y)
            std::memcpy(topLeft + y * stride, image->data + static_cast<std::size_t>(y) * image->bytes_per_line,
                        rowBytes);
    }
    // A shared-memory image's destroy frees only the header, never the segment.
    XDestroyImage(image);
    return ok;
}

bool XShmGrabber::GrabRows(const std::vector<int>& rows, int left, int right, std::uint8_t* destination)
{
    if (!m_pDisplay || m_nBytesPerPixel <= 0 || left < m_screen.left || right > m_screen.right || left >= right)
        return false;
    if (rows.empty())
        return true;
    for (int y : rows)
        if (y < m_screen.top || y >= m_screen.bottom)
            return false;
    const int count = static_cast<int>(rows.size());
    const int width = right - left;
    // The pixmap is as wide as the screen and only grows in height, so later calls with fewer rows
    // or another span can reuse it.
    if (!m_rowPixmap || m_nRowPixmapHeight < count) {
        if (m_rowPixmap)
            XFreePixmap(m_pDisplay, m_rowPixmap);
        m_rowPixmap = XCreatePixmap(m_pDisplay, m_root, static_cast<unsigned>(m_screen.Width()),
                                    static_cast<unsigned>(count), static_cast<unsigned>(m_nDepth));
        m_nRowPixmapHeight = count;
    }
    if (!m_rowGc) {
        // Children's pixels as the screen shows them, and no NoExpose event per copy.
        XGCValues values {};
        values.subwindow_mode = IncludeInferiors;
        values.graphics_exposures = False;
        // X ties a context to a root and depth, not to the drawable it was created with, so it
        // outlives a replaced pixmap.
        m_rowGc = XCreateGC(m_pDisplay, m_rowPixmap, GCSubwindowMode | GCGraphicsExposures, &values);
    }
    // Pixmap row i receives screen row rows[i], moved to column 0: rows 5 and 90 land at 0 and 1.
    // The caller's order and any duplicates are kept.
    for (int i = 0; i < count; ++i)
        XCopyArea(m_pDisplay, m_root, m_rowPixmap, m_rowGc, left, rows[std::size_t(i)], static_cast<unsigned>(width), 1,
                  0, i);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * m_nBytesPerPixel;
    XImage* image = nullptr;
    if (m_bShm) {
        image = XShmCreateImage(m_pDisplay, m_pVisual, m_nDepth, ZPixmap, m_shm.shmaddr, &m_shm, width, count);
        if (!image)
            return false;
        if (!XShmGetImage(m_pDisplay, m_rowPixmap, image, 0, 0, AllPlanes)) {
            XDestroyImage(image);
            return false;
        }
    } else {
        image = XGetImage(m_pDisplay, m_rowPixmap, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(count),
                          AllPlanes, ZPixmap);
        if (!image)
            return false;
    }
    const bool ok = image->bits_per_pixel == m_nBytesPerPixel * 8;
    if (ok) {
        for (int i = 0; i < count; ++i)
            std::memcpy(destination + static_cast<std::size_t>(i) * rowBytes,
                        image->data + static_cast<std::size_t>(i) * image->bytes_per_line, rowBytes);
    }
    XDestroyImage(image);
    return ok;
}
