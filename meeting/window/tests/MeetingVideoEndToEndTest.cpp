// Watching with real streams: the meeting window offscreen on an in-process
// media client, peers made of the media client's library that publish the
// test pattern when asked, all in meeting 1001 of meetingd on free ports.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CMyVideoDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "CVideoDlg.h"
#include "CTopDlg.h"
#include "CVideoPanelDlg.h"
#include "CBottomDlg.h"
#include "CExchangeAreaDlg.h"
#include "HttpFileTransfer.h"
#include "LanguageTexts.h"
#include "ShellFolders.h"
#include "WebServiceCalls.h"
#include "WebServiceSession.h"
#include "MediaWindowBridge.h"
#include "MediaPeer.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Kind = SinkEvent::Kind;

// An empty id falls back to the name, so such an item exists once under that name. Items that must
// stand side by side, like one watch per camera, pass an id of their own. `dependsOn` names the
// item this one hangs on, as SyncVideoMode hangs on ChairmanChange.
AMFVariant BusItem(const std::string& name, uint32_t associated, const AMFVariant& body, const std::string& id = {},
                   uint32_t to = 0, const std::string& dependsOn = {})
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = id.empty() ? name : id;
    item["toID"] = to;
    item["associatedUserID"] = associated;
    item["body"] = body;
    item["associatedMsgID"] = dependsOn;
    return item;
}

// Frames keep reaching that window, or have stopped for good.
bool FramesArriveIn(MediaWindowBridge& bridge, uint64_t more = 3)
{
    // Counting starts from what the window has already shown, so earlier frames cannot satisfy the
    // check. With 40 presented and the default of 3, it waits for 43.
    const uint64_t start = bridge.FramesPresented();
    return WaitUntil([&] { return bridge.FramesPresented() >= start + more; }, 20000);
}

// Frames already under way may still arrive after a stream is stopped, so one comparison would not
// do. Each round notes the count and asks for 1.5 seconds without a new frame; a late frame only
// starts another round, until 20 seconds are over.
bool FramesStopIn(MediaWindowBridge& bridge)
{
    return WaitUntil([&] {
        const uint64_t seen = bridge.FramesPresented();
        return !WaitUntil([&] { return bridge.FramesPresented() > seen; }, 1500);
    }, 20000);
}

// The application's hook is a plain function pointer and cannot carry the fixture, so the client
// it must return is kept at file level.
RtmpMediaClient* g_pWindowClient = nullptr;

CRtmpClient* WindowClient()
{
    return g_pWindowClient;
}

