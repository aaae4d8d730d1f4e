// Realistic desktop frames through the encoder and our decoder, and the
// digests that pin the encoder's bytes: a change that makes the encoder
// faster must leave every one of them as it is.
#include "DesktopScreen.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr PixelFormat kScreen32 {32, 24, 0, 1, 255, 255, 255, 16, 8, 0, {0, 0, 0}};
constexpr PixelFormat kRgb565 {16, 16, 0, 1, 31, 63, 31, 11, 5, 0, {0, 0, 0}};
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr CodecRect kWhole {0, 0, kWidth, kHeight};

using Kind = DesktopScreen::Kind;

// Encoder settings of the digests: the default, quality 5, and fast
// compression to a 16-bit viewer.
constexpr int kSettings = 3;
constexpr int kCompress[kSettings] = {6, 6, 1};
constexpr unsigned kQuality[kSettings] = {0xFF, 5, 0xFF};

// The desktop frames as Debian 12's Qt and FreeType paint them.
const char* const kEditorFrame = "1d4f8b85316abd44";
const char* const kTerminalFrame = "a093866c4c6a7847";
const char* const kWebPageFrame = "407ab76f9c241bb8";
const char* const kSpreadsheetFrame = "bbc69da6248b0703";

const char* const kGolden[][kSettings] = {
    {"4ab70b9180454bfd", "4ab70b9180454bfd", "b79509e841f59d76"},  // synthetic text
    {"5284e3ec81c03c70", "e50cfebfbab3dee0", "0e87084e599b262c"},  // synthetic mixed
    {"93c11a7f22e24f65", "f5292f7ca2ff44cf", "bd1cc5a0c698b0f4"},  // synthetic photo
    {"8f677a15ef395056", "8f677a15ef395056", "16b5e97a7ef5a2fc"},  // editor
    {"9d29e9cc9e3153b7", "a594ee43c2d59646", "bcc9f90b8eabfe8d"},  // terminal
    {"bccc8539fb8a9c10", "9dfa5d2cf116d991", "495281ce30b71c74"},  // webpage
    {"2b6ce1392e907b73", "2b6ce1392e907b73", "fe1bb545833a09f2"},  // spreadsheet
};

std::uint64_t Fnv(std::uint64_t hash, const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001B3ULL;
    return hash;
}

std::string Hex(std::uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Every result's rectangle and bytes, in order.
std::uint64_t Digest(const std::vector<EncodedResult>& results)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const EncodedResult& r : results) {
        const std::uint16_t rect[4] = {r.rect.x, r.rect.y, r.rect.width, r.rect.height};
        hash = Fnv(hash, reinterpret_cast<const std::uint8_t*>(rect), sizeof rect);
        hash = Fnv(hash, r.bytes.data(), r.bytes.size());
    }
    return hash;
}

std::uint64_t FrameDigest(const std::vector<std::uint32_t>& rgb)
{
    return Fnv(0xCBF29CE484222325ULL, reinterpret_cast<const std::uint8_t*>(rgb.data()), rgb.size() * 4);
}

TEST(TightDesktop, EveryFrameRoundTripsLosslesslyAndWithJpegWithinItsError)
{
    for (const Kind kind : {Kind::Editor, Kind::Terminal, Kind::WebPage, Kind::Spreadsheet}) {
        SCOPED_TRACE(DesktopScreen::Name(kind));
        const auto frame = DesktopScreen::Make(kind, kWidth, kHeight);
        for (const PixelFormat& remote : {kScreen32, kRgb565}) {
            RoundTrip trip(kScreen32, remote, kWidth, kHeight);
            ASSERT_TRUE(trip.SetupOk());
            trip.Paint(frame);
            ASSERT_TRUE(trip.Send(kWhole));
            EXPECT_EQ(trip.Mismatches(kWhole), 0);
            trip.Encoder().SetQualityLevel(5);
            ASSERT_TRUE(trip.Send(kWhole));
            int largest = 0;
            double mean = 0;
            trip.ComponentError(kWhole, &largest, &mean);
            EXPECT_LT(mean, 3.0);
        }
    }
}

