/*
 * Runs a private Xvfb server and acts on the programs in it as a user would, with XTest pointer
 * and key events, window requests and screenshots. Start spawns the server, learns its display
 * number through a pipe, connects, and then builds the input and window helpers on that one
 * connection. The window methods look up their target by process and title on each call and keep
 * no handles. Input methods use the helpers unchecked, so they need a successful Start first. Stop
 * takes everything down in reverse and also cleans up after a Start that failed halfway.
 */
#include "JourneyDisplay.h"

#include "TestTimeScale.h"

#include <QByteArray>
#include <QStringList>
#include <QThread>

// After Qt: Xlib defines Bool and friends.
#include "XScreenConnection.h"
#include "XTestInput.h"
#include "XWindowQueries.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace {

// The fd number Xvfb writes its display number to.
constexpr int kDisplayFd = 3;

// Lets the server and the programs take in what was sent before the next
// event: a press and its release in one go may come between two paints.
void Settle()
{
    QThread::msleep(30);
}

} // namespace

JourneyDisplay::JourneyDisplay() = default;

JourneyDisplay::~JourneyDisplay()
{
    Stop();
}

bool JourneyDisplay::Start(const QString& logFile, QString* error)
{
    int pipeFds[2];
    // Both ends are close-on-exec, so the server inherits neither of them under its original
    // number, just the copy made for it below.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on descriptor 3 does not carry the close-on-exec flag, so it survives into
    // Xvfb.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kDisplayFd);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the open above: descriptor 2 copies whatever 1 is at that moment, which is now
    // the log file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Two monitors give "3200x1000x24": one wide screen, which SplitIntoMonitors divides later.
    const QByteArray size = QStringLiteral("%1x%2x24").arg(Width()).arg(kHeight).toLatin1();
    const QByteArray fd = QByteArray::number(kDisplayFd);
    char* arguments[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>(fd.constData()),
                         const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>(size.constData()),
                         const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
    const int spawned = posix_spawnp(&m_server, "Xvfb", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this process's write end closed, the read below sees end of file as soon as a failing
    // server exits, instead of waiting out the deadline.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        // The pid is unspecified after a failed spawn; -1 keeps Stop from signalling a process
        // that is not ours.
        m_server = -1;
        *error = QStringLiteral("Xvfb could not be started (scripts/packages.txt names xvfb)");
        return false;
    }
    // The number comes as a line once the server listens.
    QByteArray number;
    const auto deadline = std::chrono::steady_clock::now() + TestTimeScale::Of(std::chrono::seconds(20));
    // A read may deliver part of the number: "1" and then "07\n" make 107. The newline alone
    // proves it complete.
    while (!number.endsWith('\n') && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{pipeFds[0], POLLIN, 0};
        // Waiting in slices of 200 ms lets the loop look at the deadline even while the server
        // stays silent.
        if (poll(&wait, 1, 200) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<int>(got));
    }
    close(pipeFds[0]);
    if (!number.endsWith('\n')) {
        *error = QStringLiteral("Xvfb gave no display number (see %1)").arg(logFile);
        // The server may be running without having reported, so it has to be ended here too.
        Stop();
        return false;
    }
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    m_pDisplay = XOpenDisplay(m_name.toLatin1().constData());
    m_pInput = std::make_unique<XTestInput>();
    // A null connection ends the test before Init is called, so the message below also stands for
    // a display that could not be opened.
    if (!m_pDisplay || !m_pInput->Init(m_pDisplay)) {
        *error = QStringLiteral("display %1 has no XTest").arg(m_name);
        Stop();
        return false;
    }
    m_pWindows = std::make_unique<XWindowQueries>(m_pDisplay);
    if (m_nMonitors > 1 && !SplitIntoMonitors()) {
        *error = QStringLiteral("display %1 could not be split into %2 monitors").arg(m_name).arg(m_nMonitors);
        Stop();
        return false;
    }
    return true;
}

bool JourneyDisplay::SplitIntoMonitors() const
{
    // The monitors last while this connection does: the server resets only
    // when its last client leaves, and the programs start after it.
    const Window root = DefaultRootWindow(m_pDisplay);
    int major = 0;
    int minor = 0;
    // Monitor objects came with RandR 1.5, which this sum turns into 105; 1.4 gives 104 and is
    // refused.
    if (!XRRQueryVersion(m_pDisplay, &major, &minor) || major * 100 + minor < 105)
        return false;
    XRRScreenResources* resources = XRRGetScreenResources(m_pDisplay, root);
    if (!resources || resources->noutput < 1) {
        if (resources)
            XRRFreeScreenResources(resources);
        return false;
    }
    for (int i = 0; i < m_nMonitors; ++i) {
        // The first takes the screen's one output, which ends the monitor the
        // server made of it; the others are monitors without an output.
        XRRMonitorInfo* monitor = XRRAllocateMonitor(m_pDisplay, i == 0 ? 1 : 0);
        const QByteArray name = QStringLiteral("Journey%1").arg(i + 1).toLatin1();
        monitor->name = XInternAtom(m_pDisplay, name.constData(), False);
        monitor->primary = i == 0;
        // Monitors touch without a gap: the second starts at x = 1600, so its points are plain
        // screen coordinates.
        monitor->x = i * kWidth;
        monitor->y = 0;
        monitor->width = kWidth;
        monitor->height = kHeight;
        // 96 dpi, as Xvfb's own screen.
        monitor->mwidth = kWidth * 254 / 960;
        // An inch is 25.4 mm, hence 254 / 960 mm per pixel: 1600 pixels become 423 mm and 1000
        // become 264, rounded down.
        monitor->mheight = kHeight * 254 / 960;
        if (i == 0)
            monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(m_pDisplay, root, monitor);
        XFree(monitor);
    }
    XRRFreeScreenResources(resources);
    XSync(m_pDisplay, False);
    int count = 0;
    // XRRSetMonitor reports no result, so the outcome is read back. A refused monitor, or one of
    // the server's own still listed, makes the count differ and the split fail.
    XRRMonitorInfo* monitors = XRRGetMonitors(m_pDisplay, root, False, &count);
    if (monitors)
        XRRFreeMonitors(monitors);
    return count == m_nMonitors;
}

// The helpers work on the connection, so they go before it, and the connection closes before the
// server ends, because Xlib exits the whole process when it loses its server. Each member is
// reset, which makes a second call, such as the destructor's, do nothing.
void JourneyDisplay::Stop()
{
    m_pWindows.reset();
    m_pInput.reset();
    if (m_pDisplay) {
        XCloseDisplay(m_pDisplay);
        m_pDisplay = nullptr;
    }
    if (m_server > 0) {
        kill(m_server, SIGTERM);
        int status = 0;
        // waitpid gives 0 while the server still runs, so it has about a second (50 times 20 ms)
        // to end by itself.
        for (int i = 0; i < 50 && waitpid(m_server, &status, WNOHANG) == 0; ++i)
            QThread::msleep(20);
        // If the loop has already reaped the server, this call returns -1 and not 0, and the kill
        // is skipped.
        if (waitpid(m_server, &status, WNOHANG) == 0) {
            kill(m_server, SIGKILL);
            waitpid(m_server, &status, 0);
        }
        m_server = -1;
    }
}

// Compares the whole title, case included, and returns the first match in the order
// TopLevelWindows lists them. 0 means no match, or no connection yet.
unsigned long JourneyDisplay::FindTopLevel(pid_t process, const QString& title) const
{
    if (!m_pWindows)
        return 0;
    const std::string wanted = title.toStdString();
    for (Window window : m_pWindows->TopLevelWindows()) {
        if (static_cast<pid_t>(m_pWindows->ProcessId(window)) != process || !m_pWindows->IsShown(window))
            continue;
        if (m_pWindows->Title(window) == wanted)
            return window;
    }
    return 0;
}

bool JourneyDisplay::FindWindow(pid_t process, const QString& title, QRect* rect) const
{
    const Window window = FindTopLevel(process, title);
    if (window == 0)
        return false;
    // A window whose geometry cannot be read still counts as found; the caller's rectangle then
    // keeps its old value.
    if (rect) {
        ScreenRect placed;
        if (m_pWindows->Geometry(window, placed))
            *rect = QRect(placed.left, placed.top, placed.Width(), placed.Height());
    }
    return true;
}

QStringList JourneyDisplay::WindowTitles(pid_t process) const
{
    QStringList titles;
    if (!m_pWindows)
        return titles;
    for (Window window : m_pWindows->TopLevelWindows())
        if (static_cast<pid_t>(m_pWindows->ProcessId(window)) == process && m_pWindows->IsShown(window))
            titles << QString::fromStdString(m_pWindows->Title(window));
    return titles;
}

void JourneyDisplay::Raise(pid_t process, const QString& title) const
{
    if (const Window window = FindTopLevel(process, title)) {
        m_pWindows->Restore(window);
        // And the keyboard's focus, as a window manager gives it with the
        // raise: otherwise the program asks for it itself on its next click,
        // late on a loaded machine, and the window it takes it from loses its
        // activation a moment later, in the middle of a click of its own,
        // which Qt then drops (a button that loses the focus while pressed
        // lets go without clicking).
        XErrorTrap trap(m_pDisplay);
        // The window can vanish between the look-up and this request, and Xlib's default handler
        // would end the process on the resulting error, hence the trap. If the window closes
        // later, focus reverts to whatever is under the pointer.
        XSetInputFocus(m_pDisplay, window, RevertToPointerRoot, CurrentTime);
        trap.Failed();
        Settle();
    }
}

bool JourneyDisplay::Resize(pid_t process, const QString& title, int width, int height) const
{
    const Window window = FindTopLevel(process, title);
    if (window == 0)
        return false;
    // True tells that the window was found and the request sent; whether the program accepts the
    // size has to be checked separately.
    XResizeWindow(m_pDisplay, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_pDisplay, False);
    Settle();
    return true;
}

bool JourneyDisplay::Close(pid_t process, const QString& title) const
{
    const Window window = FindTopLevel(process, title);
    if (window == 0)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Format 32 data is passed as longs, whatever their width on the platform.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_pDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The program may still ask a question or stay open, so true does not mean closed.
    XSendEvent(m_pDisplay, window, False, NoEventMask, &event);
    XSync(m_pDisplay, False);
    Settle();
    return true;
}

void JourneyDisplay::Click(const QPoint& point, int button) const
{
    // The move is flushed and settled before the press, so the program can handle the pointer's
    // arrival first. Coordinates are those of the whole screen, not of a window.
    m_pInput->MotionTo(point.x(), point.y());
    m_pInput->Flush();
    Settle();
    m_pInput->Button(static_cast<unsigned>(button), true);
    m_pInput->Flush();
    Settle();
    m_pInput->Button(static_cast<unsigned>(button), false);
    m_pInput->Flush();
    Settle();
}

void JourneyDisplay::Drag(const QPoint& from, const QPoint& to, int steps) const
{
    m_pInput->MotionTo(from.x(), from.y());
    m_pInput->Flush();
    Settle();
    m_pInput->Button(1, true);
    m_pInput->Flush();
    Settle();
    // Moves in steps, as a hand does: a drawing takes every point it passes.
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the rounding from adding up and lands the last step
        // exactly on the target: x from 100 to 150 in 8 steps passes 106, 112, 118 and ends at
        // 150.
        m_pInput->MotionTo(from.x() + (to.x() - from.x()) * i / steps, from.y() + (to.y() - from.y()) * i / steps);
        m_pInput->Flush();
        Settle();
    }
    m_pInput->Button(1, false);
    m_pInput->Flush();
    Settle();
}