// The window and the peers are separate media clients on one meetingd. The peers do nothing by
// themselves when they are asked to publish or to stop: each test counts the request and then
// plays the owner's part by hand.
class MeetingVideoEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWindowTestApplication();
        ASSERT_TRUE(m_meetingd.Start()) << m_meetingd.Output();
        m_client = std::make_unique<RtmpMediaClient>();
        g_pWindowClient = m_client.get();
        // The hook is swapped before any window exists, so the window picks up this fixture's
        // client. The old one is kept for TearDown.
        m_previous = theApp.m_pfnGetRtmpClient;
        theApp.m_pfnGetRtmpClient = &WindowClient;
        m_client->Initialize();
        SetMeetingApp(MeetingAddress(m_meetingd.HttpPort()));
        theApp.m_bMultiStream = false;
        // The peers connect to the media port directly, so it has to be known before the first
        // AddPeer, even in a test that opens the window last.
        m_mediaPort = MediaServerPort();
        ASSERT_NE(m_mediaPort, 0) << "no media port in the configuration";
    }

    void OpenWindow()
    {
        m_dialog = ShowMeetingWindow();
        // At least one row, not exactly one: peers may already be in the meeting when the window
        // joins, and the first row to appear is proof enough that it was admitted.
        ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pUserListDlg->GetRowCount() >= 1; })) << "never admitted";
        // No test here has more than two tiles open at once, so the limit of four never decides a
        // result.
        m_dialog->m_Session.m_Join.m_nMaxOpenVideoNum = 4;
    }

    // The media server's port as the meeting's configuration names it.
    uint16_t MediaServerPort()
    {
        WebServiceSession web;
        const auto reply = web.Call(WebBase(), *MakeWebServiceRequest(0, "Config", "GetConfig", AMFVariant("1001")), false, {});
        // std::stoi throws on an empty text. The leading "0" turns a missing port into 0, which
        // SetUp reports, and leaves a real one as it is: "01935" still reads as 1935.
        return reply && (*reply)["success"].AsBool()
                   ? static_cast<uint16_t>(std::stoi("0" + (*reply)["result"]["MediaServerPort"].AsString()))
                   : 0;
    }

    std::string WebBase() const
    {
        return "http://127.0.0.1:" + std::to_string(m_meetingd.HttpPort()) + "/amfphp/json.php";
    }

    // The peers leave first, then the window, and only then the media client they were watching
    // through. The hook is restored before the client is destroyed, so the application never holds
    // a way to a dead one.
    void TearDown() override
    {
        m_peers.clear();
        LeaveMeetingWindow(m_dialog);
        // Objects handed to deleteLater wait for an event loop that no longer runs here. Sending
        // the deferred deletions now makes them go while the media client still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_client->SetEventSink(nullptr);
        theApp.m_pfnGetRtmpClient = m_previous;
        m_client.reset();
        g_pWindowClient = nullptr;
    }

    // A session token ties the media connection to a web session; without one the peer joins
    // unbound. With the window open, this waits until the window knows the peer, since the tests
    // address him by id straight away. The checks are EXPECT because ASSERT cannot leave a
    // function that returns a value.
    MediaPeer& AddPeer(const char* nickname, const std::string& session = {})
    {
        m_peers.push_back(std::make_unique<MediaPeer>(m_mediaPort, nickname, "1001", session));
        // The vector holds pointers, so this reference stays good when later peers make it grow.
        // The tests keep several of them at once.
        MediaPeer& peer = *m_peers.back();
        EXPECT_TRUE(peer.Join());
        peer.InitCamera();
        if (m_dialog)
            EXPECT_TRUE(WaitUntil([&] { return CParticipantManager::GetInstance()->FindUser(peer.id) != nullptr; }));
        return peer;
    }

    // A peer in the chair: Meeting.RequestChairman with the meeting's chair
    // password in a web session of its own, then a self-claim from the media
    // connection naming that session.
    MediaPeer& AddChairman()
    {
        WebServiceSession web;
        AMFVariant request = AMFVariant::MakeObject();
        request["MeetingID"] = "1001";
        request["pwd"] = CTopDlg::HashPassword(QStringLiteral("chair123"));
        const auto granted = web.Call(WebBase(), *MakeWebServiceRequest(0, "Meeting", "RequestChairman", request), false, {});
        EXPECT_TRUE(granted && (*granted)["result"].AsInt() == 1) << "the chair password was refused";
        // The media connection has to name the very session that was granted the chair, so the
        // token comes from `web` and not from a new session.
        MediaPeer& chair = AddPeer("Chair", web.SessionToken());
        AMFVariant info = AMFVariant::MakeObject();
        info["m_MeetBuddyID"] = chair.id;
        info["m_NickName"] = "Chair";
        Publish(chair, BusItem("ChairmanChange", chair.id, info, "", 0xFFFFFFFFu));
        // The item coming back to the chair shows that meetingd took the claim. Everything he
        // publishes afterwards hangs on it, so nothing may be sent earlier.
        EXPECT_TRUE(chair.sink.WaitFor(Kind::Invoke, "Remote_PubMsg").has_value()) << "the claim was not kept";
        if (m_dialog)
            EXPECT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == chair.id; })) << "the window never saw the chair";
        return chair;
    }

    // The call's result is not looked at. A test must wait for the effect, at the window or at a
    // peer's sink, before it checks anything.
    static void Publish(MediaPeer& peer, const AMFVariant& item)
    {
        peer.client.Call("Remote_PubMsg", CallParameters({item}));
    }
    static void Delete(MediaPeer& peer, const AMFVariant& item)
    {
        peer.client.Call("Remote_DelMsg", CallParameters({item}));
    }
    // The body the chairman's client gives a watch or live-user item.
    static AMFVariant CameraBody(const MediaPeer& owner, const char* nickname)
    {
        AMFVariant body = AMFVariant::MakeObject();
        body["userID"] = owner.id;
        body["videoID"] = 0u;
        AMFVariant info = AMFVariant::MakeObject();
        info["m_MeetBuddyID"] = owner.id;
        info["m_NickName"] = nickname;
        body["userInfo"] = info;
        return body;
    }
    // The id joins the name, the owner's id and camera 0, so each owner has one item: owner 7
    // gives "SyncWatchVideo70". Deletions are built by the same call, which makes their id match
    // the published one.
    static AMFVariant SyncWatch(const MediaPeer& owner, const char* nickname)
    {
        return BusItem("SyncWatchVideo", owner.id, CameraBody(owner, nickname),
                       "SyncWatchVideo" + std::to_string(owner.id) + "0", 0, "SyncVideoMode");
    }

    // Null when that camera has no tile; several tests check for exactly that.
    CVideoDlg* Tile(const MediaPeer& owner) const
    {
        return m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(owner.id), 0);
    }
    int Tiles() const { return m_dialog->m_Panels.m_pVideoPanelDlg->GetVideoCount(); }
    // How many chat notices hold that text.
    long Notices(const QString& text) const
    {
        // Counting instead of searching lets a test see a notice that was shown twice.
        const QStringList notices = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices();
        return std::count_if(notices.begin(), notices.end(), [&](const QString& n) { return n.contains(text); });
    }

    static bool FramesArrive(CVideoDlg* tile, uint64_t more = 3)
    {
        return FramesArriveIn(*tile->Picture().Bridge(), more);
    }

    // Members are destroyed in reverse order, so meetingd outlives the client, the window and the
    // peers even if TearDown does not get to its end.
    TestMeetingd m_meetingd;
    uint16_t m_mediaPort = 0;
    std::unique_ptr<RtmpMediaClient> m_client;
    CRtmpClient* (*m_previous)() = nullptr;
    std::unique_ptr<CMeetingMainDlg> m_dialog;
    std::vector<std::unique_ptr<MediaPeer>> m_peers;
};

