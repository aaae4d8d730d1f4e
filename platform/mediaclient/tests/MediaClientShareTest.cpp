// Application sharing between media clients in one meeting of the built
// meetingd, on the display the tests run on (Xvfb): Ann hosts a window of
// flat colours through libMorrel.so and the server's relay; Bea and Cid view
// it with the viewer core. What a viewer sees, who may click, and how a
// share ends. The host clicks by synthetic input at screen positions, so each
// test process has a display of its own: on a display shared with parallel
// tests, another test's window at the same place takes the click.
#include "IMediaWindow.h"
#include "MediaPeer.h"
#include "TempDir.h"
#include "TestParticipant.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Kind = SinkEvent::Kind;
using Clock = std::chrono::steady_clock;

// Colours the 16-bit remote format carries exactly.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr int kLeft = 120;
constexpr int kTop = 90;
constexpr int kWidth = 240;
constexpr int kHeight = 160;
// The "button": the window's top-left corner in green.
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 40;

// Where a viewer's client draws: the last picture and how often it was cleared.
class RecordingWindow final : public IMediaWindow {
public:
    void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) override
    {
        std::lock_guard lock(m_mutex);
        m_width = width;
        m_height = height;
        m_pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::copy(pixels + size_t(y) * size_t(stride / 4), pixels + size_t(y) * size_t(stride / 4) + width,
                      m_pixels.begin() + size_t(y) * size_t(width));
    }
    void ClearVideo() override
    {
        std::lock_guard lock(m_mutex);
        ++m_clears;
        m_width = m_height = 0;
    }
    void PostWindowMessage(uint32_t, uintptr_t, intptr_t) override {}

    // 0x00RRGGBB at a point of the last picture; 0xFFFFFFFF when none covers it.
    uint32_t Pixel(int x, int y) const
    {
        std::lock_guard lock(m_mutex);
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return 0xFFFFFFFFu;
        return m_pixels[size_t(y) * size_t(m_width) + size_t(x)] & 0xFFFFFFu;
    }
    int Width() const
    {
        std::lock_guard lock(m_mutex);
        return m_width;
    }
    int Clears() const
    {
        std::lock_guard lock(m_mutex);
        return m_clears;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_clears = 0;
};

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A window of this process with three flat colours, placed without a window
// manager, that counts the button presses it receives.
class ColourWindow {
public:
    ColourWindow()
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = kBlue;
        attributes.event_mask = ButtonPressMask | KeyPressMask | ExposureMask;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), kLeft, kTop, kWidth, kHeight, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        // The share follows the process that owns the window.
        const long pid = getpid();
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XStoreName(m_display, m_window, "Flat colours");
        XMapRaised(m_display, m_window);
        Paint();
    }
    ~ColourWindow()
    {
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }
    bool Valid() const { return m_display != nullptr; }
    Window Handle() const { return m_window; }

    // Paints and counts the presses that arrived, by where they landed.
    void Pump()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == Expose)
                Paint();
            if (event.type == ButtonPress) {
                const bool onButton = event.xbutton.x < kButtonWidth && event.xbutton.y < kButtonHeight;
                (onButton ? m_buttonPresses : m_otherPresses)++;
            }
            if (event.type == KeyPress) {
                char text[8] = {};
                KeySym keysym = 0;
                const int length = XLookupString(&event.xkey, text, sizeof text - 1, &keysym, nullptr);
                m_typed.append(text, size_t(length > 0 ? length : 0));
            }
        }
    }
    // The window takes the keyboard, as the sharer's click into it would
    // (the host types only into the shared application).
    void Focus()
    {
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }
    // The text the window's key presses made.
    const std::string& Typed() const { return m_typed; }
    int ButtonPresses() const { return m_buttonPresses; }
    int OtherPresses() const { return m_otherPresses; }

private:
    void Paint()
    {
        GC gc = XCreateGC(m_display, m_window, 0, nullptr);
        XSetForeground(m_display, gc, kBlue);
        XFillRectangle(m_display, m_window, gc, 0, 0, kWidth, kHeight);
        XSetForeground(m_display, gc, kRed);
        XFillRectangle(m_display, m_window, gc, 0, kHeight / 2, kWidth, kHeight / 2);
        XSetForeground(m_display, gc, kGreen);
        XFillRectangle(m_display, m_window, gc, 0, 0, kButtonWidth, kButtonHeight);
        XFreeGC(m_display, gc);
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    int m_buttonPresses = 0;
    int m_otherPresses = 0;
    std::string m_typed;
};

