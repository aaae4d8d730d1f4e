// Sharing as two users do it: Ann, the chairman, shares a window of flat
// colours through the sharing page and the chooser; Bea's sharing page shows
// the window alone at its own size, not Ann's screen around it; Ann gives Bea
// control and Bea's click in her viewer presses the window's button, and her
// Return, keypad Enter and Escape reach the window; Ann stops and both pages
// are idle.

#include "Journey.h"
#include "JourneyControls.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <unistd.h>

// Xlib last: its macros (None, Bool, Status) would rename what others declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int kControlButton = 1262;

// The window sits in the screen's bottom-right corner, beside the meeting
// windows, so that a click the share plays there reaches it.
constexpr int kSharedWindowLeft = 1270;
constexpr int kSharedWindowTop = 790;
constexpr int kSharedWindowWidth = 320;
constexpr int kSharedWindowHeight = 200;
constexpr int kButtonSize = 40;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kGreen = 0x00FF00;

// A window of the journey's own in three flat colours (red left, blue right,
// a green "button" top-left) that counts the presses its button receives.
class ColourWindow
{
public:
    explicit ColourWindow(const QString& display)
    {
        m_display = XOpenDisplay(display.toLocal8Bit().constData());
        if (!m_display)
            return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kBlue;
        attributes.event_mask = ButtonPressMask | KeyPressMask | ExposureMask;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), kSharedWindowLeft, kSharedWindowTop, kSharedWindowWidth, kSharedWindowHeight, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        const long pid = getpid();
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XStoreName(m_display, m_window, "Flat colours");
        XMapRaised(m_display, m_window);
        Paint();
    }
    ~ColourWindow()
    {
        if (m_display) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }
    bool Valid() const { return m_display != nullptr; }
    void Raise()
    {
        XRaiseWindow(m_display, m_window);
        XSync(m_display, False);
    }
    int ButtonPresses()
    {
        Drain();
        return m_presses;
    }
    // Whether a key of that keysym reached the window.
    bool KeyReached(KeySym keysym)
    {
        Drain();
        return std::find(m_keys.begin(), m_keys.end(), keysym) != m_keys.end();
    }
    // The keyboard's focus, as a program of the sharer's that is typed into.
    void TakeFocus()
    {
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }
    // A key pressed and let go where the keyboard's focus is now, and the
    // focus taken at once after it (the display handles the three in order):
    // the sharer's side plays a viewer's key only while the focus is on the
    // shared window, and the viewer's program gets its key before.
    void PressElsewhereThenTakeFocus(KeySym keysym)
    {
        const KeyCode key = XKeysymToKeycode(m_display, keysym);
        XTestFakeKeyEvent(m_display, key, True, CurrentTime);
        XTestFakeKeyEvent(m_display, key, False, CurrentTime);
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }
    // Whether the keyboard's focus is on a window other than this one (the
    // viewer's program took it).
    bool FocusElsewhere()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus != m_window && focus != PointerRoot && focus != 0;
    }

private:
    void Drain()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == Expose)
                Paint();
            if (event.type == ButtonPress && event.xbutton.x < kButtonSize && event.xbutton.y < kButtonSize)
                ++m_presses;
            if (event.type == KeyPress)
                m_keys.push_back(XLookupKeysym(&event.xkey, 0));
        }
    }
    void Paint()
    {
        GC gc = XCreateGC(m_display, m_window, 0, nullptr);
        XSetForeground(m_display, gc, kRed);
        XFillRectangle(m_display, m_window, gc, 0, 0, kSharedWindowWidth / 2, kSharedWindowHeight);
        XSetForeground(m_display, gc, kBlue);
        XFillRectangle(m_display, m_window, gc, kSharedWindowWidth / 2, 0, kSharedWindowWidth - kSharedWindowWidth / 2, kSharedWindowHeight);
        XSetForeground(m_display, gc, kGreen);
        XFillRectangle(m_display, m_window, gc, 0, 0, kButtonSize, kButtonSize);
        XFreeGC(m_display, gc);
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    int m_presses = 0;
    std::vector<KeySym> m_keys;
};

// Where a point of the shared window shows in a viewer frame: the picture is
// the window alone, at its own size, centred (the frame is larger).
QPoint InView(const QRect& view, const QPoint& windowPoint)
{
    return QPoint(view.x() + (view.width() - kSharedWindowWidth) / 2 + windowPoint.x(),
                  view.y() + (view.height() - kSharedWindowHeight) / 2 + windowPoint.y());
}

bool Near(QRgb seen, QRgb wanted)
{
    return std::abs(qRed(seen) - qRed(wanted)) <= 40 && std::abs(qGreen(seen) - qGreen(wanted)) <= 40
           && std::abs(qBlue(seen) - qBlue(wanted)) <= 40;
}

// The sharing host the program loads by name when a share starts; a build
// of the program alone once left it out, and the share then failed with
// nothing for the viewer to show.
QString SharingHostLibrary()
{
    return qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"))
           + QStringLiteral("/libMorrel.so");
}

} // namespace

