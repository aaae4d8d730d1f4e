/*
 * Checks how settings and device records turn into AMFVariant objects and back, without any file
 * or keyring. ToVariant is checked for the exact keys and value types it stores, and FromVariant
 * for how it treats missing, odd or excessive input. Records from a file or a remote peer may hold
 * anything, so reading falls back to defaults or drops entries instead of failing.
 */
#include "AVPropReport.h"
#include "AVPropRequest.h"
#include "DeviceConfig.h"
#include "LoginInfo.h"
#include "ProxySetting.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginInfoRecord, PlatformUserKeepsServerChoice)
{
    LoginInfo info;
    info.webip = QStringLiteral("meet.example");
    info.webport = QStringLiteral("80");
    info.nickname = QStringLiteral("\u5f20\u4e09");
    info.isplatformsuser = true;
    // The blanks around the id are trimmed on the way out, so the record and the login read back
    // from it both hold "acme".
    info.companyid = QStringLiteral("  acme ");
    info.ismanualselect = true;
    info.serverid = 3;
    const AMFVariant record = info.ToVariant();
    EXPECT_EQ(record["companyid"], "acme");
    // The field is unsigned in LoginInfo but is stored as a signed 32-bit number, so the type is
    // pinned here along with the value.
    EXPECT_EQ(record["serverid"].Type(), VT_Int32);
    EXPECT_EQ(record["password"], "");
    const LoginInfo back = LoginInfo::FromVariant(record);
    EXPECT_EQ(back.nickname, info.nickname);
    EXPECT_EQ(back.companyid, QStringLiteral("acme"));
    EXPECT_TRUE(back.ismanualselect);
    EXPECT_EQ(back.serverid, 3u);
}

// Without isplatformsuser the company id is blanked even though it was filled in, and the server
// keys are left out altogether rather than stored as zero.
TEST(LoginInfoRecord, OtherUserHasNoServerKeys)
{
    LoginInfo info;
    info.nickname = QStringLiteral("ann");
    info.companyid = QStringLiteral("acme");
    const AMFVariant record = info.ToVariant();
    EXPECT_EQ(record["companyid"], "");
    EXPECT_FALSE(record.HasKey("ismanualselect"));
    EXPECT_FALSE(record.HasKey("serverid"));
}

TEST(LoginInfoRecord, PlainTextPasswordOfAnOlderFileIsNotRead)
{
    AMFVariant record = LoginInfo().ToVariant();
    // The remember flag is set so that the password is dropped because of where it was found, not
    // because the user did not want it kept.
    record["isrecordpwd"] = true;
    record["password"] = "old-plain";
    EXPECT_TRUE(LoginInfo::FromVariant(record).password.isEmpty());
}

// A type outside 0-2 is kept, so the settings dialog can show it as "no
// selection"; "no selection" (-1) is stored unsigned as 4294967295.
TEST(ProxySettingRecord, TypesOutsideTheKnownOnesAreKeptAsStored)
{
    // The stored number is unsigned and the field signed: 4294967295 is 2^32 - 1, which wraps to
    // -1. The text "2" also reads as 2, so the value is converted and not matched by type.
    const struct
    {
        AMFVariant stored;
        int type;
    } cases[] = {{AMFVariant(0u), 0}, {AMFVariant(1u), 1},        {AMFVariant(2u), 2},
                 {AMFVariant(3u), 3}, {AMFVariant(4294967295u), -1}, {AMFVariant("2"), 2}};
    for (const auto& c : cases) {
        AMFVariant record = ProxySetting().ToVariant();
        record["m_NetType"] = c.stored;
        EXPECT_EQ(ProxySetting::FromVariant(record).m_NetType, c.type) << c.stored.ToString();
    }
    EXPECT_EQ(ProxySetting().ToVariant()["m_NetType"].Type(), VT_UInt32);
    ProxySetting none;
    none.m_NetType = -1;
    // The way back: -1 is written as 4294967295 and must read as -1 again, so a dialog without a
    // selection survives a save and a load.
    EXPECT_EQ(none.ToVariant()["m_NetType"].AsUInt(), 4294967295u);
    EXPECT_EQ(ProxySetting::FromVariant(none.ToVariant()).m_NetType, -1);
}

