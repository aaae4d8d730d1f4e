// gtest before Xlib: Xlib's macros (None, Bool) break gtest's templates.
#include <gtest/gtest.h>

#include "CHookCapture.h"
#include "CHookDirverCapture.h"
#include "CVideoDriver.h"
#include "CaptureMessages.h"
#include "TestWindow.h"
#include "X11CaptureBackend.h"
#include "XvfbServer.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A viewer that applies every update to a framebuffer of its own, as the wire does:
// copies first (in the order given), then the changed rectangles from the send buffer.
struct Viewer {
    // Rows are packed with no padding, width * bpp bytes apiece. Here bpp counts bytes per pixel,
    // while UpdateInfo gives bits.
    std::vector<std::uint8_t> fb;
    int width = 0, height = 0, bpp = 0;
    int updates = 0;
    int copies = 0;
    int lastDx = 0, lastDy = 0;
    int shapes = 0;
    int lastCursorWidth = 0;
    int cursorX = -1, cursorY = -1;
    int inits = 0, initKind = 0, initBits = 0, initRedShift = 0, initWidth = 0;
    int fullRefreshes = 0;
    int screenSizes = 0;
    // Changed rectangles that cross a line of the screen's 128-pixel grid.
    int changedAcrossGrid = 0;
};

// The capture callbacks take no context argument, so they reach the running test's viewer through
// this pointer. Start sets it and TearDown clears it; OnUpdate, OnInit, OnScreenSize and
// OnFullRefresh dereference it unchecked, so a capture may call them only between those two
// points.
Viewer* g_viewer = nullptr;

void OnUpdate(const UpdateInfo* info)
{
    Viewer& v = *g_viewer;
    ++v.updates;
    const int bpp = info->bitsPerPixel / 8;
    // A new size or depth makes the old pixels meaningless, so the picture restarts as zeros. The
    // first update takes this path too, since a fresh viewer has width 0.
    if (v.width != info->screenWidth || v.height != info->screenHeight || v.bpp != bpp) {
        v.width = info->screenWidth;
        v.height = info->screenHeight;
        v.bpp = bpp;
        v.fb.assign(std::size_t(v.width) * v.height * bpp, 0);
    }
    // The same stride addresses the viewer's buffer and info->framebuffer, so the send buffer has
    // to be packed in the same way.
    const std::size_t stride = std::size_t(v.width) * bpp;
    for (int i = 0; i < info->copiedCount; ++i) {
        const UpdateRect& r = info->copiedRects[i];
        ++v.copies;
        v.lastDx = info->copyDeltaX;
        v.lastDy = info->copyDeltaY;
        // The rectangle is the destination; its source lies one delta back. With a delta of (20,
        // 0) source and destination share a row and may overlap, which is why this is memmove and
        // not memcpy.
        const auto row = [&](int y) {
            std::memmove(v.fb.data() + y * stride + r.left * bpp,
                         v.fb.data() + (y - info->copyDeltaY) * stride + (r.left - info->copyDeltaX) * bpp,
                         std::size_t(r.right - r.left) * bpp);
        };
        // When pixels move down, rows are copied bottom first so that a source row is read before
        // it is overwritten. With a delta of 10, going top down would fill row 10 from row 0, and
        // row 20 would then read the already replaced row 10.
        if (info->copyDeltaY > 0)
            for (int y = r.bottom - 1; y >= r.top; --y)
                row(y);
        else
            for (int y = r.top; y < r.bottom; ++y)
                row(y);
    }
    for (int i = 0; i < info->changedCount; ++i) {
        const UpdateRect& r = info->changedRects[i];
        // Right and bottom are exclusive, hence the minus one: columns 0 to 128 stay inside the
        // first tile, while 0 to 129 touch two. A rectangle adds one at most, even if it crosses
        // lines both ways.
        v.changedAcrossGrid += r.left / 128 != (r.right - 1) / 128 || r.top / 128 != (r.bottom - 1) / 128;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(v.fb.data() + y * stride + r.left * bpp, info->framebuffer + y * stride + r.left * bpp,
                        std::size_t(r.right - r.left) * bpp);
    }
    // The position is taken over only when flagged, so -1 in the viewer means that no move has
    // been reported yet.
    if (info->cursorMoved) {
        v.cursorX = info->cursorX;
        v.cursorY = info->cursorY;
    }
    if (info->cursorShapeChanged) {
        ++v.shapes;
        v.lastCursorWidth = info->cursorWidth;
    }
}

