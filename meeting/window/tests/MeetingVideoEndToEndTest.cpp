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
#include "CVideoPanelDlg.h"
#include "MediaWindowBridge.h"
#include "MediaPeer.h"
#include "TestParticipant.h"
#include "WindowTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = SinkEvent::Kind;

RtmpMediaClient* g_pWindowClient = nullptr;

CRtmpClient* WindowClient()
{
    return g_pWindowClient;
}

class MeetingVideoEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWindowTestApplication();
        ASSERT_TRUE(m_meetingd.Start()) << m_meetingd.Output();
        m_client = std::make_unique<RtmpMediaClient>();
        g_pWindowClient = m_client.get();
        m_previous = theApp.m_pfnGetRtmpClient;
        theApp.m_pfnGetRtmpClient = &WindowClient;
        m_client->Initialize();
        SetMeetingApp(MeetingAddress(m_meetingd.HttpPort()));
        theApp.m_bMultiStream = false;
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_pUserListDlg->GetRowCount() >= 1; })) << "never admitted";
        m_dialog->m_nMaxOpenVideoNum = 4;
    }

    void TearDown() override
    {
        m_peers.clear();
        LeaveMeetingWindow(m_dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_client->SetEventSink(nullptr);
        theApp.m_pfnGetRtmpClient = m_previous;
        m_client.reset();
        g_pWindowClient = nullptr;
    }

    MediaPeer& AddPeer(const char* nickname)
    {
        const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_strMediaServerPort));
        m_peers.push_back(std::make_unique<MediaPeer>(port, nickname));
        MediaPeer& peer = *m_peers.back();
        EXPECT_TRUE(peer.Join());
        peer.InitCamera();
        EXPECT_TRUE(WaitUntil([&] { return CParticipantManager::GetInstance()->FindUser(peer.id) != nullptr; }));
        return peer;
    }

    static bool FramesArrive(CVideoDlg* tile, uint64_t more = 3)
    {
        MediaWindowBridge* bridge = tile->Picture().Bridge();
        const uint64_t start = bridge->FramesPresented();
        return WaitUntil([&] { return bridge->FramesPresented() >= start + more; }, 20000);
    }

    TestMeetingd m_meetingd;
    std::unique_ptr<RtmpMediaClient> m_client;
    CRtmpClient* (*m_previous)() = nullptr;
    std::unique_ptr<CMeetingMainDlg> m_dialog;
    std::vector<std::unique_ptr<MediaPeer>> m_peers;
};

TEST_F(MeetingVideoEndToEndTest, WatchAsksTheOwnerWhosePublishedFramesReachTheTileAndStopRemovesIt)
{
    MediaPeer& bob = AddPeer("Bob");
    m_dialog->m_pUserListDlg->m_sigWatchRequest.Emit(bob.id, 0u, 1u);
    ASSERT_EQ(m_dialog->m_pVideoPanelDlg->GetVideoCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return bob.Count("ClientFunc_WatchBuddyVideo") == 1; })) << "the owner was never asked";
    // The owner's side: publish on the first watcher.
    bob.client.PublishVideo(bob.Camera(), 0, 0);
    CVideoDlg* tile = m_dialog->m_pVideoPanelDlg->FindVideo(static_cast<int>(bob.id), 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(FramesArrive(tile)) << "no frames in the tile";

    m_dialog->m_pUserListDlg->m_sigWatchRequest.Emit(bob.id, 0u, 2u);
    ASSERT_TRUE(WaitUntil([&] { return bob.Count("ClientFunc_UnWatchBuddyVideo") == 1; })) << "the owner was never told";
    bob.client.UnpublishVideo(bob.Camera(), 0, 0);
    // The media client's refresh takes the tile away.
    EXPECT_TRUE(WaitUntil([&] { return m_dialog->m_pVideoPanelDlg->GetVideoCount() == 0; })) << "the tile stayed";
}

TEST_F(MeetingVideoEndToEndTest, OurCameraIsPublishedForTheFirstWatcherOnlyAndUnpublishedAfterTheLast)
{
    MediaPeer& bob = AddPeer("Bob");
    MediaPeer& cy = AddPeer("Cy");
    const uint32_t own = theApp.GetLocalUserID();
    const std::string camera = "liveV" + std::to_string(own) + "-0";
    auto watch = [&](MediaPeer& peer, const char* function) {
        peer.client.Call("ServerFunc_CallClientFunc",
                         CallParameters({AMFVariant(function), AMFVariant(own), AMFVariant(0u)}));
    };
    auto statuses = [&](const char* code) { return bob.sink.Count(Kind::StreamStatus, code); };
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();

    watch(bob, "ClientFunc_WatchBuddyVideo");
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 1; }));
    // Bob plays it: frames come, so it is on air.
    auto window = std::make_unique<QWidget>();
    MediaWindowBridge bridge(window.get(), nullptr, &bob.client);
    bob.client.PlayVideo(static_cast<int>(own), camera, &bridge, 0, 0, false);
    ASSERT_TRUE(WaitUntil([&] { return bridge.FramesPresented() >= 3; }, 20000)) << "our camera never went on air";

    watch(cy, "ClientFunc_WatchBuddyVideo");
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 2; }));
    watch(bob, "ClientFunc_UnWatchBuddyVideo");
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 1; }));
    // Still on air for Cy.
    const uint64_t before = bridge.FramesPresented();
    EXPECT_TRUE(WaitUntil([&] { return bridge.FramesPresented() >= before + 3; }, 20000));
    EXPECT_EQ(statuses("NetConnection.UnPlayVideo.Success"), 0u);

    watch(cy, "ClientFunc_UnWatchBuddyVideo");
    ASSERT_TRUE(WaitUntil([&] { return local->GetVideoWatcherCount(0) == 0; }));
    // Off air: no more frames reach Bob's window.
    EXPECT_TRUE(WaitUntil([&] {
        const uint64_t seen = bridge.FramesPresented();
        return !WaitUntil([&] { return bridge.FramesPresented() > seen; }, 1500);
    }, 20000)) << "still on air after the last unwatch";
    bob.client.StopVideo(static_cast<int>(own), camera, 0);
}

} // namespace
