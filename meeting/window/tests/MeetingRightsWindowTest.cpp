// The window's chair, floor and rights paths with the recording media client:
// what reaches the media client and the panels for bus items, live and forged.

#include "CAppShareAreaDlg.h"
#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"
#include "CTabCtrlEx.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "DataAreaController.h"
#include "MessageBox.h"
#include "ShareController.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds a bus item in the shape the window receives it, with the sender stamped in. Sender and
// subject are separate so that a test can let one participant act on another or forge an item.
// Without an id the name is used, so a room-wide item such as "LockRoom" has the same id when it
// is published and when it is withdrawn.
AMFVariant ItemFrom(const std::string& name, uint32_t sender, uint32_t subject = 0, const AMFVariant& body = AMFVariant(0),
                const std::string& id = {})
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = id.empty() ? name : id;
    item["senderID"] = sender;
    item["associatedUserID"] = subject;
    item["body"] = body;
    return item;
}

// Appends the subject to the name to form the id, so requests of different participants stay
// apart: "RequestSpeak" for subject 9 becomes "RequestSpeak9", whoever sends it. The force flag
// marks a grant rather than a plea, and the tests send it from the chairman and from others to see
// whose counts.
AMFVariant RequestFrom(const std::string& name, uint32_t sender, uint32_t subject, bool force)
{
    AMFVariant body = AMFVariant::MakeObject();
    body["force"] = force;
    body["status"] = 1;
    return ItemFrom(name, sender, subject, body, name + std::to_string(subject));
}

// Seats Ann, Bob and Carl in a window whose media client records what it is told. A test posts
// items as if they came from the server, waits for their delivery, then reads the session, the
// panels and the recorded calls. What the window sends is recorded but not echoed, so a test
// publishes the returning item itself.
class MeetingRightsWindowTest : public MeetingdSuiteTest
{
protected:
    static constexpr uint32_t kAnn = 7; // the local participant
    static constexpr uint32_t kBob = 8;
    static constexpr uint32_t kCarl = 9;

    // The window must be connected before the participants are seated. A failed assertion here
    // ends the setup, and gtest then skips the test body, so the tests may use m_dialog unchecked.
    void SetUp() override
    {
        ASSERT_TRUE(PrepareMeeting());
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect());
        SeatParticipants(*m_dialog, kAnn, {kBob, kCarl});
        // The limit is set in the join data and in the request queues, which are told it
        // separately; the floor tests count on two slots.
        m_dialog->m_Session.m_Join.m_nMaxSpeakerNum = 2;
        m_dialog->m_Session.m_RequestQueues.SetMaxSpeakerNum(2);
        // Comes last, so that calls recorded while connecting don't enter the counts the tests
        // check.
        ResetTestMediaClient();
    }

    // The window goes first and the wait follows, so deliveries still under way are finished
    // before the next test starts.
    void TearDown() override
    {
        m_dialog.reset();
        WaitUntilClientDelivered();
    }

    // Waits until the item is delivered, so a test can check the state on its next line without
    // polling. A failed wait marks the test as failed but leaves just this helper; the test body
    // runs on.
    void Publish(const AMFVariant& item)
    {
        TestMediaClient().PostInvoke("Remote_PubMsg", CallParameters({item}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    }
    // Takes the same route as Publish for a withdrawal. Callers build the item with the name and
    // subject they published, which gives it the same id.
    void Delete(const AMFVariant& item)
    {
        TestMediaClient().PostInvoke("Remote_DelMsg", CallParameters({item}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    }
    // The result is dereferenced unchecked in these tests, so ask only for participants who are
    // still seated.
    CParticipant* User(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id); }
    // Filters the recorded calls by operation name and keeps their order, so index 1 is the second
    // such call since the last reset. It isn't limited to audio: the share tests look up
    // "JoinAppShare" and "LeaveAppShare" with it.
    std::vector<MediaCall> Audio(const std::string& operation)
    {
        std::vector<MediaCall> calls;
        for (const MediaCall& call : TestMediaClient().Calls())
            if (call.operation == operation)
                calls.push_back(call);
        return calls;
    }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
};

// With two slots the order of the requests decides: Bob and Ann get the floor and Carl, third,
// waits. The window publishes the local participant's stream and plays those of the others, and
// the stream name is "liveA" followed by the participant's id.
TEST_F(MeetingRightsWindowTest, TheFloorPublishesTheOwnAudioAndPlaysTheOthers)
{
    Publish(RequestFrom("RequestSpeak", kBob, kBob, false));
    Publish(RequestFrom("RequestSpeak", kAnn, kAnn, false));
    Publish(RequestFrom("RequestSpeak", kCarl, kCarl, false));
    // One call for three requests: Ann's own audio is published instead of played, and Carl is
    // still waiting.
    ASSERT_EQ(Audio("PlayAudio").size(), 1u);
    EXPECT_EQ(Audio("PlayAudio")[0].arguments[0u].AsInt(), int(kBob));
    EXPECT_EQ(Audio("PlayAudio")[0].arguments[1u].AsString(), "liveA8");
    ASSERT_EQ(Audio("PublishAudio").size(), 1u);
    EXPECT_EQ(Audio("PublishAudio")[0].arguments[0u].AsString(), "liveA7");
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->SpeakState(), 1);
    // A published audio state of 2 means waiting for the floor, 1 means on it.
    EXPECT_EQ(User(kCarl)->GetPublishedAudio(), 2) << "two speakers at most";

    // Bob's withdrawal frees a slot, and Carl gets it within the same delivery without asking
    // again. The count of two below includes Bob's earlier call.
    Delete(RequestFrom("RequestSpeak", kBob, kBob, false));
    ASSERT_EQ(Audio("StopAudio").size(), 1u);
    EXPECT_EQ(Audio("StopAudio")[0].arguments[1u].AsString(), "liveA8");
    ASSERT_EQ(Audio("PlayAudio").size(), 2u) << "Carl moves up and is heard";
    EXPECT_EQ(Audio("PlayAudio")[1].arguments[1u].AsString(), "liveA9");
    Delete(RequestFrom("RequestSpeak", kAnn, kAnn, false));
    EXPECT_EQ(Audio("UnpublishAudio").size(), 1u);
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->SpeakState(), 0);
}