class MediaClientShareTest : public ::testing::Test {
protected:
    // The host library and the client open $DISPLAY themselves and may keep
    // it: one private server for the whole process. It stops at exit, after
    // the host library's own statics closed their connections to it (they
    // were made later, so they go first); stopping it earlier makes their
    // closing a fatal X error.
    static void SetUpTestSuite()
    {
        s_screen = std::make_unique<XvfbServer>();
        if (s_screen->Start(1280, 1024, 24))
            setenv("DISPLAY", s_screen->Name().c_str(), 1);
        else
            s_screen.reset();
    }

    void SetUp() override
    {
        if (!s_screen)
            GTEST_SKIP() << "sharing needs a display of its own (Xvfb did not start)";
        m_window.emplace();
        const char* bin = std::getenv("TESSALY_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        ASSERT_TRUE(m_dir.Valid());
        m_meetingd.setProcessChannelMode(QProcess::SeparateChannels);
        m_meetingd.start(QString::fromUtf8(bin) + QStringLiteral("/meetingd"),
                         {QStringLiteral("--db"), QString::fromStdString(m_dir.File("meetingd.db").string()),
                          QStringLiteral("--rtmp-port"), QStringLiteral("0"), QStringLiteral("--http-port"),
                          QStringLiteral("0"), QStringLiteral("--share-port"), QStringLiteral("0")});
        ASSERT_TRUE(m_meetingd.waitForStarted(5000));
        const QRegularExpression rtmp(QStringLiteral("rtmp://127\\.0\\.0\\.1:(\\d+)"));
        const QRegularExpression share(QStringLiteral("sharing relay on 127\\.0\\.0\\.1:(\\d+)"));
        QString log;
        QDeadlineTimer deadline(90000);
        while ((m_rtmpPort == 0 || m_sharePort == 0) && !deadline.hasExpired()
               && m_meetingd.state() == QProcess::Running) {
            m_meetingd.waitForReadyRead(100);
            log += QString::fromLocal8Bit(m_meetingd.readAllStandardError());
            if (const auto match = rtmp.match(log); match.hasMatch())
                m_rtmpPort = uint16_t(match.captured(1).toUInt());
            if (const auto match = share.match(log); match.hasMatch())
                m_sharePort = uint16_t(match.captured(1).toUInt());
        }
        ASSERT_NE(m_rtmpPort, 0) << log.toStdString();
        ASSERT_NE(m_sharePort, 0) << log.toStdString();
        ASSERT_TRUE(m_window->Valid());
    }
    void TearDown() override
    {
        m_meetingd.terminate();
        if (!m_meetingd.waitForFinished(3000))
            m_meetingd.kill();
        m_meetingd.waitForFinished(3000);
    }

    std::unique_ptr<MediaPeer> Joined(const std::string& nickname)
    {
        auto peer = std::make_unique<MediaPeer>(m_rtmpPort, nickname);
        EXPECT_TRUE(peer->Join()) << nickname;
        return peer;
    }
    bool Hosting(MediaPeer& host)
    {
        host.client.SetShareColorMode(false);
        host.client.StartAppShareHost(uint32_t(m_window->Handle()), 1001, host.id, "127.0.0.1", m_sharePort);
        const auto status = host.sink.WaitFor(Kind::HostStatus);
        return status && status->name == "NetConnection.StartHost.Success";
    }
    void View(MediaPeer& viewer, MediaPeer& host, RecordingWindow& window)
    {
        viewer.client.JoinAppShare(1001, host.id, viewer.id, "127.0.0.1", m_sharePort, &window, 1);
    }
    // The viewer shows the window's three colours, and only the window: not
    // the host's screen around it, which the host sends as fill.
    bool ShowsTheWindow(RecordingWindow& window)
    {
        return WaitUntil([&] {
            m_window->Pump();
            return window.Width() == kWidth && window.Pixel(10, 10) == kGreen && window.Pixel(kWidth - 10, 10) == kBlue
                && window.Pixel(kWidth / 2, kHeight - 10) == kRed;
        });
    }
    void Click(MediaPeer& viewer, int x, int y)
    {
        viewer.client.SendAppSharePointer(x, y, 1);
        viewer.client.SendAppSharePointer(x, y, 0);
    }
    bool RemoteControl(MediaPeer& host, MediaPeer& viewer, bool locked)
    {
        const size_t before = viewer.sink.Count(Kind::Invoke, "ClientFunc_RemoteControl");
        host.client.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_RemoteControl", viewer.id, locked}));
        // What the meeting window does with the relayed call.
        if (!viewer.sink.WaitForCount(before + 1, Kind::Invoke, "ClientFunc_RemoteControl"))
            return false;
        viewer.client.EnableRemoteControl(locked);
        return true;
    }

    TempDir m_dir {"mediaclient-share-"};
    QProcess m_meetingd;
    uint16_t m_rtmpPort = 0;
    uint16_t m_sharePort = 0;
    std::optional<ColourWindow> m_window;
    static inline std::unique_ptr<XvfbServer> s_screen;
};

TEST_F(MediaClientShareTest, ViewersSeeTheWindowAndOnlyTheOneGivenControlClicks)
{
    auto ann = Joined("Ann");
    auto bea = Joined("Bea");
    ASSERT_TRUE(Hosting(*ann));
    RecordingWindow beaView;
    View(*bea, *ann, beaView);
    ASSERT_TRUE(ShowsTheWindow(beaView)) << "Bea sees the window's pixels";

    // Cid comes late and is synced at the next full refresh.
    auto cid = Joined("Cid");
    RecordingWindow cidView;
    View(*cid, *ann, cidView);
    ASSERT_TRUE(ShowsTheWindow(cidView)) << "the late joiner";

    // Nobody was given control: a click changes nothing.
    Click(*bea, 10, 10);
    // Cid's client acts as if it had control (a changed client): the server still drops it.
    cid->client.EnableRemoteControl(false);
    Click(*cid, 100, 100);
    ASSERT_TRUE(RemoteControl(*ann, *bea, false));
    Click(*bea, 10, 10);
    EXPECT_TRUE(WaitUntil([&] {
        m_window->Pump();
        return m_window->ButtonPresses() == 1;
    })) << "Bea's click presses the button";
    Click(*cid, 100, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    m_window->Pump();
    EXPECT_EQ(m_window->ButtonPresses(), 1);
    EXPECT_EQ(m_window->OtherPresses(), 0) << "Cid's clicks do nothing";

    // Control taken back: Bea's clicks do nothing again.
    ASSERT_TRUE(RemoteControl(*ann, *bea, true));
    Click(*bea, 10, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    m_window->Pump();
    EXPECT_EQ(m_window->ButtonPresses(), 1);

    // The host stops: the viewers' pictures end.
    ann->client.StopAppShareHost();
    EXPECT_TRUE(WaitUntil([&] { return beaView.Clears() > 0 && cidView.Clears() > 0; }));
    bea->client.LeaveAppShare();
    cid->client.LeaveAppShare();
}

// Keys go the way clicks go: from the viewer given control into the shared
// window while it has the keyboard, from nobody else.
TEST_F(MediaClientShareTest, OnlyTheViewerGivenControlTypesIntoTheWindow)
{
    auto ann = Joined("Ann");
    auto bea = Joined("Bea");
    auto cid = Joined("Cid");
    ASSERT_TRUE(Hosting(*ann));
    RecordingWindow beaView;
    RecordingWindow cidView;
    View(*bea, *ann, beaView);
    View(*cid, *ann, cidView);
    ASSERT_TRUE(ShowsTheWindow(beaView));
    ASSERT_TRUE(ShowsTheWindow(cidView));
    m_window->Focus();
    const auto type = [](MediaPeer& viewer, char letter) {
        viewer.client.SendAppShareKey(uint32_t(letter), true);
        viewer.client.SendAppShareKey(uint32_t(letter), false);
    };

    type(*bea, 'n');
    // Cid's client acts as if it had control (a changed client).
    cid->client.EnableRemoteControl(false);
    type(*cid, 'x');
    ASSERT_TRUE(RemoteControl(*ann, *bea, false));
    Click(*bea, 10, 10);
    ASSERT_TRUE(WaitUntil([&] {
        m_window->Pump();
        return m_window->ButtonPresses() == 1;
    })) << "the pointer never reached the window";
    type(*bea, 'o');
    type(*bea, 'k');
    type(*cid, 'x');
    EXPECT_TRUE(WaitUntil([&] {
        m_window->Pump();
        return m_window->Typed().size() >= 2;
    })) << "Bea's keys never reached the window";

    // Control taken back: Bea's keys do nothing again.
    ASSERT_TRUE(RemoteControl(*ann, *bea, true));
    type(*bea, 'z');
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    m_window->Pump();
    EXPECT_EQ(m_window->Typed(), "ok") << "only Bea's keys while she had control";

    ann->client.StopAppShareHost();
    bea->client.LeaveAppShare();
    cid->client.LeaveAppShare();
}

TEST_F(MediaClientShareTest, TheHostsLeaveEndsTheViewing)
{
    auto ann = Joined("Ann");
    auto bea = Joined("Bea");
    ASSERT_TRUE(Hosting(*ann));
    RecordingWindow beaView;
    View(*bea, *ann, beaView);
    ASSERT_TRUE(ShowsTheWindow(beaView));
    ann->client.Close(0);
    EXPECT_TRUE(WaitUntil([&] { return beaView.Clears() > 0; })) << "Bea's view ends with the host";
    bea->client.LeaveAppShare();
}

TEST_F(MediaClientShareTest, NoShareWithoutATicketOrAServer)
{
    auto ann = Joined("Ann");
    // A port where no relay listens: the start fails.
    ann->client.StartAppShareHost(uint32_t(m_window->Handle()), 1001, ann->id, "127.0.0.1", m_rtmpPort);
    const auto status = ann->sink.WaitFor(Kind::HostStatus);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->name, "NetConnection.StartHost.Fail");
}

// Near a colour, as a lossy codec gives it back.
bool Near(uint32_t pixel, uint32_t colour)
{
    if (pixel == 0xFFFFFFFFu)
        return false;
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 48)
            return false;
    }
    return true;
}

