// Menu 161's states, the toolbar's permission test, layout text, rate label
// and the camera codes.
#include "VideoMenuRules.h"
#include "VideoToolbarRules.h"

#include <gtest/gtest.h>

namespace {

using Item = VideoMenuItemState;

struct MenuCase
{
    const char* name;
    VideoMenuInput input;
    // Each Item is a pair: enabled first, checked second. {false, true} is therefore a grayed
    // entry that keeps its tick.
    Item allowControl, remoteSettings, syncVideo;
    bool liveText;
};

// Input for the user's own window. Fields not set here, such as the chairman flag and the product
// type, keep the defaults of VideoMenuInput.
VideoMenuInput Own(bool cameraControl, bool sync, bool allow)
{
    VideoMenuInput in;
    in.local = true;
    in.ownWindow = true;
    in.localCameraControl = cameraControl;
    in.syncVideoMode = sync;
    in.allowVideoControl = allow;
    in.participantFound = true;
    return in;
}

// Input for somebody else's window: local and ownWindow are left at their defaults.
VideoMenuInput Remote(bool chairman, bool sync, bool autoSync, int productType, bool live, bool watched)
{
    VideoMenuInput in;
    in.participantFound = true;
    in.localIsChairman = chairman;
    in.syncVideoMode = sync;
    in.syncVideoAuto = autoSync;
    in.productType = productType;
    in.liveUser = live;
    in.syncWatched = watched;
    return in;
}

// In the own-window rows remote settings stay enabled, while in the remote rows they follow the
// chairman flag. Synchronised mode takes away the control entry's enabled state but not its tick.
// For product 1 the sync tick follows the live user instead of the watched flag: live but not
// watched is ticked, watched but not live is not.
const MenuCase kMenuCases[] = {
    {"own, camera control open", Own(true, false, false), {true, false}, {true, false}, {false, false}, false},
    {"own, control allowed before", Own(true, false, true), {true, true}, {true, false}, {false, false}, false},
    {"own, synchronised mode grays control", Own(true, true, true), {false, true}, {true, false}, {false, false},
     false},
    {"own, no camera control", Own(false, false, false), {false, false}, {true, false}, {false, false}, false},
    {"remote, not chairman", Remote(false, false, false, 0, false, false), {false, false}, {false, false},
     {false, false}, false},
    {"remote, chairman", Remote(true, false, false, 0, false, false), {false, false}, {true, false},
     {false, false}, false},
    {"remote, chairman, sync watched", Remote(true, true, false, 0, false, true), {false, false}, {true, false},
     {true, true}, false},
    {"remote, not chairman, sync watched", Remote(false, true, false, 0, false, true), {false, false},
     {false, false}, {false, true}, false},
    {"remote, automatic sync leaves it gray", Remote(true, true, true, 0, false, true), {false, false},
     {true, false}, {false, false}, false},
    {"product 1, live user", Remote(true, true, false, 1, true, false), {false, false}, {true, false},
     {true, true}, true},
    {"product 1, watched is not live", Remote(true, true, false, 1, false, true), {false, false}, {true, false},
     {true, false}, true},
};

TEST(VideoMenuRules, States)
{
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.name);
        const VideoMenuState state = VideoMenuRules::Compute(c.input);
        EXPECT_EQ(state.allowControl, c.allowControl);
        EXPECT_EQ(state.remoteSettings, c.remoteSettings);
        EXPECT_EQ(state.syncVideo, c.syncVideo);
        EXPECT_EQ(state.liveText, c.liveText);
    }
}

TEST(VideoMenuRules, MissingParticipantLeavesSyncUnchecked)
{
    // The same input with a participant gives {true, true} in the table above, so the missing
    // participant alone both grays and unticks the entry.
    VideoMenuInput in = Remote(true, true, false, 0, false, true);
    in.participantFound = false;
    EXPECT_EQ(VideoMenuRules::Compute(in).syncVideo, (Item{false, false}));
}

struct PermissionCase
{
    const char* name;
    // Field order in the rows below: participant found, synchronised mode, product type, chairman,
    // sync watched, live user.
    VideoPermissionInput input;
    bool allowed;
};