// The top bar's speak intent through the window (the bar greys its button
// until the state comes back: TopBarTest): a request, and while on the floor
// its withdrawal, both through the door.
TEST_F(MeetingRightsWindowTest, TheSpeakIntentAsksForTheFloorThenWithdraws)
{
    m_dialog->m_Panels.m_pTopDlg->m_sigSpeakRequest.Emit();
    const std::vector<MediaCall> published = TestMediaClient().ServerCalls("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    // The item is the second parameter of the server call, hence index 1.
    const AMFVariant& request = published[0].Parameters()[1u];
    EXPECT_EQ(request["name"].AsString(), "RequestSpeak");
    EXPECT_EQ(request["id"].AsString(), "RequestSpeak7");
    EXPECT_EQ(request["toID"].AsUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(request["senderID"].AsUInt(), kAnn);
    EXPECT_EQ(request["associatedUserID"].AsUInt(), kAnn);
    // An attendee just asks; force would claim a grant.
    EXPECT_FALSE(request["body"]["force"].AsBool());

    // The recorded request doesn't come back by itself, so the test plays the server's part. Once
    // the speak state is 1, the same signal means withdrawal.
    Publish(RequestFrom("RequestSpeak", kAnn, kAnn, false));
    ASSERT_EQ(m_dialog->m_Panels.m_pTopDlg->SpeakState(), 1);
    m_dialog->m_Panels.m_pTopDlg->m_sigSpeakRequest.Emit();
    const std::vector<MediaCall> deleted = TestMediaClient().ServerCalls("Remote_DelMsg");
    ASSERT_EQ(deleted.size(), 1u) << "on the floor: the intent withdraws";
    EXPECT_EQ(deleted[0].Parameters()[1u]["id"].AsString(), "RequestSpeak7");
    EXPECT_FALSE(deleted[0].Parameters()[1u]["body"].AsBool());
    // Still the one request from before: the second signal sent a delete and no further request.
    EXPECT_EQ(TestMediaClient().ServerCalls("Remote_PubMsg").size(), 1u);
}

// Bob must hold the chair before his lock and mode items count, because the window compares an
// item's sender with the current chairman.
TEST_F(MeetingRightsWindowTest, ChairModeAndLockFollowTheChairAndClearWhenTheChairmanLeaves)
{
    Publish(ItemFrom("ChairmanChange", kBob, kBob));
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanID, kBob);
    EXPECT_EQ(User(kBob)->GetUserType(), 1);
    Publish(ItemFrom("ChairmanChange", kBob, kBob)); // the same id again: nothing
    EXPECT_EQ(User(kBob)->GetUserType(), 1);

    Publish(ItemFrom("LockRoom", kCarl)); // forged
    EXPECT_FALSE(m_dialog->m_Session.m_bRoomLocked);
    Publish(ItemFrom("LockRoom", kBob));
    Publish(ItemFrom("ChairmanMode", kBob, 0, AMFVariant(true)));
    EXPECT_TRUE(m_dialog->m_Session.m_bRoomLocked);
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanMode, 1);
    // The mode is held in the session and in the application object, and both must follow the
    // item.
    EXPECT_EQ(theApp.m_nChairmanMode, 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->ChairmanModeCheck(), 1);

    // Under chairman control a request waits; a forged grant counts as a request.
    Publish(RequestFrom("RequestSpeak", kCarl, kCarl, true));
    // Sender and subject are both Carl, so his force flag is ignored and he waits at 2.
    EXPECT_EQ(User(kCarl)->GetPublishedAudio(), 2);
    // The same request for Carl, now sent by the chairman: force is honoured and the state goes
    // from 2 to 1.
    Publish(RequestFrom("RequestSpeak", kBob, kCarl, true));
    EXPECT_EQ(User(kCarl)->GetPublishedAudio(), 1) << "the chairman's grant";

    // Carl holds one of the two slots, so it is the chairman's mode and not the limit that keeps
    // Ann waiting.
    Publish(RequestFrom("RequestSpeak", kAnn, kAnn, false));
    EXPECT_EQ(User(kAnn)->GetPublishedAudio(), 2);
    TestMediaClient().PostInvoke("ClientFunc_UserOut", CallParameters({kBob}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanID, 0u);
    EXPECT_FALSE(m_dialog->m_Session.m_bRoomLocked);
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanMode, 0);
    // The chairman's leaving ends his mode, and the queue is looked at again: Carl and Ann
    // together make two speakers, which fits the limit.
    EXPECT_EQ(User(kAnn)->GetPublishedAudio(), 1) << "free mode grants the waiting request";
}

