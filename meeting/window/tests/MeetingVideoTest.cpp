// Watching cameras in the meeting window against meetingd's web service and
// the recording media client: the requests from the user list, the chairman's
// synchronised video, the live user, the cycle, the still picture and the
// remote device gate.

#include "CBottomDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoDlg.h"
#include "CMyVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "CVideoSetingDlg.h"
#include "LanguageTexts.h"
#include "MediaWindowBridge.h"
#include "MenuTemplate.h"
#include "MeetingMessages.h"
#include "ShellFolders.h"
#include "TopBarMenus.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The defaults give an ordinary participant with a closed camera. Status 0 means no camera, 1 one
// that can be watched and 2 one that is open here; role 1 is used for the chairman and 2 for an
// audit participant.
AMFVariant PeerWithVideo(uint32_t id, const char* name, int videoStatus = 1, int role = 0)
{
    AMFVariant peer = AMFVariant::MakeObject();
    peer["m_MeetBuddyID"] = id;
    peer["m_NickName"] = name;
    peer["m_EnablePresence"] = true;
    peer["m_VideoStatus"] = videoStatus;
    peer["m_UserType"] = role;
    return peer;
}

// No server relays these items, so the sender that the window checks them against is written in
// here. The id is the name; tests that keep several items of one name set another. An associated
// user of 0 leaves the key out altogether.
AMFVariant BusItem(const char* name, uint32_t sender, uint32_t associated, const AMFVariant& body)
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = name;
    item["toID"] = 0;
    item["senderID"] = sender;
    if (associated != 0)
        item["associatedUserID"] = associated;
    item["body"] = body;
    return item;
}

AMFVariant VideoBody(uint32_t user, int camera)
{
    AMFVariant body = AMFVariant::MakeObject();
    body["userID"] = user;
    body["videoID"] = camera;
    return body;
}

// The relayed calls of that client function: (target, camera).
std::vector<std::pair<uint32_t, int>> Relayed(const char* function)
{
    std::vector<std::pair<uint32_t, int>> relayed;
    for (const MediaCall& call : TestMediaClient().ServerCalls("ServerFunc_CallClientFunc")) {
        // Parameter 1 holds the relayed function, 2 the target and 3 the camera. Watch and unwatch
        // calls share one server function, so the name has to be compared to tell them apart.
        if (call.Parameters()[1u].AsString() == function)
            relayed.emplace_back(call.Parameters()[2u].AsUInt(), call.Parameters()[3u].AsInt());
    }
    return relayed;
}

// The users whose camera the window played, in order.
std::vector<int> PlayedUsers()
{
    std::vector<int> users;
    // Our own camera never shows up here, because it is opened as a local preview and not played.
    for (const MediaCall& call : TestMediaClient().Calls()) {
        if (call.operation == "PlayVideo")
            users.push_back(call.arguments[0u].AsInt());
    }
    return users;
}

// Counts since the last ClearCalls, which is why most tests clear the record just before the step
// they look at.
size_t CountOperation(const std::string& name)
{
    const std::vector<std::string> operations = TestMediaClient().Operations();
    return static_cast<size_t>(std::count(operations.begin(), operations.end(), name));
}

// The media client only records what the window asks of it. Presence, items and the end of a
// stream are therefore fed in by the test, which makes each step repeatable and lets the checks
// follow without waiting for real streams.
class MeetingVideoTest : public MeetingdSuiteTest
{
protected:
    // The id the window is admitted under. The peers use 12 and up, so a call aimed at ourselves
    // is easy to tell.
    static constexpr uint32_t kOwn = 11;

    void SetUp() override
    {
        ASSERT_TRUE(PrepareMeeting());
        SetNoMeetingExtras();
        // The cycle position is global and would carry over from an earlier test, starting the
        // walk at another row.
        g_nVideoCyclePos = 0;
    }

    void TearDown() override
    {
        // The window is destroyed first and the client's queue emptied afterwards, so nothing
        // still waiting is left over for the next test.
        m_dialog.reset();
        WaitUntilClientDelivered();
    }

    // Opens the window and admits it as 11 with `others`.
    void OpenAdmitted(const std::vector<AMFVariant>& others)
    {
        m_dialog = ShowMeetingWindow();
        // Admission can only be fed in once the window has asked for its connection, so the order
        // of these steps is fixed.
        ASSERT_TRUE(WaitForConnect());
        ASSERT_TRUE(ReceivePresence(kOwn, others));
        ASSERT_EQ(theApp.GetLocalUserID(), kOwn);
        // Set after the admission and relied on by the gate test, where four tiles fill the limit
        // and a fifth is refused.
        m_dialog->m_Session.m_Join.m_nMaxOpenVideoNum = 4;
    }

