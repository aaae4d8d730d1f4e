#include "XScreenEventThread.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

XScreenEventThread::~XScreenEventThread()
{
    Stop();
}

bool XScreenEventThread::Start(const std::string& displayName, DamageCallback onDamage,
                               ScreenChangeCallback onScreenChange, CursorChangeCallback onCursorChange)
{
    Stop();
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return false;
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        XCloseDisplay(display);
        return false;
    }
    const Window root = DefaultRootWindow(display);
    const Damage damage = XDamageCreate(display, root, XDamageReportRawRectangles);
    int randrEvent = -1, randrError = 0;
    if (XRRQueryExtension(display, &randrEvent, &randrError))
        XRRSelectInput(display, root, RRScreenChangeNotifyMask);
    else
        randrEvent = -1;
    int fixesEvent = -1, fixesError = 0;
    if (onCursorChange && XFixesQueryExtension(display, &fixesEvent, &fixesError))
        XFixesSelectCursorInput(display, root, XFixesDisplayCursorNotifyMask);
    else
        fixesEvent = -1;
    XSync(display, False);

    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        XDamageDestroy(display, damage);
        XCloseDisplay(display);
        return false;
    }
    m_onDamage = std::move(onDamage);
    m_onScreenChange = std::move(onScreenChange);
    m_onCursorChange = std::move(onCursorChange);
    m_bQuit = false;
    m_thread = std::thread(&XScreenEventThread::Run, this, display, damage, damageEvent, randrEvent, fixesEvent);
    return true;
}

void XScreenEventThread::Stop()
{
    if (m_thread.joinable()) {
        m_bQuit = true;
        const std::uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    m_wakeFd = -1;
}

void XScreenEventThread::Run(void* opaque, unsigned long damage, int damageEvent, int randrEvent, int fixesEvent)
{
    Display* display = static_cast<Display*>(opaque);
    pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
    while (!m_bQuit) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const ScreenRect r { notify.area.x, notify.area.y, notify.area.x + notify.area.width,
                                     notify.area.y + notify.area.height };
                if (m_onDamage && !r.IsEmpty())
                    m_onDamage(r);
            } else if (randrEvent >= 0 && event.type == randrEvent + RRScreenChangeNotify) {
                XRRUpdateConfiguration(&event);
                const auto& change = reinterpret_cast<const XRRScreenChangeNotifyEvent&>(event);
                if (m_onScreenChange)
                    m_onScreenChange(change.width, change.height);
            } else if (fixesEvent >= 0 && event.type == fixesEvent + XFixesCursorNotify) {
                m_onCursorChange();
            }
        }
        if (m_bQuit)
            break;
        if (poll(fds, 2, 1000) < 0)
            break;
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
}
