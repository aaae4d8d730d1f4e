// The panel with real streams: the meeting server in-process, the own media
// client (as the program's) and two more clients publishing the test
// pattern, all on loopback. The panel's windows are opened through its own
// operations, the way the meeting window will open them.
#include "CCameraBarDlg.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "CVideoToolbarDlg.h"
#include "TestMeetingCore.h"
#include "MeetingServerThread.h"
#include "MediaPeer.h"
#include "TempDir.h"
#include "TestParticipant.h"
#include "VideoPanelTestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = SinkEvent::Kind;

RtmpMediaClient* g_pOwnClient = nullptr;

CRtmpClient* OwnClient()
{
    return g_pOwnClient;
}

class VideoPanelStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePanelTestApplication();
        ASSERT_TRUE(m_dir.Valid());
        m_server = std::make_unique<MeetingServerThread>(MeetingRtmpServer::Settings{},
                                                         QString::fromStdString(m_dir.File("meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
        m_own = std::make_unique<MediaPeer>(m_server->Port(), "Ann");
        m_bob = std::make_unique<MediaPeer>(m_server->Port(), "Bob");
        m_leo = std::make_unique<MediaPeer>(m_server->Port(), "Leo");
        ASSERT_TRUE(m_own->Join());
        ASSERT_TRUE(m_bob->Join());
        ASSERT_TRUE(m_leo->Join());
        g_pOwnClient = &m_own->client;
        m_previous = theApp.m_pfnGetRtmpClient;
        theApp.m_pfnGetRtmpClient = &OwnClient;
        ResetParticipants(static_cast<int>(m_own->id), false, {static_cast<int>(m_bob->id), static_cast<int>(m_leo->id)});

        m_host = std::make_unique<QWidget>();
        m_host->resize(700, 520);
        m_panel = new CVideoPanelDlg(m_core);
        m_panel->Create(m_host.get());
        m_panel->setGeometry(0, 0, 640, 480);
        m_host->show();
    }
    void TearDown() override
    {
        // Windows go before the clients: each detaches from the own client.
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        theApp.m_pfnGetRtmpClient = m_previous;
        g_pOwnClient = nullptr;
        m_leo.reset();
        m_bob.reset();
        m_own.reset();
        m_server.reset();
        CParticipantManager::DestroyInstance();
    }
    int Own() const { return static_cast<int>(m_own->id); }
    int Bob() const { return static_cast<int>(m_bob->id); }
    int Leo() { return static_cast<int>(m_leo->id); }

    // Plays every camera into the panel as the meeting window will.
    void WatchAll()
    {
        m_own->client.InitMedia(false, false, true, true, nullptr, 0, 1);
        m_own->client.StartLocalPreview(m_panel->AddVideo(Own(), 0), 0, 0);
        m_bob->Publish();
        m_leo->Publish();
        m_own->client.PlayVideo(Bob(), m_bob->Camera(), m_panel->AddVideo(Bob(), 0), 0, 0, false);
        m_own->client.PlayVideo(Leo(), m_leo->Camera(), m_panel->AddVideo(Leo(), 0), 0, 0, false);
    }
    static MediaWindowBridge* Bridge(CVideoDlg* window) { return window->Picture().Bridge(); }
    // Frames keep coming into that window (at least `more` after now).
    static bool Receives(CVideoDlg* window, uint64_t more = 3)
    {
        const uint64_t start = Bridge(window)->FramesPresented();
        return WaitUntil([&] { return Bridge(window)->FramesPresented() >= start + more; }, 20000);
    }
    // The picture shown fills the picture window on one side (the client
    // keeps the aspect and rounds sizes down to even numbers).
    static bool FitsItsWindow(CVideoDlg* window)
    {
        const QImage frame = Bridge(window)->CurrentFrame();
        const QSize box = window->Picture().size();
        return !frame.isNull() && frame.width() <= box.width() && frame.height() <= box.height() &&
               (box.width() - frame.width() <= 1 || box.height() - frame.height() <= 1);
    }

    TempDir m_dir{"avpanels-streams-"};
    std::unique_ptr<MeetingServerThread> m_server;
    std::unique_ptr<MediaPeer> m_own, m_bob, m_leo;
    CRtmpClient* (*m_previous)() = nullptr;
    TestMeetingCore m_core;
    std::unique_ptr<QWidget> m_host;
    CVideoPanelDlg* m_panel = nullptr;
};

TEST_F(VideoPanelStreamTest, ThreeRealStreamsFollowTheirWindows)
{
    WatchAll();
    ASSERT_EQ(m_panel->GetVideoCount(), 3);
    for (int user : {Own(), Bob(), Leo()})
        ASSERT_TRUE(Receives(m_panel->FindVideo(user, 0))) << "no frames for " << user;

    // Remote pictures are scaled to their window: after a resize they fit it exactly.
    m_panel->setGeometry(0, 0, 560, 420);
    for (int user : {Bob(), Leo()}) {
        CVideoDlg* window = m_panel->FindVideo(user, 0);
        EXPECT_TRUE(WaitUntil([&] { return FitsItsWindow(window); }, 20000))
            << "frame " << Bridge(window)->CurrentFrame().width() << "x" << Bridge(window)->CurrentFrame().height()
            << " in " << window->Picture().width() << "x" << window->Picture().height();
    }

    // Leo becomes the main video: his window goes first, large, and keeps its stream.
    CVideoDlg* leo = m_panel->FindVideo(Leo(), 0);
    leo->Toolbar().GetControl<QAbstractButton>(CVideoToolbarDlg::IDC_MAIN_VIDEO)->click();
    ASSERT_TRUE(m_panel->IsMainVideoMode());
    EXPECT_EQ(m_panel->GetVideoAt(0), leo);
    EXPECT_GT(leo->width(), m_panel->FindVideo(Bob(), 0)->width());
    EXPECT_TRUE(Receives(leo));
    EXPECT_TRUE(WaitUntil([&] { return FitsItsWindow(leo); }, 20000));

    // Full screen and back: the same window, still playing.
    leo->Toolbar().GetControl<QAbstractButton>(CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    EXPECT_TRUE(leo->isWindow());
    EXPECT_TRUE(Receives(leo));
    leo->Toolbar().GetControl<QAbstractButton>(CVideoToolbarDlg::IDC_FULL_SCREEN)->click();
    EXPECT_EQ(leo->parentWidget(), m_panel);

    // The main window goes: its stream stops first, as the meeting window does it.
    m_own->client.StopVideo(Leo(), m_leo->Camera(), 0);
    m_panel->RemoveVideo(Leo(), 0);
    EXPECT_FALSE(m_panel->IsMainVideoMode());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_panel->GetVideoCount(), 2);
    EXPECT_TRUE(Receives(m_panel->FindVideo(Bob(), 0)));

    // The toolbar's rate is the client's measured one.
    CVideoDlg* bob = m_panel->FindVideo(Bob(), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_own->client.GetReceiveBitrate(Bob(), 0) > 0; }, 20000));
    bob->Toolbar().UpdateBitrate();
    const QString label = bob->Toolbar().UserNameText();
    EXPECT_TRUE(label.startsWith(QStringLiteral("User%1 ").arg(Bob()))) << label.toStdString();
    EXPECT_TRUE(label.endsWith(QStringLiteral("kbps"))) << label.toStdString();
}

