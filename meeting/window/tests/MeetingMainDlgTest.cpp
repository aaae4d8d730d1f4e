// The meeting window against meetingd's web service and the recording media
// client, whose events come from threads of its own as the real client's do.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "InvokeEffects.h"
#include "CMediaDlg.h"
#include "CVodDlg.h"
#include "MediaController.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "DialogCode.h"
#include "DisplayController.h"
#include "SystemMenu.h"
#include "TestParticipant.h"
#include "CTopDlg.h"
#include "LanguageTexts.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Takes the whole meeting window from join to end and checks what it shows, what it asks of the
// media client and how it ends. Most tests open it with OpenAndJoin, admit participants and post
// client events, which the window handles on the UI thread while the test waits. Results are read
// from the panels, the session, the participant table and the recorded calls. MessageBoxRecorder
// answers message boxes, except where a test needs a real one. Application settings and the call
// record are shared, so tests that repeat a join drop the window and reset the record between
// rounds.
AMFVariant StatusOf(const char* code, const AMFVariant& application = AMFVariant())
{
    AMFVariant info = AMFVariant::MakeObject();
    info["code"] = code;
    // The key is left out altogether when no value is given, so a plain status differs from one
    // carrying a refusal code such as 10.
    if (!(application == AMFVariant()))
        info["application"] = application;
    AMFVariant status = AMFVariant::MakeObject();
    status["invoke"]["functionName"] = "onStatus";
    // Element 0 stays null and the information map takes element 1, the layout the other invokes
    // built by hand here use too.
    status["invoke"]["parameters"][0u] = AMFVariant();
    status["invoke"]["parameters"][1u] = info;
    return status;
}

// An edit that notes every key it is given.
class KeyNotingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    // Keeps arrival order and repeats, so one comparison shows a lost, doubled or reordered key.
    std::vector<int> keys;

protected:
    // The base class still handles the key after it is noted, so it decides as usual whether the
    // event is accepted or travels on to the parent.
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.push_back(event->key());
        QLineEdit::keyPressEvent(event);
    }
};

// A page inside a panel (a dialog of its own) that notes every key it is
// given; it asks for every key while `wantsAllKeys` holds, as the sharing
// viewer does while it holds remote control, and lets Escape go on.
class KeyNotingPage : public CDialogBase
{
public:
    explicit KeyNotingPage(QWidget* parent) : CDialogBase(Template(), parent) {}
    bool wantsAllKeys = false;
    std::vector<int> keys;

protected:
    // Only the question which keys the page wants is answered here. With 0 the page claims none,
    // and Enter and Escape stay with the dialog manager; other messages go to the base class.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message != WM_GETDLGCODE)
            return CDialogBase::OnMessage(message, wParam, lParam, result);
        result = wantsAllKeys ? DLGC_WANTALLKEYS : 0;
        return true;
    }
    // Qt delivers key events already accepted, so ignoring Escape is what lets it travel on to the
    // parent panel, while Enter ends here. The base class is not called, so the page never acts on
    // a key itself.
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.push_back(event->key());
        if (event->key() == Qt::Key_Escape)
            event->ignore();
    }

private:
    static const DialogTemplate& Template()
    {
        // Made on first use and kept until the program ends, so it stays valid for every page
        // built from it.
        static const DialogTemplate page{9001, 100, 60, "MS Shell Dlg", 8, {}};
        return page;
    }
};

class MeetingMainDlgTest : public MeetingdSuiteTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareMeeting());
        SetNoMeetingExtras();
    }

    // The window is destroyed before the queue is drained, so late events find no window to act
    // on. The caption flag is put back because the test of the captionless window ends with it
    // set.
    void TearDown() override
    {
        m_dialog.reset();
        WaitUntilClientDelivered();
        theApp.m_bNoCaption = false;
    }

    // Opens the window and waits until the join has asked the client to connect.
    void OpenAndJoin()
    {
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForConnect()) << Calls();
    }

    // Reports a connect status from the client's thread. m_statusReturned turns true only once
    // OnConnectStatus has come back, which lets a test tell work done during that call from work
    // put off until after it.
    void FireStatus(const char* code, const AMFVariant& application = AMFVariant(), std::string address = "127.0.0.1")
    {
        AMFVariant status = StatusOf(code, application);
        m_statusReturned = false;
        // The status and address are captured as copies because the lambda runs on another thread;
        // it is mutable because the sink takes a pointer to a status it could change.
        TestMediaClient().PostEvent([this, status, address](IRtmpClientSink& sink) mutable {
            sink.OnConnectStatus(&status, address);
            m_statusReturned = true;
        });
        ASSERT_TRUE(WaitUntilClientDelivered());
    }

    // Gives failure messages the whole sequence of operations, so a missing call can be seen among
    // its neighbours.
    std::string Calls() const
    {
        std::string text;
        for (const std::string& call : TestMediaClient().Operations())
            text += call + "; ";
        return text;
    }

    std::unique_ptr<CMeetingMainDlg> m_dialog;
    // Written on the client's thread and read on the UI thread, hence atomic.
    std::atomic<bool> m_statusReturned{false};
};

TEST_F(MeetingMainDlgTest, JoinRegistersTheSinkThenConnectsWithTheMeetingsConnectInfo)
{
    OpenAndJoin();
    const std::vector<std::string> calls = TestMediaClient().Operations();
    ASSERT_FALSE(calls.empty());
    // The sink has to be in place before the connection is asked for, or an early status would
    // find nobody to take it.
    EXPECT_EQ(calls.front(), "SetEventSink");
    const AMFVariant info = LastConnectInfo();
    EXPECT_EQ(info["meetingID"].AsString(), "1001");
    EXPECT_EQ(info["serverip"].AsString(), "127.0.0.1");
    EXPECT_EQ(info["meetingName"].AsString(), "meeting");
    EXPECT_EQ(info["meetingParam"]["m_NickName"].AsString(), "Ann");
    EXPECT_EQ(info["meetingParam"]["m_BuddyID"].AsUInt(), 45u);
    EXPECT_GE(info["slaveInfo"].MapSize(), 1u);
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_Caption_MeetingDlg_LoginInfo);
    EXPECT_EQ(m_dialog->m_Session.m_Join.m_strMeetingName, "Demo meeting");
    // Asking for a connection does not start the heartbeat; the success status does, as the same
    // check after FireStatus shows.
    EXPECT_FALSE(m_dialog->IsHeartbeatRunning());
    // The top bar's tools wait for the presence.
    EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->ToolsEnabled());

    // The status comes on the client's thread; the window acts on its own.
    FireStatus("NetConnection.Connect.Success");
    EXPECT_TRUE(m_dialog->IsHeartbeatRunning());
    ASSERT_TRUE(WaitUntil([] { return HasOperation("Call ServerFunc_WBRequestDocs"); })) << Calls();
    EXPECT_FALSE(m_dialog->m_Panels.m_pDocListDlg->Documents().empty()) << "the whiteboard document";
    const QStringList notices = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices();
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
    // Runs on the UI thread as the box opens and waits up to five seconds for the client's thread
    // to leave OnConnectStatus. Sleeping handles no events, so the flag can turn true here only if
    // the hand-over had already let that thread go.
    boxes.m_onShow = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_statusReturned && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        returnedBeforeBox = m_statusReturned;
    };
    FireStatus("NetConnection.Connect.Rejected", AMFVariant(10));
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().isEmpty(); }));
    // Value 10 in the status selects the text for a locked room. The recorder joins title and text
    // with a bar.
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
        // Points at the text variable instead of copying it, since its content changes with the
        // language.
        const QString* message;
    };
    const Case cases[] = {
        {"NetConnection.Connect.Failed", &g_MRC_S2C_connectFail},
        {"NetConnection.Connect.Closed", &g_MRC_S2C_connectRetry},
    };
    for (const Case& c : cases) {
        // Without the reset, the connect recorded in the previous round could satisfy the wait
        // inside OpenAndJoin.
        ResetTestMediaClient();
        OpenAndJoin();
        MessageBoxRecorder boxes;
        FireStatus(c.code);
        ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().isEmpty(); })) << c.code;
        // Only the part after the bar is compared, which leaves the title open.
        EXPECT_TRUE(boxes.Boxes().front().endsWith(QLatin1Char('|') + *c.message)) << c.code;
        EXPECT_EQ(m_dialog->End(), MeetingEnd::ConnectFailed) << c.code;
        m_dialog.reset();
    }
}

