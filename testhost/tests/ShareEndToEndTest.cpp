// Sharing between two test hosts on a display of their own, against one
// meetingd: Ann, the chairman, holds the control right and shares a window of
// flat colours through the sharing page and the chooser; Bea's page shows
// those colours, and Cy, who joins late, sees them at once; Ann gives Bea
// control and Bea's click in her viewer presses the window's button, Cy's do
// nothing; Ann stops and every page goes idle, the announcement withdrawn.
#include "MeetingdProcess.h"
#include "TestHostProcess.h"
#include "XvfbServer.h"

#include <QColor>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

// Xlib last: its macros (None, Bool, Status) would rename what others declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 40;
constexpr unsigned long kRed = 0xFF0000;
constexpr unsigned long kBlue = 0x0000FF;
constexpr unsigned long kGreen = 0x00FF00;

// A window of this process in three flat colours (red left, blue right, a
// green "button" in the top-left corner), placed without a window manager,
// that counts the presses its button receives.
class ColourWindow
{
public:
    explicit ColourWindow(const std::string& display)
    {
        m_display = XOpenDisplay(display.c_str());
        if (!m_display)
            return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kBlue;
        attributes.event_mask = ButtonPressMask | ExposureMask;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), kLeft, kTop, kWidth, kHeight, 0, CopyFromParent,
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
    Window Handle() const { return m_window; }
    int ButtonPresses()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == Expose)
                Paint();
            if (event.type == ButtonPress && event.xbutton.x < kButtonWidth && event.xbutton.y < kButtonHeight)
                ++m_presses;
        }
        return m_presses;
    }

private:
    void Paint()
    {
        GC gc = XCreateGC(m_display, m_window, 0, nullptr);
        XSetForeground(m_display, gc, kRed);
        XFillRectangle(m_display, m_window, gc, 0, 0, kWidth / 2, kHeight);
        XSetForeground(m_display, gc, kBlue);
        XFillRectangle(m_display, m_window, gc, kWidth / 2, 0, kWidth - kWidth / 2, kHeight);
        XSetForeground(m_display, gc, kGreen);
        XFillRectangle(m_display, m_window, gc, 0, 0, kButtonWidth, kButtonHeight);
        XFreeGC(m_display, gc);
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    int m_presses = 0;
};

bool Near(const QColor& seen, unsigned long expected)
{
    const QColor want{QRgb(expected)};
    // 16-bit colour keeps five or six bits a channel.
    return std::abs(seen.red() - want.red()) <= 16 && std::abs(seen.green() - want.green()) <= 16
           && std::abs(seen.blue() - want.blue()) <= 16;
}

class ShareEndToEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_screen = std::make_unique<XvfbServer>();
        if (!s_screen->Start(1280, 800, 24))
            s_screen.reset();
    }
    static void TearDownTestSuite() { s_screen.reset(); }

    void SetUp() override
    {
        if (!s_screen)
            GTEST_SKIP() << "sharing needs a display of its own (Xvfb did not start)";
        TestHostApp();
        // The hosts' media client captures and plays input on this display.
        qputenv("DISPLAY", QByteArray::fromStdString(s_screen->Name()));
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
        // Without a chair password the host launched as chairman takes the chair at join.
        ASSERT_TRUE(RunMeetingdSql(m_dir.filePath(QStringLiteral("meetingd.db")), QStringLiteral("UPDATE meetings SET chair_hash = '' WHERE id = 1001")));
    }

    std::unique_ptr<TestHostProcess> StartHost(const char* name, int account, int role)
    {
        const QString address = QStringLiteral("ivra://127.0.0.1:%1/1001/%2/%3/0/%4/1/52013/")
                                    .arg(m_meetingd->HttpPort())
                                    .arg(QLatin1String(name))
                                    .arg(role)
                                    .arg(account);
        return std::make_unique<TestHostProcess>(address, m_dir.filePath(QLatin1String(name)));
    }
    static QJsonObject State(TestHostProcess& host) { return host.Last(QStringLiteral("state")); }
    static double Id(TestHostProcess& host) { return State(host).value(QStringLiteral("id")).toDouble(); }
    static QString Key(TestHostProcess& host, const char* key) { return State(host).value(QLatin1String(key)).toString(); }
    // The watched picture's colour at a point of the screen (the share is
    // the sharer's screen with the window in its place).
    static QColor Look(TestHostProcess& host, int x, int y)
    {
        const size_t before = host.Count(QStringLiteral("look"));
        host.Send(QStringLiteral(R"({"step": "look", "x": %1, "y": %2})").arg(x).arg(y).toUtf8().constData());
        if (!TestHostWaitUntil([&] { return host.Count(QStringLiteral("look")) > before; }, 5000))
            return QColor();
        return QColor(host.Last(QStringLiteral("look")).value(QStringLiteral("colour")).toString());
    }
    static bool ShowsTheWindow(TestHostProcess& host)
    {
        // The picture is the window alone, not the sharer's screen around it.
        return Near(Look(host, kWidth / 4, kHeight * 3 / 4), kRed) && Near(Look(host, kWidth * 3 / 4, kHeight * 3 / 4), kBlue)
               && Near(Look(host, 10, 10), kGreen);
    }
    // The viewer shows the shared window alone, and never showed anything
    // else before it: no picture cut while the host's fill had not yet
    // covered the screen around the window.
    static void ExpectOnlyTheWindowShown(TestHostProcess& host)
    {
        const QString window = QStringLiteral("%1x%2").arg(kWidth).arg(kHeight);
        // The state report follows the picture at the host's next poll.
        EXPECT_TRUE(TestHostWaitUntil([&] { return Key(host, "sharePicture") == window; }))
            << "the shared window alone: " << Key(host, "sharePicture").toStdString();
        const QJsonArray shown = State(host).value(QStringLiteral("sharePictures")).toArray();
        EXPECT_EQ(shown, QJsonArray {window}) << "the pictures shown: "
                                              << QJsonDocument(shown).toJson(QJsonDocument::Compact).toStdString();
    }
    static bool Send(TestHostProcess& host, const QString& step)
    {
        const size_t done = host.Count(QStringLiteral("done"));
        const size_t errors = host.Count(QStringLiteral("error"));
        host.Send(step.toUtf8().constData());
        return TestHostWaitUntil([&] {
                   return host.Count(QStringLiteral("done")) > done || host.Count(QStringLiteral("error")) > errors;
               })
               && host.Count(QStringLiteral("error")) == errors;
    }
    static inline std::unique_ptr<XvfbServer> s_screen;
    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};