TEST_F(MediaClientShareTest, AWindowSharedAsTheDesktopStreamReachesAPlayer)
{
    auto ann = Joined("Ann");
    auto bea = Joined("Bea");
    ann->client.InitMedia(false, false, true, true, nullptr, 0, 1);
    ann->client.StartScreenCapture(3, uint32_t(m_window->Handle()), 0);
    ASSERT_TRUE(ann->sink.WaitFor(Kind::Other, "OnShareHostConnected"));
    const std::string stream = "liveV" + std::to_string(ann->id) + "-10000";
    ann->client.PublishVideo(stream, 10000, 0);
    ASSERT_TRUE(ann->sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Success"));
    RecordingWindow beaView;
    bea->client.PlayVideo(int(ann->id), stream, &beaView, 10000, 0, false);
    ASSERT_TRUE(WaitUntil([&] {
        m_window->Pump();
        return Near(beaView.Pixel(10, 10), kGreen) && Near(beaView.Pixel(kWidth - 20, 20), kBlue)
            && Near(beaView.Pixel(kWidth / 2, kHeight - 20), kRed);
    })) << "the window's rectangle, not the screen";
    EXPECT_EQ(beaView.Width(), kWidth);

    ann->client.StopScreenCapture();
    ann->client.UnpublishVideo(stream, 10000, 0);
    ASSERT_TRUE(ann->sink.WaitFor(Kind::StreamStatus, "NetConnection.UnPublishVideo.Success"));
    bea->client.StopVideo(int(ann->id), stream, 10000);
}

TEST_F(MediaClientShareTest, TheDesktopStreamIsRefusedWithoutScreenCapture)
{
    auto ann = Joined("Ann");
    ann->client.InitMedia(false, false, true, true, nullptr, 0, 1);
    ann->client.PublishVideo("liveV" + std::to_string(ann->id) + "-10000", 10000, 0);
    EXPECT_TRUE(ann->sink.WaitFor(Kind::StreamStatus, "NetConnection.PublishVideo.Failed"));
}

} // namespace