TEST(DeviceConfigRecord, FirstSaveHoldsTheDefaults)
{
    const AMFVariant config = DeviceConfig().ToVariant();
    EXPECT_EQ(config["videoSize"], 2);
    EXPECT_EQ(config["videoFps"], 10);
    EXPECT_EQ(config["m_bCheckAec"], true);
    EXPECT_EQ(config["m_bVideoPicture"], true);
    EXPECT_EQ(config["m_PicturePath"], "");
    // With no sizes set, the key is still present but holds null, which differs from being absent.
    EXPECT_TRUE(config.HasKey("VideoSizeValue"));
    EXPECT_EQ(config["VideoSizeValue"].Type(), VT_Null);
}

TEST(DeviceConfigRecord, RemoteRecordWithoutPictureFlagReadsAsTrue)
{
    // Leaves out videoFps and m_bVideoPicture on purpose; they must come back as the defaults 10
    // and true.
    AMFVariant remote = AMFVariant::MakeObject();
    remote["cameraIndex"] = 1;
    remote["videoSize"] = 4;
    remote["m_nDeviceType"] = 2;
    remote["VideoSizeValue"]["1"] = 5;
    // Keys of this map have to be whole numbers that fit an int. "evil" is no number and
    // 99999999999 exceeds 2147483647, so both are dropped and only 1 -> 5 remains.
    remote["VideoSizeValue"]["evil"] = 9;
    remote["VideoSizeValue"]["99999999999"] = 9;
    const DeviceConfig device = DeviceConfig::FromVariant(remote);
    EXPECT_TRUE(device.m_bVideoPicture);
    EXPECT_EQ(device.cameraIndex, 1);
    EXPECT_EQ(device.videoSize, 4);
    EXPECT_EQ(device.videoFps, 10);
    EXPECT_EQ(device.m_nDeviceType, 2);
    EXPECT_EQ(device.videoSizeValue, (std::map<int, int>{{1, 5}}));
}

TEST(AVPropRecords, RoundTrip)
{
    // All six values differ, so two fields swapped between writing and reading would show up in
    // the checks.
    AVPropRequest request{1, 2, 3, 4, 15, 6};
    const AVPropRequest back = AVPropRequest::FromVariant(request.ToVariant());
    EXPECT_EQ(back.cameraIndex, 1);
    EXPECT_EQ(back.videoFps, 15);
    EXPECT_EQ(back.bw, 6);

    AVPropReport report;
    report.camList = {"Test pattern", "USB camera"};
    report.camName = "USB camera";
    report.VideoSize = 3;
    report.AInList = {"null"};
    report.AOutName = "default";
    const AVPropReport read = AVPropReport::FromVariant(report.ToVariant());
    EXPECT_EQ(read.camList, report.camList);
    EXPECT_EQ(read.camName, report.camName);
    EXPECT_EQ(read.VideoSize, 3u);
    EXPECT_EQ(read.AInList, report.AInList);
    EXPECT_EQ(read.AOutName, "default");
}

TEST(AVPropRecords, HostileReportIsBoundedAndTolerated)
{
    // Each field is wrong in its own way. A string in place of a list gives an empty list, 1000
    // entries are cut to kMaxListEntries, an object inside a list becomes an empty string that
    // keeps its place, and -5 becomes 0 rather than wrapping to a huge unsigned number.
    AMFVariant payload = AMFVariant::MakeObject();
    payload["camList"] = "not a list";
    for (size_t i = 0; i < 1000; ++i)
        payload["AInList"][i] = "mic";
    payload["AOutList"][0u] = AMFVariant::MakeObject();
    payload["VideoSize"] = -5;
    const AVPropReport report = AVPropReport::FromVariant(payload);
    EXPECT_TRUE(report.camList.empty());
    EXPECT_EQ(report.AInList.size(), AVPropReport::kMaxListEntries);
    EXPECT_EQ(report.AOutList, std::vector<std::string>{""});
    EXPECT_EQ(report.VideoSize, 0u);
    // A null variant in place of an object must also read as a default request.
    EXPECT_EQ(AVPropRequest::FromVariant(AMFVariant()).cameraIndex, 0);
}

} // namespace
