// gtest before Xlib: Xlib's macros (None, Bool) break gtest's templates.
#include <gtest/gtest.h>

#include "TestWindow.h"
#include "XCursorReader.h"
#include "XScreenConnection.h"
#include "XScreenEventThread.h"
#include "XShmGrabber.h"
#include "XTestInput.h"
#include "XWindowQueries.h"
#include "XvfbServer.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Fills the screen with pseudo-random pixels so a stride or offset error shows.
void PaintNoise(Display* d, int width, int height, unsigned seed)
{
    // The root window is both read and painted here, so the noise covers the whole screen and not
    // just one window.
    const Window root = DefaultRootWindow(d);
    // Reading the screen first yields an image already in the server's depth, byte order and row
    // padding, so only its bytes need replacing before it goes back.
    XImage* image = XGetImage(d, root, 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::mt19937 random(seed);
    // bytes_per_line counts the row padding too, so the loop covers the full allocation. A fixed
    // seed gives the same noise in each run.
    for (int i = 0; i < image->bytes_per_line * height; ++i)
        image->data[i] = static_cast<char>(random());
    GC gc = XCreateGC(d, root, 0, nullptr);
    // Drawing on the root is otherwise clipped by child windows, which would keep their old
    // pixels.
    XSetSubwindowMode(d, gc, IncludeInferiors);
    XPutImage(d, root, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(d, gc);
    XDestroyImage(image);
    XSync(d, False);
}

// Every pixel of rect, read through XGetImage, compared with a buffer of stride bytes a row.
void ExpectEqualsXGetImage(Display* d, const ScreenRect& rect, const std::uint8_t* buffer, std::size_t stride,
                           int bytesPerPixel)
{
    // The returned image starts at the rectangle's corner, so its row y is screen row rect.top +
    // y.
    XImage* image = XGetImage(d, DefaultRootWindow(d), rect.left, rect.top, rect.Width(), rect.Height(), AllPlanes,
                              ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrongRows = 0;
    for (int y = 0; y < rect.Height(); ++y) {
        // The buffer is addressed as if its first byte were screen pixel (0, 0). For left 101, top
        // 37, stride 3200 and 4 bytes a pixel, row 0 starts at 37 * 3200 + 101 * 4 = 118804.
        const std::uint8_t* ours = buffer + (rect.top + y) * stride + rect.left * bytesPerPixel;
        // Only pixel bytes are compared, since padding has no defined content: at 1023 pixels of 2
        // bytes that is 2046 bytes of a 2048-byte row.
        if (std::memcmp(ours, image->data + y * image->bytes_per_line, rect.Width() * bytesPerPixel) != 0)
            ++wrongRows;
    }
    // The rows are counted and judged once after the loop, so a wrong stride gives one failure
    // with a number instead of one failure per row.
    XDestroyImage(image);
    EXPECT_EQ(wrongRows, 0);
}

// stride is the expected length of a screen row with X's padding, so it can be larger than width *
// bytesPerPixel.
struct GrabCase {
    int width, height, depth, bytesPerPixel;
    std::size_t stride;
};

class GrabAtDepth : public ::testing::TestWithParam<GrabCase> {};

// Runs once per GrabCase on a server of its own and checks three ways to grab, in place, packed
// and by single rows, against what XGetImage reads from the same unchanged screen.
TEST_P(GrabAtDepth, CapturedPixelsEqualXGetImage)
{
    const GrabCase c = GetParam();
    XvfbServer server;
    ASSERT_TRUE(server.Start(c.width, c.height, c.depth));
    XScreenConnection connection;
    ASSERT_TRUE(connection.Open(server.Name().c_str()));
    CaptureFormat format;
    ASSERT_TRUE(connection.ReadFormat(format));
    EXPECT_EQ(format.BytesPerPixel(), c.bytesPerPixel);
    PaintNoise(connection.Dpy(), c.width, c.height, 7);

    XShmGrabber grabber;
    ASSERT_TRUE(grabber.Init(connection));
    EXPECT_TRUE(grabber.UsesShm());
    EXPECT_EQ(grabber.ScreenStride(), c.stride);
    std::vector<std::uint8_t> buffer(grabber.ScreenStride() * c.height);
    ASSERT_TRUE(grabber.Grab(connection.Bounds(), buffer.data(), grabber.ScreenStride()));
    ExpectEqualsXGetImage(connection.Dpy(), connection.Bounds(), buffer.data(), grabber.ScreenStride(),
                          c.bytesPerPixel);

    // A rectangle at an odd position lands at its place; the rest stays untouched.
    PaintNoise(connection.Dpy(), c.width, c.height, 8);
    // The screen was repainted with another seed, so pixels left over from the first grab would
    // not match. The edges are left, top, right and bottom with the last two exclusive, which
    // makes 232 x 253 pixels.
    const ScreenRect part { 101, 37, 333, 290 };
    ASSERT_TRUE(grabber.Grab(part, buffer.data(), grabber.ScreenStride()));
    ExpectEqualsXGetImage(connection.Dpy(), part, buffer.data(), grabber.ScreenStride(), c.bytesPerPixel);

    // Packed rows for callers without a screen-sized buffer.
    std::vector<std::uint8_t> packed(part.Width() * part.Height() * c.bytesPerPixel);
    ASSERT_TRUE(grabber.GrabPacked(part, packed.data()));
    // The pointer is moved back by exactly what the helper adds for a screen position. At 4 bytes
    // a pixel a packed row has 928 bytes, so it moves 37 * 928 + 101 * 4 = 34740 bytes and row 0
    // is compared with packed[0].
    ExpectEqualsXGetImage(connection.Dpy(), part, packed.data() - part.top * part.Width() * c.bytesPerPixel
                              - part.left * c.bytesPerPixel,
                          part.Width() * c.bytesPerPixel, c.bytesPerPixel);
    // A left edge of -1 lies off the screen, and the grabber has to refuse it rather than clip it.
    EXPECT_FALSE(grabber.GrabPacked({ -1, 0, 10, 10 }, packed.data()));

    // Sample rows in one request, in the order given, a window's pixels included.
    TestWindow window;
    // The window covers screen rows 30 to 149, so of the rows sampled below 37 and 40 cross it
    // while 3 and the last one do not.
    ASSERT_TRUE(window.Create(server.Name(), 40, 30, 200, 120, getpid(), "rows", 0x00FF00));
    // The square is given in window coordinates and ends up at 45 to 64 across and 35 to 54 down,
    // so rows 37 and 40 hold two window colours.
    window.Fill(5, 5, 20, 20, 0xFF0000);
    window.Sync();
    // The list is unsorted and names row 37 twice, so sorting it or dropping duplicates would put
    // later rows in the wrong slot. The row c.height - 1 is the last valid one.
    const std::vector<int> rows { 37, 3, c.height - 1, 40, 37 };
    // right is exclusive. Leaving out columns at both sides tests a partial row: at width 800 it
    // has 797 pixels, or 3188 bytes.
    const int left = 1, right = c.width - 2;
    const std::size_t rowBytes = std::size_t(right - left) * c.bytesPerPixel;
    std::vector<std::uint8_t> sampled(rowBytes * rows.size());
    ASSERT_TRUE(grabber.GrabRows(rows, left, right, sampled.data()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row i of the result sits at i * rowBytes, whatever screen row it came from, so the
        // pointer below is shifted back by the screen position that the helper adds again.
        const ScreenRect row { left, rows[i], right, rows[i] + 1 };
        ExpectEqualsXGetImage(connection.Dpy(), row,
                              sampled.data() + i * rowBytes - rows[i] * rowBytes - left * c.bytesPerPixel, rowBytes,
                              c.bytesPerPixel);
    }
    // Rows count from 0, so c.height is the first one past the end.
    EXPECT_FALSE(grabber.GrabRows({ c.height }, 0, c.width, sampled.data())) << "a row below the screen";
    EXPECT_FALSE(grabber.GrabRows({ 0 }, 0, c.width + 1, sampled.data())) << "wider than the screen";
}

INSTANTIATE_TEST_SUITE_P(Screens, GrabAtDepth,
                         ::testing::Values(GrabCase { 800, 600, 24, 4, 3200 },
                                           // Odd width at 16 bits: X pads rows to 2048 bytes.
                                           GrabCase { 1023, 768, 16, 2, 2048 }));

// Opening the connection has to work at this depth, since the refusal belongs to ReadFormat alone.
TEST(ScreenConnection, DepthEightIsRefused)
{
    XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480, 8));
    XScreenConnection connection;
    ASSERT_TRUE(connection.Open(server.Name().c_str()));
    CaptureFormat format;
    EXPECT_FALSE(connection.ReadFormat(format));
}

// With no monitors set up, the server's whole screen counts as one, with exclusive right and
// bottom edges of 800 and 600.
TEST(ScreenConnection, MonitorsCoverTheScreen)
{
    XvfbServer server;
    ASSERT_TRUE(server.Start(800, 600, 24));
    XScreenConnection connection;
    ASSERT_TRUE(connection.Open(server.Name().c_str()));
    const std::vector<ScreenRect> monitors = connection.Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0], (ScreenRect { 0, 0, 800, 600 }));
}

