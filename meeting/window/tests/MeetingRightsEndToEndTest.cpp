// Chair, modes, lock, floor and rights among real clients on meetingd: the
// meeting window with the real media client (libProxy.so) as Ann, and
// participants made of the client-side RTMP connection as the others. The
// demo meeting 1001 has the chair password "chair123" and two speakers at most.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"
#include "CTopDlg.h"
#include "LanguageTexts.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

AMFVariant RelayedItem(const std::string& name, uint32_t subject = 0, const std::string& id = {})
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = id.empty() ? name : id;
    item["toID"] = 0xFFFFFFFFu;
    item["associatedUserID"] = subject;
    item["body"] = 0;
    return item;
}

AMFVariant RelayedRequest(const std::string& name, uint32_t subject, bool force)
{
    AMFVariant item = RelayedItem(name, subject, name + std::to_string(subject));
    item["body"] = AMFVariant::MakeObject();
    item["body"]["force"] = force;
    item["body"]["status"] = 1;
    item["body"]["userInfo"] = AMFVariant::MakeObject();
    return item;
}

class MeetingRightsEndToEndTest : public ProxyWindowTest
{
protected:
    std::unique_ptr<TestParticipant> Peer(const std::string& nickname)
    {
        auto peer = std::make_unique<TestParticipant>(m_port, "1001", nickname, 0);
        EXPECT_TRUE(peer->ConnectAndJoin()) << nickname;
        return peer;
    }

    CParticipant* User(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id); }

    uint16_t m_port = 0;
};

// Wrong chair passwords in a row: once meetingd throttles the tries, even
// the right password is turned away unchecked, and the window says how long
// to wait instead of calling it wrong; after the wait it takes the chair.
TEST_F(MeetingRightsEndToEndTest, AThrottledChairRequestSaysHowLongToWaitNotThatThePasswordIsWrong)
{
    m_dialog = ShowMeetingWindow();
    ASSERT_TRUE(WaitForJoin(*m_dialog));
    const uint32_t ann = theApp.GetLocalUserID();
    MessageBoxRecorder boxes;
    QString refusal;
    for (int attempt = 0; attempt < 12 && refusal.isEmpty(); ++attempt) {
        const qsizetype before = boxes.Texts().size();
        QString wrong = QStringLiteral("chair124");
        m_dialog->RequestChairman(wrong);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Texts().size() > before; }));
        if (boxes.Texts().back() != g_CF_applyChairmanFailed_PwdWrong)
            refusal = boxes.Texts().back();
    }
    ASSERT_FALSE(refusal.isEmpty()) << "meetingd never throttled the tries";
    // The right password now: turned away unchecked, and said so.
    const qsizetype before = boxes.Texts().size();
    QString right = QStringLiteral("chair123");
    m_dialog->RequestChairman(right);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Texts().size() > before; }));
    const QString said = boxes.Texts().back();
    EXPECT_NE(said, g_CF_applyChairmanFailed_PwdWrong) << "the right password was called wrong";
    int seconds = 0;
    for (int wait = 1; wait <= 60 && seconds == 0; ++wait)
        if (said == g_strTooManyAttempts.arg(wait))
            seconds = wait;
    ASSERT_GT(seconds, 0) << "not the throttle's wait: " << said.toStdString();
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanID, 0u);

    // After the wait the right password takes the chair.
    QElapsedTimer waited;
    waited.start();
    WaitUntil([&] { return waited.elapsed() > seconds * 1000 + 200; }, seconds * 1000 + 2000);
    right = QStringLiteral("chair123");
    m_dialog->RequestChairman(right);
    EXPECT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == ann; })) << boxes.Texts().join(u'|').toStdString();
}

