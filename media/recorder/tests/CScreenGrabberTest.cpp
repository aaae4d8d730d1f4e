/*
 * Checks screen grabbing against a private X server with two 640 x 480 monitors painted in known
 * colours. For each Layout, SetUp starts the server, arranges the monitors, fills the secondary
 * with its own colour and sets a cursor; a test then opens a CScreenGrabber, grabs, and compares
 * sizes or reads pixels back through PixelAt. The last test uses no server and covers the failing
 * open.
 */
#include <gtest/gtest.h>

#include "CScreenGrabber.h"
#include "TestScreen.h"

namespace {

constexpr uint32_t kBackground = 0x203040;
constexpr uint32_t kSecondary = 0x0000FF;
constexpr uint32_t kCursor = 0x00FF00;

// Returns one pixel as 0xRRGGBB from rows of Width() * 4 bytes stored blue, green, red; the fourth
// byte is ignored. Nothing checks x and y, so they must lie inside the grabbed size.
uint32_t PixelAt(const CScreenGrabber& grabber, int x, int y)
{
    const uint8_t* pixel = grabber.Bits() + (static_cast<size_t>(y) * grabber.Width() + x) * 4;
    return (static_cast<uint32_t>(pixel[2]) << 16) | (pixel[1] << 8) | pixel[0];
}

struct Layout {
    const char* name;
    std::vector<XvfbMonitor> monitors;
    int secondaryX, secondaryY;
};

class CScreenGrabberTest : public ::testing::TestWithParam<Layout>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xvfb.Start(1280, 960, 24));
        ASSERT_TRUE(m_xvfb.screen.SetMonitors(GetParam().monitors));
        m_xvfb.screen.Fill(0, 0, 1280, 960, kBackground);
        // Painted over the background, so kSecondary marks the secondary monitor alone and a grab
        // of the wrong monitor shows another colour.
        m_xvfb.screen.Fill(GetParam().secondaryX, GetParam().secondaryY, 640, 480, kSecondary);
        m_xvfb.screen.SetCursor(6, 6, 2, 3, kCursor);
    }
    TestScreen m_xvfb;
};

TEST_P(CScreenGrabberTest, DisplayOneGrabsTheSecondaryWithTheCursorWhereXFixesPutsIt)
{
    const Layout& layout = GetParam();
    m_xvfb.screen.MovePointer(layout.secondaryX + 100, layout.secondaryY + 50);
    CScreenGrabber grabber;
    // The rectangle is relative to the chosen monitor: 200 - 90 = 110 wide and 100 - 40 = 60 high.
    ASSERT_EQ(grabber.Open(90, 40, 200, 100, 1), 0);
    EXPECT_EQ(grabber.CurrentMonitor(), 2);
    EXPECT_EQ(grabber.MonitorX(), layout.secondaryX);
    EXPECT_EQ(grabber.MonitorY(), layout.secondaryY);
    EXPECT_EQ(grabber.Width(), 110);
    EXPECT_EQ(grabber.Height(), 60);
    EXPECT_EQ(grabber.BitsPerPixel(), 32);
    ASSERT_EQ(grabber.Grab(), 0);
    // The cursor's corner: pointer - hot spot - rectangle origin, on both axes.
    EXPECT_EQ(PixelAt(grabber, 8, 7), kCursor);
    // The 6 x 6 cursor starts at 100 - 2 - 90 = 8 and 50 - 3 - 40 = 7, so it ends at 13, 12. The
    // next three points lie just outside it.
    EXPECT_EQ(PixelAt(grabber, 13, 12), kCursor);
    EXPECT_EQ(PixelAt(grabber, 7, 7), kSecondary);
    EXPECT_EQ(PixelAt(grabber, 8, 6), kSecondary);
    EXPECT_EQ(PixelAt(grabber, 14, 13), kSecondary);
    EXPECT_EQ(PixelAt(grabber, 100, 50), kSecondary);
}

TEST_P(CScreenGrabberTest, RectanglesAreClampedToTheChosenMonitor)
{
    struct Case {
        const char* name;
        int left, top, right, bottom, display;
        int result, width, height, monitor;
    };
    // On a 640 x 480 monitor, 600..800 by 400..600 is cut to 40 x 80. A refused rectangle still
    // reports the monitor it was meant for.
    const Case cases[] = {
        {"past the right and bottom edges", 600, 400, 800, 600, 1, 0, 40, 80, 2},
        {"negative left and top", -10, -5, 50, 50, 1, 0, 50, 50, 2},
        {"empty after clamping", 700, 0, 800, 100, 1, -1, 0, 0, 2},
        {"reversed", 100, 100, 50, 50, 0, -1, 0, 0, 1},
        {"display 0 is the primary", 0, 0, 640, 480, 0, 0, 640, 480, 1},
        {"display 2 is the primary", 10, 10, 20, 30, 2, 0, 10, 20, 1},
    };
    for (const Case& c : cases) {
        CScreenGrabber grabber;
        EXPECT_EQ(grabber.Open(c.left, c.top, c.right, c.bottom, c.display), c.result) << c.name;
        EXPECT_EQ(grabber.CurrentMonitor(), c.monitor) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(grabber.Width(), c.width) << c.name;
            EXPECT_EQ(grabber.Height(), c.height) << c.name;
            EXPECT_EQ(grabber.Grab(), 0) << c.name;
        }
    }
}

TEST_P(CScreenGrabberTest, ATransparentCursorDrawsNothing)
{
    const Layout& layout = GetParam();
    // Replaces the opaque cursor from SetUp. The pointer sits inside the grabbed 40 x 40, so a
    // cursor drawn without regard to transparency would show.
    m_xvfb.screen.SetCursor(6, 6, 2, 3, kCursor, true);
    m_xvfb.screen.MovePointer(layout.secondaryX + 20, layout.secondaryY + 20);
    CScreenGrabber grabber;
    ASSERT_EQ(grabber.Open(0, 0, 40, 40, 1), 0);
    ASSERT_EQ(grabber.Grab(), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(PixelAt(grabber, x, y), kSecondary) << x << "," << y;
}

// The secondary is offset along x in one layout and along y in the other, so mixing up the axes
// fails in at least one.
const Layout kLayouts[] = {
    {"SideBySide", {{"LEFT", 0, 0, 640, 480, true}, {"RIGHT", 640, 0, 640, 480, false}}, 640, 0},
    {"Stacked", {{"TOP", 0, 0, 640, 480, true}, {"BOTTOM", 0, 480, 640, 480, false}}, 0, 480},
};

INSTANTIATE_TEST_SUITE_P(Monitors, CScreenGrabberTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CScreenGrabberSingleTest, WithoutADisplayOpenFails)
{
    // This changes the whole process; the fixture's tests set DISPLAY again when their server
    // starts.
    unsetenv("DISPLAY");
    CScreenGrabber grabber;
    EXPECT_EQ(grabber.Open(0, 0, 100, 100, 0), -1);
    EXPECT_EQ(grabber.Grab(), -1);
}

} // namespace