    // Returns once the client has delivered the call, so a test can check its effect on the next
    // line without polling.
    void Post(const char* function, const AMFVariant& parameter)
    {
        TestMediaClient().PostInvoke(function, CallParameters({parameter}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    }

    // Goes through the user list's signal and so takes the same way as a click there. Action 1
    // opens the camera and 2 closes it.
    void Request(uint32_t user, int camera, int action)
    {
        m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(user, static_cast<uint32_t>(camera), static_cast<uint32_t>(action));
    }

    int Tiles() const { return m_dialog->m_Panels.m_pVideoPanelDlg->GetVideoCount(); }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
};

TEST_F(MeetingVideoTest, WatchFromTheListPlaysAndAsksTheOwnerStopTellsHimAndTheRefreshRemovesTheTile)
{
    OpenAdmitted({PeerWithVideo(12, "Bob")});
    // The media client got the window its refresh messages go to.
    const std::vector<MediaCall> inits = [] {
        std::vector<MediaCall> found;
        for (const MediaCall& call : TestMediaClient().Calls())
            if (call.operation == "InitMedia")
                found.push_back(call);
        return found;
    }();
    ASSERT_NE(m_dialog->m_Video.MediaWindow(), nullptr);
    TestMediaClient().ClearCalls();

    Request(12, 0, 1);
    EXPECT_EQ(Tiles(), 1);
    // Two things happen for a remote camera: the stream is played here, and its owner is asked to
    // send. Either one alone would leave an empty tile.
    EXPECT_EQ(Relayed("ClientFunc_WatchBuddyVideo"), (std::vector<std::pair<uint32_t, int>>{{12, 0}}));
    EXPECT_EQ(PlayedUsers(), std::vector<int>{12});
    EXPECT_EQ(CParticipantManager::GetInstance()->FindUser(12)->GetVideoStatus(0), 2);
    Request(12, 0, 1); // the same pair again keeps its one tile
    EXPECT_EQ(Tiles(), 1);

    Request(12, 0, 2);
    EXPECT_EQ(CountOperation("StopVideo"), 1u);
    EXPECT_EQ(Relayed("ClientFunc_UnWatchBuddyVideo"), (std::vector<std::pair<uint32_t, int>>{{12, 0}}));
    // Stopping is asynchronous. The tile goes only with the client's refresh message, which the
    // test posts itself.
    EXPECT_EQ(Tiles(), 1) << "the tile waits for the refresh";
    // As the media client posts it once the play has ended.
    m_dialog->m_Video.MediaWindow()->PostWindowMessage(WM_VIDEO_WND_REFRESH, 12, 0);
    ASSERT_TRUE(WaitUntil([&] { return Tiles() == 0; }));

    // Our own camera is a local preview, never a call, and closes at once.
    TestMediaClient().ClearCalls();
    Request(kOwn, 0, 1);
    EXPECT_EQ(CountOperation("StartLocalPreview"), 1u);
    Request(kOwn, 0, 2);
    EXPECT_EQ(CountOperation("StopLocalPreview"), 1u);
    // Nobody else takes part in our own preview, so neither opening nor closing it may send a
    // relayed call. No refresh is awaited either, so the tile is gone at once.
    EXPECT_TRUE(TestMediaClient().ServerCalls("ServerFunc_CallClientFunc").empty());
    EXPECT_EQ(Tiles(), 0);
}

TEST_F(MeetingVideoTest, TheVideoPanelsCloseAndAdjustButtonsReachTheVideoObject)
{
    OpenAdmitted({PeerWithVideo(12, "Bob")});
    Request(12, 0, 1);
    TestMediaClient().ClearCalls();
    CVideoPanelDlg& panel = *m_dialog->m_Panels.m_pVideoPanelDlg;

    panel.m_sigCloseVideo.Emit(0, 0); // a tile of nobody
    EXPECT_EQ(CountOperation("StopVideo"), 0u);
    panel.m_sigCloseVideo.Emit(12, 0);
    EXPECT_EQ(CountOperation("StopVideo"), 1u);
    EXPECT_EQ(Relayed("ClientFunc_UnWatchBuddyVideo"), (std::vector<std::pair<uint32_t, int>>{{12, 0}}));

    // A reference to the member, not a copy: it is null here and shows the dialog once the button
    // has made it.
    const std::shared_ptr<CVideoSetingDlg>& adjust = m_dialog->m_Video.m_Devices.m_pVideoSetingDlg;
    EXPECT_EQ(adjust, nullptr) << "made at its first use";
    panel.m_sigVideoSettings.Emit();
    ASSERT_NE(adjust, nullptr);
    EXPECT_TRUE(adjust->isVisible());
}

TEST_F(MeetingVideoTest, RequestsAreRefusedOrLimitedInTheGatesOrder)
{
    // One row per gate. The expected tiles and watch calls include those of the cameras opened
    // beforehand, so four tiles after a refused fifth mean that nothing was added.
    struct Case
    {
        const char* name;
        int addressRole;   // 2 audit
        bool syncMode;
        int openFirst;     // tiles opened before the request
        int action;
        const QString* box; // the message box's text, null for none
        int tilesAfter;
        size_t watchCalls;
    };
    const Case cases[] = {
        {"fifth at limit 4", 0, false, 4, 1, &g_MAV_tooMuchPeople, 4, 4},
        {"stop at the limit", 0, false, 4, 2, nullptr, 4, 4},
        {"audit: silent", 2, false, 0, 1, nullptr, 0, 0},
        {"attendee in sync mode", 0, true, 0, 1, &g_SyscVideoModeAlert, 0, 0},
    };
    // Every row gets a new window and a cleared client; otherwise the tiles and recorded calls of
    // one row would count in the next.
    for (const Case& c : cases) {
        OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Cy"), PeerWithVideo(14, "Di"), PeerWithVideo(15, "Ed"), PeerWithVideo(16, "Flo")});
        for (int i = 0; i < c.openFirst; ++i)
            Request(static_cast<uint32_t>(12 + i), 0, 1);
        // The role and the mode are set only after the first cameras are open, since the gates
        // under test would refuse those as well.
        m_dialog->m_Session.m_nAddressRole = c.addressRole;
        m_dialog->m_Session.m_bSyncVideoMode = c.syncMode;
        // Made after the first requests, so it holds only the boxes that the tested request brings
        // up.
        MessageBoxRecorder boxes;
        // A stop is aimed at 12, which is open; an open request at 16, which none of the rows has
        // opened before.
        const uint32_t target = c.action == 2 ? 12 : 16;
        Request(target, 0, c.action);
        ASSERT_EQ(boxes.Boxes().size(), c.box ? 1 : 0) << c.name;
        if (c.box)
            EXPECT_TRUE(boxes.Boxes().front().endsWith(QLatin1Char('|') + *c.box)) << c.name;
        // The stop leaves all four tiles standing, because no refresh message is posted here.
        EXPECT_EQ(Tiles(), c.tilesAfter) << c.name;
        EXPECT_EQ(Relayed("ClientFunc_WatchBuddyVideo").size(), c.watchCalls) << c.name;
        if (c.action == 2)
            EXPECT_EQ(Relayed("ClientFunc_UnWatchBuddyVideo").size(), 1u) << c.name;
        m_dialog.reset();
        WaitUntilClientDelivered();
        ResetTestMediaClient();
    }
}

// The items are obeyed only when their sender is the current chairman. The test runs the mode from
// start to end and sends an item from another participant in between, both for the mode and for a
// watch.
TEST_F(MeetingVideoTest, ChairmansSyncModeOpensHisCamerasOnlyAndClosesWhatWasOpen)
{
    OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Cy"), PeerWithVideo(20, "Chair", 1, 1)});
    m_dialog->m_Session.m_nChairmanID = 20;
    Request(12, 0, 1);
    // We publish for a watcher; the mode must take that back.
    Post("ClientFunc_WatchBuddyVideo", AMFVariant(13));
    TestMediaClient().ClearCalls();
    // The count before is kept because notices from joining may already be in the chat.
    const int noticesBefore = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices().size();

    // A non-chairman's live item changes nothing.
    Post("Remote_PubMsg", BusItem("SyncVideoMode", 12, 0, AMFVariant(true)));
    EXPECT_FALSE(m_dialog->m_Session.m_bSyncVideoMode);

    Post("Remote_PubMsg", BusItem("SyncVideoMode", 20, 0, AMFVariant(true)));
    Post("Remote_PubMsg", BusItem("SyncVideoMode", 20, 0, AMFVariant(true))); // the same again
    EXPECT_TRUE(m_dialog->m_Session.m_bSyncVideoMode);
    // The item's body chooses between automatic (true) and manual (false); the menu's check marks
    // below follow it.
    EXPECT_TRUE(m_dialog->m_Session.m_bSyncVideoAuto);
    EXPECT_TRUE(theApp.m_bSyncVideoMode);
    // The open video stopped and its owner was told; our stream went off air.
    EXPECT_EQ(Relayed("ClientFunc_UnWatchBuddyVideo"), (std::vector<std::pair<uint32_t, int>>{{12, 0}}));
    EXPECT_EQ(CountOperation("UnpublishVideo"), 1u);
    // The watcher is forgotten along with the stream. If the count stayed at 1, the next watcher
    // would make it 2 and would not put the camera on air.
    EXPECT_EQ(CParticipantManager::GetInstance()->GetLocalUser()->GetVideoWatcherCount(0), 0);
    const QStringList notices = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices();
    // The mode item came twice, yet one notice was added: a repeat of the current state has no
    // effect.
    EXPECT_EQ(notices.size() - noticesBefore, 1);
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [](const QString& n) { return n.contains(g_MRC_synchronizeVideo); }), 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_MRC_synchronizeVideo);
    QMenu* chairMenu = m_dialog->m_Panels.m_pTopDlg->Menu(TopBarMenus::IDR_CHAIRMAN);
    EXPECT_TRUE(IsMenuItemChecked(chairMenu, TopBarMenus::ID_SYNC_AUTO));
    EXPECT_FALSE(IsMenuItemChecked(chairMenu, TopBarMenus::ID_SYNC_MANUAL));