// The kind tells the back-ends apart in these tests: CHookCapture is expected to report 2 and
// CHookDirverCapture 1.
void OnInit(int bits, int, int, int, int redShift, int, int, int kind, int width, int)
{
    ++g_viewer->inits;
    g_viewer->initKind = kind;
    g_viewer->initBits = bits;
    g_viewer->initRedShift = redShift;
    g_viewer->initWidth = width;
}

void OnPixelFormat(int, int, int, int, int, int, int) {}
void OnScreenSize(std::uint16_t, std::uint16_t) { ++g_viewer->screenSizes; }
void OnFullRefresh() { ++g_viewer->fullRefreshes; }
void OnError(int) {}

// With window 0 the tests expect the whole screen in the viewer; another handle shares that one
// window and masks the rest.
CaptureParams Params(WindowHandle window)
{
    // Static because its address leaves the function inside the returned parameters and must stay
    // valid for as long as a capture may hold it.
    static int module;
    return { &module, window, 0, OnUpdate, OnInit, OnPixelFormat, OnScreenSize, OnFullRefresh, OnError };
}

// The screen as XGetImage reads it, packed.
std::vector<std::uint8_t> Screen(Display* d, int width, int height, int bpp)
{
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, width, height, AllPlanes, ZPixmap);
    std::vector<std::uint8_t> out(std::size_t(width) * height * bpp);
    // XGetImage may pad its rows, so they are copied one at a time. At 1023 pixels of 2 bytes a
    // row holds 2046 bytes, which a 32-bit scanline pad stretches to 2048; one large copy would
    // shear the picture.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + y * width * bpp, image->data + y * image->bytes_per_line, std::size_t(width) * bpp);
    XDestroyImage(image);
    return out;
}

// One cycle the way the controller runs it: the posted change messages, then the update.
void Cycle(ICaptureObject& capture)
{
    MSG msg;
    while (PeekMessage(&msg, true))
        capture.HandleMessage(msg.message, msg.wParam, msg.lParam);
    // A wParam of 0 says that no period was skipped before this cycle; the test of skipped periods
    // passes a count here instead.
    capture.HandleMessage(WM_CAPTURE_UPDATE, 0, 0);
}

// Holds one private X server, a display connection for the test's own reads, and the viewer that
// the callbacks fill. Captures are locals of the test bodies, so they are destroyed before
// TearDown closes the display and clears g_viewer.
class CaptureOnX : public ::testing::Test {
protected:
    // Takes the place of SetUp because the screen's size and depth differ between tests. It has to
    // run before a capture is made, as the callbacks need g_viewer and the capture needs the
    // server's name.
    void Start(int width, int height, int depth)
    {
        g_viewer = &m_viewer;
        ASSERT_TRUE(m_server.Start(width, height, depth));
        m_display = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_display, nullptr);
        m_width = width;
        m_height = height;
    }
    void TearDown() override
    {
        // TearDown also runs after a Start that failed before the display was opened, so the
        // pointer can still be null.
        if (m_display)
            XCloseDisplay(m_display);
        g_viewer = nullptr;
    }
    // After these three messages the viewer is expected to hold the complete picture, with one
    // init and one full refresh counted. Later cycles need to send only what differs from it.
    void FirstFullUpdate(ICaptureObject& capture)
    {
        capture.HandleMessage(WM_CAPTURE_INIT_DONE, 0, 0);
        capture.HandleMessage(WM_CAPTURE_FULL_REFRESH, 0, 0);
        capture.HandleMessage(WM_CAPTURE_UPDATE, 0, 0);
    }
    // Cycles until the viewer shows the screen; false after ten seconds.
    bool CycleUntilViewerMatches(ICaptureObject& capture)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            Cycle(capture);
            // The screen is read again on each pass because drawing may still be arriving. An
            // update must have come first: with bpp at 0 both buffers are empty and would compare
            // equal.
            if (m_viewer.fb == Screen(m_display, m_width, m_height, m_viewer.bpp))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Cycles until one finds the screen still and the capture answers that
    // periods may pass without a cycle; false after ten seconds.
    bool CycleUntilStill(CHookCapture& capture)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            Cycle(capture);
            // A count above zero is the capture's answer that the controller may let that many
            // periods go by without an update.
            if (capture.QuietPeriods() > 0)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Hands the capture the messages the test left queued.
    static void Pump(ICaptureObject& capture)
    {
        // Unlike Cycle this sends no update, so the queue is emptied without a cycle being run.
        MSG msg;
        while (PeekMessage(&msg, true))
            capture.HandleMessage(msg.message, msg.wParam, msg.lParam);
    }

    // Members are destroyed in reverse order, so the server outlives the viewer; the display
    // connection is closed earlier, in TearDown.
    XvfbServer m_server;
    Display* m_display = nullptr;
    int m_width = 0, m_height = 0;
    Viewer m_viewer;
};

