/*
 * Drives the encoder through its hard cases: very wide gradient rows, data that grows when
 * compressed, a compression that fails midway, JPEG errors and two encoders running at once. Most
 * tests send a picture through a RoundTrip, check which way it took, so that the intended path
 * really ran, and then compare the decoded screen. Lossless ways must match exactly, while JPEG is
 * held to a mean component error.
 */
#include "JpegCompressor.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr PixelFormat kLocal888 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
constexpr PixelFormat kRgb565 {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}};
constexpr PixelFormat kRgb101010 {32, 30, 0, 1, 1023, 1023, 1023, 20, 10, 0, {0, 0, 0}};

// A gradient rectangle far wider than 2048 pixels filters and restores exactly.
TEST(TightMends, GradientRowsWiderThan2048Pixels)
{
    for (const PixelFormat& remote : {kRgb565, kLocal888}) {
        RoundTrip trip(kLocal888, remote, 4000, 12);
        ASSERT_TRUE(trip.SetupOk());
        // The field is built in steps of the encoder's own output format, so it is smooth in the
        // units being sent; the RoundTrip must therefore exist before the picture.
        trip.Paint(SyntheticScreen::MakeSmooth(trip.Encoder().OutputFormat(), 4000, 12, 8));
        const CodecRect whole {0, 0, 4000, 12};
        ASSERT_TRUE(trip.Send(whole));
        EXPECT_GT(trip.Ways()[Way::Gradient], 0);
        // A full-width first result shows that the rows weren't split into narrower rectangles,
        // which would leave long rows untested.
        EXPECT_EQ(trip.LastResults().front().rect.width, 4000);
        EXPECT_EQ(trip.Mismatches(whole), 0);
    }
}

// Stored (level 0) noise comes out longer than it went in; the pool block must hold it.
TEST(TightMends, IncompressibleDataFitsTheBlock)
{
    for (const PixelFormat& remote : {kRgb101010, kLocal888, kRgb565}) {
        RoundTrip trip(kLocal888, remote, 256, 256);
        ASSERT_TRUE(trip.SetupOk());
        // Level 0 makes deflate store its input in blocks, each with a header of its own, so noise
        // always comes out larger than it went in.
        trip.Encoder().SetCompressLevel(0);
        trip.Paint(SyntheticScreen::MakeNoise(256, 256, 1));
        const CodecRect whole {0, 0, 256, 256};
        ASSERT_TRUE(trip.Send(whole));
        EXPECT_GT(trip.Ways()[Way::FullColour], 0);
        // Raw is what the encoder falls back to when compression fails, so a single Raw result
        // here would mean the output had run out of room.
        EXPECT_EQ(trip.Ways()[Way::Raw], 0);
        EXPECT_EQ(trip.Mismatches(whole), 0);
    }
}

// Gives deflate too little room for its first few calls, as a failing compressor would.
class StarvedTightEncoder : public CTightEncoder {
public:
    void Starve(int failures) { m_nFailures = failures; }

protected:
    // Each call uses up one failure and offers 4 bytes, far too few for a noise rectangle. The
    // base method is const, which is why the counter is mutable.
    std::size_t CompressRoom(std::size_t n) const override
    {
        if (m_nFailures > 0) {
            --m_nFailures;
            return 4;
        }
        return CTightEncoder::CompressRoom(n);
    }

private:
    mutable int m_nFailures = 0;
};

