#include "RoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr CodecRect kWhole {0, 0, kWidth, kHeight};

using FormatPair = std::tuple<int, int>; // local index, remote index

std::string PairName(const ::testing::TestParamInfo<FormatPair>& info)
{
    return std::string(kLocalFormats[std::get<0>(info.param)].name) + "_"
        + kRemoteFormats[std::get<1>(info.param)].name;
}

class TightRoundTrip : public ::testing::TestWithParam<FormatPair> {
protected:
    std::unique_ptr<RoundTrip> Make()
    {
        auto trip = std::make_unique<RoundTrip>(kLocalFormats[std::get<0>(GetParam())].format,
                                                kRemoteFormats[std::get<1>(GetParam())].format, kWidth, kHeight);
        EXPECT_TRUE(trip->SetupOk());
        return trip;
    }
};

INSTANTIATE_TEST_SUITE_P(EveryFormat, TightRoundTrip,
                         ::testing::Combine(::testing::Range(0, kLocalFormatCount),
                                            ::testing::Range(0, kRemoteFormatCount)),
                         PairName);

// Without JPEG every way is lossless: the viewer's screen equals the translated one.
TEST_P(TightRoundTrip, LosslessWaysRestoreEveryPixel)
{
    struct Case {
        SyntheticScreen::Kind kind;
        unsigned level;
    };
    const Case cases[] = {
        {SyntheticScreen::Kind::Text, 6}, {SyntheticScreen::Kind::Mixed, 6}, {SyntheticScreen::Kind::Photo, 6},
        {SyntheticScreen::Kind::Mixed, 0}, {SyntheticScreen::Kind::Mixed, 9}, {SyntheticScreen::Kind::Text, 2},
    };
    auto trip = Make();
    for (const Case& c : cases) {
        trip->Encoder().SetCompressLevel(c.level);
        trip->Paint(SyntheticScreen::Make(c.kind, kWidth, kHeight, 11 + c.level));
        ASSERT_TRUE(trip->Send(kWhole)) << "level " << c.level;
        EXPECT_EQ(trip->Mismatches(kWhole), 0) << "level " << c.level;
    }
    EXPECT_EQ(trip->Ways()[Way::Raw], 0) << "nothing fell back to Raw";
    EXPECT_EQ(trip->Ways()[Way::Other], 0);
}

// The persistent streams stay in step over many rectangles, level changes and a stream head.
TEST_P(TightRoundTrip, LongSequenceKeepsTheStreamsInStep)
{
    auto trip = Make();
    std::uint32_t random = 99;
    auto next = [&random](int below) {
        random = random * 1664525 + 1013904223;
        return static_cast<int>((random >> 8) % static_cast<std::uint32_t>(below));
    };
    for (int i = 0; i < 120; ++i) {
        if (i % 30 == 0)
            trip->Paint(SyntheticScreen::Make(static_cast<SyntheticScreen::Kind>(i / 30 % 3), kWidth, kHeight, i));
        if (i % 17 == 0)
            trip->Encoder().SetCompressLevel(static_cast<unsigned>(next(10)));
        if (i == 60) {
            // A full refresh restarts the streams on both sides.
            trip->Encoder().SetStreamHead();
        }
        const int w = 1 + next(kWidth);
        const int h = 1 + next(kHeight);
        const CodecRect rect {static_cast<std::uint16_t>(next(kWidth - w + 1)),
                              static_cast<std::uint16_t>(next(kHeight - h + 1)), static_cast<std::uint16_t>(w),
                              static_cast<std::uint16_t>(h)};
        ASSERT_TRUE(trip->Send(rect)) << "rectangle " << i;
        ASSERT_EQ(trip->Mismatches(rect), 0) << "rectangle " << i;
    }
}

TEST_P(TightRoundTrip, JpegRestoresWithinTheStatedError)
{
    auto trip = Make();
    // At quality 0..3 a smooth rectangle goes JPEG whether it has no palette or a large one.
    trip->Encoder().SetQualityLevel(3);
    const PixelFormat& local = kLocalFormats[std::get<0>(GetParam())].format;
    const PixelFormat& out = trip->Encoder().OutputFormat();
    trip->Paint(SyntheticScreen::MakeSmooth(out, kWidth, kHeight, 5));
    ASSERT_TRUE(trip->Send(kWhole));
    // Smoothness is measured in the viewer's steps: 8-bit pixels never are, and
    // pixels scaled up from a coarser screen jump by several steps at once.
    const bool jpegPossible = local.bitsPerPixel > 8 && out.bitsPerPixel > 8 && local.redMax >= out.redMax
        && local.greenMax >= out.greenMax && local.blueMax >= out.blueMax;
    if (!jpegPossible) {
        EXPECT_EQ(trip->Ways()[Way::Jpeg], 0);
        EXPECT_EQ(trip->Mismatches(kWhole), 0);
        return;
    }
    EXPECT_GT(trip->Ways()[Way::Jpeg], 0);
    int largest = 0;
    double mean = 0;
    trip->ComponentError(kWhole, &largest, &mean);
    // Quality 30 with 4:2:0 chroma, measured on the 8-bit scale: 8-bit components
    // keep the error small; 5- and 6-bit ones add their own rounding and a
    // field rougher by as many steps.
    const bool fullBytes = out.redMax == 255 && out.greenMax == 255 && out.blueMax == 255;
    EXPECT_LT(mean, fullBytes ? 3.0 : 8.0);
    EXPECT_LT(largest, fullBytes ? 32 : 64);
    RecordProperty("mean_error", std::to_string(mean));
    RecordProperty("largest_error", largest);
}