// Depth is what the server is started with, bits what a pixel occupies in the buffers: depth 24 is
// stored in 32 bits.
struct DepthCase {
    int width, height, depth, bits;
};

class CaptureAtDepth : public CaptureOnX, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(CaptureAtDepth, ViewerSeesTheScreenAfterTheFirstUpdateAndAfterChanges)
{
    const DepthCase c = GetParam();
    Start(c.width, c.height, c.depth);
    TestWindow a, b;
    ASSERT_TRUE(a.Create(m_server.Name(), 30, 40, 300, 200, getpid(), "a", 0x123456));
    ASSERT_TRUE(b.Create(m_server.Name(), 500, 300, 301, 211, getpid(), "b", 0xABCDEF));
    auto capture = CHookCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    FirstFullUpdate(*capture);
    EXPECT_EQ(m_viewer.inits, 1);
    EXPECT_EQ(m_viewer.initKind, 2);
    EXPECT_EQ(m_viewer.initBits, c.bits);
    EXPECT_EQ(m_viewer.initWidth, c.width);
    EXPECT_EQ(m_viewer.fullRefreshes, 1);
    // Compared without another cycle, so the very first update must already carry the whole
    // screen.
    EXPECT_EQ(m_viewer.fb, Screen(m_display, m_width, m_height, c.bits / 8));

    a.Fill(7, 9, 101, 33, 0xFF00FF);
    b.Fill(250, 150, 51, 61, 0x00FF00);
    EXPECT_TRUE(CycleUntilViewerMatches(*capture));
}

// The second screen is awkward on purpose: 1023 columns of 16 bits give rows of 2046 bytes, and
// the last column of the 128-pixel grid is 127 wide.
INSTANTIATE_TEST_SUITE_P(Screens, CaptureAtDepth,
                         ::testing::Values(DepthCase { 800, 600, 24, 32 }, DepthCase { 1023, 768, 16, 16 }));

// Both factories answer an unsupported depth with a null pointer, which callers have to check for.
TEST_F(CaptureOnX, DepthEightIsRefused)
{
    Start(640, 480, 8);
    EXPECT_EQ(CHookCapture::GetInstance(Params(0), m_server.Name()), nullptr);
    EXPECT_EQ(CHookDirverCapture::GetInstance(Params(0), m_server.Name()), nullptr);
}