TEST_F(MeetingMainDlgTest, ExitAsksAndTheWindowEndsOnlyWithTheClosedSession)
{
    OpenAndJoin();
    {
        // Each box is answered No. Two ways of leaving therefore give two boxes, and the client is
        // not asked to close.
        MessageBoxRecorder no(IDNO);
        // The top bar's exit and the close box ask the same question.
        m_dialog->m_Panels.m_pTopDlg->m_sigExit.Emit();
        m_dialog->close();
        EXPECT_EQ(no.Boxes().size(), 2);
        EXPECT_EQ(no.Boxes().front(), g_MRC_alert_title + QLatin1Char('|') + g_MRC_alert_message);
    }
    EXPECT_FALSE(HasOperation("Close"));
    EXPECT_TRUE(m_dialog->isVisible());

    {
        MessageBoxRecorder yes(IDYES);
        m_dialog->Exit();
    }
    EXPECT_TRUE(HasOperation("Close"));
    // The closed session comes from the client's thread, which needs this
    // thread to take it: until then the window stays.
    EXPECT_TRUE(m_dialog->isVisible()) << "ends only when the client reports the closed session";
    // Waiting runs the UI loop, and in it the closed session reported by the client reaches the
    // window.
    ASSERT_TRUE(WaitUntil([&] { return !m_dialog->isVisible(); }));
    EXPECT_EQ(m_dialog->result(), IDCANCEL);
    // The dialog result is the same cancel code as for a dismissed dialog; End tells the caller
    // why the meeting was over.
    EXPECT_EQ(m_dialog->End(), MeetingEnd::Left);
}

TEST_F(MeetingMainDlgTest, TheWindowMenusCloseAsksAsTheCloseBoxAndItsAboutItemSpeaksTheLanguage)
{
    OpenAndJoin();
    {
        MessageBoxRecorder no(IDNO);
        SendMessage(m_dialog.get(), WM_SYSCOMMAND, CMeetingMainDlg::kSysCommandClose, 0);
        ASSERT_EQ(no.Boxes().size(), 1) << "the window menu's Close asked nothing";
        EXPECT_EQ(no.Boxes().front(), g_MRC_alert_title + QLatin1Char('|') + g_MRC_alert_message);
    }
    EXPECT_FALSE(HasOperation("Close"));
    EXPECT_TRUE(m_dialog->isVisible());

    // The about item, in each language the window is switched to.
    QMenu* menu = GetSystemMenu(m_dialog.get());
    ASSERT_NE(menu, nullptr);
    const QAction* about = nullptr;
    // The item is looked up by its command id because its text is the very thing that changes.
    for (const QAction* action : menu->actions()) {
        if (action->data().toInt() == CMeetingMainDlg::IDM_ABOUTBOX)
            about = action;
    }
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("About Tessaly(&A)...")) << "the window opened in an English session";
    const struct
    {
        const char* locale;
        const char* text;
    } languages[] = {
        {"en_US", "About Tessaly(&A)..."},
        {"zh_CN", "关于 Tessaly(&A)..."},
        {"zh_TW", "關於 Tessaly(&A)..."},
        {"ja_JP", "Tessaly について(&A)..."},
        {"en_US", "About Tessaly(&A)..."},
    };
    // The suite's other tests read the texts this one finds: they come back.
    std::vector<QString> texts;
    // Both key tables go into one list, kLanguageKeys first. The restore below walks them in the
    // same order with one running index; another order would put texts under the wrong keys.
    for (const LanguageKey& key : kLanguageKeys)
        texts.push_back(*key.entry);
    for (const LanguageKey& key : kOwnLanguageKeys)
        texts.push_back(*key.entry);
    // The program reads the language files from its data folder.
    qputenv("TESSALY_DATA_DIR", qgetenv("TESSALY_SOURCE_DIR") + "/data");
    // English stands first and last, so switching back from another language is checked as well.
    for (const auto& language : languages) {
        m_dialog->m_pDisplay->ChangeLanguage(QString::fromLatin1(language.locale));
        EXPECT_EQ(about->text(), QString::fromUtf8(language.text)) << language.locale;
    }
    qunsetenv("TESSALY_DATA_DIR");
    size_t text = 0;
    for (const LanguageKey& key : kLanguageKeys)
        *key.entry = texts[text++];
    for (const LanguageKey& key : kOwnLanguageKeys)
        *key.entry = texts[text++];

    {
        MessageBoxRecorder yes(IDYES);
        SendMessage(m_dialog.get(), WM_SYSCOMMAND, CMeetingMainDlg::kSysCommandClose, 0);
    }
    EXPECT_TRUE(HasOperation("Close")) << "the window menu's Close left nothing";
}

TEST_F(MeetingMainDlgTest, ChairmanOfALiveMeetingEndsRecordingAndLiveBeforeClosing)
{
    OpenAndJoin();
    theApp.m_nProductType = 1;
    CParticipantManager::GetInstance()->SetLocalUserID(7);
    // Local user and chairman are both 7, which makes this window the chairman's. The live user 9
    // is a different id, so it can be recognised in the withdrawal below.
    m_dialog->m_Session.m_nChairmanID = 7;
    m_dialog->m_Session.m_nLiveUserID = 9;
    m_dialog->m_Session.m_nRecordingState = 1;
    // Cleared after the set-up, so the record holds only what Exit causes and can be compared as a
    // whole.
    ResetTestMediaClient();
    MessageBoxRecorder yes(IDYES);
    m_dialog->Exit();
    ASSERT_EQ(yes.Boxes().size(), 1);
    EXPECT_EQ(yes.Boxes().front(), g_MRC_alert_title + QLatin1Char('|') + g_Allert_EndLive);
    // The order is part of the check: the recording item and the recording go first, then the live
    // user and the live meeting, and the connection closes last because the withdrawals need it
    // open.
    const std::vector<std::string> expected = {"Call Remote_DelMsg", "Call Remote_StopRecord", "Call Remote_DelMsg",
                                               "Call Remote_DelMsg", "Close"};
    EXPECT_EQ(TestMediaClient().Operations(), expected);
    const std::vector<MediaCall> deletes = TestMediaClient().ServerCalls("Remote_DelMsg");
    ASSERT_EQ(deletes.size(), 3u);
    EXPECT_EQ(deletes[0].Parameters()[1u]["name"].AsString(), "StartRecording");
    EXPECT_EQ(deletes[1].Parameters()[1u]["name"].AsString(), "LiveUserChange");
    EXPECT_EQ(deletes[1].Parameters()[1u]["associatedUserID"].AsUInt(), 9u);
    EXPECT_EQ(deletes[2].Parameters()[1u]["name"].AsString(), "StartLiveMeeting");
    EXPECT_EQ(m_dialog->m_Session.m_nRecordingState, 0);
    // The application object outlives the test, and other tests rely on product type 0.
    theApp.m_nProductType = 0;
}

TEST_F(MeetingMainDlgTest, EscapeNeverClosesAndPageKeysGoToTheWhiteboard)
{
    OpenAndJoin();
    MessageBoxRecorder boxes(IDYES);
    // Keys are sent to the native window handle, where the platform delivers them, so they pass
    // through the window's own routing; sent straight to a widget they would bypass part of it.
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
        // Escape has no whiteboard call to compare; the checks after the loop cover it.
        if (!c.call.empty())
            EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), c.call);
    }
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << "Escape reached the leave confirmation";
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(HasOperation("Close"));
}

TEST_F(MeetingMainDlgTest, EnterAndEscapeReachTheFocusedControlAndCloseNothing)
{
    OpenAndJoin();
    MessageBoxRecorder boxes(IDYES);
    QWindow* window = m_dialog->windowHandle();
    ASSERT_NE(window, nullptr);
    // An edit inside a panel: the panel is a dialog of its own, whose dialog
    // manager would hide it on Escape.
    CDataDlg* panel = m_dialog->m_Panels.m_pDataDlg.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    // Enter that reached the panel's dialog manager would press its default button.
    auto* button = new QPushButton(QStringLiteral("Default"), panel);
    button->setDefault(true);
    button->show();
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    auto* edit = new KeyNotingEdit(panel);
    edit->show();
    edit->setFocus();
    // The routing follows the focus, so without this the keys could go elsewhere and the edit's
    // record would prove nothing.
    ASSERT_EQ(m_dialog->focusWidget(), edit);
    // Escape comes first and last: the second one reaches the edit only if the first neither hid
    // the panel nor moved the focus.
    const int keys[] = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape};
    for (int key : keys) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
    }
    // Equality demands each key once and in order, so a key that was delivered twice would fail as
    // well.
    EXPECT_EQ(edit->keys, std::vector<int>(std::begin(keys), std::end(keys)));
    EXPECT_TRUE(panel->isVisible()) << "a panel's dialog manager saw Escape";
    EXPECT_EQ(pressed, 0) << "a panel's dialog manager saw Enter";
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << "Escape reached the leave confirmation";
    EXPECT_FALSE(HasOperation("Close"));
}

