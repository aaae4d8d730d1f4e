// Public RFB clients from Debian see and drive the shared picture through the
// gateway: screen (synthetic, or a private Xvfb) -> libMorrel's host -> viewer
// core -> gateway -> vncsnapshot or gtk-vnc.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's templates.
#include <gtest/gtest.h>

#include "CCaptureController.h"
#include "CRfbGateway.h"
#include "CShareHost.h"
#include "CShareSession.h"
#include "CSyntheticBackend.h"
#include "ChildProcess.h"
#include "ConnectedViewer.h"
#include "JpegDecompressor.h"
#include "SyntheticScreen.h"
#include "TempDir.h"
#include "TestWindow.h"
#include "ThreadMessage.h"
#include "ViewerHarness.h"
#include "X11CaptureBackend.h"
#include "XvfbServer.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// One run: the encoding vncsnapshot asks for, the share's bits per pixel, and the largest mean
// error allowed per colour component, on a scale of 0 to 255.
struct SnapshotCase {
    const char* name;
    const char* encodings;
    int colourDepth;
    double meanError;
};

// Shares a synthetic screen through the host. Each test connects the viewer itself, because the
// colour depth differs by case, and then copies the viewer's picture into the gateway.
class GatewaySnapshotTest : public ::testing::TestWithParam<SnapshotCase> {
protected:
    void SetUp() override
    {
        EnsureThreadQueue();
        SyntheticFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.pixels = SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, kWidth, kHeight, 5);
        m_backend = std::make_unique<CSyntheticBackend>(frame);
        CCaptureController::SetBackend(m_backend.get());
        CShareSession::SetBandwidthAdaptation(false);
        m_host = CShareHost::Instance();
        m_host->SetFrameRate(100);
        m_host->SetShareTarget(0, 0, 0, 0);
    }
    void TearDown() override
    {
        // The backend is unset only after the host has stopped. The backend object itself lives
        // until the fixture's members are destroyed, which is after TearDown.
        m_gateway.Stop();
        m_host->Stop();
        CCaptureController::SetBackend(nullptr);
    }

    // Owned here; the capture controller is handed only the raw pointer.
    std::unique_ptr<CSyntheticBackend> m_backend;
    CShareHost* m_host = nullptr;
    // Kept until TearDown has stopped the host, whose threads call it until then.
    std::unique_ptr<ConnectedViewer> m_viewer;
    CRfbGateway m_gateway;
};

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as empty, which the tests report as no snapshot.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs vncsnapshot against the gateway; the JPEG it wrote, empty on failure.
std::vector<std::uint8_t> Snapshot(std::uint16_t port, const char* encodings, const TempDir& folder)
{
    const auto snapshot = folder.File("snapshot.jpg");
    ChildProcess client;
    // The double colon in the address marks a port number, where a single one would mean a display
    // number.
    if (!client.Start("vncsnapshot",
                      {"-quiet", "-nocursor", "-encodings", encodings, "-vncQuality", "9",
                       "127.0.0.1::" + std::to_string(port), snapshot.string()},
                      folder.File("vncsnapshot.log").string())) {
        // ADD_FAILURE and EXPECT are used here because gtest's ASSERT macros return without a
        // value, which does not compile in a function that returns one.
        ADD_FAILURE() << "vncsnapshot is in scripts/packages.txt";
        return {};
    }
    // Polled with a limit, so a client that hangs fails the test after 30 seconds instead of
    // blocking the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(client.Running()) << "vncsnapshot did not finish";
    return ReadFile(snapshot);
}