TEST_F(MeetingRightsEndToEndTest, ChairModesFloorLockRightsHandOverAndTheChairmanLeaving)
{
    m_dialog = ShowMeetingWindow();
    ASSERT_TRUE(WaitForJoin(*m_dialog));
    const uint32_t ann = theApp.GetLocalUserID();
    m_port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
    auto bob = Peer("Bob");
    auto carl = Peer("Carl");
    ASSERT_TRUE(WaitUntil([&] { return User(bob->Id()) && User(carl->Id()); })) << "the peers never showed";

    // A wrong password: the message, nothing changes.
    {
        MessageBoxRecorder boxes;
        QString wrong = QStringLiteral("chair124");
        m_dialog->RequestChairman(wrong);
        EXPECT_TRUE(wrong.isEmpty()) << "the typed text is cleared once hashed";
        ASSERT_TRUE(WaitUntil([&] { return boxes.Boxes().size() == 1; }));
        EXPECT_TRUE(boxes.Boxes().front().endsWith(g_CF_applyChairmanFailed_PwdWrong));
        EXPECT_EQ(m_dialog->m_Session.m_nChairmanID, 0u);
    }
    // The right one: meetingd grants the window's web session, and the
    // window's self-claim over its media connection takes the chair.
    QString right = QStringLiteral("chair123");
    m_dialog->RequestChairman(right);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == ann; })) << "the chair never came";
    EXPECT_TRUE(m_dialog->m_Panels.m_pTopDlg->IsChairman());
    EXPECT_EQ(User(ann)->GetUserType(), 1);
    EXPECT_EQ(User(ann)->GetControlStatus(), 1) << "the hand-over batch grants the chairman control";
    RtmpCommand batch;
    ASSERT_TRUE(bob->WaitFor("Remote_PubMsgMulti", batch));
    EXPECT_EQ(batch.arguments[0][0u]["associatedUserID"].AsUInt(), ann);

    // Chairman control: Bob's floor request waits.
    m_dialog->OnChairmanModeCommand(true);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanMode == 1; }));
    bob->Call("Remote_PubMsg", CallParameters({RelayedRequest("RequestSpeak", bob->Id(), false)}));
    ASSERT_TRUE(WaitUntil([&] { return User(bob->Id())->GetPublishedAudio() == 2; }));
    EXPECT_TRUE(m_dialog->m_Session.m_RequestQueues.Speakers().empty());

    // Free mode grants it; then the two-speaker limit holds Carl back.
    m_dialog->OnChairmanModeCommand(false);
    ASSERT_TRUE(WaitUntil([&] { return User(bob->Id())->GetPublishedAudio() == 1; }));
    m_dialog->m_Floor.SendSpeakRequest();
    ASSERT_TRUE(WaitUntil([&] { return User(ann)->GetPublishedAudio() == 1; }));
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->SpeakState(), 1);
    carl->Call("Remote_PubMsg", CallParameters({RelayedRequest("RequestSpeak", carl->Id(), false)}));
    ASSERT_TRUE(WaitUntil([&] { return User(carl->Id())->GetPublishedAudio() == 2; }));
    EXPECT_EQ(m_dialog->m_Session.m_RequestQueues.Speakers().size(), 2u);

    // The lock refuses a fourth participant with application 10.
    // The chairman menu's lock item; the lock holds once its bus item came back.
    auto lockEchoed = std::make_shared<bool>(false);
    m_dialog->m_Session.m_onBusItem = [lockEchoed](const AMFVariant& item, bool published, bool) {
        if (item["name"].AsString() == "LockRoom")
            *lockEchoed = published;
    };
    m_dialog->m_Panels.m_pTopDlg->OnMenuCommand(32887);
    ASSERT_TRUE(WaitUntil([&] { return *lockEchoed; }));
    EXPECT_TRUE(m_dialog->m_Session.m_bRoomLocked);
    {
        TestParticipant eve(m_port, "1001", "Eve", 0);
        RtmpCommand reply;
        EXPECT_FALSE(eve.Connect(&reply));
        ASSERT_FALSE(reply.arguments.empty());
        EXPECT_EQ(reply.arguments[0]["application"].AsInt(), 10);
    }

    // Forgeries of a non-chairman change nothing anywhere.
    while (bob->Receives("Remote_PubMsg", 300) || bob->Receives("Remote_DelMsg", 1)) {
    }
    carl->Call("Remote_PubMsg", CallParameters({RelayedItem("LockRoom")}));
    carl->Call("Remote_DelMsg", CallParameters({RelayedItem("LockRoom")}));
    carl->Call("Remote_PubMsg", CallParameters({RelayedItem("ChairmanMode")}));
    carl->Call("Remote_PubMsg", CallParameters({RelayedItem("AllowRecord")}));
    carl->Call("Remote_PubMsg", CallParameters({RelayedRequest("RequestSpeak", carl->Id(), true)}));
    carl->Call("Remote_PubMsg", CallParameters({RelayedItem("ChairmanChange", carl->Id())}));
    EXPECT_FALSE(bob->Receives("Remote_PubMsg", 1000)) << "forwarded to nobody";
    EXPECT_FALSE(bob->Receives("Remote_DelMsg", 100));
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanID, ann);
    EXPECT_TRUE(m_dialog->m_Session.m_bRoomLocked);
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanMode, 0);
    EXPECT_EQ(User(carl->Id())->GetPublishedAudio(), 2);

    // A right the chairman changes reaches every client and a late joiner.
    m_dialog->m_Panels.m_pTopDlg->OnMenuCommand(32887);
    ASSERT_TRUE(WaitUntil([&] { return !*lockEchoed; }));
    m_dialog->m_Session.m_onBusItem = nullptr;
    EXPECT_FALSE(m_dialog->m_Session.m_bRoomLocked);
    AMFVariant record = AMFVariant::MakeObject();
    record["bSpeakerAllow"] = true;
    record["bGuestAllow"] = true;
    record["bAuditAllow"] = false;
    theApp.PubMsg("AllowRecord", 0, 0, record);
    ASSERT_TRUE(WaitUntil([&] {
        return CRightsManager::GetInstance()->Find("AllowRecord")->value["bGuestAllow"].AsBool();
    }));
    auto late = Peer("Late");
    EXPECT_TRUE(late->MsgList()["AllowRecord"]["body"]["bGuestAllow"].AsBool());
    EXPECT_TRUE(late->MsgList().HasKey("ChairmanChange"));

    // Hand-over to Bob; then Bob leaves: free mode, open room, no chair anywhere.
    m_dialog->HandOverChair(bob->Id());
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == bob->Id(); }));
    EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->IsChairman());
    EXPECT_EQ(User(ann)->GetUserType(), 0);
    bob->Call("Remote_PubMsg", CallParameters({RelayedItem("LockRoom", 0)}));
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_bRoomLocked; })) << "the new chairman locks";
    const uint32_t bobId = bob->Id();
    bob.reset();
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == 0; })) << "the chair stayed with a leaver";
    EXPECT_FALSE(m_dialog->m_Session.m_bRoomLocked);
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanMode, 0);
    EXPECT_EQ(User(bobId), nullptr);
    EXPECT_EQ(User(carl->Id())->GetPublishedAudio(), 1) << "Bob's slot went to the waiting Carl";
    auto later = Peer("Later");
    EXPECT_FALSE(later->MsgList().HasKey("ChairmanChange"));
    EXPECT_FALSE(later->MsgList().HasKey("LockRoom"));
}

} // namespace