TEST_F(MeetingMainDlgTest, APageAskingForEveryKeyGetsEnterAndEscapeAndNothingPastItDoes)
{
    OpenAndJoin();
    MessageBoxRecorder boxes(IDYES);
    QWindow* window = m_dialog->windowHandle();
    ASSERT_NE(window, nullptr);
    CDataDlg* panel = m_dialog->m_Panels.m_pDataDlg.get();
    ASSERT_NE(panel, nullptr);
    auto* page = new KeyNotingPage(panel);
    page->Create(panel);
    page->setFocusPolicy(Qt::ClickFocus);
    page->show();
    page->setFocus();
    ASSERT_EQ(m_dialog->focusWidget(), page);
    const int keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape};
    struct Case
    {
        const char* what;
        bool wantsAllKeys;
        // The keys the page should have noted. With the flag off that is an empty list although
        // three keys were sent, because Enter and Escape are then kept from it.
        std::vector<int> given;
    };
    const Case cases[] = {
        {"a page keeping the dialog manager's rules gets none", false, {}},
        {"a page asking for every key gets them all", true, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}},
    };
    for (const Case& c : cases) {
        page->wantsAllKeys = c.wantsAllKeys;
        // One page serves both cases, so the record of the first must not count in the second.
        page->keys.clear();
        for (int key : keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
        }
        EXPECT_EQ(page->keys, c.given) << c.what;
        EXPECT_TRUE(panel->isVisible()) << c.what << ": the panel's dialog manager saw the Escape the page let go";
        EXPECT_TRUE(page->isVisible()) << c.what;
    }
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << "Escape reached the leave confirmation";
    EXPECT_FALSE(HasOperation("Close"));
}

TEST_F(MeetingMainDlgTest, TheWindowOpensMaximisedAndWithoutACaptionCoversTheScreen)
{
    struct Case
    {
        const char* name;
        bool noCaption;
    };
    const Case cases[] = {{"with its caption", false}, {"without a caption", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PrepareMeeting());
        // Set before the window is made, since the frame style and the minimum size are checked
        // right after it is shown.
        theApp.m_bNoCaption = c.noCaption;
        m_dialog = std::make_unique<CMeetingMainDlg>();
        m_dialog->Create(nullptr, false);
        m_dialog->show();
        EXPECT_TRUE(m_dialog->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(bool(m_dialog->windowFlags() & Qt::FramelessWindowHint), c.noCaption);
        ASSERT_NE(m_dialog->screen(), nullptr);
        const QSize screen = m_dialog->screen()->geometry().size();
        // Without a caption the window may not be smaller than the screen; with one the lower
        // limit is 1200 by 600.
        EXPECT_EQ(m_dialog->minimumSize(), c.noCaption ? screen : QSize(1200, 600));
        // The window system applies the maximised geometry once the window is shown.
        if (c.noCaption)
            EXPECT_TRUE(WaitUntil([&] { return m_dialog->frameGeometry() == m_dialog->screen()->geometry(); }))
                << "frame " << m_dialog->frameGeometry().width() << "x" << m_dialog->frameGeometry().height();
        m_dialog.reset();
        WaitUntilClientDelivered();
    }
}

TEST_F(MeetingMainDlgTest, JoinErrorEndsThroughTheTeardownWithItsCode)
{
    OpenAndJoin();
    // The code may arrive as a number or as text, and both forms of 13 have to lead to the same
    // message and the same end.
    for (const AMFVariant& code : {AMFVariant(13), AMFVariant("13")}) {
        MessageBoxRecorder boxes;
        // The first round ended by hiding the window, so it is shown again to let the second prove
        // that it hides.
        m_dialog->show();
        // Called directly on the UI thread, without the web service, so the box has been shown by
        // the time the call returns and can be counted at once.
        m_dialog->m_Join.OnGetMeetingPropReplyRow(code);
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
    // Compared with the count after the join instead of a fixed number, because the transfer
    // object is shared and may have other listeners.
    const size_t before = transfer->m_sigUploadFinished.ConnectionCount();
    AMFVariant config = AMFVariant::MakeObject();
    config["UploadFileAddr"] = "upload";
    // A configuration can come again, for instance when a failed connection is retried. Connected
    // twice, the window would handle each finished upload twice.
    m_dialog->m_Join.OnGetConfigReply(config);
    EXPECT_EQ(transfer->m_sigUploadFinished.ConnectionCount(), before);
    EXPECT_EQ(transfer->m_sigDownloadProgress.ConnectionCount(), before);
    m_dialog.reset();
    // The transfer object outlives the window, so a connection left behind would call into a
    // destroyed one.
    EXPECT_EQ(transfer->m_sigUploadFinished.ConnectionCount(), before - 1) << "left at destruction";
}

TEST_F(MeetingMainDlgTest, StreamStatusWithoutNoticeAddsNoChatLine)
{
    OpenAndJoin();
    const qsizetype before = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices().size();
    // Of the three events only the middle one, which names user 0 for the own stream, may add a
    // notice. All three go in one post, so they arrive in this order.
    TestMediaClient().PostEvent([](IRtmpClientSink& sink) {
        sink.OnStreamStatus(0, "NetConnection.PlayVideo.Success", 77, 0); // nobody we know
        sink.OnStreamStatus(0, "NetConnection.PublishVideo.Success", 0, 10000);
        sink.OnStreamStatus(0, "NetConnection.PublishVideo.Success", 77, 10000); // another's desktop
    });
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pExchangeAreaDlg->Notices().size() > before; }));
    // The wait ends with the first new notice; another pass of the loop gives a surplus one the
    // chance to appear before the count.
    QCoreApplication::processEvents();
    const QStringList notices = m_dialog->m_Panels.m_pExchangeAreaDlg->Notices();
    ASSERT_EQ(notices.size(), before + 1);
    EXPECT_EQ(notices.back(), g_MAV_startPublisheVideo);
}

TEST_F(MeetingMainDlgTest, DocumentCountShowsTheWhiteboardThenAsksForPresence)
{
    OpenAndJoin();
    AMFVariant invoke = AMFVariant::MakeObject();
    invoke["invoke"]["functionName"] = "ClientFunc_DocsAll";
    invoke["invoke"]["parameters"][0u] = AMFVariant();
    invoke["invoke"]["parameters"][1u] = 3;
    const AMFVariant sent = invoke;
    // Captured by reference so that the window works on this very object. The wait below keeps it
    // alive until the client has finished with it.
    TestMediaClient().PostEvent([&invoke](IRtmpClientSink& sink) { sink.OnInvoke(&invoke); });
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(invoke, sent) << "the client's object is left as it was";
    EXPECT_TRUE(HasOperation("Call ServerFunc_EnablePresence")) << Calls();
    const AMFVariant current = m_dialog->m_Panels.m_pDocListDlg->CurrentDocument();
    EXPECT_EQ(current["m_DocType"].AsInt(), 1) << "the whiteboard";
    // The 3 sent in element 1 becomes the whiteboard's page count, and the whiteboard opens at
    // page 1.
    EXPECT_EQ(current["m_PageCount"].AsInt(), 3);
    EXPECT_EQ(current["m_curPageNum"].AsInt(), 1);
}