// The test relies on no server running under this display number; Open must report that by its
// return value.
TEST(ScreenConnection, MissingDisplayFailsToOpen)
{
    XScreenConnection connection;
    EXPECT_FALSE(connection.Open(":999"));
}

// gtest builds a new fixture object for each test, so each one gets a fresh server and no windows,
// cursors or button maps carry over.
class OnXvfb : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use the connection
    // without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start(1024, 768, 24));
        ASSERT_TRUE(m_connection.Open(m_server.Name().c_str()));
    }
    // Members are destroyed in reverse order, so the connection goes before its server. Keep this
    // order, because Xlib ends the process when it uses a connection whose server has gone.
    XvfbServer m_server;
    XScreenConnection m_connection;
};

TEST_F(OnXvfb, DamageReportsDrawnRectangles)
{
    // The callback uses these three by reference. They are declared before events and so are
    // destroyed after it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ScreenRect> damaged;
    XScreenEventThread events;
    ASSERT_TRUE(events.Start(
        m_server.Name(),
        [&](const ScreenRect& r) {
            std::lock_guard lock(mutex);
            damaged.push_back(r);
            changed.notify_all();
        },
        nullptr));
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 100, 50, 300, 200, getpid()));
    // The fill below starts at (10, 20) in a window at (100, 50) and is 30 x 10, which gives 110,
    // 70, 140, 80 on the screen.
    const ScreenRect expected { 110, 70, 140, 80 };
    window.Fill(10, 20, 30, 10, 0xFF0000);
    std::unique_lock lock(mutex);
    // The predicate is checked under the lock before the first wait, so a report that came early
    // is not lost. It searches the whole list because other damage, such as the window appearing,
    // may be reported as well.
    const bool seen = changed.wait_for(lock, 10s, [&] {
        for (const ScreenRect& r : damaged)
            if (r == expected)
                return true;
        return false;
    });
    EXPECT_TRUE(seen);
}