void JourneyDisplay::DoubleClick(const QPoint& point) const
{
    m_pInput->MotionTo(point.x(), point.y());
    // No Settle between the clicks: all four events leave in one flush, well within a double-click
    // interval.
    for (int i = 0; i < 2; ++i) {
        m_pInput->Button(1, true);
        m_pInput->Button(1, false);
    }
    m_pInput->Flush();
    Settle();
}

// Level 1 means the symbol needs Shift: on a US layout "A" shares the key of "a" and differs just
// by level. A symbol without a key on the current layout is dropped silently.
void JourneyDisplay::PressKeysym(unsigned long keysym) const
{
    int level = 0;
    const unsigned keycode = m_pInput->KeycodeForKeysym(keysym, level);
    if (keycode == 0)
        return;
    const unsigned shift = XKeysymToKeycode(m_pDisplay, XK_Shift_L);
    if (level == 1)
        m_pInput->Key(shift, true);
    m_pInput->Key(keycode, true);
    m_pInput->Key(keycode, false);
    if (level == 1)
        m_pInput->Key(shift, false);
    m_pInput->Flush();
    Settle();
}

void JourneyDisplay::Type(const QString& text) const
{
    // For printable ASCII the X keysym equals the character code ("a" is 0x61 in both), so no
    // table is needed; a newline has no such match and is mapped by hand.
    for (const QChar c : text)
        PressKeysym(c == QLatin1Char('\n') ? XK_Return : static_cast<unsigned long>(c.unicode()));
}