// Each way of the encoding is met on desktop-like frames in the common formats.
TEST(TightWays, DesktopFramesUseEveryWay)
{
    for (const int remote : {2, 5, 7}) {
        RoundTrip trip(kLocalFormats[0].format, kRemoteFormats[remote].format, kWidth, kHeight);
        ASSERT_TRUE(trip.SetupOk());
        for (const auto kind : {SyntheticScreen::Kind::Text, SyntheticScreen::Kind::Mixed, SyntheticScreen::Kind::Photo}) {
            trip.Paint(SyntheticScreen::Make(kind, kWidth, kHeight, 3));
            ASSERT_TRUE(trip.Send(kWhole));
            ASSERT_EQ(trip.Mismatches(kWhole), 0);
            // Small pieces show the palette ways that big rectangles hide.
            for (int y = 0; y + 20 <= kHeight; y += 20) {
                for (int x = 0; x + 20 <= kWidth; x += 20) {
                    const CodecRect piece {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), 20, 20};
                    ASSERT_TRUE(trip.Send(piece));
                    ASSERT_EQ(trip.Mismatches(piece), 0);
                }
            }
        }
        trip.Paint(SyntheticScreen::MakeSmooth(trip.Encoder().OutputFormat(), kWidth, kHeight, 3));
        ASSERT_TRUE(trip.Send(kWhole));
        ASSERT_EQ(trip.Mismatches(kWhole), 0);
        trip.Encoder().SetQualityLevel(3);
        ASSERT_TRUE(trip.Send(kWhole));
        for (const Way way : {Way::Fill, Way::Mono, Way::Indexed, Way::FullColour, Way::Gradient, Way::Jpeg})
            EXPECT_GT(trip.Ways()[way], 0) << WayName(way) << " with " << kRemoteFormats[remote].name;
    }
}

// A viewer in the framebuffer's own format has its pixels read where they lie;
// a framebuffer that keeps red and blue the other way round has them
// translated first. The same picture must go out in the same bytes both ways,
// for rectangles narrower than the screen and away from its edge too.
TEST(TightWays, PixelsReadInPlaceGoOutAsTranslatedOnesDo)
{
    const PixelFormat viewer = kRemoteFormats[5].format; // rgb888le, the in-place framebuffer's format
    const PixelFormat swapped = kRemoteFormats[6].format; // bgr888le
    const CodecRect rects[] = {kWhole, {0, 0, kWidth, 40}, {13, 7, 201, 150}, {100, 50, 64, 64}, {3, 190, 300, 10}};
    struct Picture {
        const char* name;
        std::vector<std::uint32_t> rgb;
    };
    const Picture pictures[] = {
        {"text", SyntheticScreen::Make(SyntheticScreen::Kind::Text, kWidth, kHeight, 4)},
        {"mixed", SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, kWidth, kHeight, 5)},
        {"photo", SyntheticScreen::Make(SyntheticScreen::Kind::Photo, kWidth, kHeight, 6)},
        {"smooth", SyntheticScreen::MakeSmooth(viewer, kWidth, kHeight, 7)},
    };
    for (const unsigned quality : {0xFFu, 5u, 2u}) {
        RoundTrip inPlace(viewer, viewer, kWidth, kHeight);
        RoundTrip translated(swapped, viewer, kWidth, kHeight);
        ASSERT_TRUE(inPlace.SetupOk());
        ASSERT_TRUE(translated.SetupOk());
        inPlace.Encoder().SetQualityLevel(quality);
        translated.Encoder().SetQualityLevel(quality);
        for (const Picture& picture : pictures) {
            inPlace.Paint(picture.rgb);
            translated.Paint(picture.rgb);
            for (const CodecRect& rect : rects) {
                ASSERT_TRUE(inPlace.Send(rect));
                ASSERT_TRUE(translated.Send(rect));
                const auto& a = inPlace.LastResults();
                const auto& b = translated.LastResults();
                ASSERT_EQ(a.size(), b.size()) << picture.name << " quality " << quality << " at " << rect.x << ","
                                              << rect.y << " " << rect.width << "x" << rect.height;
                for (std::size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i].bytes, b[i].bytes) << picture.name << " quality " << quality << " result " << i
                                                      << " " << WayName(WayOf(a[i]));
                }
            }
        }
        for (const Way way : {Way::Fill, Way::Mono, Way::Indexed, Way::FullColour})
            EXPECT_GT(inPlace.Ways()[way], 0) << WayName(way) << " at quality " << quality;
        EXPECT_GT(inPlace.Ways()[quality == 0xFF ? Way::Gradient : Way::Jpeg], 0) << "quality " << quality;
    }
}

} // namespace