TEST_F(OnXvfb, PointerMotionAndCursorChangesAreToldWithoutAsking)
{
    std::mutex mutex;
    std::condition_variable told;
    int motions = 0, cursorChanges = 0;
    XScreenEventThread events;
    // No damage wanted: the thread follows the pointer and the cursor alone.
    ASSERT_TRUE(events.Start(
        m_server.Name(), nullptr, nullptr,
        [&] {
            std::lock_guard lock(mutex);
            ++cursorChanges;
            told.notify_all();
        },
        [&] {
            std::lock_guard lock(mutex);
            ++motions;
            told.notify_all();
        }));
    ASSERT_TRUE(events.FollowsPointer());
    ASSERT_TRUE(events.FollowsCursor());
    TestWindow window;
    // The window covers 0 to 399 both ways, so of the two points below (600, 500) is over the bare
    // root and (100, 120) over the window.
    ASSERT_TRUE(window.Create(m_server.Name(), 0, 0, 400, 400, getpid()));
    XTestInput input;
    ASSERT_TRUE(input.Init(m_connection.Dpy()));
    // Over a child window too: raw motion does not depend on who selected what.
    for (const auto& [x, y] : { std::pair { 600, 500 }, std::pair { 100, 120 } }) {
        // The count is taken before the move, so an earlier motion cannot satisfy the wait for
        // this one.
        int before = 0;
        {
            std::lock_guard lock(mutex);
            before = motions;
        }
        input.MotionTo(x, y);
        input.Flush();
        std::unique_lock lock(mutex);
        EXPECT_TRUE(told.wait_for(lock, 10s, [&] { return motions > before; })) << x << "," << y;
    }
    const Cursor cross = XCreateFontCursor(window.Dpy(), XC_crosshair);
    // The pointer was last moved to (100, 120), inside this window, so giving the window a cursor
    // changes the one on the screen.
    XDefineCursor(window.Dpy(), window.Id(), cross);
    window.Sync();
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(told.wait_for(lock, 10s, [&] { return cursorChanges > 0; }));
    }
    XFreeCursor(window.Dpy(), cross);
}

