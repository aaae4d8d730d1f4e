// The meeting window with the real media client (libProxy.so) against
// meetingd on free loopback ports: directly and through an HTTP proxy.

#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CWebServiceClient.h"
#include "TestParticipant.h"
#include "TinyproxyFixture.h"
#include "WebServiceCalls.h"
#include "WebServiceSession.h"
#include "WindowTestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MeetingWindowEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartWithProxy(m_meetingd));
    }

    // Joins, checks the window is connected and stays so, then leaves.
    void JoinAndLeave()
    {
        auto dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitUntil([&] { return dialog->IsHeartbeatRunning(); })) << "never connected";
        // The document list arrived and the connection notice names the server.
        ASSERT_TRUE(WaitUntil([&] { return !dialog->m_Panels.m_pDocListDlg->Documents().empty(); }));
        EXPECT_FALSE(dialog->m_Panels.m_pExchangeAreaDlg->Notices().isEmpty());
        EXPECT_EQ(dialog->End(), MeetingEnd::Left);
        EXPECT_TRUE(dialog->isVisible());

        MessageBoxRecorder yes(IDYES);
        dialog->Exit();
        ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); })) << "the closed session never came";
        EXPECT_EQ(dialog->End(), MeetingEnd::Left);
        EXPECT_EQ(yes.Boxes().size(), 1);
    }

    // Opens the window and waits until the server has admitted it.
    std::unique_ptr<CMeetingMainDlg> OpenAdmitted()
    {
        auto dialog = ShowMeetingWindow();
        if (!WaitUntil([&] { return dialog->m_Panels.m_pUserListDlg->GetRowCount() >= 1; }))
            ADD_FAILURE() << "never admitted";
        return dialog;
    }

    uint16_t RtmpPort(const CMeetingMainDlg& dialog) const
    {
        return static_cast<uint16_t>(std::stoi(dialog.m_Session.m_Config.m_strMediaServerPort));
    }

    // meetingd's media port, as a window learns it from the configuration.
    uint16_t ProbeRtmpPort()
    {
        auto probe = OpenAdmitted();
        const uint16_t port = RtmpPort(*probe);
        MessageBoxRecorder yes(IDYES);
        probe->Exit();
        if (!WaitUntil([&] { return !probe->isVisible(); }))
            ADD_FAILURE() << "the probe never left";
        return port;
    }

    // The meeting's feature string in meetingd's database, read at each join.
    void SetFeatures(const QString& features)
    {
        const QString connection = QStringLiteral("features");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(m_meetingd.DatabasePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE meetings SET useage = ? WHERE id = 1001"));
            query.addBindValue(features);
            ASSERT_TRUE(query.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    static AMFVariant LoginParameters()
    {
        AMFVariant param = AMFVariant::MakeArray();
        for (const char* value : {"alice", "alice123", "www"})
            param.PushToArray(AMFVariant(value));
        return param;
    }

    // Logs `web` in to the demo account alice; her account id, 0 when refused.
    uint32_t LogInAsAlice(WebServiceSession& web)
    {
        const std::string base = "http://127.0.0.1:" + std::to_string(m_meetingd.HttpPort()) + "/amfphp/json.php";
        const auto reply = web.Call(base, *MakeWebServiceRequest(0, "LoginMeeting", "UserLogin", LoginParameters()), true, {});
        if (!reply || !(*reply)["success"].AsBool())
            return 0;
        return static_cast<uint32_t>(std::stoul("0" + (*reply)["result"]["userid"].AsString()));
    }

    // Logs the program's web client in to alice, as the login dialog does;
    // the window's media connection then names that session.
    bool LogInTheWindowAsAlice()
    {
        CWebServiceClient* client = CWebServiceClient::GetInstance();
        const std::string before = client->SessionToken();
        CallWebServiceArray(*client, "http://127.0.0.1:" + std::to_string(m_meetingd.HttpPort()), 0, "LoginMeeting",
                            "UserLogin", LoginParameters());
        // A login opens a new session: its token replaces the one before.
        return WaitUntil([&] {
            const std::string token = client->SessionToken();
            return !token.empty() && token != before;
        });
    }

    TestMeetingd m_meetingd;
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
    auto dialog = ShowMeetingWindow();
    CParticipantManager* table = CParticipantManager::GetInstance();
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_Panels.m_pUserListDlg->GetRowCount() == 1; })) << "never admitted";
    const uint32_t own = theApp.GetLocalUserID();
    EXPECT_NE(own, 0u);
    EXPECT_EQ(table->FindUser(0), nullptr) << "the entry of id 0 is gone";
    EXPECT_EQ(dialog->m_Panels.m_pUserListDlg->GetRowParticipant(0), own);

    const auto port = static_cast<uint16_t>(std::stoi(dialog->m_Session.m_Config.m_strMediaServerPort));
    auto peer = std::make_unique<TestParticipant>(port, "1001", "Bob", 0);
    ASSERT_TRUE(peer->ConnectAndJoin());
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_Panels.m_pUserListDlg->GetRowCount() == 2; })) << "the peer never showed";
    const CParticipant* bob = table->FindUser(peer->Id());
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->GetNickName(), QStringLiteral("Bob"));
    EXPECT_EQ(dialog->m_Panels.m_pUserListDlg->GetParticipantCount(), 2);

    peer.reset();
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_Panels.m_pUserListDlg->GetRowCount() == 1; })) << "the leaver stayed";
    EXPECT_EQ(table->GetUserCount(), 1);
    EXPECT_EQ(dialog->m_Panels.m_pUserListDlg->GetParticipantCount(), 1);
}