// The shared window covers 0 to 300 both ways and the later one, from another process id, 200 to
// 400 on top of it. The viewer should see real pixels only where the share is uncovered, one grey
// where the other window hides it, and a second grey outside the share.
TEST_F(CaptureOnX, AWindowShareMasksOtherProcessesWindows)
{
    Start(640, 480, 24);
    TestWindow shared, other, nameless;
    ASSERT_TRUE(shared.Create(m_server.Name(), 0, 0, 300, 300, 5001, "shared", 0x0000FF));
    ASSERT_TRUE(other.Create(m_server.Name(), 200, 200, 200, 200, 5002, "other", 0x00FF00));
    // The first update alone fills everything outside the share, whatever the
    // root shows: a black root compares equal to the zeroed first send buffer,
    // and a viewer that crops at the fill would cut a half-filled picture.
    const struct {
        const char* what;
        bool ring;
        unsigned long root;
    } cases[] = {
        {"damage back-end, black root", false, 0x000000},
        {"damage back-end, grey root", false, 0x808080},
        {"ring back-end, black root", true, 0x000000},
        {"ring back-end, grey root", true, 0x808080},
    };
    for (const auto& c : cases) {
        // Assigned in place, so g_viewer stays valid, and no pixel of the previous case can
        // satisfy this one.
        m_viewer = Viewer {};
        XSetWindowBackground(m_display, DefaultRootWindow(m_display), c.root);
        // A new background shows only once the window is cleared. The sync then makes sure the
        // server has painted the root before the capture first reads it.
        XClearWindow(m_display, DefaultRootWindow(m_display));
        XSync(m_display, False);
        const CaptureParams params = Params(static_cast<WindowHandle>(shared.Id()));
        std::unique_ptr<ICaptureObject> capture;
        if (c.ring)
            capture = CHookDirverCapture::GetInstance(params, m_server.Name());
        else
            capture = CHookCapture::GetInstance(params, m_server.Name());
        ASSERT_NE(capture, nullptr) << c.what;
        FirstFullUpdate(*capture);
        // Checked before pixel() indexes into the buffer, which would otherwise read past its end
        // if no update had come.
        ASSERT_EQ(m_viewer.fb.size(), std::size_t(m_width) * m_height * 4) << c.what;
        const auto pixel = [&](int x, int y) {
            std::uint32_t v;
            std::memcpy(&v, m_viewer.fb.data() + (y * m_width + x) * 4, 4);
            // The top byte of a 32-bit pixel carries no colour at depth 24, so it is dropped
            // before comparing.
            return v & 0xFFFFFF;
        };
        EXPECT_EQ(pixel(10, 10), 0x0000FFu) << c.what;   // the shared window itself
        EXPECT_EQ(pixel(250, 250), 0xB4B4B4u) << c.what; // covered by the other process's window
        EXPECT_EQ(pixel(350, 350), 0xC0C0C0u) << c.what; // the other window outside the share
        EXPECT_EQ(pixel(600, 20), 0xC0C0C0u) << c.what;  // the root
        EXPECT_EQ(pixel(639, 479), 0xC0C0C0u) << c.what; // the root's far corner
    }
}

TEST_F(CaptureOnX, MovingTheFocusWindowGivesOneCopy)
{
    Start(800, 600, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 100, 100, 200, 150, getpid(), "moving", 0x336699));
    // The fills give the window uneven content. In a window of one colour, a copy with a wrong
    // delta would leave the same pixels and go unnoticed.
    window.Fill(10, 10, 50, 20, 0xFFFF00);
    window.Fill(100, 80, 30, 30, 0xFF0000);
    window.Focus();
    auto capture = CHookCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    FirstFullUpdate(*capture);
    // One more cycle runs before the counter is noted, so copies made during the start are not
    // taken for the move.
    Cycle(*capture);
    const int copiesBefore = m_viewer.copies;
    window.Move(120, 110);
    // The move is looked for once its damage has arrived, which may take a cycle or two.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (m_viewer.copies == copiesBefore && std::chrono::steady_clock::now() < deadline) {
        Cycle(*capture);
        if (m_viewer.copies == copiesBefore)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_GT(m_viewer.copies, copiesBefore);
    // From (100, 100) to (120, 110) is 20 right and 10 down; the delta points from the old place
    // to the new one.
    EXPECT_EQ(m_viewer.lastDx, 20);
    EXPECT_EQ(m_viewer.lastDy, 10);
    // The copy alone is not enough: the strip the window left behind must arrive as changed pixels
    // before the pictures agree.
    EXPECT_TRUE(CycleUntilViewerMatches(*capture));
}

TEST_F(CaptureOnX, AChangeXDamageMissedArrivesWithinEightCycles)
{
    Start(640, 480, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 64, 64, 256, 192, getpid(), "grid", 0x202020));
    auto capture = CHookCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    FirstFullUpdate(*capture);
    // Let every phase fill its sample table, and the damage of the start pass.
    for (int i = 0; i < SampleGrid::kPhases; ++i)
        Cycle(*capture);
    ASSERT_TRUE(CycleUntilViewerMatches(*capture));
    capture->SuppressDamage(true);
    // With the window at 64, the fill covers 104 to 144 both ways and so straddles the line at
    // 128.
    window.Fill(40, 40, 40, 40, 0xF0E0D0);
    const auto screen = Screen(m_display, m_width, m_height, 4);
    int cycles = 0;
    // The bound is one pass through the sampling phases. Stopping at the first match leaves in
    // cycles how long the change took.
    while (cycles < SampleGrid::kPhases && m_viewer.fb != screen) {
        Cycle(*capture);
        ++cycles;
    }
    EXPECT_EQ(m_viewer.fb, screen) << "after " << cycles << " cycles";
}

