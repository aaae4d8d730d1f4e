#include "AppShareAreaRules.h"
#include "CaptureFrameRules.h"
#include "ShareChooserRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AppShareAreaRulesTest, EachStateShowsItsControls)
{
    struct Case {
        const char* what;
        AppShareAreaState state;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"idle", {false, false, 0}, {IDC_APPSHARE_DESKTOP, IDC_APPSHARE_SHARE, IDC_APPSHARE_MAXIMIZE}},
        {"own desktop stream", {true, true, 0}, {IDC_APPSHARE_SHARE, IDC_APPSHARE_MAXIMIZE}},
        {"own host share", {true, true, 1},
         {IDC_APPSHARE_SHARE, IDC_APPSHARE_FPS_LABEL, IDC_APPSHARE_FPS, IDC_APPSHARE_COLOR, IDC_APPSHARE_CONTROL,
          IDC_APPSHARE_MAXIMIZE}},
        {"watching a host share", {true, false, 1}, {IDC_APPSHARE_MAXIMIZE}},
        {"watching a stream", {true, false, 0}, {IDC_APPSHARE_MAXIMIZE}},
    };
    for (const Case& c : cases) {
        const ShownControls shown = ShownControlsOf(c.state);
        EXPECT_EQ(std::vector<int>(shown.ids, shown.ids + shown.count), c.shown) << c.what;
    }
}

TEST(AppShareAreaRulesTest, FrameRateAndColourBoxes)
{
    const std::string suffix = " 帧/秒";
    struct Case {
        std::string text;
        int fps;
    };
    const Case cases[] = {{"20" + suffix, 20}, {"15", 15}, {"5" + suffix, 5}, {"30 x" + suffix, 30}, {"", 0},
                          {suffix, 0}, {"99999999999999", 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(FrameRateOf(c.text, suffix), c.fps) << c.text;
    EXPECT_TRUE(EightBitColourOf(0)) << "256 colours";
    EXPECT_FALSE(EightBitColourOf(1)) << "16 bits";
}

TEST(AppShareAreaRulesTest, AnAnnouncedShareIsJoinedOrPlayedByItsType)
{
    AMFVariant host = AMFVariant::MakeObject();
    host["m_host"] = "127.0.0.1";
    host["m_port"] = 70000u; // cut to 16 bits
    host["m_HostID"] = 42u;
    host["m_SessionID"] = "1001";
    host["m_ShareType"] = 1u;
    const AppShareViewing joined = AppShareViewingOf(host);
    EXPECT_TRUE(joined.join);
    EXPECT_EQ(joined.shareId, 1001);
    EXPECT_EQ(joined.hostId, 42u);
    EXPECT_EQ(joined.host, "127.0.0.1");
    EXPECT_EQ(joined.port, uint16_t(70000 & 0xFFFF));

    AMFVariant stream = host;
    stream["m_ShareType"] = 0u;
    const AppShareViewing played = AppShareViewingOf(stream);
    EXPECT_FALSE(played.join);
    EXPECT_EQ(played.streamName, "liveV42-10000");
}

TEST(ShareChooserRulesTest, ResultsOfTheChooser)
{
    const std::vector<ShareChooserRow> rows = {{"Desktop", 0}, {"Editor", 0x400007}, {"Terminal", 0x600001}};
    struct Case {
        const char* what;
        bool program;
        int selected;
        int quality;
        ShareChooserResult expected;
    };
    const Case cases[] = {
        {"the desktop row, high quality", true, 0, kShareProgramHigh, {true, "", kShareProgramHigh, 0, "Desktop"}},
        {"a window, low quality", true, 1, kShareProgramLow, {true, "", kShareProgramLow, 0x400007, "Editor"}},
        {"a region, whatever is selected", false, 2, kShareProgramLow, {true, "", kShareRegion, 0, ""}},
        {"no selection", true, -1, kShareProgramHigh, {false, kChooserNoSelection, 0, 0, ""}},
        {"a row beyond the list", true, 3, kShareProgramHigh, {false, kChooserNoSelection, 0, 0, ""}},
        {"unknown item data reads as high", true, 2, 7, {true, "", kShareProgramHigh, 0x600001, "Terminal"}},
    };
    for (const Case& c : cases) {
        const ShareChooserResult result = ChooseShare(c.program, rows, c.selected, c.quality);
        EXPECT_EQ(result.accepted, c.expected.accepted) << c.what;
        EXPECT_EQ(result.message, c.expected.message) << c.what;
        EXPECT_EQ(result.kind, c.expected.kind) << c.what;
        EXPECT_EQ(result.window, c.expected.window) << c.what;
        EXPECT_EQ(result.name, c.expected.name) << c.what;
    }
}

TEST(CaptureFrameRulesTest, OnlyTheDrawnPartsDragAndTheInsidePassesClicks)
{
    using namespace CaptureFrameRules;
    struct Case {
        const char* what;
        int x;
        int y;
        bool drags;
    };
    const Case cases[] = {
        {"the label in the top band", 10, 10, true},   {"just under the top band", 300, 20, false},
        {"the left border", 2, 300, true},             {"just inside the left border", 5, 300, false},
        {"the right border", 647, 300, true},          {"the bottom border", 300, 502, true},
        {"the middle", 325, 250, false},               {"just above the bottom border", 300, 499, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragsFrame(kInitialWidth, kInitialHeight, c.x, c.y), c.drags) << c.what;
    EXPECT_TRUE(DrawnParts(0, 10).empty());
    EXPECT_EQ(kOpacity, 127);
}

} // namespace
