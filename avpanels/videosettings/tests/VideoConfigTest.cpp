// The adjustment tables, the shown values and the settings file's checks.
#include "VideoConfig.h"

#include <gtest/gtest.h>

namespace {

// The positions sit at the ends of the ranges and at the points where the formula changes.
// Contrast 100 and 101 catch the step growing from 0.01 to 0.09; brightness 255 and 256, like tone
// 180 and 181, catch the doubled zero.
TEST(VideoConfig, ShownValues)
{
    struct Case
    {
        VideoConfig::Slider slider;
        int position;
        const char* text;
    } const cases[] = {
        {VideoConfig::CONTRAST, 0, "0.00"},     {VideoConfig::CONTRAST, 100, "1.00"},
        {VideoConfig::CONTRAST, 101, "1.09"},   {VideoConfig::CONTRAST, 200, "10.00"},
        {VideoConfig::SATURATION, 50, "0.50"},  {VideoConfig::BRIGHTNESS, 0, "-255"},
        {VideoConfig::BRIGHTNESS, 255, "0"},    {VideoConfig::BRIGHTNESS, 256, "0"},
        {VideoConfig::BRIGHTNESS, 511, "255"},  {VideoConfig::TONE, 0, "-180"},
        {VideoConfig::TONE, 180, "0"},          {VideoConfig::TONE, 181, "0"},
        {VideoConfig::TONE, 361, "180"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoConfig::ShownValue(c.slider, c.position).toStdString(), c.text)
            << c.slider << " at " << c.position;
}

TEST(VideoConfig, DefaultColorAdjust)
{
    VideoConfig config;
    // ColorAdjust takes texts, so each position is first turned into its shown value: brightness
    // 256 becomes "0" and then 0.0, contrast 100 becomes "1.00" and then 1.0.
    auto shown = [&](VideoConfig::Slider s) { return VideoConfig::ShownValue(s, config.SliderPosition(s)); };
    const AMFVariant map = VideoConfig::ColorAdjust(shown(VideoConfig::TONE), shown(VideoConfig::SATURATION),
                                                    shown(VideoConfig::BRIGHTNESS), shown(VideoConfig::CONTRAST));
    EXPECT_EQ(map["fHue"].AsDouble(), 0.0);
    EXPECT_EQ(map["fSat"].AsDouble(), 1.0);
    EXPECT_EQ(map["fBright"].AsDouble(), 0.0);
    EXPECT_EQ(map["fCont"].AsDouble(), 1.0);
    EXPECT_EQ(map["nInput_Low"].AsInt(), 0);
    EXPECT_EQ(map["nInput_high"].AsInt(), 255);
    EXPECT_EQ(map["fGamma"].AsDouble(), 1.0);
    // Four slider values and three constants; the count catches a member added by accident.
    EXPECT_EQ(map.MemberCount(), 7u);
}

TEST(VideoConfig, FilterTable)
{
    // Check box, filter index and key as the media client and the file know them.
    const auto& filters = VideoConfig::Filters();
    // Rows 3 and 5 carry indexes 2 and 4, so the check fails if the row number is ever taken for
    // the filter index.
    EXPECT_EQ(filters[3].controlId, 1321);
    EXPECT_EQ(filters[3].filterIndex, 2);
    EXPECT_STREQ(filters[3].key, "Negative");
    EXPECT_EQ(filters[5].filterIndex, 4);
    EXPECT_STREQ(filters[5].key, "Brightness");
    // Eleven rows mark eleven flags, so all of them end up true only if each index from 0 to 10
    // occurs exactly once.
    bool seen[11] = {};
    for (const VideoFilterEntry& entry : filters)
        seen[entry.filterIndex] = true;
    for (bool s : seen)
        EXPECT_TRUE(s);
}

TEST(VideoConfig, RoundTripWritesAllFifteen)
{
    VideoConfig config;
    config.SetFilterState("Negative", 1);
    config.SetFilterState("EdgeEnhancement", 1);
    config.SetSliderPosition(VideoConfig::CONTRAST, 150);
    const AMFVariant stored = config.ToVariant();
    // Eleven filters plus four sliders, including those never touched: brightness is stored at its
    // default 256.
    EXPECT_EQ(stored.MemberCount(), 15u);
    for (const char* key : VideoConfig::FileOrder())
        EXPECT_TRUE(stored[key].IsInteger()) << key;
    EXPECT_EQ(stored["Negative"].AsInt(), 1);
    EXPECT_EQ(stored["Slider_Brightness"].AsInt(), 256);
    EXPECT_EQ(stored["Slider_Contrast"].AsInt(), 150);

    VideoConfig back;
    ASSERT_TRUE(back.FromVariant(stored));
    // Comparing the serialised texts covers all members in one step.
    EXPECT_EQ(back.ToVariant().SerializeToJSON(), stored.SerializeToJSON());
}

TEST(VideoConfig, FileValuesAreChecked)
{
    AMFVariant file = AMFVariant::MakeObject();
    // 7 and -1 are numbers but not 1, and the text "1" further down is not a number, so all three
    // must read as unchecked.
    file["AdaptiveNoise"] = 7;           // not 0/1
    file["Monochrome"] = -1;
    file["Negative"] = 1;
    file["Brightness"] = "1";            // text
    file["Slider_Brightness"] = 99999;
    file["Slider_Contrast"] = -5;
    // Far beyond int; FromVariant cuts it to 1e9 before the cast and SetSliderPosition then to
    // 200.
    file["Slider_Saturation"] = 1e300;
    file["Slider_Tone"] = "abc";
    VideoConfig config;
    ASSERT_TRUE(config.FromVariant(file));
    EXPECT_EQ(config.FilterState("AdaptiveNoise"), 0);
    EXPECT_EQ(config.FilterState("Monochrome"), 0);
    EXPECT_EQ(config.FilterState("Negative"), 1);
    EXPECT_EQ(config.FilterState("Brightness"), 0);
    EXPECT_EQ(config.SliderPosition(VideoConfig::BRIGHTNESS), 511);
    EXPECT_EQ(config.SliderPosition(VideoConfig::CONTRAST), 0);
    EXPECT_EQ(config.SliderPosition(VideoConfig::SATURATION), 200);
    // Text gives position 0, the minimum, and not the default 181.
    EXPECT_EQ(config.SliderPosition(VideoConfig::TONE), 0);

    // Neither an empty variant nor a plain number is a map, so both are refused by the type check.
    EXPECT_FALSE(config.FromVariant(AMFVariant()));
    EXPECT_FALSE(config.FromVariant(AMFVariant(5)));
}

} // namespace