// Handing over the chair also moves control. The present holder's request is deleted in a call of
// its own, then the chair and the new chairman's requests go out in a single batch.
TEST_F(MeetingRightsWindowTest, HandOverSendsTheHoldersDeleteThenOneBatch)
{
    Publish(ItemFrom("ChairmanChange", kAnn, kAnn));
    ASSERT_TRUE(User(kAnn)->IsChairman());
    // No mode item is published here, so the session and the queues must both be set by hand;
    // otherwise Bob's requests below would be granted instead of waiting.
    m_dialog->m_Session.m_nChairmanMode = 1;
    m_dialog->m_Session.m_RequestQueues.SetChairmanMode(1);
    // Ann is chairman, so her forced request gives control to Carl at once, while Bob's own
    // unforced one stays at 2.
    Publish(RequestFrom("RequestControl", kAnn, kCarl, true));
    Publish(RequestFrom("RequestControl", kBob, kBob, false));
    Publish(RequestFrom("RequestSpeak", kBob, kBob, false));
    ASSERT_EQ(m_dialog->m_Session.m_nControlHolderID, kCarl);
    ASSERT_EQ(User(kBob)->GetControlStatus(), 2);
    // Drops the calls recorded so far, so the counts below cover the hand-over alone.
    ResetTestMediaClient();
    m_dialog->HandOverChair(kBob);
    const std::vector<MediaCall> deletes = TestMediaClient().ServerCalls("Remote_DelMsg");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].Parameters()[1u]["id"].AsString(), "RequestControl9");
    const std::vector<MediaCall> batches = TestMediaClient().ServerCalls("Remote_PubMsgMulti");
    ASSERT_EQ(batches.size(), 1u);
    const AMFVariant& batch = batches[0].Parameters()[1u];
    // The chair item comes first, followed by Bob's control and speak requests, whose ids end in
    // his 8.
    ASSERT_EQ(batch.MapSize(), 3u);
    EXPECT_EQ(batch[0u]["name"].AsString(), "ChairmanChange");
    EXPECT_EQ(batch[1u]["id"].AsString(), "RequestControl8");
    EXPECT_EQ(batch[2u]["id"].AsString(), "RequestSpeak8");
    // No participant has this id, so no second batch may go out.
    m_dialog->HandOverChair(4242);
    EXPECT_EQ(TestMediaClient().ServerCalls("Remote_PubMsgMulti").size(), 1u) << "nobody to hand to";
}