TEST_F(VideoPanelStreamTest, CameraBarsSteerTheOwnCameraAndAskThePeer)
{
    // The own camera on a Pelco-D serial line (a file standing in for the port).
    const QString port = QString::fromStdString(m_dir.File("camera-port").string());
    QFile file(port);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("TESSALY_CAMERA_PORT_1", port.toLocal8Bit());
    ASSERT_TRUE(m_own->client.OpenCameraControl(1, 1));
    CParticipantManager::GetInstance()->GetLocalUser()->SetVideoPicture(true);
    CParticipantManager::GetInstance()->FindUser(m_bob->id)->SetAllowVideoControl(true);
    WatchAll();

    CVideoDlg* own = m_panel->FindVideo(Own(), 0);
    own->RecalcLayout();
    ASSERT_TRUE(own->CameraBar().isVisible());
    QWidget* up = own->CameraBar().GetDlgItem(CCameraBarDlg::IDC_UP);
    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseRelease(up, Qt::LeftButton);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Tilt up, then stop: two Pelco-D frames for camera 1.
    ASSERT_EQ(bytes.size(), 14) << bytes.toHex().toStdString();
    EXPECT_EQ(bytes.left(4).toHex(), QByteArray("ff010008"));
    EXPECT_EQ(bytes.mid(7, 4).toHex(), QByteArray("ff010000"));
    m_own->client.CloseCameraControl();
    qunsetenv("TESSALY_CAMERA_PORT_1");

    // Bob's camera: he is asked, press and release.
    CVideoDlg* bob = m_panel->FindVideo(Bob(), 0);
    bob->RecalcLayout();
    ASSERT_TRUE(bob->CameraBar().isVisible());
    QWidget* left = bob->CameraBar().GetDlgItem(CCameraBarDlg::IDC_LEFT);
    QTest::mousePress(left, Qt::LeftButton);
    QTest::mouseRelease(left, Qt::LeftButton);
    ASSERT_TRUE(m_bob->sink.WaitForCount(2, Kind::Invoke, "ClientFunc_MoveCamera"));
    std::vector<int> codes;
    for (const SinkEvent& event : m_bob->sink.Events())
        if (event.kind == Kind::Invoke && event.name == "ClientFunc_MoveCamera") {
            const AMFVariant& parameters = event.value["invoke"]["parameters"];
            EXPECT_EQ(parameters[1].AsUInt(), m_own->id) << "the server names the sender";
            codes.push_back(parameters[2].AsInt());
        }
    EXPECT_EQ(codes, (std::vector<int>{3, 9}));
    // Leo was not asked.
    EXPECT_EQ(m_leo->sink.Count(Kind::Invoke, "ClientFunc_MoveCamera"), 0u);
}

} // namespace