// A missing participant refuses even the chairman. Synchronised mode stops others for product 0
// but not for product 1, where being live or watched is what blocks a non-chairman. The live flag
// has no such effect for product 0, as the last row shows.
const PermissionCase kPermissionCases[] = {
    {"free meeting", {true, false, 0, false, false, false}, true},
    {"missing participant", {false, false, 0, true, false, false}, false},
    {"sync mode, not chairman", {true, true, 0, false, false, false}, false},
    {"sync mode, chairman", {true, true, 0, true, false, false}, true},
    {"sync mode, product 1 not live", {true, true, 1, false, false, false}, true},
    {"product 1, live user, not chairman", {true, false, 1, false, false, true}, false},
    {"product 1, live user, chairman", {true, false, 1, true, false, true}, true},
    {"product 1, sync watched, not chairman", {true, false, 1, false, true, false}, false},
    {"product 0, live user", {true, false, 0, false, false, true}, true},
};

TEST(VideoToolbarRules, Permission)
{
    for (const PermissionCase& c : kPermissionCases)
        EXPECT_EQ(VideoToolbarRules::IsActionAllowed(c.input), c.allowed) << c.name;
}

TEST(VideoToolbarRules, LayoutText)
{
    // One column width per widget after the stretching name label. A remote window loses
    // ConfigBtn, product 1 also loses MainVideoBtn, and a live user there gets LiveStatusBtn in
    // place of CloseBtn.
    struct Case
    {
        bool local;
        int productType;
        bool live;
        std::string columns, widgets;
    } const cases[] = {
        {true, 0, false, "zzz,X,20,20,20,20", "20,UserNameLabel,ConfigBtn,MainVideoBtn,FullScreenBtn,CloseBtn"},
        {false, 0, false, "zzz,X,20,20,20", "20,UserNameLabel,MainVideoBtn,FullScreenBtn,CloseBtn"},
        {false, 1, false, "zzz,X,20,20", "20,UserNameLabel,FullScreenBtn,CloseBtn"},
        {false, 1, true, "zzz,X,20,77", "20,UserNameLabel,FullScreenBtn,LiveStatusBtn"},
        {true, 0, true, "zzz,X,20,20,20,20", "20,UserNameLabel,ConfigBtn,MainVideoBtn,FullScreenBtn,CloseBtn"},
    };
    for (const Case& c : cases) {
        // 77 is the width passed for the live button. It turns up in the columns only where that
        // button is laid out, in the fourth case.
        const std::vector<std::string> rows = VideoToolbarRules::LayoutRows(c.local, c.productType, c.live, 77);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], "EvaLayout, 2,2, 8, 8");
        EXPECT_EQ(rows[1], c.columns);
        EXPECT_EQ(rows[2], c.widgets);
    }
}

TEST(VideoToolbarRules, BitrateLabelAndPublishing)
{
    // A rate of 0 leaves the bare name, with no "0kbps" behind it.
    EXPECT_EQ(VideoToolbarRules::BitrateLabel(QStringLiteral("Ann"), 0), QStringLiteral("Ann"));
    EXPECT_EQ(VideoToolbarRules::BitrateLabel(QStringLiteral("Ann"), 312), QStringLiteral("Ann 312kbps"));
    EXPECT_EQ(VideoToolbarRules::BitrateLabel(QStringLiteral("张三"), 5), QStringLiteral("张三 5kbps"));

    // All three conditions are needed: switching any one off gives false.
    EXPECT_TRUE(VideoToolbarRules::PublishesMainVideo(true, true, true));
    EXPECT_FALSE(VideoToolbarRules::PublishesMainVideo(false, true, true));
    EXPECT_FALSE(VideoToolbarRules::PublishesMainVideo(true, false, true));
    EXPECT_FALSE(VideoToolbarRules::PublishesMainVideo(true, true, false));
}

TEST(VideoToolbarRules, CameraCodes)
{
    // Ids without a camera action give 0. 1221 lies between two valid ids, so the codes cannot be
    // derived from an id range.
    const std::pair<int, int> cases[] = {{1241, 1}, {1242, 2}, {1220, 3}, {1222, 4},
                                         {1243, 5}, {1244, 6}, {0, 0},    {1221, 0}};
    for (auto [id, code] : cases)
        EXPECT_EQ(VideoToolbarRules::CameraCodeForButton(id), code) << id;
    // The stop code stays apart from the codes 1 to 6 that the buttons give.
    EXPECT_EQ(CAMERA_MOVE_STOP, 9);
}

} // namespace
