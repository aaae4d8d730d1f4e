/*
 * Turns X events into callbacks on a dedicated thread. Start opens the connection, selects events
 * from the extensions it finds, stores the callbacks and hands the display to Run, which closes it
 * on exit. Run drains the event queue, then sleeps in poll on the X socket and an eventfd. Stop
 * sets the quit flag, writes to the eventfd and joins. Once the thread is launched, only Run
 * touches that connection.
 */
#include "XScreenEventThread.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Raw motion on the root reaches this client whatever window the pointer is over
// and whoever grabs it (XInput 2.1 and later). The opcode, or -1 without it.
int SelectRawMotion(Display* display)
{
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return -1;
    int major = 2, minor = 2;
    // XIQueryVersion overwrites major and minor with the version the server agrees to, so a 2.0
    // server is turned down here.
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
        return -1;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask { XIAllMasterDevices, static_cast<int>(sizeof bits), bits };
    if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success)
        return -1;
    return opcode;
}

} // namespace

XScreenEventThread::~XScreenEventThread()
{
    Stop();
}

bool XScreenEventThread::Start(const std::string& displayName, DamageCallback onDamage,
                               ScreenChangeCallback onScreenChange, CursorChangeCallback onCursorChange,
                               PointerMotionCallback onPointerMotion)
{
    // A restart first joins the old thread, so the callbacks are not replaced while it may still
    // call them.
    Stop();
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    Extensions x;
    if (onDamage) {
        int damageError = 0;
        if (!XDamageQueryExtension(display, &x.damageEvent, &damageError)) {
            XCloseDisplay(display);
            return false;
        }
        x.damage = XDamageCreate(display, root, XDamageReportRawRectangles);
    }
    int randrError = 0;
    if (XRRQueryExtension(display, &x.randrEvent, &randrError))
        XRRSelectInput(display, root, RRScreenChangeNotifyMask);
    else
        x.randrEvent = -1;
    int fixesError = 0;
    if (onCursorChange && XFixesQueryExtension(display, &x.fixesEvent, &fixesError))
        XFixesSelectCursorInput(display, root, XFixesDisplayCursorNotifyMask);
    else
        x.fixesEvent = -1;
    if (onPointerMotion)
        x.inputOpcode = SelectRawMotion(display);
    // The selections have reached the server before Start returns, so changes from then on are
    // reported.
    XSync(display, False);

    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        if (x.damage)
            XDamageDestroy(display, x.damage);
        XCloseDisplay(display);
        return false;
    }
    m_bFollowsCursor = x.fixesEvent >= 0;
    m_bFollowsPointer = x.inputOpcode >= 0;
    m_onDamage = std::move(onDamage);
    m_onScreenChange = std::move(onScreenChange);
    m_onCursorChange = std::move(onCursorChange);
    m_onPointerMotion = std::move(onPointerMotion);
    // Stop leaves the flag set after a run; without this reset the new thread would quit at once.
    m_bQuit = false;
    m_thread = std::thread(&XScreenEventThread::Run, this, display, x);
    return true;
}

// Must not be called from a callback, which runs on the very thread being joined. The flag is set
// before the write, so the loop sees it when poll wakes, and the eventfd is closed only after the
// join, when Run can no longer poll it.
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
    m_bFollowsCursor = m_bFollowsPointer = false;
}

void XScreenEventThread::Run(void* opaque, Extensions x)
{
    Display* display = static_cast<Display*>(opaque);
    pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
    while (!m_bQuit) {
        bool moved = false;
        // Drained before poll because Xlib may already hold events in its own queue, for which the
        // socket would not turn readable again.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (x.damage && event.type == x.damageEvent + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const ScreenRect r { notify.area.x, notify.area.y, notify.area.x + notify.area.width,
                                     notify.area.y + notify.area.height };
                if (m_onDamage && !r.IsEmpty())
                    m_onDamage(r);
            } else if (x.randrEvent >= 0 && event.type == x.randrEvent + RRScreenChangeNotify) {
                // Xlib's cached screen size, as DisplayWidth returns it, stays stale on this
                // connection until this call.
                XRRUpdateConfiguration(&event);
                const auto& change = reinterpret_cast<const XRRScreenChangeNotifyEvent&>(event);
                if (m_onScreenChange)
                    m_onScreenChange(change.width, change.height);
            } else if (x.fixesEvent >= 0 && event.type == x.fixesEvent + XFixesCursorNotify) {
                // fixesEvent is non-negative only when Start was given this callback, so no null
                // test is needed.
                m_onCursorChange();
            } else if (event.type == GenericEvent && event.xcookie.extension == x.inputOpcode
                       && event.xcookie.evtype == XI_RawMotion) {
                // The event's deltas are not needed: only that the pointer moved.
                moved = true;
            }
        }
        // A burst of motion is told once.
        if (moved)
            m_onPointerMotion();
        if (m_bQuit)
            break;
        // The timeout makes the loop look at the quit flag about once a second even if no wake-up
        // comes.
        if (poll(fds, 2, 1000) < 0)
            break;
    }
    if (x.damage)
        XDamageDestroy(display, x.damage);
    XCloseDisplay(display);
}