    // The chairman's watches: those cameras open, without calls of ours.
    TestMediaClient().ClearCalls();
    AMFVariant watch12 = BusItem("SyncWatchVideo", 20, 12, VideoBody(12, 0));
    AMFVariant watch13 = BusItem("SyncWatchVideo", 20, 13, VideoBody(13, 0));
    // Equal to `watch12` except for the sender, so the sender alone decides that it is ignored.
    AMFVariant forged = BusItem("SyncWatchVideo", 12, 12, VideoBody(12, 0));
    Post("Remote_PubMsg", forged);
    EXPECT_TRUE(PlayedUsers().empty()) << "a non-chairman's watch item is ignored";
    Post("Remote_PubMsg", watch12);
    Post("Remote_PubMsg", watch13);
    EXPECT_EQ(PlayedUsers(), (std::vector<int>{12, 13}));
    // In this mode the chairman's side sees to it that the owners publish. If every participant
    // asked as well, each owner would be called once per viewer.
    EXPECT_TRUE(Relayed("ClientFunc_WatchBuddyVideo").empty());

    EXPECT_EQ(m_dialog->m_Session.m_SyncWatchList.size(), 2u);

    // The chairman drops one: it stops here too.
    Post("Remote_DelMsg", watch13);
    // Back from 2 to 1: the camera is closed here but can still be watched.
    EXPECT_EQ(CParticipantManager::GetInstance()->FindUser(13)->GetVideoStatus(0), 1);
    ASSERT_EQ(m_dialog->m_Session.m_SyncWatchList.size(), 1u);
    EXPECT_EQ(m_dialog->m_Session.m_SyncWatchList[0]["userID"].AsUInt(), 12u);

    // Mode off: the other notice, once, both ways; the bar's checks go.
    Post("Remote_DelMsg", BusItem("SyncVideoMode", 20, 0, AMFVariant(0)));
    EXPECT_FALSE(m_dialog->m_Session.m_bSyncVideoMode);
    const QStringList after = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const QString& n) { return n.contains(g_MRC_cancelSynchronizeVideo); }), 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_MRC_cancelSynchronizeVideo);
    EXPECT_FALSE(IsMenuItemChecked(chairMenu, TopBarMenus::ID_SYNC_AUTO));
    EXPECT_FALSE(IsMenuItemChecked(chairMenu, TopBarMenus::ID_SYNC_MANUAL));
}

