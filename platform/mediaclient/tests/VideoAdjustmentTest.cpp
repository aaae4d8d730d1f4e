/*
 * Runs the generated test frame through a filter graph built from an adjustment's description and
 * compares the result with the untouched frame. Each expectation follows one path: settings go
 * into a VideoAdjustment, its Description() goes to VideoFilterGraph::Apply, and Apply rewrites
 * the RGB buffer in place. The frame generator has to return the same bytes for the same size and
 * frame number, because the reference picture is generated separately from the filtered one.
 */
#include "AMFVariant.h"
#include "TestPatternCamera.h"
#include "VideoAdjustment.h"
#include "VideoFilterGraph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// The own picture's filters and colour map on the test pattern, as the
// preview and the encoder get it.
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Pixel {
    int r, g, b;
};

Pixel At(const std::vector<uint8_t>& rgb, int x, int y)
{
    // Rows are packed without padding, three bytes to a pixel. Pixel (300, 10) starts at (10 * 320
    // + 300) * 3 = 10500. There is no bounds check, so x and y must lie inside the frame.
    const size_t at = (size_t(y) * kWidth + size_t(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// The default frame 7 is the one the reference pictures use; another number would compare
// different source frames. Each call builds its own graph, so no filter state passes from one call
// to the next.
std::vector<uint8_t> Filtered(VideoAdjustment& adjustment, uint64_t frame = 7)
{
    std::vector<uint8_t> rgb = TestPatternCamera::Frame(kWidth, kHeight, frame);
    VideoFilterGraph graph;
    graph.Apply(adjustment.Description(), rgb, kWidth, kHeight);
    return rgb;
}

} // namespace

TEST(VideoAdjustmentTest, FiltersDoWhatTheirNamesSay)
{
    const std::vector<uint8_t> original = TestPatternCamera::Frame(kWidth, kHeight, 7);
    struct Case {
        int filter;
        const char* name;
        // Checked for every pixel against the original.
        std::function<bool(const std::vector<uint8_t>& out, int x, int y)> holds;
    };
    const std::vector<Case> cases = {
        {1, "monochrome: flat chroma",
         [](const std::vector<uint8_t>& out, int x, int y) {
             const Pixel p = At(out, x, y);
             // Grey need not be exact here: neighbouring channels may differ by up to 2, while the
             // other cases demand equal values.
             return std::abs(p.r - p.g) <= 2 && std::abs(p.g - p.b) <= 2;
         }},
        {2, "negative: exact",
         [&](const std::vector<uint8_t>& out, int x, int y) {
             const Pixel p = At(out, x, y), o = At(original, x, y);
             return p.r == 255 - o.r && p.g == 255 - o.g && p.b == 255 - o.b;
         }},
        {6, "horizontal flip: exact",
         [&](const std::vector<uint8_t>& out, int x, int y) {
             // Column 0 must show what column 319 held, hence the -1.
             const Pixel p = At(out, x, y), o = At(original, kWidth - 1 - x, y);
             return p.r == o.r && p.g == o.g && p.b == o.b;
         }},
        {7, "vertical flip: exact",
         [&](const std::vector<uint8_t>& out, int x, int y) {
             const Pixel p = At(out, x, y), o = At(original, x, kHeight - 1 - y);
             return p.r == o.r && p.g == o.g && p.b == o.b;
         }},
    };
    for (const Case& c : cases) {
        VideoAdjustment adjustment;
        adjustment.EnableFilter(c.filter, true);
        const std::vector<uint8_t> out = Filtered(adjustment);
        int failures = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) failures += c.holds(out, x, y) ? 0 : 1;
        EXPECT_EQ(failures, 0) << c.name;
        adjustment.EnableFilter(c.filter, false);
        // Switching the filter off on the same object must bring back every byte, which shows that
        // EnableFilter leaves nothing behind in the description.
        EXPECT_EQ(Filtered(adjustment), original) << c.name << " off again";
    }
    // Every filter of the table builds and changes the picture (the noise
    // filters at least soften the block's edges over frames).
    for (int filter = 0; filter < VideoAdjustment::kFilterCount; ++filter) {
        VideoAdjustment adjustment;
        adjustment.EnableFilter(filter, true);
        // One graph serves all five frames, so a filter that works across frames can build up its
        // history. A graph made inside the loop would show it single pictures only.
        VideoFilterGraph graph;
        std::vector<uint8_t> rgb;
        bool changed = false;
        for (uint64_t frame = 0; frame < 5; ++frame) {
            rgb = TestPatternCamera::Frame(kWidth, kHeight, frame);
            // A graph that fails to build ends the whole test here, whereas an unchanged picture
            // below is reported and the loop goes on to the next filter.
            ASSERT_TRUE(graph.Apply(adjustment.Description(), rgb, kWidth, kHeight)) << VideoAdjustment::FilterGraphOf(filter);
            changed |= rgb != TestPatternCamera::Frame(kWidth, kHeight, frame);
        }
        EXPECT_TRUE(changed) << VideoAdjustment::FilterGraphOf(filter);
    }
}

TEST(VideoAdjustmentTest, ColourMapIsClampedAndItsDefaultChangesNothing)
{
    AMFVariant defaults = AMFVariant::MakeObject();
    defaults["fHue"] = 0.0;
    defaults["fSat"] = 1.0;
    defaults["fBright"] = 0.0;
    defaults["fCont"] = 1.0;
    defaults["nInput_Low"] = 0;
    defaults["nInput_high"] = 255;
    defaults["fGamma"] = 1.0;
    VideoAdjustment adjustment;
    adjustment.SetColorMap(VideoAdjustment::ColorMapOf(defaults));
    EXPECT_EQ(adjustment.Description(), "");
    EXPECT_EQ(Filtered(adjustment), TestPatternCamera::Frame(kWidth, kHeight, 7));

    // Brightness up brightens; out-of-range values are held to their ranges.
    AMFVariant wild = defaults;
    wild["fBright"] = 1e9;
    wild["fCont"] = -5.0;
    wild["fSat"] = 99.0;
    wild["fHue"] = -720.0;
    // The two input levels arrive crossed as well as out of range. The expected pair is 254 and
    // 255, so the low level stays below the high one.
    wild["nInput_Low"] = 300;
    wild["nInput_high"] = -4;
    wild["fGamma"] = 0.0;
    const VideoAdjustment::ColorMap clamped = VideoAdjustment::ColorMapOf(wild);
    EXPECT_EQ(clamped.brightness, 255);
    EXPECT_EQ(clamped.contrast, 0);
    EXPECT_EQ(clamped.saturation, 10);
    // Hue is held at its limit and not wrapped: -720 degrees is two full turns and would wrap to
    // 0.
    EXPECT_EQ(clamped.hue, -180);
    EXPECT_EQ(clamped.inputLow, 254);
    EXPECT_EQ(clamped.inputHigh, 255);
    EXPECT_DOUBLE_EQ(clamped.gamma, 0.1);
    adjustment.SetColorMap(clamped);
    VideoFilterGraph graph;
    std::vector<uint8_t> rgb = TestPatternCamera::Frame(kWidth, kHeight, 7);
    // Even with every setting at an extreme, the clamped map must give a description the graph
    // accepts.
    EXPECT_TRUE(graph.Apply(adjustment.Description(), rgb, kWidth, kHeight));

    AMFVariant brighter = defaults;
    brighter["fBright"] = 60.0;
    adjustment.SetColorMap(VideoAdjustment::ColorMapOf(brighter));
    const std::vector<uint8_t> out = Filtered(adjustment);
    EXPECT_GT(At(out, 300, 10).r + At(out, 300, 10).g, 40) << "the black bar is lifted";

    // Unknown filters are ignored.
    VideoAdjustment none;
    none.EnableFilter(-1, true);
    none.EnableFilter(11, true);
    EXPECT_EQ(none.Description(), "");
}