TEST_F(MeetingVideoEndToEndTest, WatchAsksTheOwnerWhosePublishedFramesReachTheTileAndStopRemovesIt)
{
    OpenWindow();
    MediaPeer& bob = AddPeer("Bob");
    // The third value is the action: 1 opens the camera, 2 closes it.
    m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(bob.id, 0u, 1u);
    // The tile is there as soon as the request is made, before the owner has published anything.
    ASSERT_EQ(m_dialog->m_Panels.m_pVideoPanelDlg->GetVideoCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return bob.Count("ClientFunc_WatchBuddyVideo") == 1; })) << "the owner was never asked";
    // The owner's side: publish on the first watcher.
    bob.client.PublishVideo(bob.Camera(), 0, 0);
    CVideoDlg* tile = m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(bob.id), 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(FramesArrive(tile)) << "no frames in the tile";

    m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(bob.id, 0u, 2u);
    // Telling the owner does not remove the tile. That needs the end of his stream, which the test
    // brings about by unpublishing for him.
    ASSERT_TRUE(WaitUntil([&] { return bob.Count("ClientFunc_UnWatchBuddyVideo") == 1; })) << "the owner was never told";
    bob.client.UnpublishVideo(bob.Camera(), 0, 0);
    // The media client's refresh takes the tile away.
    EXPECT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pVideoPanelDlg->GetVideoCount() == 0; })) << "the tile stayed";
}