// The chairman's window acts on its own command at once and later gets the same item back from the
// server. The returning item must find the state already reached and show nothing more, both for
// starting and for ending the mode.
TEST_F(MeetingVideoTest, ChairmansOwnCommandShowsEachNoticeOnce)
{
    OpenAdmitted({PeerWithVideo(12, "Bob")});
    m_dialog->m_Session.m_nChairmanID = kOwn;
    auto count = [&](const QString& text) {
        const QStringList notices = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices();
        return std::count_if(notices.begin(), notices.end(), [&](const QString& n) { return n.contains(text); });
    };
    // The first value switches the mode on or off, the second chooses automatic or manual.
    m_dialog->m_Panels.m_pTopDlg->m_sigSyncVideoMode.Emit(true, false);
    // meetingd sends the item back to its publisher.
    Post("Remote_PubMsg", BusItem("SyncVideoMode", kOwn, 0, AMFVariant(false)));
    EXPECT_EQ(count(g_MRC_synchronizeVideo), 1);
    EXPECT_TRUE(IsMenuItemChecked(m_dialog->m_Panels.m_pTopDlg->Menu(TopBarMenus::IDR_CHAIRMAN), TopBarMenus::ID_SYNC_MANUAL));
    m_dialog->m_Panels.m_pTopDlg->m_sigSyncVideoMode.Emit(false, false);
    Post("Remote_DelMsg", BusItem("SyncVideoMode", kOwn, 0, AMFVariant(0)));
    EXPECT_EQ(count(g_MRC_cancelSynchronizeVideo), 1);
}