// XDamage told nothing at all (its messages stay queued): the grid alone finds the
// change, within eight periods whether the controller ran every period or let
// the still screen skip some.
TEST_F(CaptureOnX, AChangeNothingReportedArrivesWithinEightPeriods)
{
    Start(640, 480, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 64, 64, 256, 192, getpid(), "grid", 0x202020));
    auto capture = CHookCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    FirstFullUpdate(*capture);
    ASSERT_TRUE(CycleUntilViewerMatches(*capture));
    struct Case {
        const char* name;
        bool skipping;
        std::uint32_t colour;
    };
    // The colours differ because the second case paints the same spot again. With the same colour
    // the screen would already match and the loop would not run at all.
    for (const Case& c : { Case { "every period", false, 0xF0E0D0 }, Case { "still periods skipped", true, 0x10A0C0 } }) {
        SCOPED_TRACE(c.name);
        // Each case starts from a still screen, since otherwise QuietPeriods may be 0 and nothing
        // would be skipped.
        ASSERT_TRUE(CycleUntilStill(*capture));
        window.Fill(40, 40, 40, 40, c.colour);
        const auto screen = Screen(m_display, m_width, m_height, 4);
        int periods = 0, cycles = 0;
        while (periods < SampleGrid::kPhases && m_viewer.fb != screen) {
            const int skipped = c.skipping ? capture->QuietPeriods() : 0;
            // Sent directly and not through Cycle, which would drain the queue and hand over the
            // damage messages this test holds back. The wParam tells the capture how many periods
            // passed unused, so that its sampling can keep up.
            capture->HandleMessage(WM_CAPTURE_UPDATE, static_cast<WPARAM>(skipped), 0);
            // The cycle counts as one period on top of those skipped: a count of 3 moves the time
            // on by 4.
            periods += 1 + skipped;
            ++cycles;
        }
        EXPECT_EQ(m_viewer.fb, screen) << "after " << periods << " periods";
        // If no period had been skipped the two counters would be equal, so this shows that
        // skipping really took place.
        if (c.skipping)
            EXPECT_LT(cycles, periods);
        // The damage messages held back during the loop are delivered now, so they do not leak
        // into the next case.
        Pump(*capture);
        ASSERT_TRUE(CycleUntilViewerMatches(*capture));
    }
}

TEST_F(CaptureOnX, AStillScreenAsksTheServerAlmostNothingAndMotionIsStillSeen)
{
    Start(640, 480, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 64, 64, 256, 192, getpid(), "still", 0x406080));
    auto capture = CHookCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    FirstFullUpdate(*capture);
    ASSERT_TRUE(CycleUntilViewerMatches(*capture));
    ASSERT_TRUE(CycleUntilStill(*capture));
    // The requests are counted on the capture's own connection; those the test makes through
    // m_display do not show up in it.
    Display* d = capture->XDisplay();
    int asking = 0;
    for (int i = 0; i < 2 * SampleGrid::kPhases; ++i) {
        // XNextRequest gives the serial number of the next request. If it is the same after the
        // cycle, the cycle sent nothing on this connection.
        const unsigned long before = XNextRequest(d);
        Cycle(*capture);
        asking += XNextRequest(d) != before;
    }
    // The grid's pass over all phases every eighth cycle; never the pointer or the cursor.
    EXPECT_LE(asking, 2);

    // XInput2 tells of the motion, so the position still follows.
    XTestFakeMotionEvent(m_display, -1, 123, 45, CurrentTime);
    // Makes the server handle the motion before the loop starts to wait for it.
    XSync(m_display, False);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((m_viewer.cursorX != 123 || m_viewer.cursorY != 45) && std::chrono::steady_clock::now() < deadline) {
        Cycle(*capture);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(m_viewer.cursorX, 123);
    EXPECT_EQ(m_viewer.cursorY, 45);
    // The motion ends the stillness for the cycle that sends it.
    EXPECT_EQ(capture->QuietPeriods(), 0);
}