void JourneyDisplay::Key(const char* keysymName) const
{
    PressKeysym(XStringToKeysym(keysymName));
}

void JourneyDisplay::Chord(std::initializer_list<const char*> keysymNames) const
{
    std::vector<unsigned> held;
    for (const char* name : keysymNames) {
        // The level is not used here: a chord that needs Shift has to name it among its keys.
        int level = 0;
        const unsigned keycode = m_pInput->KeycodeForKeysym(XStringToKeysym(name), level);
        // A key the layout lacks is left out and the rest of the chord is still pressed.
        if (keycode == 0)
            continue;
        m_pInput->Key(keycode, true);
        held.push_back(keycode);
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        m_pInput->Key(*it, false);
    m_pInput->Flush();
    Settle();
}

QImage JourneyDisplay::Grab() const
{
    if (!m_pDisplay)
        return QImage();
    XImage* image = XGetImage(m_pDisplay, DefaultRootWindow(m_pDisplay), 0, 0, static_cast<unsigned>(Width()), kHeight,
                              AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage copy;
    // Format_RGB32 fits 32-bit pixels; with another depth the result stays a null image.
    if (image->bits_per_pixel == 32) {
        // The inner QImage merely borrows the XImage's buffer, which XDestroyImage frees below, so
        // a deep copy has to leave the function.
        copy = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height, image->bytes_per_line,
                      QImage::Format_RGB32)
                   .copy();
    }
    XDestroyImage(image);
    return copy;
}