// In the mode, a chairman's request to watch is published as an item, which comes back to him.
// Were that echo handled like a new request, it would be published again and return again without
// end, so the count of sent items must stay at one.
TEST_F(MeetingVideoTest, TheChairmansWatchItemsComeBackWithoutBeingSentAgain)
{
    OpenAdmitted({PeerWithVideo(12, "Bob")});
    m_dialog->m_Session.m_nChairmanID = kOwn;
    Post("Remote_PubMsg", BusItem("SyncVideoMode", kOwn, 0, AMFVariant(true)));
    TestMediaClient().ClearCalls();
    Request(12, 0, 1);
    const std::vector<AMFVariant> published = SentItems("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    // The echo is the very item that was sent, with the sender added as the server would add it.
    AMFVariant echo = published[0];
    echo["senderID"] = kOwn;
    Post("Remote_PubMsg", echo);
    EXPECT_EQ(SentItems("Remote_PubMsg").size(), 1u);
    EXPECT_EQ(Tiles(), 1);
    // The camera went into the list with the request, so its echo must not enter it a second time.
    EXPECT_EQ(m_dialog->m_Session.m_SyncWatchList.size(), 1u);

    Request(12, 0, 2);
    const std::vector<AMFVariant> deleted = SentItems("Remote_DelMsg");
    ASSERT_EQ(deleted.size(), 1u);
    echo = deleted[0];
    echo["senderID"] = kOwn;
    Post("Remote_DelMsg", echo);
    EXPECT_EQ(SentItems("Remote_DelMsg").size(), 1u) << "the deletion bounced back to meetingd";
    EXPECT_TRUE(m_dialog->m_Session.m_SyncWatchList.empty());
}

// User 30 is in nobody's presence list here. The window can know him only from the record inside
// the watch item, and without that record there would be no participant to open a camera for.
TEST_F(MeetingVideoTest, AnAuditParticipantLearnsTheWatchedUserFromTheItem)
{
    OpenAdmitted({PeerWithVideo(20, "Chair", 1, 1)});
    m_dialog->m_Session.m_nChairmanID = 20;
    m_dialog->m_Session.m_nAddressRole = 2;
    Post("Remote_PubMsg", BusItem("SyncVideoMode", 20, 0, AMFVariant(true)));
    TestMediaClient().ClearCalls();
    AMFVariant body = VideoBody(30, 0);
    body["userInfo"] = PeerWithVideo(30, "Zed");
    Post("Remote_PubMsg", BusItem("SyncWatchVideo", 20, 30, body));
    ASSERT_NE(CParticipantManager::GetInstance()->FindUser(30), nullptr) << "the item's user record was not taken";
    EXPECT_EQ(PlayedUsers(), std::vector<int>{30});
    ASSERT_EQ(m_dialog->m_Session.m_SyncWatchList.size(), 1u);
    // The user record is needed only to create the participant, so the list keeps just the user
    // and the camera.
    EXPECT_FALSE(m_dialog->m_Session.m_SyncWatchList[0].HasKey("userInfo"));
    EXPECT_EQ(m_dialog->m_Session.m_SyncWatchList[0]["videoID"].AsInt(), 0);
}

TEST_F(MeetingVideoTest, MainVideoIdTogglesTheMainWindowOnlyInSyncModeUnderChairmanControl)
{
    // In every row the sender is also made the chairman, so a refusal comes from the mode or from
    // the item being our own, never from an unknown sender.
    struct Case
    {
        const char* name;
        bool syncMode;
        int chairmanMode;
        uint32_t sender;
        bool mainAfterPublish;
    };
    const Case cases[] = {
        {"sync mode, chairman control", true, 1, 20, true},
        {"free mode", true, 0, 20, false},
        {"no sync mode", false, 1, 20, false},
        {"our own item coming back", true, 1, kOwn, false},
    };
    for (const Case& c : cases) {
        OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Cy"), PeerWithVideo(20, "Chair", 1, 1)});
        // Two tiles are open so that a change is visible: 13 has to move from the second place to
        // the first.
        Request(12, 0, 1);
        Request(13, 0, 1);
        m_dialog->m_Session.m_nChairmanID = c.sender;
        m_dialog->m_Session.m_bSyncVideoMode = c.syncMode;
        m_dialog->m_Session.m_nChairmanMode = c.chairmanMode;
        CVideoPanelDlg* panel = m_dialog->m_Panels.m_pVideoPanelDlg.get();
        Post("Remote_PubMsg", BusItem("MainVideoId", c.sender, 13, AMFVariant(0)));
        // The body is 0 in every row; the user to enlarge is taken from the associated user, here
        // 13.
        EXPECT_EQ(panel->IsMainVideoMode(), c.mainAfterPublish) << c.name;
        if (c.mainAfterPublish)
            EXPECT_EQ(panel->GetVideoAt(0), panel->FindVideo(13, 0)) << c.name;
        // The deletion toggles the same way.
        Post("Remote_DelMsg", BusItem("MainVideoId", c.sender, 13, AMFVariant(0)));
        // In the first row this switches the main window back off. In the others it was never on,
        // and the deletion must not switch it on.
        EXPECT_FALSE(panel->IsMainVideoMode()) << c.name;
        m_dialog.reset();
        WaitUntilClientDelivered();
        ResetTestMediaClient();
    }
}

// One button has two meanings, chosen by the product type: with 0 it adds or removes a camera on
// the chairman's watch list, with 1 it picks a single live user. Both are published for the whole
// meeting, and only while the synchronised mode is on.
TEST_F(MeetingVideoTest, LiveUserCommandPublishesTheWatchOrTheLiveUser)
{
    OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Cy")});
    m_dialog->m_Session.m_nChairmanID = kOwn;
    CVideoPanelDlg* panel = m_dialog->m_Panels.m_pVideoPanelDlg.get();
    // Outside synchronised mode nothing happens.
    TestMediaClient().ClearCalls();
    panel->m_sigLiveChange.Emit(true, 12, 0);
    EXPECT_TRUE(SentItems("Remote_PubMsg").empty());

    m_dialog->m_Session.m_bSyncVideoMode = true;
    theApp.m_nProductType = 0;
    panel->m_sigLiveChange.Emit(true, 12, 0);
    auto published = SentItems("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["name"].AsString(), "SyncWatchVideo");
    // Name, user and camera make up the id, so user 12's camera 0 gives "SyncWatchVideo12-0" and
    // several watches can be kept at once.
    EXPECT_EQ(published[0]["id"].AsString(), "SyncWatchVideo12-0");
    // Hanging on the mode's item ties the watch to the mode it belongs to.
    EXPECT_EQ(published[0]["associatedMsgID"].AsString(), "SyncVideoMode");
    // The published body carries the user's record for receivers who do not know him, while the
    // list kept here goes without it.
    EXPECT_EQ(published[0]["body"]["userInfo"]["m_MeetBuddyID"].AsUInt(), 12u);
    ASSERT_EQ(m_dialog->m_Session.m_SyncWatchList.size(), 1u);
    EXPECT_FALSE(m_dialog->m_Session.m_SyncWatchList[0].HasKey("userInfo"));
    panel->m_sigLiveChange.Emit(false, 12, 0);
    auto deleted = SentItems("Remote_DelMsg");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["id"].AsString(), "SyncWatchVideo12-0");
    EXPECT_TRUE(m_dialog->m_Session.m_SyncWatchList.empty());

    // Our own camera: everybody else watches it, so it goes on air; off takes it back.
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    TestMediaClient().ClearCalls();
    panel->m_sigLiveChange.Emit(true, static_cast<int>(kOwn), 0);
    // Two others are in the meeting, 12 and 13, and each counts as a watcher, so the count is 2
    // while the camera is published only once.
    EXPECT_EQ(local->GetVideoWatcherCount(0), 2);
    EXPECT_EQ(CountOperation("PublishVideo"), 1u);
    panel->m_sigLiveChange.Emit(false, static_cast<int>(kOwn), 0);
    // Switching off clears all the watchers together, which is what takes the stream down.
    EXPECT_EQ(local->GetVideoWatcherCount(0), 0);
    EXPECT_EQ(CountOperation("UnpublishVideo"), 1u);

    // The live product: one live user, chosen again he is gone.
    theApp.m_nProductType = 1;
    TestMediaClient().ClearCalls();
    panel->m_sigLiveChange.Emit(true, 13, 0);
    EXPECT_EQ(m_dialog->m_Session.m_nLiveUserID, 13u);
    published = SentItems("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["name"].AsString(), "LiveUserChange");
    // The same command for the current live user is a toggle: it clears him and deletes the item
    // instead of publishing it again.
    panel->m_sigLiveChange.Emit(true, 13, 0);
    EXPECT_EQ(m_dialog->m_Session.m_nLiveUserID, 0u);
    deleted = SentItems("Remote_DelMsg");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["name"].AsString(), "LiveUserChange");
    // The product type is global, so it is put back for the tests that follow.
    theApp.m_nProductType = 0;
}

TEST_F(MeetingVideoTest, LateJoinerOpensTheChairmansCamerasFromTheReplay)
{
    OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Cy"), PeerWithVideo(14, "Di"), PeerWithVideo(20, "Chair", 1, 1)});
    TestMediaClient().ClearCalls();
    // Kept by the server, sent by a chairman who may have left the chair since.
    AMFVariant replay = AMFVariant::MakeObject();
    AMFVariant mode = BusItem("SyncVideoMode", 20, 0, AMFVariant(true));
    mode["seq"] = 1;
    AMFVariant first = BusItem("SyncWatchVideo", 20, 12, VideoBody(12, 0));
    first["seq"] = 2;
    first["id"] = "SyncWatchVideo12-0";
    AMFVariant second = BusItem("SyncWatchVideo", 20, 14, VideoBody(14, 0));
    second["seq"] = 3;
    second["id"] = "SyncWatchVideo14-0";
    // The keys are out of order on purpose. Taken by key, camera 14 would come before the mode; by
    // `seq` the mode is first, then 12, then 14, which is the order expected below.
    replay["a"] = second;
    replay["b"] = mode;
    replay["c"] = first;
    Post("Remote_MsgList", replay);
    EXPECT_TRUE(m_dialog->m_Session.m_bSyncVideoMode);
    // Camera 13 stays closed, since no item names it. No chairman is set in this test either, so
    // the kept items are taken without comparing the sender.
    EXPECT_EQ(PlayedUsers(), (std::vector<int>{12, 14}));
    EXPECT_EQ(Tiles(), 2);
}

TEST_F(MeetingVideoTest, LiveUserChangeIgnoresTheSameUserAndItsDeletionClearsIt)
{
    OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(20, "Chair", 1, 1)});
    m_dialog->m_Session.m_nChairmanID = 20;
    AMFVariant body = AMFVariant::MakeObject();
    body["videoID"] = 0;
    Post("Remote_PubMsg", BusItem("LiveUserChange", 20, 12, body));
    EXPECT_EQ(m_dialog->m_Session.m_nLiveUserID, 12u);
    CParticipant* bob = CParticipantManager::GetInstance()->FindUser(12);
    EXPECT_TRUE(bob->IsLiveUser());

    // The current live user again: nothing changes, nothing is played.
    TestMediaClient().ClearCalls();
    // Clearing the flag by hand leaves a trace: if the repeated item were applied, the flag would
    // be true again.
    bob->SetLiveUser(false);
    Post("Remote_PubMsg", BusItem("LiveUserChange", 20, 12, body));
    EXPECT_FALSE(bob->IsLiveUser());
    EXPECT_TRUE(PlayedUsers().empty());
    bob->SetLiveUser(true);

    Post("Remote_DelMsg", BusItem("LiveUserChange", 20, 12, AMFVariant(0)));
    EXPECT_EQ(m_dialog->m_Session.m_nLiveUserID, 0u);
    EXPECT_FALSE(bob->IsLiveUser());
}