TEST_F(MeetingWindowEndToEndTest, ItemsPublishedBeforeTheJoinReplayInOrder)
{
    // A peer sets the layout twice and starts the recording before the window comes.
    TestParticipant first(ProbeRtmpPort(), "1001", "Bob", 0);
    ASSERT_TRUE(first.ConnectAndJoin());
    auto publish = [&](const char* name, const AMFVariant& body) {
        AMFVariant item = AMFVariant::MakeObject();
        item["name"] = name;
        item["id"] = name;
        item["toID"] = 0;
        item["senderID"] = first.Id();
        item["body"] = body;
        ASSERT_TRUE(first.Call("Remote_PubMsg", CallParameters({item})));
        RtmpCommand echo;
        ASSERT_TRUE(first.WaitFor("Remote_PubMsg", echo));
    };
    publish("LayoutMode", AMFVariant(0));
    publish("StartRecording", AMFVariant(1));
    publish("LayoutMode", AMFVariant(2)); // replaces the first, later in the sequence

    auto dialog = OpenAdmitted();
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_Session.m_nRecordingState == 1; })) << "the replay never came";
    EXPECT_EQ(dialog->m_Session.m_nLayoutMode, 2);
    EXPECT_EQ(dialog->m_Panels.m_pTopDlg->LayoutModeCheck(), 2);
    EXPECT_EQ(dialog->m_Panels.m_pTopDlg->ServerRecordState(), 1);
    EXPECT_EQ(dialog->m_Panels.m_pUserListDlg->GetRowCount(), 2);
}

TEST_F(MeetingWindowEndToEndTest, SameAccountSendsTheEarlierConnectionAwayAndAloneTakesTheChairMode)
{
    const uint16_t port = ProbeRtmpPort();
    // Auto-chair (position 12) on, the rest as the demo has it.
    SetFeatures(QStringLiteral("1111111111111011110000"));
    // The window's own account is already in the meeting: meetingd relays the
    // kick-out only when both connections' web sessions logged in to it.
    WebServiceSession earlierWeb;
    const uint32_t alice = LogInAsAlice(earlierWeb);
    ASSERT_GT(alice, 0u) << "the demo login was refused";
    TestParticipant earlier(port, "1001", "Ann elsewhere", alice);
    earlier.SetWebSession(earlierWeb.SessionToken());
    ASSERT_TRUE(earlier.ConnectAndJoin());
    ASSERT_TRUE(LogInTheWindowAsAlice()) << "the window's login never came back";
    SetMeetingApp(QStringLiteral("ivra://127.0.0.1:%1/1001/Ann/0/0/%2/1/52013/").arg(m_meetingd.HttpPort()).arg(alice));

    auto dialog = OpenAdmitted();
    // The window sends the kick-out when it handles the user list, on this
    // thread: keep its event loop running while the peer's socket is polled.
    RtmpCommand kick;
    ASSERT_TRUE(WaitUntil([&] { return earlier.WaitFor("ClientFunc_ChairmanKickOut", kick, 50); }, 30000))
        << "never sent away";
    ASSERT_GE(kick.arguments.size(), 2u);
    EXPECT_EQ(kick.arguments[0].AsUInt(), theApp.GetLocalUserID());
    EXPECT_EQ(kick.arguments[1].AsInt(), 2);
    EXPECT_EQ(dialog->m_Panels.m_pUserListDlg->GetRowCount(), 1) << "the earlier connection is not listed";
    RtmpCommand batch;
    ASSERT_TRUE(WaitUntil([&] { return earlier.WaitFor("Remote_PubMsgMulti", batch, 50); }, 30000))
        << "no chair-mode batch";

    // Alone in the list: the chair mode and layout are kept for later joiners.
    TestParticipant later(port, "1001", "Cy", 0);
    ASSERT_TRUE(later.ConnectAndJoin());
    bool chairMode = false;
    bool layout = false;
    const AMFVariant& replay = later.MsgList();
    for (const auto& [key, item] : replay) {
        chairMode = chairMode || item["name"].AsString() == "ChairmanMode";
        layout = layout || item["name"].AsString() == "LayoutMode";
    }
    EXPECT_TRUE(chairMode) << replay.SerializeToJSON();
    EXPECT_TRUE(layout) << replay.SerializeToJSON();
}

} // namespace