TEST_F(MeetingVideoEndToEndTest, OurCameraIsPublishedForTheFirstWatcherOnlyAndUnpublishedAfterTheLast)
{
    OpenWindow();
    MediaPeer& bob = AddPeer("Bob");
    MediaPeer& cy = AddPeer("Cy");
    const uint32_t own = theApp.GetLocalUserID();
    // The stream name is "liveV", the user's id, a dash and the camera: user 7's first camera is
    // "liveV7-0".
    const std::string camera = "liveV" + std::to_string(own) + "-0";
    // A relayed call names the client function, the target and the camera. It reaches the window
    // the way another participant's request would.
    auto watch = [&](MediaPeer& peer, const char* function) {
        peer.client.Call("ServerFunc_CallClientFunc",
                         CallParameters({AMFVariant(function), AMFVariant(own), AMFVariant(0u)}));
    };
    auto statuses = [&](const char* code) { return bob.sink.Count(Kind::StreamStatus, code); };
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();

    watch(bob, "ClientFunc_WatchBuddyVideo");
    // The watcher count is what decides about publishing: going from 0 to 1 puts the camera on
    // air, and only the return to 0 takes it off.
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 1; }));
    // Bob plays it: frames come, so it is on air.
    auto window = std::make_unique<QWidget>();
    MediaWindowBridge bridge(window.get(), nullptr, &bob.client);
    bob.client.PlayVideo(static_cast<int>(own), camera, &bridge, 0, 0, false);
    ASSERT_TRUE(WaitUntil([&] { return bridge.FramesPresented() >= 3; }, 20000)) << "our camera never went on air";

    watch(cy, "ClientFunc_WatchBuddyVideo");
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 2; }));
    // Bob gives up his place as a watcher but goes on playing the stream. That keeps his bridge
    // usable as a probe for whether the camera is still on air.
    watch(bob, "ClientFunc_UnWatchBuddyVideo");
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 1; }));
    // Still on air for Cy.
    const uint64_t before = bridge.FramesPresented();
    // Counted from a fresh start after Bob's unwatch, so only frames sent while Cy was the single
    // watcher are accepted.
    EXPECT_TRUE(WaitUntil([&] { return bridge.FramesPresented() >= before + 3; }, 20000));
    EXPECT_EQ(statuses("NetConnection.UnPlayVideo.Success"), 0u);

    watch(cy, "ClientFunc_UnWatchBuddyVideo");
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 0; }));
    // Off air: no more frames reach Bob's window.
    EXPECT_TRUE(FramesStopIn(bridge)) << "still on air after the last unwatch";
    bob.client.StopVideo(static_cast<int>(own), camera, 0);
}