// Walks Ann through attendee, control holder, chairman and attendee again, and checks at each
// stage which buttons and rights the panels show.
TEST_F(MeetingRightsWindowTest, UpdatersFollowTheChairAndTheControlRight)
{
    m_dialog->m_Rights.ApplyAllRights();
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    EXPECT_TRUE(top.SpeakButtonEnabled());
    EXPECT_FALSE(top.RecordRight());
    EXPECT_FALSE(top.WordCastItemEnabled());
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->VoteOperateRight(), 0);
    EXPECT_TRUE(m_dialog->m_Panels.m_pExchangeAreaDlg->PublicChatEnabled());

    // Control lifts the attendee to the speaker column.
    Publish(RequestFrom("RequestControl", kAnn, kAnn, false));
    // Nobody chairs and the mode is free, so the unforced request is granted straight away.
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->ControlState(), 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->VoteOperateRight(), 1);
    EXPECT_FALSE(top.RecordRight());
    EXPECT_FALSE(top.VideoCycleItemEnabled());

    // A running rotation stops when the right goes; the chairman gets every right.
    m_dialog->m_Session.m_bVideoCycle = true;
    // The rotation is marked as running in the session and in the top bar, so that the update has
    // both to clear. Ann has control but not the rotation right.
    top.OnVideoCycleStarted();
    m_dialog->m_Rights.UpdateRotationRight();
    EXPECT_FALSE(m_dialog->m_Session.m_bVideoCycle);
    EXPECT_FALSE(top.VideoCycleShownRunning());
    Publish(ItemFrom("ChairmanChange", kAnn, kAnn));
    EXPECT_TRUE(top.IsChairman());
    EXPECT_TRUE(top.RecordRight());
    EXPECT_TRUE(top.WordCastItemEnabled());
    EXPECT_TRUE(top.VideoCycleItemEnabled());

    // The chairman changes a right: every client's table follows.
    AMFVariant body = AMFVariant::MakeObject();
    body["bSpeakerAllow"] = 1;
    body["bGuestAllow"] = 1;
    body["bAuditAllow"] = 0;
    Publish(ItemFrom("AllowWordCast", kAnn, 0, body));
    // Ann gives the chair to Bob. Her chairman's rights go, but the row she changed stays in the
    // table, so the attendee column keeps word cast enabled for her.
    Publish(ItemFrom("ChairmanChange", kAnn, kBob));
    EXPECT_FALSE(top.IsChairman());
    EXPECT_TRUE(top.WordCastItemEnabled()) << "the attendee column now allows it";
    EXPECT_FALSE(top.RecordRight());
    // The body carries no allow flags and the sender no longer has the chair; the item still being
    // enabled shows that the table kept its row.
    Publish(ItemFrom("AllowWordCast", kAnn, 0, AMFVariant::MakeObject())); // no longer the chairman's
    EXPECT_TRUE(top.WordCastItemEnabled());
}

// A share is viewed when its host and port match the configured sharing server, its sender holds
// control and it names that sender as sharer. Bad items come first, so the flag must stay false
// until the good one.
TEST_F(MeetingRightsWindowTest, SharesAreViewedOnlyOnTheSharingServerFromTheHolder)
{
    m_dialog->m_Session.m_Config.m_strVNCServerIP = "127.0.0.1";
    m_dialog->m_Session.m_Config.m_strVNCPort = "5900";
    // Bob must have control before any share item, or even the good one would be refused.
    Publish(RequestFrom("RequestControl", kBob, kBob, false));
    AMFVariant share = AMFVariant::MakeObject();
    share["m_host"] = "203.0.113.7";
    share["m_port"] = 5900;
    share["m_HostID"] = kBob;
    Publish(ItemFrom("StartAppShare", kBob, kBob, share));
    EXPECT_FALSE(m_dialog->m_Session.m_bAppShareActive) << "another host";
    share["m_host"] = "127.0.0.1";
    Publish(ItemFrom("StartAppShare", kCarl, kCarl, share));
    EXPECT_FALSE(m_dialog->m_Session.m_bAppShareActive) << "not the control holder";
    AMFVariant forged = share;
    forged["m_HostID"] = kCarl;
    Publish(ItemFrom("StartAppShare", kBob, kBob, forged));
    EXPECT_FALSE(m_dialog->m_Session.m_bAppShareActive) << "an item naming a sharer other than its sender";
    Publish(ItemFrom("StartAppShare", kBob, kBob, share));
    EXPECT_TRUE(m_dialog->m_Session.m_bAppShareActive);
    // The withdrawal carries the default body of 0; it needs no share details to end the viewing.
    Delete(ItemFrom("StartAppShare", kBob, kBob));
    EXPECT_FALSE(m_dialog->m_Session.m_bAppShareActive);
}

