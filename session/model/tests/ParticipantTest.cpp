/*
 * Checks a single participant record: reading the server's parameter map, writing the map for
 * connecting, camera lists with a status per camera, and the lists of who watches which local
 * camera. Reading and writing are not mirror images, since a received chairman role is lowered and
 * the meeting id is never written. Camera and watcher calls are made in sequence on one record, so
 * each expectation depends on the calls before it.
 */
#include "CParticipant.h"

#include <gtest/gtest.h>

namespace {

// Builds the keyed map that the server would send, so a case can list just the keys it needs.
AMFVariant Param(std::initializer_list<std::pair<const char*, AMFVariant>> members)
{
    AMFVariant param = AMFVariant::MakeObject();
    for (const auto& [key, value] : members)
        param[key] = value;
    return param;
}

TEST(Participant, DefaultsOfAFreshRecord)
{
    const CParticipant user;
    // The default client type 1 is read from the written map.
    EXPECT_EQ(user.ToMeetingParam()["m_ClientType"].AsUInt(), 1u);
    EXPECT_EQ(user.GetMeetBuddyID(), 0u);
    EXPECT_EQ(user.GetUserType(), 0);
    EXPECT_FALSE(user.IsLocal());
    EXPECT_FALSE(user.IsChairman());
    EXPECT_TRUE(user.GetCamList().IsArray());
    EXPECT_EQ(user.GetCameraCount(), 0);
    // No camera exists yet, so asking for any index has to give 0 instead of reading past a list.
    EXPECT_EQ(user.GetVideoStatus(0), 0);
    EXPECT_FALSE(user.IsSyncWatched(3));
    EXPECT_EQ(user.GetVideoWatcherCount(0), 0);
}

TEST(Participant, ReadsTheMeetingParamOfTheServer)
{
    struct Case
    {
        const char* what;
        AMFVariant param;
        int userType;
        QString nickName;
    };
    // Role 1 arrives as 0 while 2 and 7 pass unchanged, so a received map alone never makes a
    // chairman. A value that is no map leaves the defaults.
    const Case cases[] = {
        {"a received chairman is an attendee", Param({{"m_UserType", 1u}}), 0, QString()},
        {"audit stays audit", Param({{"m_UserType", 2u}}), 2, QString()},
        {"other roles as they came", Param({{"m_UserType", 7u}}), 7, QString()},
        {"UTF-8 name", Param({{"m_NickName", "\xE5\xBC\xA0\xE4\xB8\x89"}}), 0, QStringLiteral("\u5f20\u4e09")},
        {"missing keys read as nothing", AMFVariant::MakeObject(), 0, QString()},
        {"not a map at all", AMFVariant("junk"), 0, QString()},
    };
    for (const Case& c : cases) {
        const CParticipant user(c.param);
        EXPECT_EQ(user.GetUserType(), c.userType) << c.what;
        EXPECT_EQ(user.GetNickName(), c.nickName) << c.what;
        EXPECT_FALSE(user.IsChairman()) << c.what;
    }

    // The numbers come as doubles and must land in integer fields. 70000 does not fit in 16 bits,
    // where it would turn into 4464.
    const CParticipant phone(Param({{"m_ClientType", 3.0},
                                    {"m_RuntimeType", 3.0},
                                    {"m_MeetBuddyID", 70000.0},
                                    {"m_BuddyID", 12.0},
                                    {"m_telNumber", "+4930123"},
                                    {"m_Orientation", 90.0},
                                    {"m_EnablePresence", true}}));
    EXPECT_EQ(phone.ToMeetingParam()["m_ClientType"].AsUInt(), 3u);
    EXPECT_EQ(phone.GetRuntimeType(), 3u);
    EXPECT_EQ(phone.GetMeetBuddyID(), 70000u);
    EXPECT_EQ(phone.GetBuddyID(), 12u);
    EXPECT_EQ(phone.GetTelNumber(), "+4930123");
    EXPECT_EQ(phone.GetOrientation(), 90);
}

TEST(Participant, WritesTheMeetingParamForTheConnectObject)
{
    CParticipant local;
    local.SetNickName(QStringLiteral("\u5f20"));
    // Role 2 survives the round trip below; role 1 would be read back as 0.
    local.SetUserType(2);
    local.SetBuddyID(45);
    local.SetMeetBuddyID(9);
    const AMFVariant param = local.ToMeetingParam();
    // Five keys and no more: the meeting id 9 set above is left out, as the check on m_MeetBuddyID
    // confirms.
    EXPECT_EQ(param.MapSize(), 5u);
    // The comparison with a plain 1 also holds for an unsigned value, so the stored type needs its
    // own check.
    EXPECT_EQ(param["m_ClientType"].Type(), VT_UInt32);
    EXPECT_EQ(param["m_ClientType"], 1);
    EXPECT_EQ(param["m_RuntimeType"].Type(), VT_Int32);
    EXPECT_EQ(param["m_RuntimeType"], 0);
    EXPECT_EQ(param["m_NickName"], "\xE5\xBC\xA0");
    EXPECT_EQ(param["m_UserType"].Type(), VT_UInt32);
    EXPECT_EQ(param["m_UserType"], 2);
    EXPECT_EQ(param["m_BuddyID"], 45);
    EXPECT_FALSE(param.HasKey("m_MeetBuddyID"));
    // And back: what we send is what the server gives the others.
    const CParticipant copy(param);
    EXPECT_EQ(copy.GetNickName(), local.GetNickName());
    EXPECT_EQ(copy.GetUserType(), 2);
    EXPECT_EQ(copy.GetBuddyID(), 45u);
}

TEST(Participant, ChairmanIsRoleOneOnly)
{
    CParticipant user;
    user.SetUserType(1);
    EXPECT_TRUE(user.IsChairman());
    user.SetUserType(2);
    EXPECT_FALSE(user.IsChairman());
    // The local mark is separate from the role, which is still 2 here.
    user.SetLocal();
    EXPECT_TRUE(user.IsLocal());
}

TEST(Participant, ShorterCameraListKeepsHigherStatuses)
{
    CParticipant user;
    AMFVariant three = AMFVariant::MakeArray();
    for (int n = 0; n < 3; ++n)
        three[n]["DeviceName"] = "cam";
    user.SetCamList(three);
    // The status comes first and the camera index second, which these equal numbers hide: camera 2
    // gets status 2.
    user.SetVideoStatus(2, 2);
    AMFVariant two = AMFVariant::MakeArray();
    two[0]["DeviceName"] = "a";
    two[1]["DeviceName"] = "b";
    user.SetVideoStatus(2, 0);
    // Each camera in the new list starts again at status 1, so camera 0 loses the 2 it was just
    // given. Camera 2 is beyond the new list and keeps its 2, although only two cameras are
    // counted.
    user.SetCamList(two);
    EXPECT_EQ(user.GetCameraCount(), 2);
    EXPECT_EQ(user.GetVideoStatus(0), 1);
    EXPECT_EQ(user.GetVideoStatus(1), 1);
    EXPECT_EQ(user.GetVideoStatus(2), 2);
    EXPECT_EQ(user.GetCamList()[1u]["DeviceName"], "b");
    // A value that is not an array counts as no cameras.
    user.SetCamList(AMFVariant());
    EXPECT_EQ(user.GetCameraCount(), 0);
}

TEST(Participant, WatchersCountEachParticipantOncePerCamera)
{
    CParticipant local;
    EXPECT_EQ(local.RemoveVideoWatcher(0, 5), 0) << "camera without a list";
    // Adding and removing both return the number of watchers left on that camera, which is how a
    // caller learns of the first and the last one.
    EXPECT_EQ(local.AddVideoWatcher(0, 5), 1);
    EXPECT_EQ(local.AddVideoWatcher(0, 5), 1) << "asking twice still watches once";
    EXPECT_EQ(local.AddVideoWatcher(0, 6), 2);
    // Each camera has its own list: 5 already watches camera 0 and still counts as the first on
    // camera 1.
    EXPECT_EQ(local.AddVideoWatcher(1, 5), 1);
    EXPECT_EQ(local.GetVideoWatcherCount(1), 1);
    EXPECT_EQ(local.RemoveVideoWatcher(0, 99), 2) << "unknown watcher leaves the count";
    EXPECT_EQ(local.RemoveVideoWatcher(0, 5), 1);
    EXPECT_EQ(local.RemoveVideoWatcher(0, 6), 0);
    EXPECT_EQ(local.GetVideoWatcherCount(0), 0);

    EXPECT_EQ(local.SetVideoWatchers(2, {}), 0);
    EXPECT_EQ(local.GetVideoWatcherCount(2), 0);
    EXPECT_EQ(local.SetVideoWatchers(2, {7, 8}), 2);
    // Watchers set in bulk follow the same rule as those added singly, so neither 7 nor 8 is
    // counted again.
    EXPECT_EQ(local.AddVideoWatcher(2, 7), 2) << "7 watches already";
    EXPECT_EQ(local.AddVideoWatcher(2, 8), 2) << "8 watches already";
    // With false the list stays as it is; only true empties it.
    local.ClearVideoWatchers(2, false);
    EXPECT_EQ(local.GetVideoWatcherCount(2), 2);
    local.ClearVideoWatchers(2, true);
    EXPECT_EQ(local.GetVideoWatcherCount(2), 0);
}

TEST(Participant, LeaverLeavesEveryWatcherList)
{
    CParticipant local;
    local.AddVideoWatcher(0, 5);
    local.AddVideoWatcher(1, 5);
    local.AddVideoWatcher(1, 6);
    // The result names the cameras that lost their last watcher. 5 leaves cameras 0 and 1, but 6
    // still watches camera 1, so only 0 is returned.
    EXPECT_EQ(local.RemoveWatcherEverywhere(5), std::vector<int>{0});
    EXPECT_EQ(local.GetVideoWatcherCount(0), 0);
    EXPECT_EQ(local.GetVideoWatcherCount(1), 1);
    EXPECT_EQ(local.RemoveVideoWatcher(1, 6), 0) << "6 is the one left";
    // Camera 0 was empty before this call, so it is not reported again.
    EXPECT_TRUE(local.RemoveWatcherEverywhere(5).empty());
}

TEST(Participant, UserInfoCarriesCameraZeroAndStatuses)
{
    CParticipant user;
    user.SetMeetBuddyID(4);
    // Cameras 0 and 1 get different statuses, 2 and 1, so the 2 expected below can only come from
    // camera 0.
    user.SetVideoStatus(2, 0);
    user.SetVideoStatus(1, 1);
    user.SetPublishedAudio(1);
    user.SetControlStatus(2);
    user.SetNickName(QStringLiteral("Ann"));
    const UserInfo info = user.ToUserInfo();
    EXPECT_EQ(info.m_MeetBuddyID, 4u);
    EXPECT_EQ(info.m_VideoStatus, 2u);
    EXPECT_EQ(info.m_PublishedAudio, 1u);
    EXPECT_EQ(info.m_ControlStatus, 2u);
    EXPECT_EQ(info.m_NickName, QStringLiteral("Ann"));
}

} // namespace
