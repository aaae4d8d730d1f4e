/*
 * Checks that a whole-screen copy has the screen's size and shows painted colours at the right
 * pixels, and that an unopened connection yields no copy. The colours are painted through one
 * connection and copied through another.
 */
#include <gtest/gtest.h>

#include "WholeScreenCopy.h"
#include "XScreenConnection.h"
#include "XvfbScreen.h"
#include "XvfbServer.h"

namespace {

// The frozen picture of the screenshot overlay holds the screen's colours at
// their places, on the true-colour depths a desktop runs at.
TEST(WholeScreenCopyTest, HoldsThePaintedColoursAtTheirPlaces)
{
    struct Case {
        const char* name;
        int depth;
        int tolerance;
    };
    // Depth 24 stores eight bits a channel and must match exactly; depth 16 loses low bits, hence
    // the tolerance.
    for (const Case& c : {Case{"depth 24", 24, 0}, Case{"depth 16", 16, 8}}) {
        SCOPED_TRACE(c.name);
        XvfbServer server;
        XvfbScreen screen;
        XScreenConnection connection;
        // The odd width exposes stride mistakes: at 16 bits a row has 246 bytes, padded to 248.
        ASSERT_TRUE(server.Start(123, 45, c.depth) && screen.Open(server.Name()) && connection.Open(server.Name().c_str()));
        screen.Fill(0, 0, 123, 45, 0x000000);
        screen.Fill(10, 5, 3, 2, 0xFF0000);
        screen.Fill(120, 44, 3, 1, 0x0000FF);
        WholeScreenCopy copy;
        ASSERT_TRUE(copy.Take(connection));
        ASSERT_EQ(copy.width, 123);
        ASSERT_EQ(copy.height, 45);
        ASSERT_EQ(copy.pixels.size(), size_t(123 * 45));
        struct Probe {
            int x, y;
            uint32_t rgb;
        };
        // Probes the red block's first and last pixel, the pixel just right of it, and the
        // screen's two opposite corners.
        for (const Probe& p : {Probe{10, 5, 0xFF0000}, Probe{12, 6, 0xFF0000}, Probe{13, 5, 0}, Probe{122, 44, 0x0000FF},
                 Probe{0, 0, 0}}) {
            // Rows are packed, 123 pixels each, without padding.
            const uint32_t got = copy.pixels[size_t(p.y) * 123 + size_t(p.x)];
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((p.rgb >> shift) & 0xFF), c.tolerance) << p.x << "," << p.y;
        }
    }
}

TEST(WholeScreenCopyTest, NoConnectionCopiesNothing)
{
    XScreenConnection closed;
    WholeScreenCopy copy;
    EXPECT_FALSE(copy.Take(closed));
    EXPECT_TRUE(copy.pixels.empty());
}

} // namespace
