/*
 * Runs the application object through start-up and bookkeeping: the instance lock, binding the
 * media client library, proxy settings, the meeting address, saved profiles, transfer records and
 * the participant record. Plain tests build their own CMeetingApp, while the ProxyStartUp fixture
 * binds the real library in SetUp and works in a folder of its own. The environment is the shared
 * state: TESSALY_HOME selects the per-user folder and TESSALY_BIN_DIR the folder with the
 * libraries. Binding has to come before a proxy lookup, because LoadProxySettings returns
 * NotEnabled without a client.
 */
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CWebServiceClient.h"
#include "PasswordKeeper.h"
#include "MeetingConstants.h"
#include "ShellFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

TEST(InstanceLock, SecondInstanceIsRefusedUntilTheFirstEnds)
{
    CMeetingApp first;
    CMeetingApp second;
    ASSERT_TRUE(first.AcquireInstanceLock());
    EXPECT_TRUE(first.AcquireInstanceLock()); // holding it already
    // The lock belongs to the path, not to the object or process: both objects use the same
    // InstanceLockPath, so the second is refused even inside one program.
    EXPECT_FALSE(second.AcquireInstanceLock());
    first.ReleaseInstanceLock();
    EXPECT_TRUE(second.AcquireInstanceLock());
    EXPECT_TRUE(CMeetingApp::InstanceLockPath().endsWith(QLatin1String("/IvraMeeting.lock")));
}

TEST(MediaClient, BindsTheRealLibrary)
{
    const QString folder = qEnvironmentVariable("TESSALY_BIN_DIR");
    // With an empty folder the path below would become "/libProxy.so", and an unset variable would
    // look like a missing library.
    ASSERT_FALSE(folder.isEmpty());
    CMeetingApp app;
    ASSERT_EQ(app.BindMediaClient(folder + QStringLiteral("/libProxy.so")), MediaClientStatus::Ok);
    ASSERT_NE(app.m_pfnGetRtmpClient, nullptr);
    EXPECT_NE(app.GetRtmpClient(), nullptr);
    // Repeated calls must hand out the same client, so callers may ask again instead of keeping
    // the pointer.
    EXPECT_EQ(app.GetRtmpClient(), app.GetRtmpClient());
}

TEST(MediaClient, MissingLibraryOrExportIsReported)
{
    CMeetingApp app;
    EXPECT_EQ(app.BindMediaClient(QStringLiteral("/nonexistent/libProxy.so")), MediaClientStatus::LibraryMissing);
    EXPECT_EQ(app.m_pfnGetRtmpClient, nullptr);
    EXPECT_EQ(app.GetRtmpClient(), nullptr);
    // A library that loads but is not the media client.
    EXPECT_EQ(app.BindMediaClient(QStringLiteral("libz.so.1")), MediaClientStatus::ExportMissing);
    // A failed bind leaves the function pointer null, and GetRtmpClient then answers null instead
    // of calling through it.
    EXPECT_EQ(app.m_pfnGetRtmpClient, nullptr);
    EXPECT_STRNE(CMeetingApp::MediaClientStatusText(MediaClientStatus::LibraryMissing), "");
    EXPECT_STRNE(CMeetingApp::MediaClientStatusText(MediaClientStatus::ExportMissing),
                 CMeetingApp::MediaClientStatusText(MediaClientStatus::LibraryMissing));
}

TEST(MediaClient, NoClientMeansNoProxyLookup)
{
    CMeetingApp app;
    EXPECT_EQ(app.LoadProxySettings(), ProxyLoadStatus::NotEnabled);
    // -1 is the value before any setting has been applied, so it also shows that the lookup
    // changed nothing.
    EXPECT_EQ(app.m_nNetType, -1);
}