// The scrolled editor: the moved lines go as one CopyRect, the lines that
// came into view as pixels, and the viewer ends with the scrolled screen.
TEST(TightDesktop, ScrolledEditorArrivesByCopyRectAndTheNewLines)
{
    RoundTrip trip(kScreen32, kScreen32, kWidth, kHeight);
    ASSERT_TRUE(trip.SetupOk());
    trip.Paint(DesktopScreen::Make(Kind::Editor, kWidth, kHeight));
    ASSERT_TRUE(trip.Send(kWhole));
    trip.Paint(DesktopScreen::Make(Kind::EditorScrolled, kWidth, kHeight));
    const int shift = DesktopScreen::kScrollLines * DesktopScreen::EditorLineHeight();
    const int top = DesktopScreen::EditorTextTop();
    const int bottom = kHeight - 22;  // above the status bar
    const CodecRect moved {0, static_cast<std::uint16_t>(top), kWidth, static_cast<std::uint16_t>(bottom - top - shift)};
    ASSERT_TRUE(trip.SendCopy(CodecPoint {0, -shift}, moved));
    ASSERT_EQ(trip.LastResults().size(), 1u);
    EXPECT_EQ(WayOf(trip.LastResults()[0]), Way::CopyRect);
    const CodecRect exposed {0, static_cast<std::uint16_t>(bottom - shift), kWidth, static_cast<std::uint16_t>(shift)};
    ASSERT_TRUE(trip.Send(exposed));
    // The last partly visible line is cut at the bottom, so the rows just
    // above the exposed strip may differ too: only they are resent.
    const CodecRect seam {0, static_cast<std::uint16_t>(bottom - shift - DesktopScreen::EditorLineHeight()), kWidth,
                          static_cast<std::uint16_t>(DesktopScreen::EditorLineHeight())};
    ASSERT_TRUE(trip.Send(seam));
    EXPECT_EQ(trip.Mismatches(kWhole), 0);
}

// Digests of the encoder's output for the deterministic synthetic frames
// and, when this machine paints them as recorded, the desktop frames. An
// optimisation of the encoder changes none of them.
TEST(TightDesktop, EncoderBytesAreUnchanged)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> frame;
        const char* frameDigest;  // null: synthetic, the same everywhere
    };
    std::vector<Case> cases = {
        {"synthetic text", SyntheticScreen::Make(SyntheticScreen::Kind::Text, kWidth, kHeight, 1), nullptr},
        {"synthetic mixed", SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, kWidth, kHeight, 2), nullptr},
        {"synthetic photo", SyntheticScreen::Make(SyntheticScreen::Kind::Photo, kWidth, kHeight, 3), nullptr},
        {"editor", DesktopScreen::Make(Kind::Editor, kWidth, kHeight), kEditorFrame},
        {"terminal", DesktopScreen::Make(Kind::Terminal, kWidth, kHeight), kTerminalFrame},
        {"webpage", DesktopScreen::Make(Kind::WebPage, kWidth, kHeight), kWebPageFrame},
        {"spreadsheet", DesktopScreen::Make(Kind::Spreadsheet, kWidth, kHeight), kSpreadsheetFrame},
    };
    bool recording = std::getenv("TESSALY_RECORD_GOLDEN") != nullptr;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const Case& test = cases[c];
        if (test.frameDigest && Hex(FrameDigest(test.frame)) != test.frameDigest && !recording) {
            // Another Qt or FreeType paints other pixels; the synthetic frames still pin the encoder.
            std::printf("%s painted differently here (%s); its digests are not checked\n", test.name,
                        Hex(FrameDigest(test.frame)).c_str());
            continue;
        }
        for (int setting = 0; setting < kSettings; ++setting) {
            RoundTrip trip(kScreen32, setting == 2 ? kRgb565 : kScreen32, kWidth, kHeight);
            ASSERT_TRUE(trip.SetupOk());
            trip.Encoder().SetCompressLevel(kCompress[setting]);
            trip.Encoder().SetQualityLevel(kQuality[setting]);
            trip.Paint(test.frame);
            ASSERT_TRUE(trip.Send(kWhole));
            const std::string digest = Hex(Digest(trip.LastResults()));
            if (recording)
                std::printf("%s setting %d frame %s bytes %s\n", test.name, setting, Hex(FrameDigest(test.frame)).c_str(),
                            digest.c_str());
            else
                EXPECT_EQ(digest, kGolden[c][setting]) << test.name << " setting " << setting;
        }
    }
}

} // namespace
