/*
 * Runs the screen format reader, the grabber, the monitor list and the cursor overlay against real
 * Xvfb servers. Each test starts its own PrivateScreen, paints or configures it through one
 * connection and reads it back through another, so the result has passed through the server. Rgb
 * turns packed pixels of the tested depths into 0xRRGGBB, which lets the same expectations serve
 * true-colour and paletted screens.
 */
#include <gtest/gtest.h>

#include "CursorOverlay.h"
#include "MonitorList.h"
#include "ScreenPixelFormat.h"
#include "XCursorReader.h"
#include "XScreenConnection.h"
#include "XShmGrabber.h"
#include "XvfbScreen.h"
#include "XvfbServer.h"

#include <vector>

namespace {

// An Xvfb of its own, the test's connection to paint it, and one for the code under test.
struct PrivateScreen {
    // The server must be up before either connection can open its name; the && chain stops at the
    // first failure.
    bool Start(int width, int height, int depth)
    {
        return server.Start(width, height, depth) && screen.Open(server.Name())
            && connection.Open(server.Name().c_str());
    }
    // Declared first so that it is destroyed last, after both connections to it.
    XvfbServer server;
    XvfbScreen screen;
    XScreenConnection connection;
};

// What one packed pixel shows, as 0xRRGGBB.
uint32_t Rgb(const std::vector<uint8_t>& frame, int width, int x, int y, const ScreenPixelFormat& format)
{
    const int bytes = format.bitsPerPixel / 8;
    uint32_t value = 0;
    // Bytes are joined lowest first, so E0 07 at 16 bits reads as 0x07E0.
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(frame[(static_cast<size_t>(y) * width + x) * bytes + i]) << (8 * i);
    // Must come before the masks are used: they may be 0 on a paletted screen, and __builtin_ctz
    // is undefined for 0.
    if (format.paletted)
        return format.palette[value & 0xFF];
    auto channel = [&](uint32_t mask) {
        const int shift = __builtin_ctz(mask), bits = __builtin_popcount(mask);
        const uint32_t raw = (value & mask) >> shift;
        // Narrow channels are stretched to the full 0..255: of five bits, 31 becomes 255 and 16
        // becomes 131. Wider ones keep their top eight bits.
        return bits >= 8 ? raw >> (bits - 8) : raw * 255 / ((1u << bits) - 1);
    };
    return (channel(format.redMask) << 16) | (channel(format.greenMask) << 8) | channel(format.blueMask);
}

void ExpectNear(uint32_t actual, uint32_t expected, int tolerance, const char* what)
{
    // Channels are compared one by one, because a small difference in red would be a huge one in
    // the combined number.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF),
                    tolerance)
            << what << std::hex << " actual " << actual << " expected " << expected;
}

struct DepthCase {
    const char* name;
    int depth;
    int bitsPerPixel;
    uint32_t red, green, blue;
    bool paletted;
};

constexpr DepthCase kDepths[] = {
    {"Depth24", 24, 32, 0xFF0000, 0x00FF00, 0x0000FF, false},
    {"Depth16", 16, 16, 0xF800, 0x07E0, 0x001F, false},
    {"Depth8", 8, 8, 0, 0, 0, true},
};

class ScreenPixelFormatTest : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P(ScreenPixelFormatTest, FormatPaletteAndAPackedGrabShowThePaintedColours)
{
    const DepthCase& c = GetParam();
    PrivateScreen x;
    ASSERT_TRUE(x.Start(320, 240, c.depth));
    x.screen.Fill(0, 0, 320, 240, 0x000000);
    // Red covers x 13 to 17 and y 10 to 13; blue follows directly at x 18 and 19.
    x.screen.Fill(13, 10, 5, 4, 0xFF0000);
    x.screen.Fill(18, 10, 2, 4, 0x0000FF);