TEST_F(OnXvfb, WindowQueries)
{
    TestWindow lower, upper, nameless;
    // The two windows overlap from (100, 60) to (210, 160), and the later one is on top. The
    // process ids are made up, so a right answer must come from what was stored for the window.
    ASSERT_TRUE(lower.Create(m_server.Name(), 10, 10, 200, 150, 4242, "lower"));
    ASSERT_TRUE(upper.Create(m_server.Name(), 100, 60, 200, 150, 4343, "upper"));
    ASSERT_TRUE(nameless.Create(m_server.Name(), 600, 400, 50, 50, 0, ""));
    XWindowQueries q(m_connection.Dpy());

    const auto stack = q.TopLevelWindows();
    // Gives a window's index in the list, or the list's size when it is missing. The list runs
    // from top to bottom, so a smaller index means higher up.
    const auto at = [&](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
    EXPECT_LT(at(upper.Id()), at(lower.Id()));

    ScreenRect r;
    ASSERT_TRUE(q.Geometry(upper.Id(), r));
    EXPECT_EQ(r, (ScreenRect { 100, 60, 300, 210 }));
    EXPECT_EQ(q.ProcessId(lower.Id()), 4242u);
    EXPECT_EQ(q.ProcessId(nameless.Id()), 0u);
    EXPECT_EQ(q.Title(upper.Id()), "upper");
    EXPECT_TRUE(q.IsShown(lower.Id()));
    EXPECT_FALSE(q.IsIconic(lower.Id()));

    // The first point is in the overlap, the second in lower alone, and the third over the bare
    // root, which counts as no window.
    EXPECT_EQ(q.WindowAtPoint(150, 100), upper.Id());
    EXPECT_EQ(q.WindowAtPoint(20, 20), lower.Id());
    EXPECT_EQ(q.WindowAtPoint(900, 700), 0u);

    lower.Focus();
    EXPECT_EQ(q.FocusWindow(), lower.Id());

    // A shaped window only holds the points inside its shape.
    XRectangle shape { 0, 0, 20, 20 };
    // The shape is relative to the window at (100, 60), while ShapeRects answers in screen
    // coordinates: 100, 60, 120, 80.
    XShapeCombineRectangles(upper.Dpy(), upper.Id(), ShapeBounding, 0, 0, &shape, 1, ShapeSet, Unsorted);
    upper.Sync();
    std::vector<ScreenRect> rects;
    ASSERT_TRUE(q.ShapeRects(upper.Id(), rects));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (ScreenRect { 100, 60, 120, 80 }));
    // This point is still inside upper's geometry but outside its shape, so the window underneath
    // answers.
    EXPECT_EQ(q.WindowAtPoint(150, 100), lower.Id());
    EXPECT_EQ(q.WindowAtPoint(105, 65), upper.Id());
    // A window that was never given a shape answers false instead of one full rectangle.
    EXPECT_FALSE(q.ShapeRects(lower.Id(), rects));

    // Restore maps an unmapped window again.
    XUnmapWindow(lower.Dpy(), lower.Id());
    // The window and the queries use separate connections, between which the server promises no
    // order, so the unmap has to be finished before the next question.
    lower.Sync();
    EXPECT_FALSE(q.IsShown(lower.Id()));
    q.Restore(lower.Id());
    EXPECT_TRUE(q.IsShown(lower.Id()));

    // Gone windows answer false, never an X error that ends the process.
    const Window gone = nameless.Id();
    // The id was copied first, because the questions below are about the window after it is
    // destroyed.
    nameless.Destroy();
    EXPECT_FALSE(q.Geometry(gone, r));
    EXPECT_EQ(q.ProcessId(gone), 0u);
}

