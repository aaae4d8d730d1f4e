// Broadcasts, the relayed calls, the simulated gateway and the kick-out among
// real clients on meetingd: the meeting window with the real media client
// (libProxy.so) as Ann, participants of the client-side RTMP connection as
// Bob (made chairman) and Carl. What a refused sender sent is checked after a
// later call of the same sender has arrived: one connection keeps its order.

#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMakeCallDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CallsController.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "ExternalUrl.h"
#include "LanguageTexts.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"


#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class MeetingCallsEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartWithProxy(m_meetingd));
        SetExternalUrlOpener([this](const QUrl& url) {
            m_opened.push_back(url.toString().toStdString());
            return true;
        });
    }

    void TearDown() override
    {
        SetExternalUrlOpener({});
        if (m_dialog && m_dialog->isVisible())
            LeaveMeetingWindow(m_dialog);
        m_dialog.reset();
    }

    void Join()
    {
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForJoin(*m_dialog));
        m_ann = theApp.GetLocalUserID();
    }

    // Ann joins, takes the chair with its password and hands it to Bob.
    void MeetWithBobInTheChair()
    {
        Join();
        const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
        m_bob = std::make_unique<TestParticipant>(port, "1001", "Bob", 0);
        m_carl = std::make_unique<TestParticipant>(port, "1001", "Carl", 0);
        ASSERT_TRUE(m_bob->ConnectAndJoin());
        ASSERT_TRUE(m_carl->ConnectAndJoin());
        ASSERT_TRUE(WaitUntil([&] { return User(m_bob->Id()) && User(m_carl->Id()); })) << "the peers never showed";
        QString password = QStringLiteral("chair123");
        m_dialog->RequestChairman(password);
        ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == m_ann; })) << "the chair never came";
        m_dialog->HandOverChair(m_bob->Id());
        ASSERT_TRUE(WaitUntil([&] { return User(m_bob->Id())->IsChairman(); })) << "Bob never took the chair";
    }

    // A relayed call from `peer` to Ann.
    void Relay(TestParticipant& peer, const char* name, std::initializer_list<AMFVariant> payload)
    {
        AMFVariant parameters = CallParameters({name, m_ann});
        for (const AMFVariant& value : payload)
            parameters.PushToArray(value);
        ASSERT_TRUE(peer.Call("ServerFunc_CallClientFunc", parameters));
    }
    // Everything `peer` sent before has been handled once its feedback shows.
    void Settle(TestParticipant& peer)
    {
        const std::string marker = "marker " + std::to_string(++m_markers);
        Relay(peer, "ClientFunc_FeedBack", {marker});
        const QString shown = QStringLiteral("(") + QString::fromStdString(marker) + QStringLiteral(")");
        ASSERT_TRUE(WaitUntil([&] { return User(peer.Id())->GetFeedBack() == shown; })) << marker;
    }
    CParticipant* User(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id); }
    bool NoticeEndsWith(const char* text) const
    {
        for (const QString& notice : m_dialog->m_Panels.m_pExchangeAreaDlg->Lines(0))
            if (notice.endsWith(QString::fromUtf8(text)))
                return true;
        return false;
    }

    TestMeetingd m_meetingd;
    std::unique_ptr<CMeetingMainDlg> m_dialog;
    std::unique_ptr<TestParticipant> m_bob;
    std::unique_ptr<TestParticipant> m_carl;
    uint32_t m_ann = 0;
    int m_markers = 0;
    std::vector<std::string> m_opened;
};

