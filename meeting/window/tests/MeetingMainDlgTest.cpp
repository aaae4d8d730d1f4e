// The meeting window against meetingd's web service and the recording media
// client, whose events come from threads of its own as the real client's do.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CTopDlg.h"
#include "LanguageTexts.h"
#include "MeetingdProcess.h"
#include "WindowTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

AMFVariant StatusOf(const char* code, const AMFVariant& application = AMFVariant())
{
    AMFVariant info = AMFVariant::MakeObject();
    info["code"] = code;
    if (!(application == AMFVariant()))
        info["application"] = application;
    AMFVariant status = AMFVariant::MakeObject();
    status["invoke"]["functionName"] = "onStatus";
    status["invoke"]["parameters"][0u] = AMFVariant();
    status["invoke"]["parameters"][1u] = info;
    return status;
}

class MeetingMainDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureWindowTestApplication();
        s_dir = new QTemporaryDir();
        s_meetingd = new MeetingdProcess(s_dir->filePath(QStringLiteral("meetingd.db")));
        QString output;
        s_started = s_meetingd->Start(&output);
        s_output = output.toStdString();
    }

    static void TearDownTestSuite()
    {
        delete s_meetingd;
        delete s_dir;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_started) << s_output;
        TestMediaClient().Reset();
        theApp.m_varSlaveInfo = AMFVariant();
        theApp.m_nNetType = 0;
        theApp.m_nProductType = 0;
        theApp.m_strMeetingAddress =
            QStringLiteral("ivra://127.0.0.1:%1/1001/Ann/0/0/45/1/52013/").arg(s_meetingd->HttpPort());
    }

    void TearDown() override
    {
        m_dialog.reset();
        TestMediaClient().JoinEvents();
    }

    // Opens the window and waits until the join has asked the client to connect.
    void OpenAndJoin()
    {
        m_dialog = std::make_unique<CMeetingMainDlg>();
        m_dialog->Create(nullptr, false);
        m_dialog->show();
        ASSERT_TRUE(WaitUntil([] { return TestMediaClient().HasCall("Connect"); })) << Calls();
    }

    void FireStatus(const char* code, const AMFVariant& application = AMFVariant(), std::string address = "127.0.0.1")
    {
        AMFVariant status = StatusOf(code, application);
        m_statusReturned = false;
        TestMediaClient().Fire([this, status, address](IRtmpClientSink& sink) mutable {
            sink.OnConnectStatus(&status, address);
            m_statusReturned = true;
        });
        ASSERT_TRUE(WaitUntil([] { return TestMediaClient().Finished(); }));
    }

    std::string Calls() const
    {
        std::string text;
        for (const std::string& call : TestMediaClient().Calls())
            text += call + "; ";
        return text;
    }

    static QTemporaryDir* s_dir;
    static MeetingdProcess* s_meetingd;
    static bool s_started;
    static std::string s_output;
    std::unique_ptr<CMeetingMainDlg> m_dialog;
    std::atomic<bool> m_statusReturned{false};
};

QTemporaryDir* MeetingMainDlgTest::s_dir = nullptr;
MeetingdProcess* MeetingMainDlgTest::s_meetingd = nullptr;
bool MeetingMainDlgTest::s_started = false;
std::string MeetingMainDlgTest::s_output;