TEST_F(MeetingMainDlgTest, DocumentAndWhiteboardInvokesKeepTheListAndTheWhiteboardInStep)
{
    OpenAndJoin();
    // Numbers are given as doubles and the page count as text, while the checks read integers, so
    // the window has to cope with mixed types. The select flag decides whether an added document
    // is shown or only preloaded.
    auto document = [](int id, const char* name, bool select) {
        AMFVariant event = AMFVariant::MakeObject();
        event["eventType"] = "docAdd";
        event["m_FileID"] = double(id);
        event["m_DocName"] = name;
        event["m_DocType"] = 2.0;
        event["m_PageCount"] = "3";
        event["m_NewFileName"] = "uploads/1001/doc" + std::to_string(id);
        event["m_curPageNum"] = 2.0;
        event["m_FileSelect"] = select;
        return event;
    };
    // Returns once the event has been applied, so the list and the last whiteboard call can be
    // checked straight after.
    auto sharps = [&](const AMFVariant& event) {
        TestMediaClient().PostInvoke("ClientFunc_SharpsChange", CallParameters({event}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    };
    CDocListDlg& list = *m_dialog->m_Panels.m_pDocListDlg;
    // A known start for the page arithmetic below: with one page, page 2 is the first one past the
    // end.
    list.SetWhiteboardPageCount(1);
    const size_t before = list.Documents().size();
    // Somebody else's upload while another controls: preloaded, not shown.
    sharps(document(7, "paper.pdf", false));
    ASSERT_EQ(list.Documents().size(), before + 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "PreloadDoc");
    // The controller's upload: shown at its page, and nothing published back.
    ResetTestMediaClient();
    sharps(document(8, "deck.pptx", true));
    EXPECT_EQ(list.CurrentDocument()["m_FileID"].AsInt(), 8);
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "ShowPage");
    // The change came from the server; publishing it again would send it round to everybody a
    // second time.
    EXPECT_TRUE(TestMediaClient().ServerCalls("Remote_PubMsg").empty());
    // A removal leaves the list and reaches the whiteboard as a change.
    AMFVariant removal = AMFVariant::MakeObject();
    removal["eventType"] = "docRemove";
    removal["m_FileID"] = 7.0;
    sharps(removal);
    // Two documents were added and number 7 was removed, which leaves one more than at the start.
    EXPECT_EQ(list.Documents().size(), before + 1);
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "OnShapeChange");

    TestMediaClient().PostInvoke("ClientFunc_WBScroll", CallParameters({AMFVariant(5), AMFVariant(10), AMFVariant(20)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "OnNotifyWBScroll");

    // The whiteboard asks for a page after its last: a new page, the server
    // tells the others, and the page is published.
    ResetTestMediaClient();
    AMFVariant next = AMFVariant::MakeObject();
    next["m_FileID"] = 0.0;
    next["m_DocType"] = 1.0;
    next["m_PageCount"] = 1.0;
    // Page 2 of a whiteboard with 1 page. It is created, announced with one ServerFunc_WBAddDoc
    // and published as ShowPage with page number 2.
    next["m_curPageNum"] = 2.0;
    m_dialog->m_Panels.m_pDataDlg->m_sigWhiteboardDocument.Emit(next);
    EXPECT_EQ(TestMediaClient().ServerCalls("ServerFunc_WBAddDoc").size(), 1u);
    const std::vector<MediaCall> published = TestMediaClient().ServerCalls("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].Parameters()[1u]["name"].AsString(), "ShowPage");
    EXPECT_EQ(published[0].Parameters()[1u]["body"]["m_curPageNum"].AsInt(), 2);
    // A page after the last of a document (not the whiteboard) adds nothing.
    ResetTestMediaClient();
    AMFVariant past = document(8, "deck.pptx", true);
    // Page 9 of a document with 3 pages. Its type is 2, not the whiteboard's 1, so no page is made
    // for it.
    past["m_curPageNum"] = 9.0;
    m_dialog->m_Panels.m_pDataDlg->m_sigWhiteboardDocument.Emit(past);
    EXPECT_TRUE(TestMediaClient().ServerCalls("ServerFunc_WBAddDoc").empty());
    // Another participant adds a whiteboard page.
    TestMediaClient().PostInvoke("ClientFunc_AddDoc", CallParameters({}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    // The whiteboard began with 1 page, the request above added the second and the other
    // participant's the third, hence the 3 looked for here.
    bool grew = false;
    for (const AMFVariant& d : list.Documents())
        grew = grew || (d["m_FileType"].AsString() == ".baiban" && d["m_PageCount"].AsInt() == 3);
    EXPECT_TRUE(grew);
}

// The account in m_BuddyID is separate from the id inside the meeting. The window joins with
// account 45, so a peer carrying 45 is another login of the same user, while the other peers here
// use 0.
AMFVariant PeerWithAccount(uint32_t id, const char* name, uint32_t account, bool present = true)
{
    AMFVariant peer = AMFVariant::MakeObject();
    peer["m_MeetBuddyID"] = id;
    peer["m_NickName"] = name;
    peer["m_BuddyID"] = account;
    peer["m_EnablePresence"] = present;
    return peer;
}

TEST_F(MeetingMainDlgTest, PresenceThenRosterFollowTheServer)
{
    OpenAndJoin();
    AMFVariant presence = AMFVariant::MakeObject();
    presence["m_MeetBuddyID"] = 11;
    presence["m_CurrentTS"] = 1000;
    AMFVariant list = AMFVariant::MakeArray();
    list.PushToArray(PeerWithAccount(12, "Bob", 0));
    list.PushToArray(PeerWithAccount(13, "Absent", 0, false));
    list.PushToArray(PeerWithAccount(14, "Ann elsewhere", 45)); // our own account, logged in before
    list.PushToArray(PeerWithAccount(0, "Nobody", 0));          // no participant has id 0
    // The own presence comes before the list, as it supplies the local id 11; the list then adds
    // the others.
    TestMediaClient().PostInvoke("ClientFunc_EnablePresence", CallParameters({presence}));
    TestMediaClient().PostInvoke("ClientFunc_UserInList", CallParameters({list}));
    ASSERT_TRUE(WaitUntilClientDelivered());

    CParticipantManager* table = CParticipantManager::GetInstance();
    EXPECT_EQ(theApp.GetLocalUserID(), 11u);
    EXPECT_TRUE(m_dialog->m_Panels.m_pTopDlg->ToolsEnabled());
    EXPECT_EQ(m_dialog->m_Panels.m_pBottomDlg->StatusText(), g_Caption_MeetingDlg_LoginResult);
    // The rows are Ann and Bob. Of the four peers listed, the absent one, the second login and the
    // one with id 0 are left out.
    EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), 2);
    EXPECT_NE(table->FindUser(12), nullptr);
    EXPECT_EQ(table->FindUser(13), nullptr);
    EXPECT_EQ(table->FindUser(14), nullptr);
    EXPECT_EQ(table->FindUser(0), nullptr);
    const std::vector<MediaCall> kicks = TestMediaClient().ServerCalls("ServerFunc_CallClientFunc");
    // Only the second login, id 14, is sent away; the peers skipped for other reasons cause no
    // call.
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_EQ(kicks[0].Parameters()[1u].AsString(), "ClientFunc_ChairmanKickOut");
    EXPECT_EQ(kicks[0].Parameters()[2u].AsUInt(), 14u);
    EXPECT_EQ(kicks[0].Parameters()[3u].AsInt(), 2);
    // The feature requests follow the presence, and the whiteboard's drawings.
    EXPECT_TRUE(HasOperation("Call ServerFunc_WBRequestSharps")) << Calls();

    AMFVariant rename = AMFVariant::MakeObject();
    rename["id"] = 12;
    rename["m_NickName"] = "Robert";
    TestMediaClient().PostInvoke("ClientFunc_ClientProperty", CallParameters({rename}));
    TestMediaClient().PostInvoke("ClientFunc_UserOut", CallParameters({AMFVariant(99)})); // unknown: nothing
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(table->FindUser(12)->GetNickName(), QStringLiteral("Robert"));
    // The rename changes Bob's entry in place and the unknown leaver 99 removes nothing, so the
    // count stays at two.
    EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), 2);

    TestMediaClient().PostInvoke("ClientFunc_UserOut", CallParameters({AMFVariant(12)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(table->FindUser(12), nullptr);
    EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), 1);
}

TEST_F(MeetingMainDlgTest, ReplayAppliesItemsInSequenceOrder)
{
    OpenAndJoin();
    // Builds a record as the server stores it. The sequence number is the only thing here that
    // tells the order in which items were published.
    auto item = [](const char* name, const AMFVariant& body, uint32_t seq) {
        AMFVariant record = AMFVariant::MakeObject();
        record["name"] = name;
        record["id"] = name;
        record["senderID"] = 5;
        record["body"] = body;
        record["seq"] = seq;
        return record;
    };
    AMFVariant replay = AMFVariant::MakeObject();
    // The keys run from a to d while the sequence numbers run 5, 2, 9, 1. Taken in key order the
    // layout would end at 0; in sequence order mode 0 comes first and mode 2 last.
    replay["a"] = item("LayoutMode", AMFVariant(2), 5);
    replay["b"] = item("LayoutMode", AMFVariant(0), 2);
    replay["c"] = item("StartLiveMeeting", AMFVariant(1), 9);
    // Carries the lowest number, so it is met first and must not keep the known items after it
    // from being applied.
    replay["d"] = item("NoSuchItem", AMFVariant(1), 1);
    TestMediaClient().PostInvoke("Remote_MsgList", CallParameters({replay}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Session.m_nLayoutMode, 2) << "seq 5 after seq 2";
    EXPECT_EQ(m_dialog->m_Session.m_nLiveMeetingState, 1);
    // The flag marks a replay in progress. Left on, it would make later live items look like
    // replayed ones.
    EXPECT_FALSE(m_dialog->m_Session.m_bReplayingBus);

    MessageBoxRecorder boxes; // the end of the live broadcast is told
    AMFVariant deleted = item("StartLiveMeeting", AMFVariant(), 10);
    TestMediaClient().PostInvoke("Remote_DelMsgMulti", CallParameters({AMFVariant::MakeArray()})); // empty batch
    TestMediaClient().PostInvoke("Remote_DelMsg", CallParameters({deleted}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Session.m_nLiveMeetingState, 0);
    // The box opens after the hand-over has returned, so it is waited for instead of counted at
    // once.
    EXPECT_TRUE(WaitUntil([&] { return boxes.Boxes().size() == 1; }));
}

TEST_F(MeetingMainDlgTest, LiveItemFromASenderItsRuleRefusesDoesNothing)
{
    OpenAndJoin();
    m_dialog->m_Session.m_nChairmanID = 7;
    auto layout = [](uint32_t sender, int mode) {
        AMFVariant item = AMFVariant::MakeObject();
        item["name"] = "LayoutMode";
        item["senderID"] = sender;
        item["body"] = mode;
        return item;
    };
    // Mode 1 is neither of the two modes sent, so both a wrongly accepted 2 and a wrongly refused
    // 0 would show.
    m_dialog->m_Session.m_nLayoutMode = 1;
    TestMediaClient().PostInvoke("Remote_PubMsg", CallParameters({layout(5, 2)})); // not the chairman
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Session.m_nLayoutMode, 1);
    TestMediaClient().PostInvoke("Remote_PubMsg", CallParameters({layout(7, 0)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(m_dialog->m_Session.m_nLayoutMode, 0);
}

// Admits the window as 11 with `others` in the list; waits until applied.
void Admit(const std::vector<AMFVariant>& others)
{
    ASSERT_TRUE(ReceivePresence(11, others));
}

TEST_F(MeetingMainDlgTest, AloneWithTheAutomaticChairPublishesTheChairModeBatch)
{
    struct Case
    {
        // A batch is expected only with the automatic chair on and nobody else present. Product
        // type 0 then publishes the chair mode and the layout, type 1 the chair mode alone.
        bool autoChair;
        int productType;
        bool withPeer;
        std::vector<std::string> published; // names in the batch; empty: no batch
    };
    const Case cases[] = {
        {true, 0, false, {"ChairmanMode", "LayoutMode"}},
        {true, 1, false, {"ChairmanMode"}},
        {true, 0, true, {}},
        {false, 0, false, {}},
    };
    for (const Case& c : cases) {
        OpenAndJoin();
        // After the join: the properties' feature string set them.
        theApp.m_bAutoChairman = c.autoChair;
        theApp.m_nProductType = c.productType;
        // A recognisable value, which has to come back as the body of the published layout item.
        m_dialog->m_Session.m_nLayoutMode = 2;
        // Present in each round. It must be sent away and must not count as company, or Ann would
        // not be alone and no batch would go out.
        std::vector<AMFVariant> others = {PeerWithAccount(14, "Ann elsewhere", 45)}; // sent away, not listed
        if (c.withPeer)
            others.push_back(PeerWithAccount(12, "Bob", 0));
        Admit(others);
        const std::string label = "auto " + std::to_string(c.autoChair) + " product " + std::to_string(c.productType)
            + " peer " + std::to_string(c.withPeer);
        // The single call is the one that sends away the second login.
        EXPECT_EQ(TestMediaClient().ServerCalls("ServerFunc_CallClientFunc").size(), 1u) << label;
        const std::vector<MediaCall> batches = TestMediaClient().ServerCalls("Remote_PubMsgMulti");
        if (c.published.empty()) {
            EXPECT_TRUE(batches.empty()) << label;
        } else {
            ASSERT_EQ(batches.size(), 1u) << label;
            const AMFVariant items = batches[0].Parameters()[1u];
            ASSERT_EQ(items.MapSize(), c.published.size()) << label;
            for (size_t i = 0; i < c.published.size(); ++i)
                EXPECT_EQ(items[static_cast<unsigned>(i)]["name"].AsString(), c.published[i]) << label;
            EXPECT_EQ(items[0u]["body"].AsBool(), true);
            // The items are chained: ChairmanMode is tied to ChairmanChange, and LayoutMode in
            // turn to ChairmanMode.
            EXPECT_EQ(items[0u]["associatedMsgID"].AsString(), "ChairmanChange");
            if (c.published.size() == 2) {
                EXPECT_EQ(items[1u]["body"].AsInt(), 2);
                EXPECT_EQ(items[1u]["associatedMsgID"].AsString(), "ChairmanMode");
            }
        }
        m_dialog.reset();
        WaitUntilClientDelivered();
        // Cleared last, after the old window has gone and the queue is empty, so nothing it caused
        // is counted in the next round.
        ResetTestMediaClient();
    }
}

TEST_F(MeetingMainDlgTest, AloneAfterTheReplayTheBackgroundMusicStartsAndIsPublishedOnce)
{
    OpenAndJoin();
    theApp.m_bUseBkMusic = true;
    Admit({});
    // Even an empty replay marks the point at which the window knows the state of the meeting and
    // decides about the music.
    TestMediaClient().PostInvoke("Remote_MsgList", CallParameters({AMFVariant::MakeObject()}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_TRUE(m_dialog->m_Session.m_bBkMusicOn);
    EXPECT_TRUE(m_dialog->m_Panels.m_pTopDlg->BackgroundMusicPlaying());
    std::vector<MediaCall> published = TestMediaClient().ServerCalls("Remote_PubMsg");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].Parameters()[1u]["name"].AsString(), "playBKMusic");
    EXPECT_EQ(published[0].Parameters()[1u]["body"].AsBool(), true);

    // The server sends the item back to its publisher, as the chairman too:
    // it plays or stops the music and publishes nothing more.
    CParticipantManager::GetInstance()->GetLocalUser()->SetUserType(CParticipant::kChairman);
    // The echo is the published item itself with its body turned to false, so apart from the wish
    // to stop it is what the window sent.
    AMFVariant echo = published[0].Parameters()[1u];
    echo["body"] = false;
    TestMediaClient().PostInvoke("Remote_PubMsg", CallParameters({echo}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_FALSE(m_dialog->m_Session.m_bBkMusicOn);
    EXPECT_FALSE(m_dialog->m_Panels.m_pTopDlg->BackgroundMusicPlaying());
    // Still the one publication from the start. Answering an echo with another publication would
    // keep the item going round.
    EXPECT_EQ(TestMediaClient().ServerCalls("Remote_PubMsg").size(), 1u);

    // A second replay finds the music set by the item: nothing more is sent.
    m_dialog->m_Session.m_bBkMusicOn = true;
    TestMediaClient().PostInvoke("Remote_MsgList", CallParameters({AMFVariant::MakeObject()}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_EQ(TestMediaClient().ServerCalls("Remote_PubMsg").size(), 1u);
}

TEST_F(MeetingMainDlgTest, NotAloneTheReplayLeavesTheMusicOff)
{
    OpenAndJoin();
    theApp.m_bUseBkMusic = true;
    // Bob is the difference from the test before: same setting, same empty replay, but Ann is no
    // longer alone.
    Admit({PeerWithAccount(12, "Bob", 0)});
    TestMediaClient().PostInvoke("Remote_MsgList", CallParameters({AMFVariant::MakeObject()}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    EXPECT_FALSE(m_dialog->m_Session.m_bBkMusicOn);
    EXPECT_TRUE(TestMediaClient().ServerCalls("Remote_PubMsg").empty());
}

TEST_F(MeetingMainDlgTest, BusItemsShowTheirStateInTheBars)
{
    OpenAndJoin();
    MessageBoxRecorder boxes;
    // The sender is fixed at 5, the id made chairman below, so items reserved for the chairman are
    // accepted.
    auto item = [](const char* name, const AMFVariant& body) {
        AMFVariant record = AMFVariant::MakeObject();
        record["name"] = name;
        record["senderID"] = 5;
        record["body"] = body;
        return record;
    };
    CTopDlg& top = *m_dialog->m_Panels.m_pTopDlg;
    m_dialog->m_Session.OnChairmanChange(5); // the chair's items count only from the chairman
    auto publish = [&](const char* name, const AMFVariant& body) {
        TestMediaClient().PostInvoke("Remote_PubMsg", CallParameters({item(name, body)}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    };
    // A deletion names the item and carries an empty body; the state it stood for goes back to
    // off.
    auto remove = [&](const char* name) {
        TestMediaClient().PostInvoke("Remote_DelMsg", CallParameters({item(name, AMFVariant())}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    };

    publish("LayoutMode", AMFVariant(2));
    EXPECT_EQ(top.LayoutModeCheck(), 2);
    publish("LayoutMode", AMFVariant(3)); // modes 3 and 4 have no mark in the bar
    EXPECT_EQ(m_dialog->m_Session.m_nLayoutMode, 3);
    EXPECT_EQ(top.LayoutModeCheck(), 2);

    publish("AutoSendProblemToActiveUser", AMFVariant(true));
    EXPECT_TRUE(top.AutoSendQuestionsCheck());

    publish("ShowMeetingPeopleCount", AMFVariant(true));
    EXPECT_TRUE(top.WebPeopleCountCheck());
    EXPECT_FALSE(top.WebUserListCheck());
    publish("ShowUserList", AMFVariant(true));
    EXPECT_TRUE(top.WebUserListCheck());
    // The two items, count and list, lead to a single request for the users, sent when the list is
    // shown.
    ASSERT_EQ(TestMediaClient().ServerCalls("Remote_GetUserList").size(), 1u);
    EXPECT_EQ(TestMediaClient().ServerCalls("Remote_GetUserList")[0].Parameters()[1u].AsInt(), 1);
    remove("ShowUserList");
    EXPECT_FALSE(top.WebUserListCheck());
    // Count and list are separate marks, so removing the list leaves the count as it was.
    EXPECT_TRUE(top.WebPeopleCountCheck());

    publish("StartRecording", AMFVariant(1));
    EXPECT_EQ(top.ServerRecordState(), 1);
    remove("StartRecording");
    EXPECT_EQ(top.ServerRecordState(), 0);

    publish("StartLiveMeeting", AMFVariant(2));
    EXPECT_EQ(top.LiveState(), 2);
    EXPECT_EQ(m_dialog->m_Session.m_nLiveMeetingState, 2);
    // The start of a broadcast opens no box; checking here ensures that the box found later
    // belongs to its end.
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    remove("StartLiveMeeting");
    EXPECT_EQ(top.LiveState(), 0);
    EXPECT_EQ(m_dialog->m_Session.m_nLiveMeetingState, 0);
    // The end of the live broadcast is told after the hand-over returned.
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().isEmpty(); }));
    EXPECT_TRUE(boxes.Boxes().front().endsWith(QLatin1Char('|') + g_Allert_MeetingEnd)) << boxes.Boxes().front().toStdString();
}

TEST_F(MeetingMainDlgTest, TheClosedSessionEndsTheWindowWithTheBoxStillOpenOverIt)
{
    // The live chairman who has just left is told the broadcast ended: his box
    // is open, waiting for OK, when the closed session ends the window. Hidden
    // with the window, nobody could answer it, and its loop inside the
    // window's run would keep the program from ever ending.
    OpenAndJoin();
    FireStatus("NetConnection.Connect.Success");
    QTimer close;
    close.setSingleShot(true);
    QObject::connect(&close, &QTimer::timeout, [] {
        TestMediaClient().PostEvent([](IRtmpClientSink& sink) { sink.OnSessionClosed(); });
    });
    // A zero timer fires on the first pass of the next event loop. That loop is the message box's
    // own, so the session closes while the box is open.
    close.start(0);
    // Should the box outlive the meeting, the test answers it rather than wait forever.
    bool answeredByTheTest = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    // Fires only if the box is still open after 15 seconds. It records that and dismisses the box,
    // so a failure ends the test instead of hanging it.
    QObject::connect(&rescue, &QTimer::timeout, [&answeredByTheTest] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                answeredByTheTest = true;
                box->reject();
            }
        }
    });
    rescue.start(15000);
    // Blocks in the box's own loop, so the checks below run only once the box has gone, whoever
    // closed it.
    MessageBox(m_dialog.get(), g_Allert_MeetingEnd, QString(), MB_OK); // a real box: nobody answers it here
    EXPECT_FALSE(answeredByTheTest) << "the box stayed open after the meeting window ended";
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->End(), MeetingEnd::Left);
}

// A signal's leave or the server's end comes while a loop of its own runs
// that is not the window's child: the screenshot overlay (a dialog without a
// parent, it covers the screen) or a context menu. It goes, so the window's
// run and the program end.
struct OwnLoop {
    // Also becomes the suffix of the test's name, for which GoogleTest accepts only letters,
    // digits and underscores.
    const char* name;
    // Must not return before its loop has ended; the test relies on that. It gets the meeting
    // window for a loop that wants a parent.
    std::function<void(QWidget*)> run;
};

// GoogleTest finds this by the argument's namespace and prints the name; otherwise it would show
// the parameter as raw bytes.
void PrintTo(const OwnLoop& loop, std::ostream* out)
{
    *out << loop.name;
}

class MeetingMainDlgLoopTest : public MeetingMainDlgTest, public ::testing::WithParamInterface<OwnLoop>
{
};

TEST_P(MeetingMainDlgLoopTest, TheClosedSessionEndsTheLoopStillRunning)
{
    OpenAndJoin();
    FireStatus("NetConnection.Connect.Success");
    // Fires on the first pass of the loop started below, so the session closes while that loop is
    // running.
    QTimer::singleShot(0, [] { TestMediaClient().PostEvent([](IRtmpClientSink& sink) { sink.OnSessionClosed(); }); });
    // Should the loop outlive the meeting, the test ends it rather than wait forever.
    bool endedByTheTest = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&endedByTheTest] {
        endedByTheTest = true;
        // A context menu is the active popup and the overlay the active modal widget, so the two
        // checks cover both kinds of loop.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    rescue.start(15000);
    // Returns when the loop ends, either with the meeting or through the rescue timer; the flag
    // tells which.
    GetParam().run(m_dialog.get());
    EXPECT_FALSE(endedByTheTest) << "it stayed open after the meeting window ended";
    EXPECT_FALSE(m_dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Loops, MeetingMainDlgLoopTest,
                         ::testing::Values(OwnLoop{"ADialogWithoutParent",
                                                   [](QWidget*) {
                                                       QDialog overlay;
                                                       overlay.exec();
                                                   }},
                                           OwnLoop{"AContextMenu",
                                                   [](QWidget* window) {
                                                       QMenu menu(window);
                                                       menu.addAction(QStringLiteral("Copy"));
                                                       menu.exec(QPoint(20, 20));
                                                   }}),
                         [](const ::testing::TestParamInfo<OwnLoop>& info) { return std::string(info.param.name); });

TEST_F(MeetingMainDlgTest, ABoxDeferredAfterTheClosedSessionEndedTheWindowIsNeverShown)
{
    // The live chairman leaves: his client closes the session while the
    // broadcast's end, which he withdrew himself, is still on its way back,
    // and the server's record arrives after the closed session that ended the
    // window. Its box, shown then, hidden with the window, could not be
    // answered, and the program would never end.
    OpenAndJoin();
    FireStatus("NetConnection.Connect.Success");
    // Makes the sender of the record below the chairman, so it is not refused for coming from
    // somebody else.
    m_dialog->m_Session.OnChairmanChange(5);
    m_dialog->m_Session.m_nLiveMeetingState = 1;
    MessageBoxRecorder boxes;
    AMFVariant ended = AMFVariant::MakeObject();
    ended["name"] = "StartLiveMeeting";
    ended["senderID"] = 5;
    ended["body"] = AMFVariant();
    // Posted before the deletion, so the window has already ended when the record of the
    // broadcast's end arrives.
    TestMediaClient().PostEvent([](IRtmpClientSink& sink) { sink.OnSessionClosed(); });
    TestMediaClient().PostInvoke("Remote_DelMsg", CallParameters({ended}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    // A deferred box would open from a later pass of the loop, so it gets three chances before the
    // check that none did.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_dialog->m_Session.m_nLiveMeetingState, 0) << "the record itself still counts";
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << boxes.Boxes().join(u'\n').toStdString();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->End(), MeetingEnd::Left);
}

TEST_F(MeetingMainDlgTest, TheRecordingPlayerFollowsTheChairmansBusItemAndTheToolsHaveTheMediaPanel)
{
    OpenAndJoin();
    ASSERT_NE(m_dialog->m_pMedia, nullptr);
    EXPECT_EQ(m_dialog->m_Panels.m_pTopDlg->m_pMediaDlg, static_cast<QWidget*>(m_dialog->m_pMedia->MediaPanel()));
    CVodDlg* page = m_dialog->m_pMedia->VodPage();
    ASSERT_NE(page, nullptr);
    // Replaced by a function that does nothing, so playing a recording sets the address without
    // loading a page.
    page->m_navigate = [](QWidget*, const QString&) {};
    m_dialog->m_Session.OnChairmanChange(5);
    auto send = [&](const char* function, int sender, const AMFVariant& body) {
        AMFVariant record = AMFVariant::MakeObject();
        record["name"] = "VODPlayerMsg";
        record["senderID"] = sender;
        record["body"] = body;
        TestMediaClient().PostInvoke(function, CallParameters({record}));
        ASSERT_TRUE(WaitUntilClientDelivered());
    };
    send("Remote_PubMsg", 6, AMFVariant(2));
    EXPECT_FALSE(page->IsPlaying()) << "only the chairman plays a recording for everybody";
    send("Remote_PubMsg", 5, AMFVariant(2));
    EXPECT_TRUE(page->IsPlaying());
    // The body 2 becomes the record number in the address. The ampersand in the text searched for
    // keeps 20 or 21 from passing as 2.
    EXPECT_TRUE(page->PlayerAddress().contains(QStringLiteral("recordid=2&"))) << page->PlayerAddress().toStdString();
    send("Remote_DelMsg", 5, AMFVariant());
    EXPECT_FALSE(page->IsPlaying());
}

TEST_F(MeetingMainDlgTest, LeaverWithThreeCamerasStopsEveryStream)
{
    OpenAndJoin();
    // With several streams allowed each camera gets a row and a stream of its own: Bob's three
    // cameras take three rows, which with Ann's makes four.
    theApp.m_bMultiStream = true;
    AMFVariant bob = PeerWithAccount(12, "Bob", 0);
    AMFVariant cameras = AMFVariant::MakeArray();
    for (const char* camera : {"Front", "Side", "Document"}) {
        AMFVariant entry = AMFVariant::MakeObject();
        entry["DeviceName"] = camera;
        cameras.PushToArray(entry);
    }
    bob["m_CamList"] = cameras;
    Admit({bob});
    EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), 4) << "a main row and two camera rows";
    // From here the record holds only what Bob's leaving causes, so it can be compared as a whole.
    TestMediaClient().ClearCalls();

    TestMediaClient().PostInvoke("ClientFunc_UserOut", CallParameters({AMFVariant(12)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    const std::vector<std::string> expected = {"StopVideo", "StopVideo", "StopVideo", "StopAudio"};
    EXPECT_EQ(TestMediaClient().Operations(), expected);
    const std::vector<MediaCall> calls = TestMediaClient().Calls();
    ASSERT_EQ(calls.size(), 4u);
    // Stream names are built from the participant and the camera index: the third camera of 12 has
    // index 2, giving liveV12-2. The audio stream has no index.
    EXPECT_EQ(calls[2].arguments[1u].AsString(), "liveV12-2");
    EXPECT_EQ(calls[3].arguments[1u].AsString(), "liveA12");
    EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), 1);
}

TEST_F(MeetingMainDlgTest, PresenceInitialisesTheMediaAfterTheWhiteboard)
{
    OpenAndJoin();
    theApp.m_bUseWhiteboard = true;
    // Calls made by the join are dropped, so positions and counts below concern the presence
    // alone.
    TestMediaClient().ClearCalls();
    Admit({});
    const std::vector<std::string> calls = TestMediaClient().Operations();
    const auto sharps = std::find(calls.begin(), calls.end(), "Call ServerFunc_WBRequestSharps");
    const auto media = std::find(calls.begin(), calls.end(), "InitMedia");
    ASSERT_NE(sharps, calls.end()) << Calls();
    ASSERT_NE(media, calls.end()) << Calls();
    // Both iterators point into the same list, so the smaller one was called first. The two
    // assertions above rule out a comparison with the end of the list.
    EXPECT_LT(sharps, media);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "InitMedia"), 1);
}

TEST_F(MeetingMainDlgTest, FailedConnectionBehindAProxyAsksAndRetriesOnOk)
{
    // Set before the join. The desktop proxy is what turns a failed connection into a question
    // about the network settings; without it the same status ends the meeting, as an earlier test
    // shows.
    TestMediaClient().SetDesktopProxy(true, "127.0.0.1", "3128");
    OpenAndJoin();
    // The network-settings dialog is confirmed as soon as it shows.
    QTimer confirm;
    int asked = 0;
    // The settings dialog runs a loop of its own and blocks its caller, so it can only be
    // confirmed from a timer, which looks for it every 20 milliseconds.
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CDialogBase*>(QApplication::activeModalWidget())) {
            ++asked;
            dialog->EndDialog(IDOK);
        }
    });
    confirm.start(20);
    MessageBoxRecorder boxes;
    FireStatus("NetConnection.Connect.Failed");
    // The properties are asked again and the join connects a second time.
    ASSERT_TRUE(WaitUntil([] {
        const std::vector<std::string> calls = TestMediaClient().Operations();
        // The first connect is the join's, the second the one after the settings were confirmed.
        return std::count(calls.begin(), calls.end(), "Connect") == 2;
    })) << Calls();
    ASSERT_TRUE(WaitUntil([&] { return asked == 1; }));
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << boxes.Boxes().join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(m_dialog->isVisible());
    // The retry kept the meeting going, so no failure may have been noted as its end.
    EXPECT_EQ(m_dialog->End(), MeetingEnd::Left);
}

TEST_F(MeetingMainDlgTest, HostileInvokesNeitherCrashNorAddParticipantZero)
{
    OpenAndJoin();
    MessageBoxRecorder boxes;
    Admit({PeerWithAccount(12, "Bob", 0)});
    AMFVariant big = AMFVariant::MakeArray();
    // Numbers and texts alternate, so code expecting a list of records meets neither a record nor
    // a single type throughout.
    for (int i = 0; i < 20000; ++i)
        big.PushToArray(i % 2 == 0 ? AMFVariant(i) : AMFVariant("x"));
    AMFVariant zeroMap = AMFVariant::MakeObject();
    // The id 0 is written as text and the presence as a word, so a zero that appears only after
    // conversion has to be refused like a plain one.
    zeroMap["m_MeetBuddyID"] = "0";
    zeroMap["m_EnablePresence"] = "yes";
    zeroMap["id"] = AMFVariant::MakeArray();
    const AMFVariant payloads[] = {AMFVariant(), AMFVariant("text"), AMFVariant(-1), AMFVariant(4294967295.0), big,
                                   zeroMap, AMFVariant::MakeObject()};
    const char* names[] = {"ClientFunc_UserIn", "ClientFunc_UserInList", "Remote_MsgList", "Remote_PubMsg",
                           "Remote_DelMsg", "Remote_PubMsgMulti", "Remote_DelMsgMulti", "Remote_GetUserList",
                           "ClientFunc_ClientProperty", "ClientFunc_UserOut", "ClientFunc_WatchBuddyVideo",
                           "ClientFunc_UnWatchBuddyVideo", "ClientFunc_DocsAll"};
    m_dialog->m_Session.m_nAddressRole = 2; // the audit participant takes users from the bus too
    for (const char* name : names) {
        // The payload fills both parameters, so it also meets handlers that read the second one.
        for (const AMFVariant& payload : payloads)
            TestMediaClient().PostInvoke(name, CallParameters({payload, payload}));
        // Without parameters or without the invoke map at all.
        TestMediaClient().PostInvoke(name, AMFVariant());
        ASSERT_TRUE(WaitUntilClientDelivered()) << name;
        const CParticipant* zero = CParticipantManager::GetInstance()->FindUser(0);
        EXPECT_TRUE(zero == nullptr || zero->IsLocal()) << name;
    }
    EXPECT_EQ(CParticipantManager::GetInstance()->FindUser(0), nullptr);
    // The local participant has to survive the whole series, the leave and property invokes among
    // them.
    EXPECT_NE(CParticipantManager::GetInstance()->FindUser(11), nullptr);
}

TEST_F(MeetingMainDlgTest, ServerTimeGivesElapsedAndRemainingSecondsOrEndsTheMeeting)
{
    struct Case
    {
        int begin;
        int end;
        uint32_t now;
        bool fromMessenger;
        int elapsed;
        int remaining;
        bool ends;
    };
    // Elapsed is now minus begin and remaining is end minus now: 900 to 1600 at 1000 gives 100 and
    // 600. An end of 0 means none and gives the largest int. Remaining 0 still goes on, while -100
    // ends the meeting unless it came from the messenger.
    const Case cases[] = {
        {900, 0, 1000, false, 100, 2147483647, false},  // no end time
        {900, 1600, 1000, false, 100, 600, false},
        {1200, 1600, 1000, false, -200, 600, false},     // not begun yet
        {900, 1000, 1000, false, 100, 0, false},         // the last second
        {500, 900, 1000, false, 500, -100, true},        // over
        {500, 900, 1000, true, 500, -100, false},        // over, but the messenger's meeting runs on
    };
    for (const Case& c : cases) {
        OpenAndJoin();
        theApp.m_bFromIM = c.fromMessenger;
        MessageBoxRecorder boxes;
        // Both fields start as points in time and are overwritten with elapsed and remaining
        // seconds, so they are set anew for each case.
        m_dialog->m_Session.m_Join.m_nTimeBegin = c.begin;
        m_dialog->m_Session.m_Join.m_nTimeEnd = c.end;
        TestMediaClient().ClearCalls();
        const std::string label = std::to_string(c.begin) + "-" + std::to_string(c.end);
        // The result is false when the call has ended the meeting, which tells the caller not to
        // go on.
        EXPECT_EQ(InvokeEffects::ApplyServerTime(*m_dialog, c.now), !c.ends) << label;
        EXPECT_EQ(m_dialog->m_Session.m_Join.m_nTimeBegin, c.elapsed) << label;
        EXPECT_EQ(m_dialog->m_Session.m_Join.m_nTimeEnd, c.remaining) << label;
        EXPECT_EQ(m_dialog->m_Session.m_nMeetingClock, static_cast<int>(c.now)) << label;
        if (c.ends) {
            EXPECT_TRUE(HasOperation("Disconnect")) << label;
            ASSERT_TRUE(WaitUntil([&] { return boxes.Boxes().size() == 1; })) << label;
            EXPECT_TRUE(boxes.Boxes().front().endsWith(g_MRC_meetingTimeOut)) << label;
            EXPECT_FALSE(m_dialog->isVisible()) << label;
        } else {
            EXPECT_FALSE(HasOperation("Disconnect")) << label;
            EXPECT_TRUE(boxes.Boxes().isEmpty()) << label;
        }
        m_dialog.reset();
        WaitUntilClientDelivered();
        ResetTestMediaClient();
    }
    // The last case leaves the flag set, and the application object carries it into later tests.
    theApp.m_bFromIM = false;
}

TEST_F(MeetingMainDlgTest, OnlyAnAuditParticipantTakesTheServersUserList)
{
    OpenAndJoin();
    Admit({});
    AMFVariant users = AMFVariant::MakeArray();
    users.PushToArray(PeerWithAccount(12, "Bob", 0, false)); // the bus's records say nothing of presence
    users.PushToArray(PeerWithAccount(11, "Ann again", 45));  // the local participant is listed already
    // Role 2 comes last: once it has added Bob he stays, and the checks that roles 0 and 1 add
    // nobody would fail after it.
    for (int role : {0, 1, 2}) {
        m_dialog->m_Session.m_nAddressRole = role;
        TestMediaClient().PostInvoke("Remote_GetUserList", CallParameters({users}));
        ASSERT_TRUE(WaitUntilClientDelivered());
        EXPECT_EQ(CParticipantManager::GetInstance()->FindUser(12) != nullptr, role == 2) << role;
        // The most is two rows, Ann and Bob; the record that repeats id 11 adds no second row for
        // her.
        EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), role == 2 ? 2 : 1) << role;
    }
}

TEST_F(MeetingMainDlgTest, PresenceWithoutAnIdShowsItsBoxAfterTheHandOver)
{
    OpenAndJoin();
    MessageBoxRecorder boxes;
    // Without m_MeetBuddyID the window cannot tell which participant it is, so it reports an error
    // and lists nobody.
    AMFVariant presence = AMFVariant::MakeObject();
    presence["m_CurrentTS"] = 1000;
    TestMediaClient().PostInvoke("ClientFunc_EnablePresence", CallParameters({presence}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().isEmpty(); }));
    EXPECT_EQ(boxes.Boxes().front(), QStringLiteral("error|can't get localuser info"));
    EXPECT_EQ(m_dialog->m_Panels.m_pUserListDlg->GetRowCount(), 0);
}

TEST_F(MeetingMainDlgTest, CamerasArePublishedWhileWatchedOncePerWatcher)
{
    OpenAndJoin();
    AMFVariant presence = AMFVariant::MakeObject();
    presence["m_MeetBuddyID"] = 11;
    presence["m_CurrentTS"] = 1000;
    AMFVariant list = AMFVariant::MakeArray();
    list.PushToArray(PeerWithAccount(12, "Bob", 0));
    list.PushToArray(PeerWithAccount(13, "Cy", 0));
    TestMediaClient().PostInvoke("ClientFunc_EnablePresence", CallParameters({presence}));
    TestMediaClient().PostInvoke("ClientFunc_UserInList", CallParameters({list}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    ASSERT_NE(local, nullptr);

    struct Step
    {
        const char* invoke;
        uint32_t watcher;
        int watchers;
    };
    // Watchers are counted by id, not by request: 12 gives 1, 12 again still 1, 13 makes 2, and
    // after 12 stops 1 is left.
    const Step steps[] = {
        {"ClientFunc_WatchBuddyVideo", 12, 1},
        {"ClientFunc_WatchBuddyVideo", 12, 1}, // repeated: counts once
        {"ClientFunc_WatchBuddyVideo", 13, 2},
        {"ClientFunc_UnWatchBuddyVideo", 12, 1},
    };
    for (const Step& step : steps) {
        // The first parameter is the watcher, the second the camera, here camera 0, whose count is
        // read below.
        TestMediaClient().PostInvoke(step.invoke, CallParameters({AMFVariant(step.watcher), AMFVariant(0)}));
        ASSERT_TRUE(WaitUntilClientDelivered());
        EXPECT_EQ(local->GetVideoWatcherCount(0), step.watchers) << step.invoke << " " << step.watcher;
    }
    // The last watcher leaves the meeting: camera 0 has nobody left.
    TestMediaClient().PostInvoke("ClientFunc_UserOut", CallParameters({AMFVariant(13)}));
    ASSERT_TRUE(WaitUntilClientDelivered());
    // Participant 13 never sent an unwatch, so leaving has to release the watch; otherwise camera
    // 0 would count a watcher who is gone.
    EXPECT_EQ(local->GetVideoWatcherCount(0), 0);
}

TEST_F(MeetingMainDlgTest, SinkUnregistersWhileAnInvokeIsHandedOver)
{
    OpenAndJoin();
    std::atomic<bool> entered{false};
    TestMediaClient().PostEvent([&entered](IRtmpClientSink& sink) {
        AMFVariant invoke = AMFVariant::MakeObject();
        invoke["invoke"]["functionName"] = "ClientFunc_Nothing";
        // Set just before the call, so once the test sees it the client's thread is about to enter
        // OnInvoke or is already waiting in it.
        entered = true;
        sink.OnInvoke(&invoke);
    });
    // Yielding runs no event loop, so the window cannot take the invoke in the meantime and the
    // hand-over stays open.
    while (!entered)
        std::this_thread::yield();
    // The UI thread has not run its loop since: the invoke may still wait in
    // the hand-over, and closing the sink drops it.
    m_dialog->UnregisterSink();
    // With no time allowed for waiting, this passes only if unregistering has already let the
    // client's thread go.
    EXPECT_TRUE(TestMediaClient().WaitUntilDelivered(std::chrono::milliseconds(0)));
    const std::vector<MediaCall> calls = TestMediaClient().Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().operation, "SetEventSink");
    // The argument false stands for a sink taken away; the join made the same call to set one.
    EXPECT_FALSE(calls.back().arguments[0u].AsBool());
    // Later events reach nobody.
    TestMediaClient().PostEvent([](IRtmpClientSink& sink) { sink.OnSessionClosed(); });
    ASSERT_TRUE(WaitUntilClientDelivered());
    // A session end that still got through would hide the window on this pass of the loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(MeetingMainDlgTest, BottomBarPlacementAndChatToggleReachTheWindow)
{
    OpenAndJoin();
    // The bottom placement is chosen first and gives 1; going back to the left side then has to
    // give 0, so both changes are seen.
    m_dialog->m_Panels.m_pBottomDlg->OnChatMenuCommand(CBottomDlg::ID_CHAT_BOTTOM);
    EXPECT_EQ(m_dialog->m_Panels.m_nChatAreaPlacement, 1);
    EXPECT_TRUE(theApp.m_bShowChatArea);
    m_dialog->m_Panels.m_pBottomDlg->OnChatMenuCommand(CBottomDlg::ID_CHAT_LEFT_SIDE);
    EXPECT_EQ(m_dialog->m_Panels.m_nChatAreaPlacement, 0);
    // The same signal hides the area and shows it again. The flag and the panel are checked
    // together because one could change without the other.
    m_dialog->m_Panels.m_pBottomDlg->m_sigTextChat.Emit();
    EXPECT_FALSE(theApp.m_bShowChatArea);
    EXPECT_FALSE(m_dialog->m_Panels.m_pExchangeAreaDlg->isVisible());
    m_dialog->m_Panels.m_pBottomDlg->m_sigTextChat.Emit();
    EXPECT_TRUE(theApp.m_bShowChatArea);
    EXPECT_TRUE(m_dialog->m_Panels.m_pExchangeAreaDlg->isVisible());
}

TEST_F(MeetingMainDlgTest, BottomBarMutedMicrophoneKeepsTheLevelAtZero)
{
    OpenAndJoin();
    CBottomDlg& bottom = *m_dialog->m_Panels.m_pBottomDlg;
    // Level 50 is shown as 65 and 60 as 78 further down, so the bar shows the level times 1.3.
    TestMediaClient().PostEvent([](IRtmpClientSink& sink) { sink.OnAudioLevel(50); });
    auto* level = bottom.GetControl<QProgressBar>(CBottomDlg::IDC_MIC_LEVEL);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return level->value() == 65; }));
    bottom.OnMicButton();
    EXPECT_TRUE(bottom.m_bMicMuted);
    EXPECT_EQ(level->value(), 0);
    // A level arriving while the microphone is muted must not move the bar, or it would look as if
    // sound were still being picked up.
    bottom.SetMicLevel(60);
    EXPECT_EQ(level->value(), 0);
    bottom.OnMicButton();
    bottom.SetMicLevel(60);
    EXPECT_EQ(level->value(), 78);
}

} // namespace