TEST(ProxyMembers, ApplyCopiesEveryFieldAndReadsBack)
{
    CMeetingApp app;
    ProxySetting setting;
    setting.m_NetType = 1;
    setting.m_ProxyIP = "127.0.0.1";
    setting.m_ProxyPort = "8888";
    setting.m_userName = "u";
    setting.m_userPwd = "p";
    app.ApplyProxySetting(setting, nullptr, nullptr);
    EXPECT_EQ(app.m_nNetType, 1);
    EXPECT_EQ(app.m_strProxyIP, "127.0.0.1");
    EXPECT_EQ(app.m_strProxyPort, "8888");
    EXPECT_EQ(app.m_strProxyUser, "u");
    EXPECT_EQ(app.m_strProxyPwd, "p");
    // Goes the opposite way to ApplyProxySetting, from the members back into a setting.
    const ProxySetting back = app.CurrentProxySetting();
    EXPECT_EQ(back.m_NetType, 1);
    EXPECT_EQ(back.m_userPwd, "p");
}

TEST(MeetingAddressMembers, ReadingSetsWebBaseMeetingAndMessengerFlag)
{
    CMeetingApp app;
    app.m_strMeetingAddress = QStringLiteral("ivra://srv:8080/123/Ann/0/1/45/1/0/2/");
    MeetingAddress address;
    ASSERT_EQ(app.ReadMeetingAddress(address), MeetingAddressStatus::Ok);
    // The ivra scheme turns into http while host and port carry over, and the first piece after
    // them, 123, is the meeting ID.
    EXPECT_EQ(app.m_strWebBaseUrl, QStringLiteral("http://srv:8080"));
    EXPECT_EQ(app.GetMeetingID(), "123");
    EXPECT_TRUE(app.m_bFromIM);

    CMeetingApp bad;
    // Six pieces follow the server here, against eight above. The refusal leaves the web base
    // empty, so a bad address does not set it.
    bad.m_strMeetingAddress = QStringLiteral("ivra://srv/1/A/2/1/7/0");
    EXPECT_EQ(bad.ReadMeetingAddress(address), MeetingAddressStatus::TooFewPieces);
    EXPECT_TRUE(bad.m_strWebBaseUrl.isEmpty());
}

TEST(Profiles, SaveAndLoadInThePerUserFolder)
{
    // The test writes real files, so it stops unless a test folder is set.
    ASSERT_FALSE(qEnvironmentVariable("TESSALY_HOME").isEmpty());
    ASSERT_TRUE(CreateSettingsFolders());
    CMeetingApp app;
    AMFVariant value = AMFVariant::MakeObject();
    value["bTcp"] = true;
    ASSERT_EQ(app.SaveProfile(g_strAvSettingFile, &value), 1);
    EXPECT_TRUE(QFile::exists(ProfilesFolder() + QStringLiteral("/av_setting.txt")));
    // Starts at a value other than the expected one, so Ok below proves that LoadProfile wrote it.
    ProfileStatus status = ProfileStatus::Missing;
    EXPECT_EQ(app.LoadProfile(g_strAvSettingFile, &status), value);
    EXPECT_EQ(status, ProfileStatus::Ok);
    // A name that climbs out of the profiles folder is refused with 0, and so is a null value.
    EXPECT_EQ(app.SaveProfile(QStringLiteral("../x.txt"), &value), 0);
    EXPECT_EQ(app.SaveProfile(g_strAvSettingFile, nullptr), 0);
    // A profile that was not saved loads as a default AMFVariant; the status pointer may be left
    // out.
    EXPECT_EQ(app.LoadProfile(g_strWindowPosFile), AMFVariant());
    EXPECT_TRUE(QDir(PicturesFolder()).exists());
}

TEST(Transfers, IdsCountUpAndRecordsStay)
{
    CMeetingApp app;
    EXPECT_EQ(app.NextTransferID(), 1);
    EXPECT_EQ(app.NextTransferID(), 2);
    CTransferInfo* first = app.AddTransfer(7, QStringLiteral("/tmp/a"), 100, 1, true, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_nDone, 0);
    // Adding ID 7 again returns the record already held and ignores the new arguments, so the path
    // stays /tmp/a.
    CTransferInfo* again = app.AddTransfer(7, QStringLiteral("/tmp/b"), 5, 3, false, 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->m_strPath, QStringLiteral("/tmp/a"));
    EXPECT_EQ(app.FindTransfer(7), first);
    app.RemoveTransfer(7);
    // Removing an ID that is already gone does nothing.
    app.RemoveTransfer(7);
    EXPECT_EQ(app.FindTransfer(7), nullptr);
}

