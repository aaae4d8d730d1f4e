/*
 * Turns the X screen, or one window's rectangle of it, into packed RGB pictures. Each Read makes
 * sure the display is open, works out the visible rectangle, grabs it into a raw buffer and
 * converts that to three bytes a pixel. The connection and grabber stay open between reads, while
 * the rectangle and pixel format are fetched anew each time.
 */
#include "ScreenPicture.h"

#include "CaptureFormat.h"
#include "XScreenConnection.h"
#include "XShmGrabber.h"
#include "XWindowQueries.h"

ScreenPicture::ScreenPicture(uint32_t window) : m_window(window) {}

ScreenPicture::~ScreenPicture() = default;

bool ScreenPicture::Available()
{
    XScreenConnection connection;
    return connection.Open();
}

bool ScreenPicture::Open()
{
    if (m_grabber)
        return true;
    auto connection = std::make_unique<XScreenConnection>();
    if (!connection->Open())
        return false;
    auto grabber = std::make_unique<XShmGrabber>();
    if (!grabber->Init(*connection))
        return false;
    // Both are kept only once both work, so a failed attempt leaves nothing behind and the next
    // Read tries again.
    m_connection = std::move(connection);
    m_grabber = std::move(grabber);
    return true;
}

bool ScreenPicture::Read(std::vector<uint8_t>& rgb, int* width, int* height)
{
    if (!Open())
        return false;
    ScreenRect rect = m_connection->Bounds();
    if (m_window != 0) {
        ScreenRect window {};
        if (!XWindowQueries(m_connection->Dpy()).Geometry(m_window, window))
            return false;
        rect = rect.Intersect(window);
    }
    // The encoder takes even sizes.
    rect.right = rect.left + (rect.Width() & ~1);
    // A height of 1081 becomes 1080; a height of 1 becomes 0 and is rejected below.
    rect.bottom = rect.top + (rect.Height() & ~1);
    CaptureFormat format;
    if (rect.Width() <= 0 || rect.Height() <= 0 || !m_connection->ReadFormat(format) || format.BytesPerPixel() != 4)
        return false;
    m_raw.resize(size_t(rect.Width()) * size_t(rect.Height()) * 4);
    if (!m_grabber->GrabPacked(rect, m_raw.data()))
        return false;
    const size_t pixels = size_t(rect.Width()) * size_t(rect.Height());
    rgb.resize(pixels * 3);
    const auto* in = reinterpret_cast<const uint32_t*>(m_raw.data());
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t v = in[i];
        // Scales each channel to 0..255 whatever its depth: with a maximum of 1023, 512 gives 127.
        rgb[i * 3] = uint8_t(((v & format.redMask) >> format.redShift) * 255u / format.redMax);
        rgb[i * 3 + 1] = uint8_t(((v & format.greenMask) >> format.greenShift) * 255u / format.greenMax);
        rgb[i * 3 + 2] = uint8_t(((v & format.blueMask) >> format.blueShift) * 255u / format.blueMax);
    }
    *width = rect.Width();
    *height = rect.Height();
    return true;
}