TEST_F(Journey, AWindowIsSharedSeenAndControlled)
{
    ASSERT_TRUE(QFileInfo::exists(SharingHostLibrary())) << "the sharing host is not built: " << SharingHostLibrary().toStdString();
    ColourWindow window(m_display.Name());
    ASSERT_TRUE(window.Valid());
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    // Ann opens the sharing page; holding the control right, its Share is live.
    const QString sharingTab = Text("MRC_APP_sharedApp");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(sharingTab)) << "no sharing tab";
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CAppShareAreaDlg"), kShareButton); }, 10000))
        << "Share stays grey for the chairman";
    Step(QStringLiteral("Ann's sharing page"), &ann);
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);

    // The chooser: the window by its name, the fast quality (the sharing host), OK.
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CAppshareDlg"), kChooserList).isValid(); }, 5000))
        << "no chooser";
    const QRect list = ann.Rect(QStringLiteral("CAppshareDlg"), kChooserList);
    ann.ClickAt(QPoint(list.center().x(), list.top() + 40));
    ann.Type(QStringLiteral("Flat colours"));
    ann.Key("Tab");
    ann.Key("Down");
    Step(QStringLiteral("the chooser"), &ann, sharingTab);
    ann.Click(QStringLiteral("CAppshareDlg"), kChooserOk);
    window.Raise();

    // Bea's page watches the share: her viewer shows the window's colours.
    bea.Raise(MeetingTitle());
    QRect view;
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        window.Raise();
        view = bea.Rect(QStringLiteral("CViewDlg"));
        if (!view.isValid())
            return false;
        const QImage screen = m_display.Grab();
        return Near(screen.pixel(InView(view, {kSharedWindowWidth / 4, kSharedWindowHeight * 3 / 4})), kRed)
               && Near(screen.pixel(InView(view, {kSharedWindowWidth * 3 / 4, kSharedWindowHeight * 3 / 4})), kBlue);
    }, 10000)) << "Bea's viewer does not show the window at its own size";
    // Around it the frame shows no grey of Ann's screen.
    {
        const QImage screen = m_display.Grab();
        const QPoint beside = InView(view, {-20, kSharedWindowHeight / 2});
        EXPECT_FALSE(Near(screen.pixel(beside), qRgb(0xC0, 0xC0, 0xC0))) << "the screen around the window is shown";
    }
    Step(QStringLiteral("Bea watches Ann's window"), &bea);

    // Ann gives Bea control through the participant picker.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kControlButton);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList).isValid(); }, 5000))
        << "no participant picker";
    const QRect users = ann.Rect(QStringLiteral("CSelectUserDlg"), kPickerList);
    ann.ClickAt(QPoint(users.center().x(), users.top() + 36));
    ann.Click(QStringLiteral("CSelectUserDlg"), kPickerOk);

    // Bea's click on the button in her viewer presses the window's button.
    ASSERT_TRUE(WaitUntil([&] {
        if (window.ButtonPresses() > 0)
            return true;
        bea.Raise(MeetingTitle());
        window.Raise();
        bea.ClickAt(InView(bea.Rect(QStringLiteral("CViewDlg")), {kButtonSize / 2, kButtonSize / 2}));
        return WaitUntil([&] { return window.ButtonPresses() > 0; }, 500);
    }, 10000)) << "Bea's click never reached the window";
    Step(QStringLiteral("Bea pressed the button"), &bea);

    // Bea's keys in her viewer reach the window: a letter, Return and the
    // keypad's Enter (a shell's line ends with them) and Escape. All programs
    // share one display, so the window takes the keyboard's focus once Bea's
    // key has gone to her program: the key the sharer's side plays then
    // reaches the window, and never Bea's own program again.
    const auto beaTakesTheKeyboard = [&] {
        // She clicks the window's blue side in her viewer until her program
        // has the keyboard and her viewer holds it.
        const auto viewerHasIt = [&] {
            return window.FocusElsewhere() && bea.Ask(QStringLiteral("focus"))[QStringLiteral("panel")].toString() == QLatin1String("CViewDlg");
        };
        return WaitUntil([&] {
            if (viewerHasIt())
                return true;
            bea.Raise(MeetingTitle());
            window.Raise();
            bea.ClickAt(InView(bea.Rect(QStringLiteral("CViewDlg")), {kSharedWindowWidth * 3 / 4, kSharedWindowHeight / 2}));
            return WaitUntil(viewerHasIt, 300);
        }, 10000);
    };
    for (const char* key : {"a", "Return", "KP_Enter", "Escape"}) {
        const KeySym keysym = XStringToKeysym(key);
        window.TakeFocus();
        ASSERT_TRUE(beaTakesTheKeyboard()) << "Bea's program never took the keyboard";
        window.PressElsewhereThenTakeFocus(keysym);
        EXPECT_TRUE(WaitUntil([&] { return window.KeyReached(keysym); }, 5000)) << "Bea's " << key << " never reached the window";
    }
    Step(QStringLiteral("Bea pressed Return, Enter and Escape"), &bea);

    // Ann stops: Bea's viewer leaves the share, Ann's page is idle again.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CAppShareAreaDlg"), kShareButton);
    EXPECT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CAppShareAreaDlg"), kShareButton).join(QString()) == sharingTab.trimmed();
    }, 15000)) << "Ann's page is not idle";
    Step(QStringLiteral("Ann stopped"), &ann);
    EXPECT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        const QImage screen = m_display.Grab();
        return !Near(screen.pixel(InView(view, {kSharedWindowWidth / 4, kSharedWindowHeight * 3 / 4})), kRed);
    }, 15000)) << "Bea still watches a share that stopped";
    Step(QStringLiteral("Bea's page idle"), &bea);
}