// The program's whiteboard stands first in the data area, so the sharing page
// has not been shown when a share is announced.
class MeetingShareWindowTest : public MeetingRightsWindowTest
{
protected:
    // The page maker must be in place before the base setup, which creates the window and with it
    // the data area's pages.
    void SetUp() override
    {
        DataAreaController::SetPageMaker([](const QString&, IWhiteboardOutbox&, std::function<void(const QString&)>) {
            DataAreaPages pages;
            pages.whiteboard = std::make_unique<QWidget>();
            return pages;
        });
        MeetingRightsWindowTest::SetUp();
    }
    // Runs in the reverse order of SetUp: the window is gone before the page maker is cleared. The
    // maker is set through a static call, so it would otherwise outlast this fixture and reach
    // later tests.
    void TearDown() override
    {
        MeetingRightsWindowTest::TearDown();
        DataAreaController::SetPageMaker(nullptr);
    }
};

// An announced share must bring its tab to the front, and the viewer must have a window to paint
// into and lie within the data area.
TEST_F(MeetingShareWindowTest, AShareAnnouncedWhileAnotherTabShowsIsPaintedInTheViewerInsideTheArea)
{
    m_dialog->m_Session.m_Config.m_strVNCServerIP = "127.0.0.1";
    m_dialog->m_Session.m_Config.m_strVNCPort = "5900";
    CDataDlg& area = *m_dialog->m_Panels.m_pDataDlg;
    // A precondition: if the sharing page already showed, the test could not tell that the
    // announcement brought it up.
    ASSERT_NE(area.TabPage(area.CurrentTab()), area.Page(DataPage::AppShare)) << "the sharing tab must not show first";
    Publish(RequestFrom("RequestControl", kBob, kBob, false));
    AMFVariant share = AMFVariant::MakeObject();
    share["m_host"] = "127.0.0.1";
    share["m_port"] = 5900;
    share["m_HostID"] = kBob;
    share["m_SessionID"] = "1001";
    share["m_ShareType"] = 1;
    Publish(ItemFrom("StartAppShare", kBob, kBob, share));

    const std::vector<MediaCall> joins = Audio("JoinAppShare");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_TRUE(joins[0].arguments[5u].AsBool()) << "the media client got no window to paint the share into";
    auto* page = qobject_cast<CAppShareAreaDlg*>(area.Page(DataPage::AppShare));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_ViewDlg.m_nHostID, kBob) << "the watched sharer, kept by the viewer";
    ASSERT_TRUE(page->isVisible());
    // The area and the viewer each have their own coordinates, so both rectangles are moved to
    // global ones before they are compared.
    const QRect areaRect(area.mapToGlobal(QPoint(0, 0)), area.size());
    const QRect viewRect(page->m_ViewDlg.mapToGlobal(QPoint(0, 0)), page->m_ViewDlg.size());
    EXPECT_TRUE(areaRect.contains(viewRect)) << "viewer " << viewRect.x() << "," << viewRect.y() << " "
                                             << viewRect.width() << "x" << viewRect.height() << " outside the area "
                                             << areaRect.x() << "," << areaRect.y() << " " << areaRect.width()
                                             << "x" << areaRect.height();
}