// The mode has to end both directions of video: what the window watches and what it sends. So the
// test first sets up one of each, Dan's tile here and our camera at Bob's, and proves with frames
// that both are running before the mode arrives.
TEST_F(MeetingVideoEndToEndTest, ChairmansSyncModeClosesEverythingThenOpensExactlyHisCameras)
{
    OpenWindow();
    MediaPeer& chair = AddChairman();
    MediaPeer& bob = AddPeer("Bob");
    MediaPeer& cy = AddPeer("Cy");
    MediaPeer& dan = AddPeer("Dan");
    const uint32_t own = theApp.GetLocalUserID();

    // Before: Dan's camera is open here and Bob plays ours.
    m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(dan.id, 0u, 1u);
    ASSERT_TRUE(WaitUntil([&] { return dan.Count("ClientFunc_WatchBuddyVideo") == 1; }));
    dan.client.PublishVideo(dan.Camera(), 0, 0);
    // Without this proof the later check that Dan's tile is gone could pass on a stream that never
    // started.
    ASSERT_TRUE(FramesArrive(Tile(dan)));
    bob.client.Call("ServerFunc_CallClientFunc",
                    CallParameters({AMFVariant("ClientFunc_WatchBuddyVideo"), AMFVariant(own), AMFVariant(0u)}));
    auto window = std::make_unique<QWidget>();
    MediaWindowBridge ours(window.get(), nullptr, &bob.client);
    bob.client.PlayVideo(static_cast<int>(own), "liveV" + std::to_string(own) + "-0", &ours, 0, 0, false);
    ASSERT_TRUE(FramesArriveIn(ours)) << "our camera never went on air";

    // The mode item hangs on ChairmanChange, so it belongs to the chair that AddChairman claimed.
    Publish(chair, BusItem("SyncVideoMode", 0, AMFVariant(true), "", 0, "ChairmanChange"));
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_bSyncVideoMode; })) << "the mode never came";
    EXPECT_TRUE(WaitUntil([&] { return dan.Count("ClientFunc_UnWatchBuddyVideo") == 1; })) << "Dan was never told";
    // Dan's client does not stop by itself, and the tile stays until his stream ends, so the test
    // unpublishes for him.
    dan.client.UnpublishVideo(dan.Camera(), 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return Tiles() == 0; })) << "Dan's tile stayed";
    EXPECT_TRUE(FramesStopIn(ours)) << "our camera stayed on air";
    // One notice exactly: the command must not be announced again by another path.
    EXPECT_EQ(Notices(g_MRC_synchronizeVideo), 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_MRC_synchronizeVideo);

    // The chairman opens Bob's and Cy's cameras; their owners publish.
    bob.client.StopVideo(static_cast<int>(own), "liveV" + std::to_string(own) + "-0", 0);
    Publish(chair, SyncWatch(bob, "Bob"));
    Publish(chair, SyncWatch(cy, "Cy"));
    bob.Publish();
    cy.Publish();
    // Both tiles are asked for by owner as well as by number, because two tiles could also be the
    // wrong two.
    ASSERT_TRUE(WaitUntil([&] { return Tiles() == 2 && Tile(bob) && Tile(cy); })) << Tiles() << " tiles";
    EXPECT_TRUE(FramesArrive(Tile(bob)));
    EXPECT_TRUE(FramesArrive(Tile(cy)));
    // Dan's camera was open before the mode. It must not return, since the chairman did not choose
    // it.
    EXPECT_EQ(Tile(dan), nullptr);
    // The list keeps what the chairman opened, without the user records.
    ASSERT_EQ(m_dialog->m_Session.m_SyncWatchList.size(), 2u);
    EXPECT_FALSE(m_dialog->m_Session.m_SyncWatchList[0].HasKey("userInfo"));

    // He closes Cy's again: the tile goes here too.
    Delete(chair, SyncWatch(cy, "Cy"));
    // Cy is still publishing here. The tile goes because the chairman's item is withdrawn, not
    // because the stream ended.
    EXPECT_TRUE(WaitUntil([&] { return Tile(cy) == nullptr; })) << "Cy's tile stayed";
    EXPECT_EQ(m_dialog->m_Session.m_SyncWatchList.size(), 1u);

    // Mode off: the notice, and what is open stays open.
    Delete(chair, BusItem("SyncVideoMode", 0, AMFVariant(0), "", 0, "ChairmanChange"));
    ASSERT_TRUE(WaitUntil([&] { return !m_dialog->m_Session.m_bSyncVideoMode; }));
    EXPECT_EQ(Notices(g_MRC_cancelSynchronizeVideo), 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_MRC_cancelSynchronizeVideo);
    // Ending the mode lifts the restriction only; Bob's tile, opened by the chairman, is left
    // alone.
    EXPECT_NE(Tile(bob), nullptr);
}

TEST_F(MeetingVideoEndToEndTest, LateJoinerOpensTheChairmansCamerasFromTheReplay)
{
    MediaPeer& chair = AddChairman();
    MediaPeer& bob = AddPeer("Bob");
    MediaPeer& cy = AddPeer("Cy");
    MediaPeer& dan = AddPeer("Dan");
    Publish(chair, BusItem("SyncVideoMode", 0, AMFVariant(true), "", 0, "ChairmanChange"));
    Publish(chair, SyncWatch(bob, "Bob"));
    Publish(chair, SyncWatch(dan, "Dan"));
    // Four items are expected back: the claim to the chair, the mode and the two watches. Waiting
    // for all of them before the window opens means it can learn them only from what meetingd has
    // kept.
    ASSERT_TRUE(chair.sink.WaitForCount(4, Kind::Invoke, "Remote_PubMsg")) << "the items were not kept";
    bob.Publish();
    // Cy publishes too although the chairman did not pick him, so exactly two tiles below shows
    // that the window follows the items and not the streams on offer.
    cy.Publish();
    dan.Publish();

    OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_bSyncVideoMode && Tiles() == 2; })) << Tiles() << " tiles";
    ASSERT_NE(Tile(bob), nullptr);
    ASSERT_NE(Tile(dan), nullptr);
    EXPECT_TRUE(FramesArrive(Tile(bob)));
    EXPECT_TRUE(FramesArrive(Tile(dan)));
    EXPECT_EQ(m_dialog->m_Session.m_nChairmanID, chair.id);
    // Nobody was asked to publish: the chairman's mode did that.
    EXPECT_EQ(bob.Count("ClientFunc_WatchBuddyVideo"), 0u);
}