TEST_F(CaptureOnX, CursorShapeFollowsDefineCursorAndFullRefreshResendsIt)
{
    Start(640, 480, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 0, 0, 300, 300, getpid()));
    // A window's cursor shows only while the pointer is over it, so the pointer is placed inside
    // the window before the capture starts.
    XTestFakeMotionEvent(m_display, -1, 100, 100, CurrentTime);
    XSync(m_display, False);
    auto capture = CHookCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    FirstFullUpdate(*capture);
    EXPECT_EQ(m_viewer.shapes, 1);
    Cycle(*capture);
    // The shape travels only when it changes; a second cycle with the same cursor must not send it
    // again.
    EXPECT_EQ(m_viewer.shapes, 1);
    const Cursor cross = XCreateFontCursor(window.Dpy(), XC_crosshair);
    XDefineCursor(window.Dpy(), window.Id(), cross);
    // Without the sync the new cursor could sit in Xlib's output buffer and the server would have
    // nothing to report.
    window.Sync();
    // XFixes tells the event thread; the next cycles pick the shape up.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (m_viewer.shapes < 2 && std::chrono::steady_clock::now() < deadline) {
        Cycle(*capture);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(m_viewer.shapes, 2);
    EXPECT_GT(m_viewer.lastCursorWidth, 0);
    // A later full refresh sends the shape again, for a viewer that synced late.
    capture->HandleMessage(WM_CAPTURE_FULL_REFRESH, 0, 0);
    Cycle(*capture);
    EXPECT_EQ(m_viewer.shapes, 3);
    XFreeCursor(window.Dpy(), cross);
}

class CountingSink : public IDisplayChangeSink {
public:
    void OnDisplayChange() override { ++changes; }
    void OnPaletteChange() override {}
    int changes = 0;
};

// Follows a display change through its stages: the notification reaches the sink in the next
// cycle, the size message reinitialises the capture, and a full refresh brings the viewer back in
// step.
TEST_F(CaptureOnX, DisplayChangeReachesTheHiddenWindowAndReinitialises)
{
    Start(640, 480, 24);
    auto capture = CHookCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    CountingSink sink;
    capture->SetHiddenWindow(&sink);
    FirstFullUpdate(*capture);
    // Xvfb cannot resize: the RandR notification is posted as the event thread would.
    capture->NoteDisplayChange();
    Cycle(*capture);
    EXPECT_EQ(sink.changes, 1);
    // A further cycle shows that one notification is delivered once and not repeated.
    Cycle(*capture);
    EXPECT_EQ(sink.changes, 1);
    // The sink only counts, so the test itself sends the message that makes the capture take up
    // the new screen.
    capture->HandleMessage(WM_CAPTURE_SCREEN_SIZE, 0, 0);
    EXPECT_TRUE(capture->IsInitialised());
    EXPECT_EQ(m_viewer.screenSizes, 1);
    capture->HandleMessage(WM_CAPTURE_FULL_REFRESH, 0, 0);
    EXPECT_TRUE(CycleUntilViewerMatches(*capture));
}

TEST_F(CaptureOnX, RingBackEndFollowsTheScreen)
{
    Start(800, 600, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 50, 60, 320, 200, getpid(), "ring", 0x446688));
    auto capture = CHookDirverCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(capture->Driver(), nullptr);
    EXPECT_EQ(capture->Driver()->DriverOsClass(), 6);
    FirstFullUpdate(*capture);
    EXPECT_EQ(m_viewer.initKind, 1);
    EXPECT_EQ(m_viewer.fullRefreshes, 1);
    EXPECT_TRUE(CycleUntilViewerMatches(*capture));
    // With the window at (50, 60) this covers columns 55 to 155 and crosses the line at 128; the
    // next fill covers 250 to 267 and crosses 256. Uncut, each would raise changedAcrossGrid.
    window.Fill(5, 5, 100, 50, 0xFF8800);
    window.Fill(200, 100, 17, 3, 0x0088FF);
    EXPECT_TRUE(CycleUntilViewerMatches(*capture));
    // The whole first screen and the fills crossed grid lines; they reached the
    // viewer cut into tiles, so the encoder never mixes a window with its surroundings.
    EXPECT_EQ(m_viewer.changedAcrossGrid, 0);
}