// Mean component difference of a JPEG against 0x00RRGGBB pixels; -1 when it does not decode.
double MeanJpegError(const std::vector<std::uint8_t>& jpeg, const std::vector<std::uint32_t>& picture, int width,
                     int height, int* largest)
{
    std::vector<std::uint8_t> rgb;
    // On this path largest is not written, so callers set it beforehand.
    if (jpeg.empty() || !JpegDecompressor().Decompress(jpeg.data(), jpeg.size(), width, height, rgb))
        return -1;
    long long sum = 0;
    *largest = 0;
    // The decoded bytes are packed as red, green, blue, so pixel i starts at 3 * i. For 0x204060
    // decoded as 0x22, 0x40, 0x5D the differences are 2, 0 and 3; that pixel alone would give a
    // mean of 5 / 3, about 1.67, and a largest of 3.
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int channels[3] = {int(picture[i] >> 16 & 0xFF), int(picture[i] >> 8 & 0xFF), int(picture[i] & 0xFF)};
        for (int k = 0; k < 3; ++k) {
            const int d = std::abs(channels[k] - int(rgb[3 * i + k]));
            sum += d;
            *largest = std::max(*largest, d);
        }
    }
    return double(sum) / (3.0 * double(picture.size()));
}

} // namespace

// The reference is the picture the viewer core holds, not the synthetic frame, so loss between
// host and viewer does not count. What is measured is the way from the gateway through vncsnapshot
// and its JPEG.
TEST_P(GatewaySnapshotTest, VncsnapshotSeesTheSharedPicture)
{
    const SnapshotCase& c = GetParam();
    ASSERT_EQ(m_host->Start(0), 1);
    m_viewer = std::make_unique<ConnectedViewer>(m_host, 1);
    ConnectedViewer& viewer = *m_viewer;
    ASSERT_EQ(m_host->AddViewer(1, &viewer.fake), 1);
    ASSERT_EQ(m_host->ResetViewer(1, 1), 1);
    ASSERT_TRUE(viewer.PumpUntil([&] { return viewer.core.GetState() == CShareViewerCore::kNormal; }));
    // Only the 8-bit case changes the depth. SetColorDepth is expected to return 0, while the host
    // calls above are expected to return 1.
    if (c.colourDepth == 8)
        ASSERT_EQ(m_host->SetColorDepth(8), 0);
    viewer.core.SendFullScreenRequest();
    // A completed update alone is not enough: the viewer's format must also have reached the
    // case's depth, or the picture could still be one from before the change.
    ASSERT_TRUE(viewer.PumpUntil([&] {
        return viewer.core.UpdatesCompleted() >= 1 && viewer.core.Format().bitsPerPixel == c.colourDepth;
    })) << viewer.core.Error();
    // The share's picture as the viewer holds it, scaled to 8 bits a component.
    const std::vector<std::uint32_t> picture = viewer.core.Picture();
    // Set before Start, so a picture is already there when the client connects.
    m_gateway.Picture().Set(picture, kWidth, kHeight);
    const std::uint16_t port = m_gateway.Start();
    ASSERT_NE(port, 0);

    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const auto jpeg = Snapshot(port, c.encodings, folder);
    EXPECT_GE(m_gateway.ClientsServed(), 1);
    ASSERT_FALSE(jpeg.empty()) << "no snapshot; see " << folder.File("vncsnapshot.log");
    int largest = 0;
    const double mean = MeanJpegError(jpeg, picture, kWidth, kHeight, &largest);
    ASSERT_GE(mean, 0) << "the snapshot does not decode";
    // Kept in the test report, so a rise in the error can be seen while it is still under the
    // limit.
    RecordProperty("mean_error", std::to_string(mean));
    EXPECT_LE(mean, c.meanError) << "largest " << largest;
}