TEST(UserInfoRecord, NullParticipantIsZero)
{
    // No participant gives the number 0, not an empty map.
    EXPECT_EQ(CMeetingApp::MakeUserInfo(nullptr), AMFVariant(0));
    UserInfo user;
    user.m_MeetBuddyID = 12;
    user.m_VideoStatus = 1;
    user.m_NickName = QStringLiteral("\u5f20");
    const AMFVariant record = CMeetingApp::MakeUserInfo(&user);
    // The type needs its own check, because the comparison with 12 below also succeeds across
    // number types.
    EXPECT_EQ(record["m_MeetBuddyID"].Type(), VT_UInt32);
    EXPECT_EQ(record["m_MeetBuddyID"], 12);
    EXPECT_EQ(record["m_VideoStatus"], 1);
    // Text is stored as UTF-8, so U+5F20 becomes the three bytes E5 BC A0.
    EXPECT_EQ(record["m_NickName"], "\xE5\xBC\xA0");
    // Fields left at their defaults are written too: three were set, yet all seven keys are there.
    EXPECT_EQ(record.MapSize(), 7u);
}

} // namespace

namespace {

// The real media client reads the desktop's proxy from the environment.
class ProxyStartUp : public testing::Test
{
protected:
    // TESSALY_HOME is redirected first, so that the folder calls after it resolve inside this
    // case's own folder.
    void SetUp() override
    {
        // Each case its own per-user folder: CTest may run them side by side.
        m_home = qgetenv("TESSALY_HOME");
        qputenv("TESSALY_HOME", m_home + "/" + testing::UnitTest::GetInstance()->current_test_info()->name());
        qputenv("http_proxy", "http://127.0.0.1:3128");
        ASSERT_TRUE(CreateSettingsFolders());
        // A file left by an earlier run would turn NothingSaved into Applied.
        QFile::remove(ProfilesFolder() + QStringLiteral("/proxy_setting.txt"));
        ASSERT_EQ(m_app.BindMediaClient(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/libProxy.so")),
                  MediaClientStatus::Ok);
    }
    // Drops both singletons so that nothing they hold reaches the next case. TESSALY_HOME is
    // restored last, because the file removal still needs this case's folder.
    void TearDown() override
    {
        qunsetenv("http_proxy");
        QFile::remove(ProfilesFolder() + QStringLiteral("/proxy_setting.txt"));
        CWebServiceClient::DestroyInstance();
        CHttpTransfer::DestroyInstance();
        qputenv("TESSALY_HOME", m_home);
    }

    QByteArray m_home;
    CMeetingApp m_app;
};

TEST_F(ProxyStartUp, NothingSavedAsksForTheDesktopProxy)
{
    std::string host;
    std::string port;
    // The desktop's proxy comes back only through the two pointers; the type member stays at -1.
    EXPECT_EQ(m_app.LoadProxySettings(&host, &port), ProxyLoadStatus::NothingSaved);
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, "3128");
    EXPECT_EQ(m_app.m_nNetType, -1);
}

TEST_F(ProxyStartUp, SavedProxyIsApplied)
{
    ProxySetting saved;
    saved.m_NetType = 0;
    saved.m_ProxyIP = "10.0.0.1";
    saved.m_ProxyPort = "8080";
    ASSERT_EQ(saved.Save(ProfileStore::ForUser(), PasswordKeeper::Instance()), ProfileStatus::Ok);
    EXPECT_EQ(m_app.LoadProxySettings(), ProxyLoadStatus::Applied);
    // Type 0 still loads the other fields into the application object.
    EXPECT_EQ(m_app.m_nNetType, 0);
    EXPECT_EQ(m_app.m_strProxyIP, "10.0.0.1");
    EXPECT_EQ(m_app.m_strProxyPort, "8080");
}

TEST_F(ProxyStartUp, DamagedSavedProxyCountsAsNothingSaved)
{
    QFile file(ProfilesFolder() + QStringLiteral("/proxy_setting.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is passed because the data holds a zero byte, at which a plain string write would
    // stop.
    file.write("\x03\x00\x08m_NetTy", 10);
    file.close();
    EXPECT_EQ(m_app.LoadProxySettings(), ProxyLoadStatus::NothingSaved);
}

} // namespace