TEST_F(MeetingMainDlgTest, JoinRegistersTheSinkThenConnectsWithTheMeetingsConnectInfo)
{
    OpenAndJoin();
    const std::vector<std::string> calls = TestMediaClient().Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "SetEventSink");
    const AMFVariant info = TestMediaClient().LastConnectInfo();
    EXPECT_EQ(info["meetingID"].AsString(), "1001");
    EXPECT_EQ(info["serverip"].AsString(), "127.0.0.1");
    EXPECT_EQ(info["meetingName"].AsString(), "meeting");
    EXPECT_EQ(info["meetingParam"]["m_NickName"].AsString(), "Ann");
    EXPECT_EQ(info["meetingParam"]["m_BuddyID"].AsUInt(), 45u);
    EXPECT_GE(info["slaveInfo"].MapSize(), 1u);
    EXPECT_EQ(m_dialog->m_pBottomDlg->StatusText(), g_Caption_MeetingDlg_LoginInfo);
    EXPECT_EQ(m_dialog->m_strMeetingName, "Demo meeting");
    EXPECT_FALSE(m_dialog->IsHeartbeatRunning());
    // The top bar's tools wait for the presence.
    EXPECT_FALSE(m_dialog->m_pTopDlg->ToolsEnabled());

    // The status comes on the client's thread; the window acts on its own.
    FireStatus("NetConnection.Connect.Success");
    EXPECT_TRUE(m_dialog->IsHeartbeatRunning());
    ASSERT_TRUE(WaitUntil([] { return TestMediaClient().HasCall("Call ServerFunc_WBRequestDocs"); })) << Calls();
    EXPECT_FALSE(m_dialog->m_pDocListDlg->Documents().empty()) << "the whiteboard document";
    const QStringList notices = m_dialog->m_pExchangeAreaDlg->Notices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], g_ConnectServet_Text + QStringLiteral("1") + g_ConnectServet_Server);
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(MeetingMainDlgTest, RefusedConnectionShowsItsMessageAfterTheClientThreadReturnedThenEnds)
{
    OpenAndJoin();
    MessageBoxRecorder boxes;
    // Shown during the hand-over, the box would keep the client's thread
    // waiting, and it would never return.
    bool returnedBeforeBox = false;
    boxes.m_onShow = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_statusReturned && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        returnedBeforeBox = m_statusReturned;
    };
    FireStatus("NetConnection.Connect.Rejected", AMFVariant(10));
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().isEmpty(); }));
    EXPECT_EQ(boxes.Boxes().front(), g_MRC_alert_title + QLatin1Char('|') + g_MRC_S2C_roomLocked);
    EXPECT_EQ(m_dialog->End(), MeetingEnd::ConnectRefused);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_TRUE(returnedBeforeBox);
}

TEST_F(MeetingMainDlgTest, FailedAndLostConnectionsEndWithTheirMessage)
{
    struct Case
    {
        const char* code;
        const QString* message;
    };
    const Case cases[] = {
        {"NetConnection.Connect.Failed", &g_MRC_S2C_connectFail},
        {"NetConnection.Connect.Closed", &g_MRC_S2C_connectRetry},
    };
    for (const Case& c : cases) {
        TestMediaClient().Reset();
        OpenAndJoin();
        MessageBoxRecorder boxes;
        FireStatus(c.code);
        ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().isEmpty(); })) << c.code;
        EXPECT_TRUE(boxes.Boxes().front().endsWith(QLatin1Char('|') + *c.message)) << c.code;
        EXPECT_EQ(m_dialog->End(), MeetingEnd::ConnectFailed) << c.code;
        m_dialog.reset();
    }
}