TEST_F(ShareEndToEndTest, AWindowSharedThroughThePageIsSeenAndControlledByTheViewerUntilItStops)
{
    ColourWindow window(s_screen->Name());
    ASSERT_TRUE(window.Valid());
    auto ann = StartHost("Ann", 71, 1);
    ASSERT_TRUE(TestHostWaitUntil([&] { return Id(*ann) != 0 && State(*ann).value(QStringLiteral("chairmanID")).toDouble() == Id(*ann); }))
        << ann->Transcript().toStdString();
    auto bea = StartHost("Bea", 72, 0);
    ASSERT_TRUE(TestHostWaitUntil([&] { return Id(*bea) != 0 && ann->RosterNames().size() == 2; }))
        << ann->Transcript().toStdString();
    const double annId = Id(*ann);
    const double beaId = Id(*bea);

    // The chairman holds the control right from the join; the page's share buttons are live.
    ASSERT_TRUE(TestHostWaitUntil([&] {
        for (const QJsonValue& entry : ann->Last(QStringLiteral("roster")).value(QStringLiteral("participants")).toArray())
            if (entry.toObject().value(QStringLiteral("id")).toDouble() == annId)
                return entry.toObject().value(QStringLiteral("control")).toInt() == 1;
        return false;
    })) << ann->Transcript().toStdString();
    // The share button opens the chooser; Ann picks the window with the
    // quality that shares through the host.
    const size_t dialogs = ann->Count(QStringLiteral("dialog"));
    ASSERT_TRUE(Send(*ann, QStringLiteral(R"({"step": "press", "panel": "share", "id": 1260})")));
    ASSERT_TRUE(TestHostWaitUntil([&] { return ann->Count(QStringLiteral("dialog")) > dialogs; }))
        << ann->Transcript().toStdString();
    EXPECT_EQ(ann->Last(QStringLiteral("dialog")).value(QStringLiteral("template")).toInt(), 146);
    ASSERT_TRUE(Send(*ann, QStringLiteral(R"({"step": "fill", "panel": "dialog", "id": 1105, "text": "Flat colours"})")))
        << ann->Transcript().toStdString();
    ASSERT_TRUE(Send(*ann, QStringLiteral(R"({"step": "fill", "panel": "dialog", "id": 1107, "text": "Fast"})")))
        << ann->Transcript().toStdString();
    ASSERT_TRUE(Send(*ann, QStringLiteral(R"({"step": "press", "panel": "dialog", "id": 1060})")))
        << ann->Transcript().toStdString();
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann).value(QStringLiteral("shareAnnounced")).toBool(); }))
        << ann->Transcript().toStdString();

    // Bea's page watches it and shows the window's colours.
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return Key(*bea, "shareState") == QLatin1String("watching") && ShowsTheWindow(*bea);
    })) << bea->Transcript().toStdString();
    ExpectOnlyTheWindowShown(*bea);
    // Bea's page as she sees it, kept beside the journeys' pictures.
    const QString pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/../journeys/share");
    QDir().mkpath(pictures);
    EXPECT_TRUE(Send(*bea, QStringLiteral(R"({"step": "grab", "panel": "share", "text": "%1"})")
                               .arg(pictures + QStringLiteral("/bea-watching.png"))));

    // Before control is given, Bea's click moves nothing.
    ASSERT_TRUE(Send(*bea, QStringLiteral(R"({"step": "view-click", "x": 10, "y": 10})")));
    TestHostWaitUntil([] { return false; }, 500);
    EXPECT_EQ(window.ButtonPresses(), 0) << "a viewer without control";

    // Cy joins late: the kept announcement brings him to the share at once.
    auto cy = StartHost("Cy", 73, 0);
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return Key(*cy, "shareState") == QLatin1String("watching") && ShowsTheWindow(*cy);
    })) << cy->Transcript().toStdString();
    ExpectOnlyTheWindowShown(*cy);

    // Ann gives Bea control: Bea's click presses the window's button.
    ASSERT_TRUE(Send(*ann, QStringLiteral(R"({"step": "give-control", "id": %1})").arg(beaId)))
        << ann->Transcript().toStdString();
    ASSERT_TRUE(TestHostWaitUntil([&] {
        if (window.ButtonPresses() > 0)
            return true;
        bea->Send(R"({"step": "view-click", "x": 10, "y": 10})");
        TestHostWaitUntil([] { return false; }, 300);
        return false;
    })) << bea->Transcript().toStdString();

    // Cy was given nothing: his clicks press nothing.
    const int pressed = window.ButtonPresses();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Send(*cy, QStringLiteral(R"({"step": "view-click", "x": 10, "y": 10})")));
    TestHostWaitUntil([] { return false; }, 500);
    EXPECT_EQ(window.ButtonPresses(), pressed) << "a viewer without control";

    // Ann stops: the item is withdrawn and every page is idle.
    ASSERT_TRUE(Send(*ann, QStringLiteral(R"({"step": "press", "panel": "share", "id": 1260})")));
    EXPECT_TRUE(TestHostWaitUntil([&] {
        return Key(*ann, "shareState") == QLatin1String("idle") && !State(*ann).value(QStringLiteral("shareAnnounced")).toBool();
    })) << ann->Transcript().toStdString();
    EXPECT_TRUE(TestHostWaitUntil([&] { return Key(*bea, "shareState") == QLatin1String("idle"); }))
        << bea->Transcript().toStdString();
    EXPECT_TRUE(TestHostWaitUntil([&] { return Key(*cy, "shareState") == QLatin1String("idle"); }))
        << cy->Transcript().toStdString();
}

} // namespace