TEST_F(CaptureOnX, RingBackEndSendsAMovedWindowWithTheStripItUncovered)
{
    Start(800, 600, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 100, 100, 300, 200, getpid(), "ring moving", 0x336699));
    // A mark in the corner and one further in make a stale or misplaced part of the window visible
    // in the comparison.
    window.Fill(0, 0, 8, 8, 0xFF0000);
    window.Fill(150, 90, 40, 30, 0xFFFF00);
    auto capture = CHookDirverCapture::GetInstance(Params(0), m_server.Name());
    ASSERT_NE(capture, nullptr);
    FirstFullUpdate(*capture);
    ASSERT_TRUE(CycleUntilViewerMatches(*capture));
    // A step as a dragged window makes, one across the 128-pixel grid, one far away.
    const struct {
        int x, y;
    } moves[] = { { 108, 100 }, { 77, 131 }, { 420, 300 } };
    // The first move uncovers a strip 8 wide. The second lifts the top edge over the line at 128,
    // from 100 to 131. The third lands clear of the old place, 377 being left of 420, so the whole
    // old area has to be repaired.
    for (const auto& m : moves) {
        window.Move(m.x, m.y);
        window.Sync();
        EXPECT_TRUE(CycleUntilViewerMatches(*capture)) << "after the move to " << m.x << ", " << m.y;
    }
    // Copies are off here: the window comes back as changed pixels.
    EXPECT_EQ(m_viewer.copies, 0);
    EXPECT_EQ(m_viewer.changedAcrossGrid, 0);
}

TEST(RingMapping, OnlyARingHoldingTheWholeFramebufferIsMapped)
{
    // An anonymous memory file stands in for the driver's ring, and ftruncate gives it the exact
    // size under test.
    const int fd = memfd_create("ring-test", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The framebuffer follows the records: 64 * 48 * 4 is 12288 bytes past the offset. One byte
    // less must be refused, because reading the last pixel would run past the mapping.
    const std::size_t needed = DamageRingLayout::kFramebufferOffset + 64 * 48 * 4;
    ASSERT_EQ(ftruncate(fd, needed - 1), 0);
    std::size_t size = 0;
    EXPECT_EQ(CVideoDriver::MapRing(fd, 64, 48, 4, size), nullptr);
    ASSERT_EQ(ftruncate(fd, needed), 0);
    const std::uint8_t* ring = CVideoDriver::MapRing(fd, 64, 48, 4, size);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(size, needed);
    // The caller owns the mapping and releases it with the size MapRing stored.
    munmap(const_cast<std::uint8_t*>(ring), size);
    EXPECT_EQ(CVideoDriver::MapRing(-1, 64, 48, 4, size), nullptr);
    close(fd);
}

// The counter names the newest record and slot 0 is left out: from 1998 the first write goes to
// slot 1999, and the second wraps to slot 1. Reading both slots back shows that the record lands
// where the counter points.
TEST(RingWriter, RecordsWrapFrom1999ToOne)
{
    std::vector<std::uint8_t> ring(DamageRingLayout::kFramebufferOffset, 0);
    std::uint32_t counter = 1998;
    std::memcpy(ring.data(), &counter, 4);
    DamageRingWriter::WriteRecord(ring.data(), { 12, 1, 2, 3, 4, 0, 0 });
    std::memcpy(&counter, ring.data(), 4);
    EXPECT_EQ(counter, 1999u);
    DamageRingWriter::WriteRecord(ring.data(), { 12, 5, 6, 7, 8, 0, 0 });
    std::memcpy(&counter, ring.data(), 4);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(DamageRingReader::RecordAt(ring.data(), 1).left, 5);
    EXPECT_EQ(DamageRingReader::RecordAt(ring.data(), 1999).left, 1);
}

TEST_F(CaptureOnX, BackendQueriesAndFallsBack)
{
    Start(640, 480, 24);
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 10, 20, 100, 80, 4321, "backend window"));
    X11CaptureBackend backend(m_server.Name());
    IWindowSystem& windows = backend.Windows();
    const WindowHandle id = static_cast<WindowHandle>(window.Id());
    EXPECT_EQ(windows.GetWindowProcessId(id), 4321u);
    // The length limits the text: 7 characters of "backend window" are "backend".
    EXPECT_EQ(windows.GetWindowText(id, 7), "backend");
    WindowRect r {};
    ASSERT_TRUE(windows.GetWindowRect(id, &r));
    EXPECT_EQ(r.left, 10);
    // The bottom edge is exclusive: top 20 plus height 80.
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(windows.WindowFromPoint(50, 50), id);
    // The window spans 10 to 110 and 20 to 100, so this point misses it and the desktop window is
    // the answer.
    EXPECT_EQ(windows.WindowFromPoint(600, 400), windows.GetDesktopWindow());
    EXPECT_TRUE(windows.IsWindowVisible(id));
    auto capture = backend.CreateDriverCapture(Params(id));
    EXPECT_NE(capture, nullptr);
}

} // namespace