TEST_F(MeetingMainDlgTest, ExitAsksAndTheWindowEndsOnlyWithTheClosedSession)
{
    OpenAndJoin();
    {
        MessageBoxRecorder no(IDNO);
        // The top bar's exit and the close box ask the same question.
        m_dialog->m_pTopDlg->m_sigExit.Emit();
        m_dialog->close();
        EXPECT_EQ(no.Boxes().size(), 2);
        EXPECT_EQ(no.Boxes().front(), g_MRC_alert_title + QLatin1Char('|') + g_MRC_alert_message);
    }
    EXPECT_FALSE(TestMediaClient().HasCall("Close 0"));
    EXPECT_TRUE(m_dialog->isVisible());

    {
        MessageBoxRecorder yes(IDYES);
        m_dialog->Exit();
    }
    EXPECT_TRUE(TestMediaClient().HasCall("Close 0"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_dialog->isVisible()) << "ends only when the client reports the closed session";

    TestMediaClient().Fire([](IRtmpClientSink& sink) { sink.OnSessionClosed(); });
    ASSERT_TRUE(WaitUntil([&] { return !m_dialog->isVisible(); }));
    EXPECT_EQ(m_dialog->result(), IDCANCEL);
    EXPECT_EQ(m_dialog->End(), MeetingEnd::Left);
}

TEST_F(MeetingMainDlgTest, ChairmanOfALiveMeetingEndsRecordingAndLiveBeforeClosing)
{
    OpenAndJoin();
    theApp.m_nProductType = 1;
    m_dialog->m_nLocalUserID = 7;
    m_dialog->m_nChairmanID = 7;
    m_dialog->m_nLiveUserID = 9;
    m_dialog->m_nRecordingState = 1;
    TestMediaClient().Reset();
    MessageBoxRecorder yes(IDYES);
    m_dialog->Exit();
    ASSERT_EQ(yes.Boxes().size(), 1);
    EXPECT_EQ(yes.Boxes().front(), g_MRC_alert_title + QLatin1Char('|') + g_Allert_EndLive);
    const std::vector<std::string> expected = {"Call Remote_DelMsg", "Call Remote_StopRecord", "Call Remote_DelMsg",
                                               "Call Remote_DelMsg", "Close 0"};
    EXPECT_EQ(TestMediaClient().Calls(), expected);
    EXPECT_EQ(m_dialog->m_nRecordingState, 0);
    theApp.m_nProductType = 0;
}

TEST_F(MeetingMainDlgTest, EscapeNeverClosesAndPageKeysGoToTheWhiteboard)
{
    OpenAndJoin();
    MessageBoxRecorder boxes(IDYES);
    QWindow* window = m_dialog->windowHandle();
    ASSERT_NE(window, nullptr);
    struct Case
    {
        Qt::Key key;
        std::string call;
    };
    const Case cases[] = {
        {Qt::Key_Escape, ""},           {Qt::Key_Up, "OnPageUP"},       {Qt::Key_PageUp, "OnPageUP"},
        {Qt::Key_Down, "OnPageDown"},   {Qt::Key_PageDown, "OnPageDown"},
    };
    for (const Case& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        if (!c.call.empty())
            EXPECT_EQ(m_dialog->m_pDataDlg->LastWhiteboardCall(), c.call);
    }
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << "Escape reached the leave confirmation";
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(TestMediaClient().HasCall("Close 0"));
}

TEST_F(MeetingMainDlgTest, JoinErrorEndsThroughTheTeardownWithItsCode)
{
    OpenAndJoin();
    for (const AMFVariant& code : {AMFVariant(13), AMFVariant("13")}) {
        MessageBoxRecorder boxes;
        m_dialog->show();
        m_dialog->OnGetMeetingPropReplyRow(code);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes().front(), g_MRC_alert_title + QLatin1Char('|') + g_MRC_S2C_muchPeople);
        EXPECT_EQ(m_dialog->End(), MeetingEnd::JoinError);
        EXPECT_FALSE(m_dialog->isVisible());
    }
}

TEST_F(MeetingMainDlgTest, SecondConfigurationConnectsTheTransferSignalsOnce)
{
    OpenAndJoin();
    CHttpTransfer* transfer = CHttpTransfer::GetInstance();
    const size_t before = transfer->m_sigUploadFinished.ConnectionCount();
    AMFVariant config = AMFVariant::MakeObject();
    config["UploadFileAddr"] = "upload";
    m_dialog->OnGetConfigReply(config);
    EXPECT_EQ(transfer->m_sigUploadFinished.ConnectionCount(), before);
    EXPECT_EQ(transfer->m_sigDownloadProgress.ConnectionCount(), before);
    m_dialog.reset();
    EXPECT_EQ(transfer->m_sigUploadFinished.ConnectionCount(), before - 1) << "left at destruction";
}