TEST_F(MeetingVideoTest, CycleOpensTheWalksRowsAndWraps)
{
    // Each entry of `steps` lists only the cameras newly played in that step, so it can be shorter
    // than the number shown.
    struct Case
    {
        const char* name;
        bool includeSelf;
        bool onlyOwnRow;
        std::vector<std::vector<int>> steps; // users played anew per step
    };
    const Case cases[] = {
        // Rows: own (no camera here), 12, 13 audit, 14 without camera, 15, 16.
        // A camera a step shows again stays open: 12 in the second step, 16
        // in the third are not played again.
        {"count 2 over five rows", false, false, {{12, 15}, {16}, {15}}},
        {"only the own row, excluded", false, true, {{}, {}}},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so the global position has to be reset for each row.
        g_nVideoCyclePos = 0;
        std::vector<AMFVariant> others;
        if (!c.onlyOwnRow)
            others = {PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Audit", 1, 2), PeerWithVideo(14, "NoCam", 0), PeerWithVideo(15, "Ed"), PeerWithVideo(16, "Flo")};
        OpenAdmitted(others);
        CParticipantManager::GetInstance()->GetLocalUser()->SetVideoStatus(1, 0);
        // Takes the place of the settings dialog: it fills in the choices and returns true, as if
        // they had been confirmed.
        m_dialog->m_Video.m_Cycle.m_chooseVideoCycle = [&](int& count, int& interval, bool& includeSelf) {
            count = 2;
            interval = 3600; // the test steps by hand
            includeSelf = c.includeSelf;
            return true;
        };
        // With 12, 15 and 16 usable and two per step, the walk shows 12 and 15, then 16 and 12,
        // then 15 and 16. Only what was not already open is played, which gives {12, 15}, {16} and
        // {15}.
        for (size_t step = 0; step < c.steps.size(); ++step) {
            TestMediaClient().ClearCalls();
            // Starting the cycle already performs its first step; the later ones are called
            // directly because the interval is far too long to run out.
            if (step == 0)
                m_dialog->m_Panels.m_pTopDlg->m_sigVideoCycle.Emit(false);
            else
                m_dialog->m_Video.m_Cycle.VideoCycleStep();
            EXPECT_EQ(PlayedUsers(), c.steps[step]) << c.name << " step " << step;
            EXPECT_EQ(CountOperation("StartLocalPreview"), 0u) << c.name;
        }
        EXPECT_TRUE(m_dialog->m_Session.m_bVideoCycle);
        m_dialog->m_Panels.m_pTopDlg->m_sigVideoCycle.Emit(true);
        EXPECT_FALSE(m_dialog->m_Session.m_bVideoCycle);
        m_dialog.reset();
        WaitUntilClientDelivered();
        ResetTestMediaClient();
    }
}

// With one camera per step and Bob the only candidate, every step shows him again. That is the
// case in which closing the old set before opening the new one would interrupt his stream for
// nothing.
TEST_F(MeetingVideoTest, TheRotationKeepsACameraItShowsAgainAndAClickAfterItOpensTheCamera)
{
    OpenAdmitted({PeerWithVideo(12, "Bob")});
    CParticipantManager::GetInstance()->GetLocalUser()->SetVideoStatus(1, 0);
    m_dialog->m_Video.m_Cycle.m_chooseVideoCycle = [](int& count, int& interval, bool& includeSelf) {
        count = 1;
        interval = 3600; // the test steps by hand
        includeSelf = false;
        return true;
    };
    CParticipant* bob = CParticipantManager::GetInstance()->FindUser(12);
    m_dialog->m_Panels.m_pTopDlg->m_sigVideoCycle.Emit(false);
    ASSERT_EQ(Tiles(), 1);
    ASSERT_EQ(bob->GetVideoStatus(0), 2);

    // The next step shows Bob again: his camera stays open. Closed and
    // opened at once, he was told to stop sending and to start again, and
    // the end of his stream took the new tile away.
    TestMediaClient().ClearCalls();
    m_dialog->m_Video.m_Cycle.VideoCycleStep();
    EXPECT_TRUE(Relayed("ClientFunc_UnWatchBuddyVideo").empty()) << "Bob was told to stop sending";
    EXPECT_EQ(CountOperation("StopVideo"), 0u);
    EXPECT_EQ(Tiles(), 1);
    EXPECT_EQ(bob->GetVideoStatus(0), 2);
    m_dialog->m_Panels.m_pTopDlg->m_sigVideoCycle.Emit(true);

    // His stream ends while he is watched (as the media client posts it): the
    // tile goes, and the camera no longer counts as watched.
    m_dialog->m_Video.MediaWindow()->PostWindowMessage(WM_VIDEO_WND_REFRESH, 12, 0);
    ASSERT_TRUE(WaitUntil([&] { return Tiles() == 0; }));
    // The status has to fall from 2 to 1 together with the tile, because the click further down
    // must find a camera that can be opened.
    EXPECT_EQ(bob->GetVideoStatus(0), 1);

    // The first click on his row opens his camera.
    CUserListDlg& list = *m_dialog->m_Panels.m_pUserListDlg;
    int row = -1;
    for (int i = 0; i < list.GetRowCount(); ++i) {
        // The row is looked up by participant, so the test does not depend on how the list is
        // sorted.
        if (list.GetRowParticipant(i) == 12)
            row = i;
    }
    ASSERT_GE(row, 0);
    TestMediaClient().ClearCalls();
    list.OnRowClicked(row);
    EXPECT_EQ(Tiles(), 1) << "the first click opened nothing";
    EXPECT_EQ(PlayedUsers(), std::vector<int>{12});
    EXPECT_EQ(bob->GetVideoStatus(0), 2);
}

TEST_F(MeetingVideoTest, StillPictureStopsTheStreamAndItsDeletionRestartsIt)
{
    OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Cy")});
    Request(12, 0, 1);
    TestMediaClient().ClearCalls();
    // Compared with a starting count, because other transfers may already be registered.
    const size_t transfersBefore = theApp.m_mapTransfers.size();

    auto picture = [](uint32_t sender, uint32_t owner, const char* url) {
        AMFVariant body = AMFVariant::MakeObject();
        body["m_FileUrl"] = url;
        return BusItem("ShowPicture", sender, owner, body);
    };
    // Hostile addresses, and a picture for somebody else: no transfer.
    for (const char* url : {"uploads/../../etc/passwd", "http://elsewhere/x.png", "//host/x.png", "uploads\\1001\\x.png",
                            "", "uploads/1001/..", "user@host/x.png"})
        Post("Remote_PubMsg", picture(12, 12, url));
    // Here the address is fine but 13 sends a picture for 12; only the owner may set his own.
    Post("Remote_PubMsg", picture(13, 12, "uploads/1001/bob.png"));
    EXPECT_EQ(theApp.m_mapTransfers.size(), transfersBefore);

    Post("Remote_PubMsg", picture(12, 12, "uploads/1001/bob.png"));
    ASSERT_EQ(theApp.m_mapTransfers.size(), transfersBefore + 1);
    // The transfer's id is not known to the test, so the entry is found by its kind, which is 4
    // for a participant's picture.
    const auto found = std::find_if(theApp.m_mapTransfers.begin(), theApp.m_mapTransfers.end(),
                                    [](const auto& entry) { return entry.second.m_nKind == 4; });
    ASSERT_NE(found, theApp.m_mapTransfers.end());
    const int transferId = found->first;
    EXPECT_NE(transferId, 12) << "one id space with the other transfers";
    EXPECT_EQ(found->second.m_nUserId, 12u);
    const QString path = found->second.m_strPath;
    // Built from the owner's id and the last part of the address, so two participants can both
    // have a "bob.png".
    EXPECT_EQ(path, PicturesFolder() + QStringLiteral("/12-bob.png"));

    // The download arrives.
    QDir().mkpath(PicturesFolder());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The test plays the downloader here, so the file must be in place before the finished message
    // is posted.
    ASSERT_TRUE(image.save(path, "PNG"));
    // The path travels as a heap string whose ownership goes to the window with the message.
    PostMessage(m_dialog.get(), WM_DOWNLOAD_FINISHED, static_cast<WPARAM>(transferId),
                reinterpret_cast<LPARAM>(new std::string(path.toStdString())));
    ASSERT_TRUE(WaitUntil([] { return CParticipantManager::GetInstance()->FindUser(12)->GetPictureName() != QString(); }));
    EXPECT_EQ(theApp.FindTransfer(transferId), nullptr);
    // The stream is stopped only once the picture is there, so the tile does not stand empty
    // during the download.
    EXPECT_EQ(CountOperation("StopVideo"), 1u);
    EXPECT_EQ(Relayed("ClientFunc_UnWatchBuddyVideo"), (std::vector<std::pair<uint32_t, int>>{{12, 0}}));
    CVideoDlg* tile = m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(12, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Picture().GetPicture(), path);

    // The item is withdrawn: the stream comes back into the same tile.
    TestMediaClient().ClearCalls();
    Post("Remote_DelMsg", picture(12, 12, "uploads/1001/bob.png"));
    EXPECT_EQ(PlayedUsers(), std::vector<int>{12});
    EXPECT_EQ(Relayed("ClientFunc_WatchBuddyVideo"), (std::vector<std::pair<uint32_t, int>>{{12, 0}}));
    // Same tile, new content: the picture is cleared and the stream played in the place it already
    // had.
    EXPECT_EQ(m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(12, 0), tile);
    EXPECT_TRUE(tile->Picture().GetPicture().isEmpty());
}

// A streamed tile goes when the stream's end is reported. A tile showing a picture has no stream
// to end, so it must be removed when its owner leaves, or it would stay for good.
TEST_F(MeetingVideoTest, ALeaversStillPictureLeavesWithHim)
{
    OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(13, "Cy")});
    Request(12, 0, 1);
    Request(13, 0, 1);
    QDir().mkpath(PicturesFolder());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = PicturesFolder() + QStringLiteral("/12-bob.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    m_dialog->m_Video.ApplyUserPicture(12, path);
    ASSERT_NE(m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(12, 0), nullptr);
    TestMediaClient().PostInvoke("ClientFunc_UserOut", CallParameters({AMFVariant(12)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(12, 0), nullptr);
    // Without a picture the tile is the stream's to take away.
    TestMediaClient().PostInvoke("ClientFunc_UserOut", CallParameters({AMFVariant(13)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_NE(m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(13, 0), nullptr);
}

TEST_F(MeetingVideoTest, TheOwnUploadedPictureIsPublishedUnderTheLocalId)
{
    OpenAdmitted({PeerWithVideo(12, "Bob")});
    TestMediaClient().ClearCalls();
    const int transferId = theApp.NextTransferID();
    theApp.AddTransfer(transferId, "/tmp/x/me.png", 0, 2, true, 0);
    // The upload's reply is a line parted by '|' whose first field is the file's address.
    PostMessage(m_dialog.get(), WM_UPLOAD_FINISHED, static_cast<WPARAM>(transferId),
                reinterpret_cast<LPARAM>(new std::string("uploads/1001/ab_me.png|5|me.png|")));
    ASSERT_TRUE(WaitUntil([] { return !SentItems("Remote_PubMsg").empty(); }));
    const AMFVariant item = SentItems("Remote_PubMsg").front();
    const uint32_t local = m_dialog->m_Session.LocalUserID();
    EXPECT_EQ(item["name"].AsString(), "ShowPicture");
    // The local id is part of the item id, so pictures of several participants do not replace one
    // another.
    EXPECT_EQ(item["id"].AsString(), "ShowPicture" + std::to_string(local));
    EXPECT_EQ(item["associatedUserID"].AsUInt(), local);
    // The announced address gets a leading slash that the reply did not have.
    EXPECT_EQ(item["body"]["m_FileUrl"].AsString(), "/uploads/1001/ab_me.png");
    EXPECT_TRUE(item["body"]["bShow"].AsBool());
    EXPECT_EQ(theApp.FindTransfer(transferId), nullptr);
    // A failed picture upload announces nothing.
    TestMediaClient().ClearCalls();
    const int failed = theApp.NextTransferID();
    theApp.AddTransfer(failed, "/tmp/x/me.png", 0, 2, true, 0);
    PostMessage(m_dialog.get(), WM_UPLOAD_FINISHED, static_cast<WPARAM>(failed), reinterpret_cast<LPARAM>(new std::string("false|me.png|")));
    // A failure sends nothing that could be waited for. The transfer disappearing shows that the
    // message was handled, and only then does an empty list of sent items mean something.
    ASSERT_TRUE(WaitUntil([failed] { return theApp.FindTransfer(failed) == nullptr; }));
    EXPECT_TRUE(SentItems("Remote_PubMsg").empty());
}

// The transfer worker's texts travel to the window on the heap. A window that
// closes before its queue reaches them must still free them: the instrumented
// build's leak check reports a text that nobody took.
TEST_F(MeetingVideoTest, TransferTextsPostedToAClosingWindowAreFreed)
{
    OpenAdmitted({});
    // Both calls only queue their messages. Destroying the window before the event loop runs makes
    // sure that neither has been handled, and running the loop afterwards shows that nothing is
    // delivered to the dead window.
    m_dialog->OnDownloadFinishedSignal(77, "uploads/1001/report.pdf");
    m_dialog->OnUploadFinishedSignal(78, "false|report.pdf|");
    m_dialog.reset();
    QCoreApplication::processEvents();
}

// Device settings may be read or changed only by the chairman. Participant 12 tries both while 20
// has the chair, so no setting may be applied and no answer sent back.
TEST_F(MeetingVideoTest, RemoteDeviceRequestsOnlyFromTheChairmanAndAnswersOnlyWhenAsked)
{
    OpenAdmitted({PeerWithVideo(12, "Bob"), PeerWithVideo(20, "Chair", 1, 1)});
    m_dialog->m_Session.m_nChairmanID = 20;
    TestMediaClient().ClearCalls();
    AMFVariant request = AMFVariant::MakeObject();
    request["cameraIndex"] = 0;
    request["videoSize"] = 3;
    TestMediaClient().PostInvoke("ClientFunc_SetAVProp", CallParameters({AMFVariant(12), request}));
    TestMediaClient().PostInvoke("ClientFunc_GetAVProp", CallParameters({AMFVariant(12)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(CountOperation("ApplyVideoSettings"), 0u);
    EXPECT_TRUE(Relayed("ClientFunc_GetAVPropACK").empty());

    // A report nobody asked for opens nothing; asked, it is taken once.
    TestMediaClient().PostInvoke("ClientFunc_GetAVPropACK", CallParameters({AMFVariant(12), AMFVariant::MakeObject()}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Video.m_Devices.m_pSetDlg, nullptr);
    // No question to 12 was noted, so the gate has nothing to match his answer against and turns
    // it down.
    EXPECT_TRUE(m_dialog->m_Session.m_AVPropGate.AcceptAnswer(12, AVPropGate::Clock::now()) == false);
}

// The record is not cleared after joining, so each count covers everything sent since the window
// opened: the audio and the video status are each reported once.
TEST_F(MeetingVideoTest, WithoutInputsTheAudioStatusZeroIsSentAndSpeakingGreyed)
{
    // The recording client has no devices: no microphone, no camera.
    OpenAdmitted({});
    const std::vector<MediaCall> sent = TestMediaClient().ServerCalls("ServerFunc_SetClientProperty");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Parameters()[1u].AsString(), "m_AudioStatus");
    EXPECT_EQ(sent[0].Parameters()[2u].AsInt(), 0);
    // With audio status 0 there is nothing to speak with, so the button is disabled and not just
    // without effect.
    QWidget* speak = m_dialog->m_Panels.m_pTopDlg->GetDlgItem(CTopDlg::IDC_SPEAK);
    ASSERT_NE(speak, nullptr);
    EXPECT_FALSE(speak->isEnabled());
    const std::vector<MediaCall> video = TestMediaClient().ServerCalls("ServerFunc_SetClientPropertyMulti");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].Parameters()[1u]["m_VideoStatus"].AsInt(), 0);
}

} // namespace