TEST(TightMends, FailedCompressionRearmsTheResetBits)
{
    std::vector<std::uint32_t> rgb = SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, 64, 64, 4);
    const CodecRect rect {0, 0, 64, 64};
    struct Case {
        const char* name;
        int successesFirst;
        std::uint8_t pendingAfterFailure;
    };
    // With no earlier success none of the four resets has been sent, so all stay pending: 0x0F.
    // After one success they have been delivered, and only stream 0, which failed, needs a new
    // one: 0x01.
    const Case cases[] = {
        {"fresh streams: all four bits stay pending", 0, 0x0F},
        {"streams in use: the failed stream is reset", 1, 0x01},
    };
    for (const Case& c : cases) {
        auto starved = std::make_unique<StarvedTightEncoder>();
        // The RoundTrip takes ownership below; this pointer keeps the derived type within reach
        // for Starve and is valid as long as `trip` lives.
        StarvedTightEncoder* encoder = starved.get();
        RoundTrip trip(kLocal888, kRgb565, 64, 64, std::move(starved));
        ASSERT_TRUE(trip.SetupOk());
        trip.Encoder().SetCompressLevel(1);
        // Noise: one Full-colour sub-rectangle through stream 0.
        const std::vector<std::uint32_t> noise = SyntheticScreen::MakeNoise(64, 64, 3);
        trip.Paint(noise);
        for (int i = 0; i < c.successesFirst; ++i)
            ASSERT_TRUE(trip.Send(rect));
        encoder->Starve(1);
        // The send still succeeds, because the rectangle goes as Raw. Deflate may by then have
        // taken in pixels the viewer never got, so stream 0 can't simply carry on.
        ASSERT_TRUE(trip.Send(rect)) << c.name;
        ASSERT_EQ(WayOf(trip.LastResults().front()), Way::Raw) << c.name;
        EXPECT_EQ(trip.Encoder().PendingResetBits(), c.pendingAfterFailure) << c.name;
        // The next compressed result carries the bits and the viewer follows.
        for (int i = 0; i < 3; ++i) {
            // Mixed, noise, mixed: the picture changes each time, so a result that decoded wrongly
            // can't hide behind pixels left from the one before.
            trip.Paint(i % 2 ? noise : rgb);
            ASSERT_TRUE(trip.Send(rect)) << c.name;
            EXPECT_EQ(trip.Mismatches(rect), 0) << c.name;
        }
    }
}

TEST(TightMends, JpegErrorsAreFailuresAndTheCompressorStaysUsable)
{
    JpegCompressor jpeg;
    // Large enough for the widest case, two rows of 70000 RGB pixels; the smaller images read only
    // its start.
    std::vector<std::uint8_t> rgb(70000 * 3 * 2, 128);
    std::vector<std::uint8_t> out(1 << 20);
    struct Case {
        const char* name;
        int width;
        int height;
        std::size_t room;
    };
    const Case cases[] = {
        {"empty image", 0, 8, out.size()},
        {"wider than JPEG allows", 70000, 2, out.size()},
        {"output overflows its room", 64, 64, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jpeg.Compress(rgb.data(), c.width, c.height, c.width * 3, JpegCompressor::Layout::RGB, 50,
                                out.data(), c.room),
                  -1)
            << c.name;
        // The same compressor must take a valid image straight after each failure, so no error may
        // leave it in a broken state.
        EXPECT_GT(jpeg.Compress(rgb.data(), 64, 64, 64 * 3, JpegCompressor::Layout::RGB, 50, out.data(), out.size()), 0)
            << "after " << c.name;
    }
}

// Each encoder owns its JPEG destination, so two may compress at once.
TEST(TightMends, TwoEncodersCompressJpegAtTheSameTime)
{
    constexpr int kSize = 256;
    const CodecRect whole {0, 0, kSize, kSize};
    // Runs on two threads, so each call has its own RoundTrip and its own counters, and the
    // results are checked only after both joins. The seeds 100 to 119 and 200 to 219 give the
    // threads different pictures.
    auto work = [&](std::uint32_t seed, int* mismatchedRects, int* jpegResults) {
        RoundTrip trip(kLocal888, kLocal888, kSize, kSize);
        trip.Encoder().SetQualityLevel(6);
        for (int i = 0; i < 20; ++i) {
            trip.Paint(SyntheticScreen::Make(SyntheticScreen::Kind::Photo, kSize, kSize, seed + i));
            int largest = 0;
            double mean = 0;
            if (!trip.Send(whole))
                ++*mismatchedRects;
            trip.ComponentError(whole, &largest, &mean);
            // JPEG is lossy, so the mean error is judged instead of exact equality.
            if (mean > 6.0)
                ++*mismatchedRects;
        }
        *jpegResults = trip.Ways()[Way::Jpeg];
    };
    int badA = 0;
    int badB = 0;
    int jpegA = 0;
    int jpegB = 0;
    std::thread a(work, 100, &badA, &jpegA);
    std::thread b(work, 200, &badB, &jpegB);
    a.join();
    b.join();
    EXPECT_EQ(badA, 0);
    EXPECT_EQ(badB, 0);
    // Without a JPEG result from each thread the test would pass without having tried what it is
    // for.
    EXPECT_GT(jpegA, 0);
    EXPECT_GT(jpegB, 0);
}

} // namespace