TEST_F(MeetingVideoEndToEndTest, LiveUserTheSameAgainChangesNothingAndItsDeletionLeavesNone)
{
    OpenWindow();
    MediaPeer& chair = AddChairman();
    MediaPeer& bob = AddPeer("Bob");
    Publish(chair, BusItem("SyncVideoMode", 0, AMFVariant(true), "", 0, "ChairmanChange"));
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_bSyncVideoMode; }));
    // Published before the live item is sent, so the tile has a stream to play as soon as it
    // opens.
    bob.Publish();

    // No id is given, so it is the item's name. A later live user therefore takes the same place,
    // and the deletion below finds it by name alone.
    const AMFVariant live = BusItem("LiveUserChange", bob.id, CameraBody(bob, "Bob"));
    Publish(chair, live);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nLiveUserID == bob.id && Tile(bob); }));
    CVideoDlg* tile = Tile(bob);
    EXPECT_TRUE(FramesArrive(tile));
    CParticipant* user = CParticipantManager::GetInstance()->FindUser(bob.id);
    EXPECT_TRUE(user->IsLiveUser());

    // The same live user again: nothing changes (a marker on the record shows it stays untouched).
    int applied = 0;
    // "Nothing changed" gives no signal to wait for. This hook counts the live items that have
    // come through, so the checks below run after the repeat was handled and not before it
    // arrived.
    m_dialog->m_Session.m_onBusItem = [&](const AMFVariant& item, bool published, bool effect) {
        if (published && effect && item["name"].AsString() == "LiveUserChange")
            ++applied;
    };
    user->SetLiveUser(false);
    Publish(chair, live);
    ASSERT_TRUE(WaitUntil([&] { return applied == 1; })) << "the item never came back";
    EXPECT_FALSE(user->IsLiveUser());
    // The same tile object, not just an equal count: closing and opening again would also end at
    // one tile.
    EXPECT_EQ(Tile(bob), tile);
    EXPECT_EQ(Tiles(), 1);
    // The marker is taken back, so the record turning false further down can only come from the
    // deletion.
    user->SetLiveUser(true);

    Delete(chair, BusItem("LiveUserChange", bob.id, AMFVariant(0)));
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nLiveUserID == 0; })) << "the live user stayed";
    EXPECT_FALSE(user->IsLiveUser());
}