// The names become part of the gtest test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Peers, GatewaySnapshotTest,
                         ::testing::Values(SnapshotCase {"Tight16", "tight", 16, 2.0},
                                           SnapshotCase {"Raw16", "raw", 16, 2.0},
                                           SnapshotCase {"Tight8", "tight", 8, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The root window's pixels as 0x00RRGGBB (a depth-24 screen).
std::vector<std::uint32_t> ScreenPixels(Display* d)
{
    std::vector<std::uint32_t> out;
    // For the root window XGetImage also returns the visible contents of the windows on it, so the
    // test window is in the picture.
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.reserve(std::size_t(kScreenWidth) * kScreenHeight);
    // Pixels go out row by row from the top left. The mask clears whatever lies above the 24
    // colour bits.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            out.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

// A private Xvfb shared through the host's X11 capture into a viewer core, whose
// picture the gateway serves.
class GatewayOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureThreadQueue();
        ASSERT_TRUE(m_server.Start(kScreenWidth, kScreenHeight, 24));
        // The click test relies on this position: it adds 60 and 50 to a point in the window to
        // get screen coordinates.
        ASSERT_TRUE(m_window.Create(m_server.Name(), 60, 50, 300, 200, getpid(), "shared", 0x2060A0));
        m_window.Fill(20, 20, 120, 40, 0xF0E0C0);
        // Synced before the host starts, so the drawing is there for the first capture.
        m_window.Sync();
        m_backend = std::make_unique<X11CaptureBackend>(m_server.Name());
        CCaptureController::SetBackend(m_backend.get());
        CShareSession::SetBandwidthAdaptation(false);
        m_host = CShareHost::Instance();
        m_host->SetFrameRate(30);
        m_host->SetShareTarget(0, 0, 0, 0);
        ASSERT_EQ(m_host->Start(0), 1);
        m_viewer = std::make_unique<ConnectedViewer>(m_host, 1);
        ASSERT_EQ(m_host->AddViewer(1, &m_viewer->fake), 1);
        ASSERT_EQ(m_host->ResetViewer(1, 1), 1);
        ASSERT_TRUE(m_viewer->PumpUntil([&] { return m_viewer->core.GetState() == CShareViewerCore::kNormal; }));
        m_viewer->core.SendFullScreenRequest();
        ASSERT_TRUE(m_viewer->PumpUntil([&] { return m_viewer->core.UpdatesCompleted() >= 1; }))
            << m_viewer->core.Error();
        // Copied once: later changes on the shared screen do not reach the gateway unless a test
        // calls Set again.
        m_gateway.Picture().Set(m_viewer->core.Picture(), kScreenWidth, kScreenHeight);
    }
    void TearDown() override
    {
        m_gateway.Stop();
        m_host->Stop();
        CCaptureController::SetBackend(nullptr);
    }

    // Declared first and so destroyed last, after the window and the capture backend that were
    // given its display name.
    XvfbServer m_server;
    TestWindow m_window;
    std::unique_ptr<X11CaptureBackend> m_backend;
    CShareHost* m_host = nullptr;
    // Kept until TearDown has stopped the host, whose threads call it until then.
    std::unique_ptr<ConnectedViewer> m_viewer;
    CRfbGateway m_gateway;
};

} // namespace

TEST_F(GatewayOnX, VncsnapshotSeesTheXScreen)
{
    // The reference here is read straight from the X server, so unlike in the synthetic test the
    // error covers the whole way from the screen to the JPEG.
    const std::vector<std::uint32_t> screen = ScreenPixels(m_window.Dpy());
    ASSERT_EQ(screen.size(), std::size_t(kScreenWidth) * kScreenHeight);
    // Flat colours travel without JPEG: the viewer holds the screen in the wire's 16 bits.
    EXPECT_EQ(ViewerHarness::Mismatches(m_viewer->core, screen), 0);
    const std::uint16_t port = m_gateway.Start();
    ASSERT_NE(port, 0);
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    // Both encodings are fetched from the same running gateway, each by a new vncsnapshot process
    // with its own connection.
    for (const char* encodings : {"tight", "raw"}) {
        const auto jpeg = Snapshot(port, encodings, folder);
        ASSERT_FALSE(jpeg.empty()) << "no snapshot; see " << folder.File("vncsnapshot.log");
        int largest = 0;
        const double mean = MeanJpegError(jpeg, screen, kScreenWidth, kScreenHeight, &largest);
        ASSERT_GE(mean, 0) << "the snapshot does not decode";
        // 16-bit colour on the wire, then vncsnapshot's JPEG.
        EXPECT_LE(mean, 4.0) << encodings << ", largest " << largest;
    }
}

