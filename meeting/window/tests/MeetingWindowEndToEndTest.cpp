// The meeting window with the real media client (libProxy.so) against
// meetingd on free loopback ports: directly and through an HTTP proxy.

#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "TestParticipant.h"
#include "MeetingdProcess.h"
#include "TinyproxyFixture.h"
#include "WindowTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MeetingWindowEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWindowTestApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
        ASSERT_EQ(theApp.BindMediaClient(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/libProxy.so")),
                  MediaClientStatus::Ok);
        theApp.GetRtmpClient()->Initialize();
        theApp.m_varSlaveInfo = AMFVariant();
        theApp.m_nNetType = 0;
        theApp.m_strMeetingAddress =
            QStringLiteral("ivra://127.0.0.1:%1/1001/Ann/0/0/45/1/52013/").arg(m_meetingd->HttpPort());
    }

    // Joins, checks the window is connected and stays so, then leaves.
    void JoinAndLeave()
    {
        auto dialog = std::make_unique<CMeetingMainDlg>();
        dialog->Create(nullptr, false);
        dialog->show();
        ASSERT_TRUE(WaitUntil([&] { return dialog->IsHeartbeatRunning(); })) << "never connected";
        // The document list arrived and the connection notice names the server.
        ASSERT_TRUE(WaitUntil([&] { return !dialog->m_pDocListDlg->Documents().empty(); }));
        EXPECT_FALSE(dialog->m_pExchangeAreaDlg->Notices().isEmpty());
        EXPECT_EQ(dialog->End(), MeetingEnd::Left);
        EXPECT_TRUE(dialog->isVisible());

        MessageBoxRecorder yes(IDYES);
        dialog->Exit();
        ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); })) << "the closed session never came";
        EXPECT_EQ(dialog->End(), MeetingEnd::Left);
        EXPECT_EQ(yes.Boxes().size(), 1);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};

TEST_F(MeetingWindowEndToEndTest, JoinsMeetingdDirectlyAndLeaves)
{
    JoinAndLeave();
}

TEST_F(MeetingWindowEndToEndTest, JoinsThroughTheSavedHttpProxy)
{
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.Start());
    theApp.m_nNetType = 1;
    theApp.m_strProxyIP = "127.0.0.1";
    theApp.m_strProxyPort = std::to_string(proxy.Port());
    JoinAndLeave();
    EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos) << proxy.Log();
}

TEST_F(MeetingWindowEndToEndTest, AdmittedUnderTheServersIdAndListsPeersAsTheyComeAndGo)
{
    auto dialog = std::make_unique<CMeetingMainDlg>();
    dialog->Create(nullptr, false);
    dialog->show();
    CParticipantManager* table = CParticipantManager::GetInstance();
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_pUserListDlg->GetRowCount() == 1; })) << "never admitted";
    const uint32_t own = theApp.GetLocalUserID();
    EXPECT_NE(own, 0u);
    EXPECT_EQ(table->FindUser(0), nullptr) << "the entry of id 0 is gone";
    EXPECT_EQ(dialog->m_pUserListDlg->GetRowParticipant(0), own);

    const auto port = static_cast<uint16_t>(std::stoi(dialog->m_strMediaServerPort));
    auto peer = std::make_unique<TestParticipant>(port, "1001", "Bob", 0);
    ASSERT_TRUE(peer->ConnectAndJoin());
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_pUserListDlg->GetRowCount() == 2; })) << "the peer never showed";
    const CParticipant* bob = table->FindUser(peer->Id());
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->GetNickName(), QStringLiteral("Bob"));
    EXPECT_EQ(dialog->m_pUserListDlg->GetParticipantCount(), 2);

    peer.reset();
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_pUserListDlg->GetRowCount() == 1; })) << "the leaver stayed";
    EXPECT_EQ(table->GetUserCount(), 1);
    EXPECT_EQ(dialog->m_pUserListDlg->GetParticipantCount(), 1);
}

} // namespace