TEST_F(MeetingCallsEndToEndTest, BroadcastsAndRelayedCallsFromAllowedAndRefusedSenders)
{
    MeetWithBobInTheChair();

    // Broadcasts: the chairman's shows as the administrator's line, Carl's not.
    Relay(*m_carl, "ClientFunc_SystemBroadCast", {"attendee shouts"});
    Settle(*m_carl);
    EXPECT_FALSE(NoticeEndsWith("attendee shouts"));
    Relay(*m_bob, "ClientFunc_SystemBroadCast", {"Break until ten"});
    ASSERT_TRUE(WaitUntil([&] { return NoticeEndsWith("Break until ten"); }));
    EXPECT_TRUE(m_dialog->m_Panels.m_pExchangeAreaDlg->Lines(0).back().startsWith(g_Cast_label_Admin));

    // The vote page: from the chairman, and only a web address.
    Relay(*m_carl, "ClientFunc_OtherVote", {"https://vote.example.org/carl"});
    Relay(*m_bob, "ClientFunc_OtherVote", {"file:///etc/passwd"});
    Relay(*m_bob, "ClientFunc_OtherVote", {"https://vote.example.org/bob"});
    ASSERT_TRUE(WaitUntil([&] { return !m_opened.empty(); }));
    Settle(*m_carl);
    EXPECT_EQ(m_opened, std::vector<std::string>{"https://vote.example.org/bob"});

    // Synchronised rotation: Carl has no rotation right, the chairman has.
    Relay(*m_carl, "ClientFunc_MeetingSyncCycle", {});
    Settle(*m_carl);
    EXPECT_EQ(m_dialog->m_Session.m_nSyncCycleSteps, 0);
    Relay(*m_bob, "ClientFunc_MeetingSyncCycle", {});
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nSyncCycleSteps == 1; }));

    // Calls anyone may send: roll-call answer and the media play state.
    Relay(*m_carl, "ClientFunc_NamedMeetingUserACK", {});
    ASSERT_TRUE(WaitUntil([&] { return User(m_carl->Id())->GetRollCallAnswered(); }));
    Relay(*m_carl, "ClientFunc_SetFlashFilePlayState", {"play", 2.5, false});
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall() == "OnNotifyMediaChange"; }));

    // A kick-out from an attendee changes nothing.
    Relay(*m_carl, "ClientFunc_ChairmanKickOut", {1});
    Settle(*m_carl);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->End(), MeetingEnd::Left);
    EXPECT_TRUE(User(m_carl->Id()) != nullptr);

    // The chairman's ends the window: disconnected, told why, closed.
    MessageBoxRecorder boxes;
    Relay(*m_bob, "ClientFunc_ChairmanKickOut", {1});
    ASSERT_TRUE(WaitUntil([&] { return boxes.Boxes().size() == 1; })) << "never sent away";
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_TRUE(boxes.Boxes().front().endsWith(g_CF_beenOutOfMeeting));
    ASSERT_TRUE(m_bob->Receives("ClientFunc_UserOut", 20000)) << "Ann's connection stayed";
}

TEST_F(MeetingCallsEndToEndTest, DialPadFollowsTheSimulatedGateway)
{
    Join();
    m_dialog->m_Panels.m_pTopDlg->m_sigPhoneCall.Emit();
    ASSERT_NE(m_dialog->m_pCalls->MakeCallDlg(), nullptr);
    std::vector<int> states;
    auto record = [&] {
        const int state = m_dialog->m_pCalls->MakeCallDlg()->CallState();
        if (states.empty() || states.back() != state)
            states.push_back(state);
    };
    ASSERT_TRUE(theApp.GetRtmpClient()->Call("ServerFunc_MakeCall", CallParameters({"5551234", "Dan"})));
    ASSERT_TRUE(WaitUntil([&] {
        record();
        return m_dialog->m_pCalls->MakeCallDlg()->CallState() == CMakeCallDlg::kActive;
    }));
    EXPECT_EQ(states, (std::vector<int>{0, CMakeCallDlg::kCalling, CMakeCallDlg::kActive}));
    ASSERT_TRUE(theApp.GetRtmpClient()->Call("ServerFunc_HangUp", CallParameters({"5551234"})));
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_pCalls->MakeCallDlg()->CallState() == CMakeCallDlg::kHungUp; }));
    EXPECT_EQ(m_dialog->m_pCalls->MakeCallDlg()->StateText(), g_MakeCallDlg_HangUp);
}

} // namespace
