/*
 * Opens and closes a display connection, answers questions about its default screen, and counts X
 * errors in place of Xlib's fatal handler. Open and the XErrorTrap constructor both make sure the
 * counting handler is installed, once per process. A trap notes the calling thread's counter and
 * compares it later, so it has to be used on the thread that talks to the connection.
 */
#include "XScreenConnection.h"

#include "MonitorList.h"

#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Xlib runs the handler on the thread that reads the error from the connection, so a counter per
// thread keeps one thread's failures out of another's traps.
thread_local int t_errorCount = 0;

int RecordError(Display*, XErrorEvent*)
{
    ++t_errorCount;
    return 0;
}

void InstallErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(RecordError); });
}

} // namespace

XScreenConnection::~XScreenConnection()
{
    Close();
}

bool XScreenConnection::Open(const char* name)
{
    Close();
    InstallErrorHandler();
    if (!name && !std::getenv("DISPLAY"))
        return false;
    // A server busy with many clients connecting at once refuses some of them
    // (its queue of waiting connections is full, or it resets one): a few
    // tries with a growing pause, under a second in all, before the display
    // counts as absent.
    constexpr int kTries = 5;
    for (int attempt = 0; attempt < kTries && !m_pDisplay; ++attempt) {
        // The pause doubles: 50, 100, 200 and 400 ms before the second to fifth try, 750 ms in
        // all.
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(25 << attempt));
        m_pDisplay = XOpenDisplay(name);
    }
    if (!m_pDisplay)
        return false;
    m_nScreen = DefaultScreen(m_pDisplay);
    m_root = RootWindow(m_pDisplay, m_nScreen);
    return true;
}

void XScreenConnection::Close()
{
    if (m_pDisplay)
        XCloseDisplay(m_pDisplay);
    m_pDisplay = nullptr;
    m_root = 0;
}

// Needs an open connection, as do Depth and ImageBitsPerPixel; Width and Height answer 0 without
// one.
Visual* XScreenConnection::ScreenVisual() const
{
    return DefaultVisual(m_pDisplay, m_nScreen);
}

int XScreenConnection::Depth() const
{
    return DefaultDepth(m_pDisplay, m_nScreen);
}

int XScreenConnection::Width() const
{
    return m_pDisplay ? DisplayWidth(m_pDisplay, m_nScreen) : 0;
}

int XScreenConnection::Height() const
{
    return m_pDisplay ? DisplayHeight(m_pDisplay, m_nScreen) : 0;
}

// Depth and storage size can differ, as when 24-bit pixels take 32 bits; 0 means no listed format
// has the screen's depth.
int XScreenConnection::ImageBitsPerPixel() const
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(m_pDisplay, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == Depth())
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

bool XScreenConnection::ReadFormat(CaptureFormat& out) const
{
    if (!m_pDisplay)
        return false;
    Visual* visual = ScreenVisual();
    const bool trueColour = visual->c_class == TrueColor;
    return CaptureFormatFromMasks(Depth(), ImageBitsPerPixel(), trueColour, visual->red_mask,
                                 visual->green_mask, visual->blue_mask, out);
}

std::vector<ScreenRect> XScreenConnection::Monitors() const
{
    std::vector<ScreenRect> out;
    if (!m_pDisplay)
        return out;
    // One reading of RandR's monitors for the recorder and the host: MonitorList's.
    for (const MonitorInfo& m : MonitorList::Read(m_pDisplay)) {
        const ScreenRect r { m.x, m.y, m.x + m.width, m.y + m.height };
        if (m.primary)
            out.insert(out.begin(), r);
        else
            out.push_back(r);
    }
    return out;
}

XErrorTrap::XErrorTrap(Display* display)
    : m_pDisplay(display)
{
    InstallErrorHandler();
    // Errors arrive asynchronously, so those of earlier requests are brought in before the count
    // is noted; otherwise they would be blamed on the trapped calls.
    XSync(m_pDisplay, False);
    m_nSaved = t_errorCount;
}

XErrorTrap::~XErrorTrap()
{
    XSync(m_pDisplay, False);
}

bool XErrorTrap::Failed()
{
    XSync(m_pDisplay, False);
    return t_errorCount != m_nSaved;
}
