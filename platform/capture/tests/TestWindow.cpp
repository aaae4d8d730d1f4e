/*
 * Gives capture tests a real window owned by a separate X connection. Create opens the connection,
 * sets the properties, maps the window and polls for its MapNotify; the painting, moving and focus
 * calls need that to have succeeded, as they use the display unchecked. They end in a sync, so the
 * server has processed the change before the test looks at the screen. Destroy releases everything
 * and permits another Create.
 */
#include "TestWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <chrono>
#include <thread>

TestWindow::~TestWindow()
{
    Destroy();
}

bool TestWindow::Create(const std::string& display, int x, int y, int width, int height, std::uint32_t pid,
                        const std::string& title, unsigned long background)
{
    // Releases an earlier window and connection, so Create can be repeated.
    Destroy();
    m_pDisplay = XOpenDisplay(display.c_str());
    if (!m_pDisplay)
        return false;
    const Window root = DefaultRootWindow(m_pDisplay);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = background;
    attributes.override_redirect = False;
    // StructureNotifyMask is what delivers the MapNotify awaited below.
    attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask
        | ButtonReleaseMask | PointerMotionMask;
    m_window = XCreateWindow(m_pDisplay, root, x, y, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &attributes);
    if (pid) {
        const Atom netWmPid = XInternAtom(m_pDisplay, "_NET_WM_PID", False);
        // Xlib takes format 32 data as longs, so the 32-bit pid is widened before its address is
        // passed.
        const unsigned long value = pid;
        XChangeProperty(m_pDisplay, m_window, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }
    XStoreName(m_pDisplay, m_window, title.c_str());
    m_gc = XCreateGC(m_pDisplay, m_window, 0, nullptr);
    XMapRaised(m_pDisplay, m_window);
    // Without a window manager the map is immediate; wait for MapNotify anyway.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XFlush(m_pDisplay);
    // Polling instead of blocking in XNextEvent keeps the wait within the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (XCheckTypedWindowEvent(m_pDisplay, m_window, MapNotify, &event))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XClearWindow(m_pDisplay, m_window);
    Sync();
    return true;
}

void TestWindow::Destroy()
{
    if (!m_pDisplay)
        return;
    // The graphics context and window go before the connection they were made on.
    if (m_gc)
        XFreeGC(m_pDisplay, m_gc);
    if (m_window)
        XDestroyWindow(m_pDisplay, m_window);
    XCloseDisplay(m_pDisplay);
    m_pDisplay = nullptr;
    m_window = 0;
    m_gc = nullptr;
}

void TestWindow::Fill(int x, int y, int width, int height, unsigned long pixel)
{
    XSetForeground(m_pDisplay, m_gc, pixel);
    XFillRectangle(m_pDisplay, m_window, m_gc, x, y, width, height);
    Sync();
}

void TestWindow::Move(int x, int y)
{
    XMoveWindow(m_pDisplay, m_window, x, y);
    Sync();
}

void TestWindow::Focus()
{
    // X refuses focus to a window that is not viewable, so it has to be mapped first.
    XSetInputFocus(m_pDisplay, m_window, RevertToParent, CurrentTime);
    Sync();
}

void TestWindow::Sync()
{
    // False keeps queued events instead of discarding them.
    XSync(m_pDisplay, False);
}
