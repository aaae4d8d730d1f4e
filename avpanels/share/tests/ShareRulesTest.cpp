/*
 * Checks the rules behind application sharing as plain functions, with no window opened: which
 * controls a share state shows, how an announced share is joined or played, what the share chooser
 * returns, where the capture frame drags or resizes, and how view points, buttons and keys become
 * share input. Nearly every test walks a table whose rows hold the input, the expected result and
 * often a text that names the row when it fails. The EXPECT checks let the remaining rows run
 * after a failure, so one run reports every broken row. No state passes from one test to another.
 */
#include "AppShareAreaRules.h"
#include "CaptureFrameRules.h"
#include "ShareChooserRules.h"
#include "ShareViewInput.h"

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
    // Read against their labels, the rows use the first flag for a running share, the second for
    // the local user's own and the number for its type, 1 being a host share. Only an own host
    // share gets the frame rate, colour and control boxes; a watcher keeps just the maximize
    // button.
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
        // The vector takes the first count entries of ids, so the order of the controls is checked
        // along with their presence.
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
    // Only the leading digits count: "30 x" with the suffix still gives 30. Text without leading
    // digits gives 0, and a number too large for an int ends at the cap of 1000 instead of
    // overflowing.
    const Case cases[] = {{"20" + suffix, 20}, {"15", 15}, {"5" + suffix, 5}, {"30 x" + suffix, 30}, {"", 0},
                          {suffix, 0}, {"99999999999999", 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(FrameRateOf(c.text, suffix), c.fps) << c.text;
    // The argument is the position in the colour list, not a bit depth: entry 0 is 256 colours,
    // which is eight bits, and entry 1 is 16 bits.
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
    // The type decides the route: 1 means joining the host by address and session, 0 means playing
    // a stream.
    host["m_ShareType"] = 1u;
    const AppShareViewing joined = AppShareViewingOf(host);
    EXPECT_TRUE(joined.join);
    // The session id arrives as text and must come out as a number.
    EXPECT_EQ(joined.shareId, 1001);
    EXPECT_EQ(joined.hostId, 42u);
    EXPECT_EQ(joined.host, "127.0.0.1");
    // 70000 is 65536 + 4464, so the port that remains is 4464.
    EXPECT_EQ(joined.port, uint16_t(70000 & 0xFFFF));

    AMFVariant stream = host;
    stream["m_ShareType"] = 0u;
    const AppShareViewing played = AppShareViewingOf(stream);
    EXPECT_FALSE(played.join);
    // The stream name carries the sharer's id, 42; the host, port and session set above do not
    // appear in it.
    EXPECT_EQ(played.streamName, "liveV42-10000");
}

TEST(AppShareAreaRulesTest, OnlyTheSharersOwnAnnouncementOfAnotherIsWatched)
{
    struct Case {
        const char* what;
        unsigned sender;
        unsigned named;
        bool watched;
    };
    // The sender must be the sharer named in the body and must not be the local user, who is 7
    // here. In the row without a sender the named id is 0 too, so comparing the two ids alone
    // could let it through.
    const Case cases[] = {
        {"the sharer announces its own share", 42, 42, true},
        {"an item naming another sharer", 43, 42, false},
        {"no sender filled in", 0, 0, false},
        {"the local user's own share", 7, 7, false},
    };
    for (const Case& c : cases) {
        AMFVariant item = AMFVariant::MakeObject();
        // Leaving the key out tests an item that has no sender at all, which is different from one
        // that carries a 0.
        if (c.sender != 0)
            item["senderID"] = c.sender;
        item["body"]["m_HostID"] = c.named;
        EXPECT_EQ(IsWatchableAnnouncement(item, 7), c.watched) << c.what;
    }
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
    // Expected values are accepted, message, kind, window and name, in that order. A region
    // ignores the selected row, so its window is 0 and its name empty. With three rows the valid
    // selections are 0 to 2, so -1 and 3 are both refused. Quality 7 matches neither constant and
    // falls back to high.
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
    // The points lie in pairs on both sides of an edge: x 2 drags and x 5 does not, y 502 drags
    // and y 499 does not. A border that grows or shrinks past these points fails a row.
    const Case cases[] = {
        {"the label in the top band", 10, 10, true},   {"just under the top band", 300, 20, false},
        {"the left border", 2, 300, true},             {"just inside the left border", 5, 300, false},
        {"the right border", 647, 300, true},          {"the bottom border", 300, 502, true},
        {"the middle", 325, 250, false},               {"just above the bottom border", 300, 499, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragsFrame(kInitialWidth, kInitialHeight, c.x, c.y), c.drags) << c.what;
    // A frame without width has no parts to draw, even though its height is 10.
    EXPECT_TRUE(DrawnParts(0, 10).empty());
    EXPECT_EQ(kOpacity, 127);
}

TEST(CaptureFrameRulesTest, OnlyTheCornersSizeTheFrame)
{
    using namespace CaptureFrameRules;
    struct Case {
        const char* what;
        int x;
        int y;
        unsigned edges;
    };
    // A corner grip reaches along the side border: (3, 495) sizes the frame although y 495 is
    // still above the bottom border. At the same height, (10, 495) lies in the hole and must not
    // grip. Points with kEdgeNone on the drawn border are left to dragging.
    const Case cases[] = {
        {"top-left corner", 2, 2, kEdgeLeft | kEdgeTop},
        {"bottom-right corner", 648, 503, kEdgeRight | kEdgeBottom},
        {"bottom-left corner", 3, 495, kEdgeLeft | kEdgeBottom},
        {"the top band's middle drags", 300, 10, kEdgeNone},
        {"the left border's middle drags", 2, 250, kEdgeNone},
        {"the hole near a corner is no grip", 10, 495, kEdgeNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizeEdgesAt(kInitialWidth, kInitialHeight, c.x, c.y), c.edges) << c.what;
}

TEST(ShareChooserRulesTest, TheDesktopComesFirstThenTheClientsWindows)
{
    AMFVariant windows = AMFVariant::MakeArray();
    const struct {
        unsigned window;
        const char* name;
    } entries[] = {{0x400007, "Editor"}, {0, "no window"}, {0x600001, "终端"}};
    // The entry with window 0 must be dropped, so three entries plus the desktop row give three
    // rows, and the last entry ends up at index 2.
    for (const auto& entry : entries) {
        AMFVariant row = AMFVariant::MakeObject();
        row["hWnd"] = entry.window;
        row["Name"] = entry.name;
        windows.PushToArray(row);
    }
    const std::vector<ShareChooserRow> rows = ShareChooserRowsOf("Desktop", windows);
    // ASSERT stops the test here on a wrong size, because the lines below index up to rows[2].
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Desktop");
    EXPECT_EQ(rows[0].window, 0u);
    EXPECT_EQ(rows[1].window, 0x400007u);
    EXPECT_EQ(rows[2].name, "终端");
    EXPECT_EQ(ShareChooserRowsOf("Desktop", AMFVariant()).size(), 1u) << "nothing listed: the desktop only";
}

TEST(ShareViewInputTest, AViewPointMapsToTheSharePixelUnderIt)
{
    struct Case {
        const char* what;
        int shareWidth, shareHeight, viewWidth, viewHeight, x, y;
        ShareViewInput::SharePoint expected;
    };
    // The picture is scaled down to fit, never up, and centred. A share of 800x400 in a 400x400
    // view is drawn at half size, 400x200, with bars of 100 above and below. Point (200, 100) is
    // therefore share pixel (400, 0), while (399, 399) would give y 598 and is clamped to 399. A
    // 200x100 share keeps its size at offset (100, 150), so (150, 175) becomes (50, 25). A share
    // or view of no size has no scale and gives an invalid point.
    const Case cases[] = {
        {"same size", 640, 480, 640, 480, 100, 50, {true, 100, 50}},
        {"half size", 640, 480, 320, 240, 160, 120, {true, 320, 240}},
        {"letterboxed: bars above and below", 800, 400, 400, 400, 200, 100, {true, 400, 0}},
        {"beside the picture clamps to its edge", 800, 400, 400, 400, 399, 399, {true, 798, 399}},
        {"pillarboxed: bars left and right", 400, 800, 400, 400, 100, 200, {true, 0, 400}},
        {"a small window at its own size, centred", 200, 100, 400, 400, 150, 175, {true, 50, 25}},
        {"left of the small window clamps to its edge", 200, 100, 400, 400, 10, 200, {true, 0, 50}},
        {"no picture yet", 0, 0, 400, 400, 10, 10, {false, 0, 0}},
        {"a view of no size", 640, 480, 0, 0, 10, 10, {false, 0, 0}},
    };
    for (const Case& c : cases) {
        const ShareViewInput::SharePoint point =
            ShareViewInput::ToShare(c.shareWidth, c.shareHeight, c.viewWidth, c.viewHeight, c.x, c.y);
        EXPECT_EQ(point.valid, c.expected.valid) << c.what;
        EXPECT_EQ(point.x, c.expected.x) << c.what;
        EXPECT_EQ(point.y, c.expected.y) << c.what;
    }
}

TEST(ShareViewInputTest, ButtonsAndKeysInTheWindowSystemsTerms)
{
    EXPECT_EQ(ShareViewInput::ButtonMaskOf(0x1), 1) << "left";
    // Right and middle swap places: Qt numbers them 2 and 4, the pointer mask 4 and 2.
    EXPECT_EQ(ShareViewInput::ButtonMaskOf(0x2), 4) << "right";
    EXPECT_EQ(ShareViewInput::ButtonMaskOf(0x4), 2) << "middle";
    struct Case {
        const char* what;
        int qtKey;
        uint32_t native;
        char32_t character;
        uint32_t keysym;
    };
    // A native keysym comes first. Without one, the letter follows the character and not the key,
    // so key 0x41 with 'a' gives 0x61. Return has to be found by its key code, because a control
    // character on its own yields 0. Latin-1 characters are their own keysyms.
    const Case cases[] = {
        {"the window system's own keysym wins", 0x41, 0x61, U'a', 0x61},
        {"a letter without one", 0x41, 0, U'a', 0x61},
        {"Return", 0x01000004, 0, U'\r', 0xFF0D},
        {"Left arrow", 0x01000012, 0, 0, 0xFF51},
        {"a Latin-1 letter", 0xE9, 0, U'é', 0xE9},
        {"beyond Latin-1 nothing", 0, 0, U'中', 0},
        {"a control character nothing", 0, 0, U'\x01', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareViewInput::KeysymOf(c.qtKey, c.native, c.character), c.keysym) << c.what;
}

} // namespace
