/*
 * Starting a capture points the input filter at the shared window and clears the screen size,
 * which the new capture's listener later fills in for pointer scaling. The X connections for input
 * and for window queries are opened on first need, and a failed opening is tried again at the next
 * call. m_mutex guards these openings and the change of share; injection itself runs after it is
 * released.
 */
#include "X11CaptureBackend.h"

#include "CHookCapture.h"
#include "CHookDirverCapture.h"
#include "OsClass.h"

X11CaptureBackend::X11CaptureBackend(std::string display)
    : m_display(std::move(display))
    , m_input(m_device, m_filter, OsClass::kThisPlatform)
{
}

// The caller must hold m_mutex.
bool X11CaptureBackend::OpenInput()
{
    if (!m_bInputOpen)
        m_bInputOpen = m_device.Open(m_display) && m_filter.Open(m_display);
    return m_bInputOpen;
}

void X11CaptureBackend::PrepareInput(WindowHandle sharedWindow)
{
    std::lock_guard lock(m_mutex);
    if (OpenInput())
        m_filter.SetShare(sharedWindow);
    // Until the new capture reports its screen, pointer events have nothing to scale to.
    m_input.SetScreenSize(0, 0);
}

std::unique_ptr<ICaptureObject> X11CaptureBackend::CreateHookCapture(const CaptureParams& params)
{
    PrepareInput(params.window);
    // PrepareInput has to come first, as its 0 × 0 would wipe a size already reported. The
    // listener keeps a bare this, so the backend must outlive the capture's reports.
    auto capture = CHookCapture::GetInstance(params, m_display);
    if (capture)
        capture->SetScreenSizeListener([this](int w, int h) { m_input.SetScreenSize(w, h); });
    return capture;
}

std::unique_ptr<ICaptureObject> X11CaptureBackend::CreateDriverCapture(const CaptureParams& params)
{
    PrepareInput(params.window);
    auto capture = CHookDirverCapture::GetInstance(params, m_display);
    if (capture)
        capture->SetScreenSizeListener([this](int w, int h) { m_input.SetScreenSize(w, h); });
    return capture;
}

IWindowSystem& X11CaptureBackend::Windows()
{
    std::lock_guard lock(m_mutex);
    if (!m_bWindowsOpen)
        m_bWindowsOpen = m_windows.Open(m_display);
    // After a failed opening m_windows still answers, with zeros, empty results or false.
    return m_windows;
}

void X11CaptureBackend::InjectKey(std::uint32_t keysym, bool down)
{
    {
        std::lock_guard lock(m_mutex);
        if (!OpenInput())
            return;
    }
    m_input.InjectKey(keysym, down);
}

void X11CaptureBackend::InjectPointer(int x, int y, std::uint8_t buttonMask)
{
    {
        std::lock_guard lock(m_mutex);
        if (!OpenInput())
            return;
    }
    m_input.InjectPointer(x, y, buttonMask);
}