TEST_F(MeetingVideoEndToEndTest, UploadedPictureReplacesTheStreamAndItsDeletionBringsTheStreamBack)
{
    OpenWindow();
    // Bob's client: a web session from its calls, which its media connection names.
    WebServiceSession web;
    // The call is made for its session alone. Bob's media connection, his upload and his picture
    // item then all belong to that one session.
    ASSERT_TRUE(web.Call(WebBase(), *MakeWebServiceRequest(0, "Config", "GetConfig", AMFVariant("1001")), false, {}));
    MediaPeer& bob = AddPeer("Bob", web.SessionToken());
    m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(bob.id, 0u, 1u);
    ASSERT_TRUE(WaitUntil([&] { return bob.Count("ClientFunc_WatchBuddyVideo") == 1; }));
    bob.client.PublishVideo(bob.Camera(), 0, 0);
    CVideoDlg* tile = Tile(bob);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(FramesArrive(tile));

    // Bob uploads a picture to meetingd as the settings dialog does.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bob.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(source, "PNG"));
    AMFVariant fields = AMFVariant::MakeObject();
    fields["meetingid"] = "1001";
    // With the web session Bob's client holds from its calls.
    HttpFileTransfer::Options withSession;
    // The upload is a plain HTTP request, so the session travels as a cookie.
    withSession.cookie = std::string(WebServiceSession::kSessionCookieName) + "=" + web.SessionToken();
    std::string reply;
    ASSERT_TRUE(HttpFileTransfer::Upload("http://127.0.0.1:" + std::to_string(m_meetingd.HttpPort()) + "/upload",
                                         source.toStdString(), fields, withSession, {}, reply));
    // The reply's fields are parted by '|', and the first is the file's address on the server.
    // Checking its start also catches an error text in place of an address.
    const std::string url = reply.substr(0, reply.find('|'));
    ASSERT_EQ(url.rfind("uploads/1001/", 0), 0u) << reply;
    AMFVariant picture = AMFVariant::MakeObject();
    // The file id is the second field. For "uploads/1001/a.png|5|a.png|" the address is 18
    // characters long, so reading starts at 19, the next bar is at 20, and 20 - 18 - 1 leaves one
    // character, "5".
    picture["m_FileID"] = reply.substr(url.size() + 1, reply.find('|', url.size() + 1) - url.size() - 1);
    picture["m_FileUrl"] = url;
    picture["bShow"] = true;
    // The owner's id is part of the item id, so every participant can have one picture at a time
    // and withdraw just his own.
    const AMFVariant item = BusItem("ShowPicture", bob.id, picture, "ShowPicture" + std::to_string(bob.id));
    Publish(bob, item);

    // The stream stops, the owner is told, the downloaded picture shows.
    ASSERT_TRUE(WaitUntil([&] { return bob.Count("ClientFunc_UnWatchBuddyVideo") == 1; })) << "Bob was never told";
    ASSERT_TRUE(WaitUntil([&] { return !tile->Picture().GetPicture().isEmpty(); })) << "no picture shown";
    const QString local = tile->Picture().GetPicture();
    // The local name starts with the owner's id and a dash, which keeps pictures of the same name
    // from two participants apart.
    EXPECT_TRUE(local.startsWith(PicturesFolder() + QStringLiteral("/%1-").arg(bob.id))) << local.toStdString();
    QFile sent(source);
    QFile got(local);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly) && got.open(QIODevice::ReadOnly));
    // The whole path is covered here: uploaded by Bob, announced as an item, downloaded by the
    // window and stored unchanged.
    EXPECT_EQ(got.readAll(), sent.readAll()) << "not the uploaded bytes";
    bob.client.UnpublishVideo(bob.Camera(), 0, 0);
    EXPECT_TRUE(FramesStopIn(*tile->Picture().Bridge()));

    // Closed and watched again: the picture, and no call to Bob.
    m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(bob.id, 0u, 2u);
    ASSERT_TRUE(WaitUntil([&] { return Tile(bob) == nullptr; }));
    m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(bob.id, 0u, 1u);
    ASSERT_NE(Tile(bob), nullptr);
    tile = Tile(bob);
    EXPECT_EQ(tile->Picture().GetPicture(), local);
    // Still the one call from the first watch. While a picture stands in for the camera, opening
    // the tile must not make the owner publish.
    EXPECT_EQ(bob.Count("ClientFunc_WatchBuddyVideo"), 1u);

    // Bob withdraws it: the stream comes back into the same tile.
    Delete(bob, item);
    // The window told Bob to stop when the picture came, so it has to ask him again; the count
    // goes from 1 to 2.
    ASSERT_TRUE(WaitUntil([&] { return bob.Count("ClientFunc_WatchBuddyVideo") == 2; })) << "Bob was never asked again";
    bob.client.PublishVideo(bob.Camera(), 0, 0);
    // The tile is reused, so its place in the panel does not change when the picture goes.
    EXPECT_EQ(Tile(bob), tile);
    EXPECT_TRUE(tile->Picture().GetPicture().isEmpty());
    EXPECT_TRUE(FramesArrive(tile)) << "the stream never came back";
}

} // namespace