TEST_F(MeetingMainDlgTest, StreamStatusWithoutNoticeAddsNoChatLine)
{
    OpenAndJoin();
    const qsizetype before = m_dialog->m_pExchangeAreaDlg->Notices().size();
    TestMediaClient().Fire([](IRtmpClientSink& sink) {
        sink.OnStreamStatus(0, "NetConnection.PlayVideo.Success", 77, 0); // nobody we know
        sink.OnStreamStatus(0, "NetConnection.PublishVideo.Success", 0, 10000);
        sink.OnStreamStatus(0, "NetConnection.PublishVideo.Success", 77, 10000); // another's desktop
    });
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_pExchangeAreaDlg->Notices().size() > before; }));
    QCoreApplication::processEvents();
    const QStringList notices = m_dialog->m_pExchangeAreaDlg->Notices();
    ASSERT_EQ(notices.size(), before + 1);
    EXPECT_EQ(notices.back(), g_MAV_startPublisheVideo);
}

TEST_F(MeetingMainDlgTest, SinkUnregistersWhileAnInvokeIsHandedOver)
{
    OpenAndJoin();
    std::atomic<bool> entered{false};
    TestMediaClient().Fire([&entered](IRtmpClientSink& sink) {
        AMFVariant invoke = AMFVariant::MakeObject();
        invoke["invoke"]["functionName"] = "ClientFunc_Nothing";
        entered = true;
        // Blocks until the UI thread has taken the invoke.
        sink.OnInvoke(&invoke);
    });
    while (!entered)
        std::this_thread::yield();
    // The UI thread has not run its loop since: the hand-over waits for it.
    m_dialog->UnregisterSink();
    EXPECT_TRUE(TestMediaClient().Finished());
    EXPECT_TRUE(TestMediaClient().HasCall("SetEventSink(null)"));
    // Later events reach nobody.
    TestMediaClient().Fire([](IRtmpClientSink& sink) { sink.OnSessionClosed(); });
    ASSERT_TRUE(WaitUntil([] { return TestMediaClient().Finished(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(MeetingMainDlgTest, BottomBarPlacementAndChatToggleReachTheWindow)
{
    OpenAndJoin();
    m_dialog->m_pBottomDlg->OnChatMenuCommand(CBottomDlg::ID_CHAT_BOTTOM);
    EXPECT_EQ(m_dialog->m_nChatAreaPlacement, 1);
    EXPECT_TRUE(theApp.m_bShowChatArea);
    m_dialog->m_pBottomDlg->OnChatMenuCommand(CBottomDlg::ID_CHAT_LEFT_SIDE);
    EXPECT_EQ(m_dialog->m_nChatAreaPlacement, 0);
    m_dialog->m_pBottomDlg->m_sigTextChat.Emit();
    EXPECT_FALSE(theApp.m_bShowChatArea);
    EXPECT_FALSE(m_dialog->m_pExchangeAreaDlg->isVisible());
    m_dialog->m_pBottomDlg->m_sigTextChat.Emit();
    EXPECT_TRUE(theApp.m_bShowChatArea);
    EXPECT_TRUE(m_dialog->m_pExchangeAreaDlg->isVisible());
}

TEST_F(MeetingMainDlgTest, BottomBarMutedMicrophoneKeepsTheLevelAtZero)
{
    OpenAndJoin();
    CBottomDlg& bottom = *m_dialog->m_pBottomDlg;
    TestMediaClient().Fire([](IRtmpClientSink& sink) { sink.OnAudioLevel(50); });
    auto* level = bottom.GetControl<QProgressBar>(CBottomDlg::IDC_MIC_LEVEL);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return level->value() == 65; }));
    bottom.OnMicButton();
    EXPECT_TRUE(bottom.m_bMicMuted);
    EXPECT_EQ(level->value(), 0);
    bottom.SetMicLevel(60);
    EXPECT_EQ(level->value(), 0);
    bottom.OnMicButton();
    bottom.SetMicLevel(60);
    EXPECT_EQ(level->value(), 78);
}

} // namespace