// The same withdrawal has two outcomes. A participant who was sharing stays on the sharing page,
// while one who was viewing is sent back to the first tab.
TEST_F(MeetingShareWindowTest, AWithdrawnShareTakesOnlyAViewerBackToTheFirstTab)
{
    m_dialog->m_Session.m_Config.m_strVNCServerIP = "127.0.0.1";
    m_dialog->m_Session.m_Config.m_strVNCPort = "5900";
    CDataDlg& area = *m_dialog->m_Panels.m_pDataDlg;
    auto* page = qobject_cast<CAppShareAreaDlg*>(area.Page(DataPage::AppShare));
    ASSERT_NE(page, nullptr);

    // The sharer stops on his sharing page; his own item's withdrawal comes
    // back and must not take him away from the page's idle Share button.
    m_dialog->m_pShareController->SetChooser([](ShareController::Choice& choice) {
        choice = {1, 0x400007, QStringLiteral("Editor")};
        return true;
    });
    area.TabControl()->setCurrentIndex(area.FindTab(page)); // as a click on the tab
    // Start, host report and stop are called by hand in the order a real share takes; the delete
    // that follows is Ann's own item coming back.
    m_dialog->m_pShareController->ToggleAppShare(true);
    m_dialog->m_pShareController->OnHostStarted();
    m_dialog->m_pShareController->ToggleAppShare(false);
    Delete(ItemFrom("StartAppShare", kAnn, kAnn));
    EXPECT_EQ(area.TabPage(area.CurrentTab()), page) << "the sharer was taken off his sharing page";
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(Audio("LeaveAppShare").empty()) << "nothing watched, nothing left";

    // A viewer whose share is withdrawn leaves it and goes back to the first tab.
    Publish(RequestFrom("RequestControl", kBob, kBob, false));
    AMFVariant share = AMFVariant::MakeObject();
    share["m_host"] = "127.0.0.1";
    share["m_port"] = 5900;
    share["m_HostID"] = kBob;
    share["m_SessionID"] = "1001";
    share["m_ShareType"] = 1;
    Publish(ItemFrom("StartAppShare", kBob, kBob, share));
    // Without the sharing tab in front here, finding tab 0 after the withdrawal would prove
    // nothing.
    ASSERT_EQ(area.TabPage(area.CurrentTab()), page);
    Delete(ItemFrom("StartAppShare", kBob, kBob));
    EXPECT_EQ(Audio("LeaveAppShare").size(), 1u);
    EXPECT_EQ(area.CurrentTab(), 0);
    // The viewer forgets the sharer: the host id goes from 8 back to 0.
    EXPECT_EQ(page->GetHostId(), 0u);
}

} // namespace

namespace {

// A vote counts only from the chairman or a vote operator: an attendee's
// "BeginBallot" neither marks a vote active nor asks for it, until the
// chairman lets attendees operate votes.
TEST_F(MeetingRightsWindowTest, ABallotCountsOnlyFromTheChairmanOrAVoteOperator)
{
    // Message boxes are answered with OK at once, so none can hold up the test. The previous
    // handler is kept because the setting reaches beyond this fixture.
    const MessageBoxHandler previous = SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
    // The vote state belongs to the application object, which outlives the window, so it is
    // cleared before the first check and again at the end.
    theApp.m_nVoteActive = 0;
    Publish(ItemFrom("ChairmanChange", kBob, kBob));
    const AMFVariant vote(5u);

    Publish(ItemFrom("BeginBallot", kCarl, 0, vote));
    EXPECT_EQ(theApp.m_nVoteActive, 0) << "an attendee without the right";
    Publish(ItemFrom("BeginBallot", kBob, 0, vote));
    EXPECT_EQ(theApp.m_nVoteActive, 1) << "the chairman";
    Delete(ItemFrom("BeginBallot", kCarl, 0, vote));
    EXPECT_EQ(theApp.m_nVoteActive, 1) << "nor may the attendee end it";
    Delete(ItemFrom("BeginBallot", kBob, 0, vote));
    EXPECT_EQ(theApp.m_nVoteActive, 0);

    AMFVariant guests = AMFVariant::MakeObject();
    // Carl is an attendee, so it is the guest flag that makes him a vote operator; the same item
    // he sent in vain before now counts.
    guests["bGuestAllow"] = true;
    Publish(ItemFrom("AllowOperateVote", kBob, 0, guests));
    Publish(ItemFrom("BeginBallot", kCarl, 0, vote));
    EXPECT_EQ(theApp.m_nVoteActive, 1) << "a vote operator";
    theApp.m_nVoteActive = 0;
    // The checks above use EXPECT and not ASSERT, so a failed one still lets the test get here and
    // put the handler back.
    SetMessageBoxHandler(previous);
}

} // namespace