TEST_F(OnXvfb, CursorSerialFollowsDefineCursor)
{
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 0, 0, 400, 400, getpid()));
    XCursorReader reader;
    ASSERT_TRUE(reader.Init(m_connection.Dpy()));
    XTestInput input;
    ASSERT_TRUE(input.Init(m_connection.Dpy()));
    // The pointer must be over the window, or the cursor defined on it later would not be the one
    // shown.
    input.MotionTo(200, 200);
    input.Flush();
    XSync(m_connection.Dpy(), False);
    int x = 0, y = 0;
    ASSERT_TRUE(reader.PointerPosition(x, y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);

    CursorImage before;
    ASSERT_TRUE(reader.ReadImage(before));
    const Cursor cross = XCreateFontCursor(window.Dpy(), XC_crosshair);
    XDefineCursor(window.Dpy(), window.Id(), cross);
    window.Sync();
    CursorImage after;
    ASSERT_TRUE(reader.ReadImage(after));
    // The serial tells a caller that the cursor changed without a comparison of pixels.
    EXPECT_NE(after.serial, before.serial);
    EXPECT_GT(after.width, 0);
    // The image has one element per pixel and no row padding.
    EXPECT_EQ(after.argb.size(), std::size_t(after.width) * after.height);
    XFreeCursor(window.Dpy(), cross);
}

TEST_F(OnXvfb, XTestKeysReachTheFocusedWindow)
{
    TestWindow window;
    ASSERT_TRUE(window.Create(m_server.Name(), 0, 0, 300, 300, getpid()));
    window.Focus();
    XTestInput input;
    ASSERT_TRUE(input.Init(m_connection.Dpy()));
    // An impossible start value shows whether the lookup really sets the level.
    int level = -1;
    const unsigned a = input.KeycodeForKeysym(XK_a, level);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(level, 0);
    // Both letters are on one key: level 0 is the plain key and level 1 the key with Shift.
    EXPECT_EQ(input.KeycodeForKeysym(XK_A, level), a);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(input.KeycodeForKeysym(XK_exclam, level) != 0, true);
    EXPECT_EQ(level, 1);

    input.Key(a, true);
    input.Flush();
    // The round trip makes sure the server has handled the key before its state is checked.
    XSync(m_connection.Dpy(), False);
    EXPECT_TRUE(input.IsKeycodeDown(a));
    input.Key(a, false);
    input.Flush();
    XSync(m_connection.Dpy(), False);
    EXPECT_FALSE(input.IsKeycodeDown(a));

    XEvent event;
    bool pressed = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!pressed && std::chrono::steady_clock::now() < deadline) {
        // This call does not block, so a key that never arrives ends at the deadline instead of
        // hanging the test. The event is queued on the window's own connection, not on the one
        // that sent the key.
        if (XCheckTypedWindowEvent(window.Dpy(), window.Id(), KeyPress, &event))
            pressed = XLookupKeysym(&event.xkey, 0) == XK_a;
        else
            std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(input.ButtonsSwapped());
    unsigned char map[32] = {};
    const int buttons = XGetPointerMapping(m_connection.Dpy(), map, sizeof map);
    ASSERT_GE(buttons, 3);
    // Entry i holds the logical number of physical button i + 1, so 1, 2, 3 becomes 3, 2, 1, a
    // left-handed mouse.
    std::swap(map[0], map[2]);
    // X demands a map of exactly the length it reported, hence buttons and not the array's size.
    ASSERT_EQ(XSetPointerMapping(m_connection.Dpy(), map, buttons), MappingSuccess);
    EXPECT_TRUE(input.ButtonsSwapped());
}

} // namespace