TEST_F(GatewayOnX, GtkVncTypesAndClicksIntoTheFocusedWindow)
{
    // gtk-vnc draws on an X server of its own, so the shared screen and its focus stay as they are.
    XvfbServer clientScreen;
    ASSERT_TRUE(clientScreen.Start(800, 600, 24));
    // Only presses are selected, so key and button releases do not show up in the loop below.
    // Focus makes the window the one that receives the keys.
    XSelectInput(m_window.Dpy(), m_window.Id(), KeyPressMask | ButtonPressMask);
    m_window.Focus();
    m_window.Sync();

    // Client input reaches the host as the viewer core's KeyEvent and PointerEvent, sent
    // from this thread (the core is not shared with the gateway's threads).
    std::mutex mutex;
    std::deque<GatewayClientMessage> input;
    m_gateway.SetInput(
        [&](const GatewayClientMessage& message) {
            // The handler only queues a copy under the lock; the loop below sends the messages on.
            std::lock_guard lock(mutex);
            input.push_back(message);
        },
        true);
    const std::uint16_t port = m_gateway.Start();
    ASSERT_NE(port, 0);
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    // The point 150, 120 inside the window at 60, 50 is 210, 170 on the screen. The client clicks
    // at the screen point and the window must report the inner one.
    const int clickX = 60 + 150, clickY = 50 + 120;
    ChildProcess client;
    // Going through env sets DISPLAY for the child alone, so this process keeps its own
    // environment.
    ASSERT_TRUE(client.Start("env",
                             {"DISPLAY=" + clientScreen.Name(), "/usr/bin/python3", TESSALY_GTKVNC_SCRIPT,
                              std::to_string(port), "input", std::to_string(clickX), std::to_string(clickY)},
                             folder.File("gtkvnc.log").string()));

    std::string typed;
    bool clicked = false;
    int buttonX = -1, buttonY = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    // Ends as soon as two characters and the click have arrived, or after 40 seconds, when the
    // checks below report what is absent.
    while (std::chrono::steady_clock::now() < deadline && (typed.size() < 2 || !clicked)) {
        std::deque<GatewayClientMessage> pending;
        {
            std::lock_guard lock(mutex);
            // Taking the whole queue at once keeps the lock short: new input can be queued while
            // these messages are sent, and their order is kept.
            pending.swap(input);
        }
        for (const GatewayClientMessage& m : pending) {
            if (m.type == GatewayClientMessage::kKey)
                m_viewer->core.SendKeyEvent(m.keysym, m.down);
            else if (m.type == GatewayClientMessage::kPointer)
                m_viewer->core.SendPointerEvent(m.x, m.y, m.buttonMask);
        }
        m_viewer->Pump();
        XEvent event;
        // XCheckWindowEvent returns at once when nothing is waiting, so the loop goes on
        // forwarding input.
        while (XCheckWindowEvent(m_window.Dpy(), m_window.Id(), KeyPressMask | ButtonPressMask, &event)) {
            if (event.type == KeyPress) {
                char buffer[8] = {};
                KeySym keysym = 0;
                // XLookupString applies the modifiers held at the time, so a capital B shows that
                // Shift arrived too. A press of Shift itself yields no characters, and n = 0
                // appends nothing.
                const int n = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
                typed.append(buffer, std::size_t(n));
            } else if (event.type == ButtonPress && event.xbutton.button == 1) {
                clicked = true;
                // Event coordinates are relative to the window, not to the screen.
                buttonX = event.xbutton.x;
                buttonY = event.xbutton.y;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(typed, "aB") << "see " << folder.File("gtkvnc.log");
    EXPECT_TRUE(clicked) << "see " << folder.File("gtkvnc.log");
    EXPECT_EQ(buttonX, 150);
    EXPECT_EQ(buttonY, 120);
    client.Stop();
}

TEST_F(GatewayOnX, GtkVncShowsTheSharedCursorThroughRichCursor)
{
    // A crosshair over the shared window: the host sends its shape, the viewer core keeps it.
    const Cursor crosshair = XCreateFontCursor(m_window.Dpy(), XC_crosshair);
    XDefineCursor(m_window.Dpy(), m_window.Id(), crosshair);
    // The pointer must be inside the window for its cursor to be the one displayed, and the sync
    // makes sure the server has handled this before the image is read.
    XWarpPointer(m_window.Dpy(), None, m_window.Id(), 0, 0, 0, 0, 100, 100);
    m_window.Sync();
    XFixesCursorImage* shared = XFixesGetCursorImage(m_window.Dpy());
    ASSERT_NE(shared, nullptr);
    GatewayCursor cursor;
    // Polled until the size matches, since the viewer may still hold an earlier shape. Each call
    // refills cursor, so it ends up with the shape that met the condition.
    ASSERT_TRUE(m_viewer->PumpUntil([&] {
        return m_viewer->core.CursorPicture(&cursor.pixels, &cursor.mask, &cursor.width, &cursor.height,
                                            &cursor.hotX, &cursor.hotY)
            && cursor.width == shared->width && cursor.height == shared->height;
    })) << "the crosshair did not reach the viewer core";
    EXPECT_EQ(cursor.hotX, shared->xhot);
    EXPECT_EQ(cursor.hotY, shared->yhot);
    ASSERT_TRUE(m_gateway.Picture().SetCursor(cursor));

    // gtk-vnc on an X server of its own shows the cursor it received over its picture.
    XvfbServer clientScreen;
    ASSERT_TRUE(clientScreen.Start(800, 600, 24));
    const std::uint16_t port = m_gateway.Start();
    ASSERT_NE(port, 0);
    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    ChildProcess client;
    ASSERT_TRUE(client.Start("env",
                             {"DISPLAY=" + clientScreen.Name(), "/usr/bin/python3", TESSALY_GTKVNC_SCRIPT,
                              std::to_string(port), "stay"},
                             folder.File("gtkvnc.log").string()));
    // The test opens its own connection to the client's screen, to move the pointer there and read
    // back the cursor shown.
    Display* d = XOpenDisplay(clientScreen.Name().c_str());
    ASSERT_NE(d, nullptr);
    bool same = false;
    // Declared outside the loop, so the failure message can give the counts of the last cursor
    // compared.
    int opaque = 0, mismatches = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!same && std::chrono::steady_clock::now() < deadline) {
        // Repeated on each turn, because the client's window may appear only after an earlier
        // move.
        XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 200, 150);
        XSync(d, False);
        if (XFixesCursorImage* shown = XFixesGetCursorImage(d)) {
            // Pixels are compared only once size and hotspot agree. Until then another cursor is
            // showing, and one index could not serve both arrays.
            if (shown->width == shared->width && shown->height == shared->height && shown->xhot == shared->xhot
                && shown->yhot == shared->yhot) {
                opaque = mismatches = 0;
                for (int i = 0; i < shown->width * shown->height; ++i) {
                    // XFixes gives each pixel as alpha, red, green, blue from the top of the low
                    // 32 bits, so a shift of 24 reads the alpha.
                    const unsigned long a = shared->pixels[i], b = shown->pixels[i];
                    // The theme's soft edges have no RichCursor form (a mask is all or nothing).
                    if ((a >> 24 & 0xFF) == 0) {
                        // A transparent pixel must stay transparent; its colour does not matter.
                        mismatches += (b >> 24 & 0xFF) != 0;
                        continue;
                    }
                    if ((a >> 24 & 0xFF) != 0xFF)
                        continue;
                    // A component cut to 5 bits loses its low three, so it is off by up to 7. Thus
                    // 0xFF against 0xF8 passes with a difference of 7, while 0xFF against 0xF6
                    // counts as a mismatch with 9.
                    ++opaque;
                    // 16 bits a pixel on the way: a few steps a component.
                    for (int shift : {0, 8, 16})
                        mismatches += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8;
                    mismatches += (b >> 24 & 0xFF) != 0xFF;
                }
                // Requiring an opaque pixel keeps a cursor with nothing to compare from passing.
                same = opaque > 0 && mismatches == 0;
            }
            // Each turn fetches a new image, so it is freed here; shared is needed for every
            // comparison and is freed after the loop.
            XFree(shown);
        }
        if (!same)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(same) << opaque << " opaque pixels, " << mismatches << " differ; see " << folder.File("gtkvnc.log");
    XFree(shared);
    XCloseDisplay(d);
    client.Stop();
}