    const ScreenPixelFormat format = ReadScreenPixelFormat(x.connection);
    EXPECT_EQ(format.depth, c.depth);
    EXPECT_EQ(format.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(format.paletted, c.paletted);
    if (!c.paletted) {
        EXPECT_EQ(format.redMask, c.red);
        EXPECT_EQ(format.greenMask, c.green);
        EXPECT_EQ(format.blueMask, c.blue);
    }
    // 7 pixels wide: rows of 7, 14 or 28 bytes, where the server pads to 4.
    XShmGrabber grabber;
    ASSERT_TRUE(grabber.Init(x.connection));
    // Sized without padding: at 16 bits that is 7 * 3 * 2 = 42 bytes, where rows padded to 4 bytes
    // would need 48.
    std::vector<uint8_t> frame(static_cast<size_t>(7) * 3 * c.bitsPerPixel / 8);
    // Right and bottom are exclusive. Column 0 is screen x 12, so it shows black, columns 1 to 5
    // red and column 6 blue. Leftover row padding would shift the second and third rows.
    ASSERT_TRUE(grabber.GrabPacked({12, 11, 19, 14}, frame.data()));
    for (int y = 0; y < 3; ++y) {
        // The tolerance of 8 leaves room for the coarse steps of five-bit channels, about 255 / 31
        // each.
        ExpectNear(Rgb(frame, 7, 0, y, format), 0x000000, 8, "left of the red");
        ExpectNear(Rgb(frame, 7, 1, y, format), 0xFF0000, 8, "red");
        ExpectNear(Rgb(frame, 7, 5, y, format), 0xFF0000, 8, "red");
        ExpectNear(Rgb(frame, 7, 6, y, format), 0x0000FF, 8, "blue");
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenPixelFormatTest, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MonitorListTest, ListsThePrimaryAndTheSecondaryWithTheirOrigins)
{
    PrivateScreen x;
    ASSERT_TRUE(x.Start(640, 480, 24));
    std::vector<MonitorInfo> monitors = MonitorList::Read(x.connection.Dpy());
    ASSERT_EQ(monitors.size(), 1u);
    MonitorInfo secondary;
    // A single monitor is the primary, so there is no secondary to report.
    EXPECT_FALSE(MonitorList::Secondary(monitors, secondary));
    EXPECT_EQ(MonitorList::Primary(monitors).width, 640);

    // The primary is listed second and does not start at the origin, so neither the first entry
    // nor the one at (0, 0) would pass for it.
    ASSERT_TRUE(x.screen.SetMonitors({{"TOP", 0, 0, 640, 200, false}, {"BOTTOM", 0, 200, 640, 280, true}}));
    monitors = MonitorList::Read(x.connection.Dpy());
    ASSERT_EQ(monitors.size(), 2u);
    const MonitorInfo primary = MonitorList::Primary(monitors);
    EXPECT_EQ(primary.name, "BOTTOM");
    EXPECT_EQ(primary.y, 200);
    EXPECT_EQ(primary.height, 280);
    ASSERT_TRUE(MonitorList::Secondary(monitors, secondary));
    EXPECT_EQ(secondary.name, "TOP");
    EXPECT_EQ(secondary.y, 0);
    EXPECT_EQ(secondary.width, 640);
}

TEST(CursorOverlayTest, DrawsTheCursorAtItsHotSpotAndNothingWhenTransparent)
{
    PrivateScreen x;
    ASSERT_TRUE(x.Start(320, 240, 24));
    XCursorReader reader;
    ASSERT_TRUE(reader.Init(x.connection.Dpy()));
    const ScreenPixelFormat format = ReadScreenPixelFormat(x.connection);

    // A 4 x 5 cursor with its hot spot at (1, 2).
    x.screen.SetCursor(4, 5, 1, 2, 0x00FF00);
    x.screen.MovePointer(100, 60);
    CursorImage cursor;
    ASSERT_TRUE(reader.ReadImage(cursor));
    int pointerX = 0, pointerY = 0;
    ASSERT_TRUE(reader.PointerPosition(pointerX, pointerY));
    EXPECT_EQ(pointerX, 100);
    EXPECT_EQ(pointerY, 60);
    constexpr int kWidth = 20, kHeight = 10;
    std::vector<uint8_t> frame(kWidth * kHeight * 4, 0);
    // The frame's corner at (90, 55): the cursor's corner lands at (9, 3).
    CursorOverlay::Blend(cursor, pointerX, pointerY, frame.data(), kWidth, kHeight, format, 90, 55);
    // The corner is pointer minus frame origin minus hot spot: 100 - 90 - 1 = 9 and 60 - 55 - 2 =
    // 3. The cursor thus fills columns 9 to 12 and rows 3 to 7; two opposite corners are probed,
    // then pixels just left, right and below.
    EXPECT_EQ(Rgb(frame, kWidth, 9, 3, format), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, kWidth, 12, 7, format), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, kWidth, 8, 3, format), 0u);
    EXPECT_EQ(Rgb(frame, kWidth, 13, 3, format), 0u);
    EXPECT_EQ(Rgb(frame, kWidth, 9, 8, format), 0u);
    // Partly outside the frame: clipped, nothing written outside.
    CursorOverlay::Blend(cursor, pointerX, pointerY, frame.data(), kWidth, kHeight, format, 85 + kWidth, 60);

    x.screen.SetCursor(4, 5, 1, 2, 0x00FF00, true);
    // The image is a copy taken at the last read, so the new cursor has to be read again.
    ASSERT_TRUE(reader.ReadImage(cursor));
    // A fresh zeroed frame, so that a single changed byte fails the comparison.
    std::vector<uint8_t> blank(kWidth * kHeight * 4, 0);
    CursorOverlay::Blend(cursor, pointerX, pointerY, blank.data(), kWidth, kHeight, format, 90, 55);
    EXPECT_EQ(blank, std::vector<uint8_t>(kWidth * kHeight * 4, 0));
}

} // namespace
