#include "CMeetingMainDlg.h"
#include "CVoteDlg.h"
#include "VoteController.h"
#include "MediaController.h"
#include "CMediaDlg.h"
#include "CVodDlg.h"
#include "CFiletransferDlg.h"
#include "FileTransferController.h"
#include "DocumentController.h"
#include "CRightsManager.h"

#include "CAboutDlg.h"
#include "CallsController.h"
#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "DataAreaController.h"
#include "DisplayController.h"
#include "LiveMeetingController.h"
#include "CExchangeAreaDlg.h"
#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CPrizeDlg.h"
#include "CPptConverter.h"
#include "CSplitterBar.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoPanelDlg.h"
#include "CWebServiceClient.h"
#include "TopBarCommandDialogs.h"
#include "LanguageTexts.h"
#include "MeetingAddress.h"
#include "MeetingMessages.h"
#include "CAppShareAreaDlg.h"
#include "ShareController.h"
#include "QuestionController.h"
#include "SkinKit.h"
#include "SystemMenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <cstdlib>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

#include <array>

namespace {

constexpr std::array kMeetingMainDlgControls = {
    DialogControl{MeetingPanels::IDC_SPLIT_DATA_TEXT, DialogControlKind::Custom, 0, 0, 10, 2},
    DialogControl{MeetingPanels::IDC_SPLIT_DATA_VIDEO, DialogControlKind::Custom, 0, 0, 2, 10},
    DialogControl{MeetingPanels::IDC_SPLIT_USERDOC_DATA, DialogControlKind::Custom, 0, 0, 2, 10},
    DialogControl{MeetingPanels::IDC_SPLIT_DOC_PANEL, DialogControlKind::Custom, 0, 0, 10, 2},
    DialogControl{MeetingPanels::IDC_SPLIT_USER_DOC, DialogControlKind::Custom, 0, 0, 10, 2},
};

const DialogTemplate kMeetingMainDlgTemplate{CMeetingMainDlg::IDD, 602, 371, "MS Shell Dlg", 9, kMeetingMainDlgControls};

} // namespace

CMeetingMainDlg::CMeetingMainDlg(QWidget* parent) : CDialogBase(kMeetingMainDlgTemplate, parent)
{
    for (int id : MeetingPanels::kSplitterIds)
        SetControlFactory(id, &MeetingPanels::MakeSplitter);
    setWindowIcon(dsGetIcon(QStringLiteral("standard.main.ico")));
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
}

CMeetingMainDlg::~CMeetingMainDlg()
{
    // No event of the media client may reach a window being torn down.
    UnregisterSink();
    if (m_bWindowFilterInstalled && windowHandle())
        windowHandle()->removeEventFilter(this);
    CWebServiceClient::GetInstance()->ReleaseNotifyWindow(this);
    DisconnectPanelSignals();
    // Panels in the order the window has always deleted them.
    m_Panels.m_pTopDlg.reset();
    m_Panels.m_pBottomDlg.reset();
    m_Panels.m_pUserListDlg.reset();
    m_Panels.m_pDataDlg.reset();
    m_pShareController.reset();
    m_pQuestions.reset();
    m_Panels.m_pDocListDlg.reset();
    m_pDataArea.reset();
    m_Panels.m_pVideoPanelDlg.reset();
    m_Panels.m_pExchangeAreaDlg.reset();
    // The meeting's singletons go with the window.
    CPptConverter::DestroyInstance();
    m_Session.m_pLocalUser = nullptr;
    CParticipantManager::DestroyInstance();
    CRightsManager::DestroyInstance();
}

bool CMeetingMainDlg::OnInitDialog()
{
    // 1. The window menu's about item.
    // Once: the menu outlives a modal run's controls.
    QMenu* menu = GetSystemMenu(this);
    if (menu && !menu->findChild<QAction*>(QStringLiteral("aboutItem"))) {
        menu->addSeparator();
        QAction* about = menu->addAction(g_strAboutBox);
        about->setObjectName(QStringLiteral("aboutItem"));
        about->setData(IDM_ABOUTBOX);
    }
    // 2. Web replies come here from now on.
    CWebServiceClient::GetInstance()->SetNotifyWindow(this);
    // 3-5. The meeting address (start-up has refused a malformed one already).
    ReadMeetingAddress();
    // 6. The panels.
    CreatePanels();
    // 7. Splitters.
    m_Panels.AttachSplitters(*this);
    // 8. The media client's events come here from now on.
    if (CRtmpClient* client = theApp.GetRtmpClient()) {
        m_Session.m_bSinkOpen = true;
        client->SetEventSink(&m_Sink);
    }
    // 9. The join starts with the client configuration.
    theApp.CallWebService(0, "Config", "GetConfig", AMFVariant(m_Session.m_Join.m_strMeetingID));
    // 10. The local participant.
    CreateLocalUser();
    // 11. The panels' signals (the tools stay off until the server admits us).
    ConnectPanelSignals();
    // 12. Local state.
    m_Session.m_bFollowLayout = false;
    m_Session.m_bFollowVideo = false;
    m_Session.m_bRoomLocked = false;
    m_Session.m_bAutoSendQuestion = true;
    m_Session.m_nLiveMeetingState = 0;
    m_Session.m_nRecordingState = 0;
    // 13. Title, caption and size: the window opens maximised; without a caption
    // it cannot be smaller than the screen, so it covers the whole of it.
    setWindowTitle(g_Caption_MeetingDlg_Caption);
    if (theApp.m_bNoCaption)
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(MinimumTrackSize());
    setWindowState(windowState() | Qt::WindowMaximized);
    // 14. The process scan and the slide queue run for the window's life.
    SetTimer(MeetingTimers::TIMER_PROCESS_SCAN, MeetingTimers::kProcessScanMs);
    SetTimer(MeetingTimers::TIMER_PAGE_QUEUE, MeetingTimers::kPageQueueMs);
    // 15. Monitors.
    EnumerateMonitors();
    return true;
}

void CMeetingMainDlg::showEvent(QShowEvent* event)
{
    CDialogBase::showEvent(event);
    // Keys reach the window before any control: Escape must never close it.
    if (!m_bWindowFilterInstalled && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_bWindowFilterInstalled = true;
    }
}

void CMeetingMainDlg::ReadMeetingAddress()
{
    MeetingAddress address;
    if (address.Parse(theApp.m_strMeetingAddress) != MeetingAddressStatus::Ok)
        return;
    m_Session.m_Join.m_strMeetingID = address.m_strMeetingID;
    theApp.SetMeetingID(m_Session.m_Join.m_strMeetingID);
    m_Session.m_strLocalNickName = address.m_strNickName;
    m_Session.m_nAddressRole = address.m_nRole;
    theApp.m_bFromIM = address.m_bFromIM;
    m_Session.m_nLocalAccountID = static_cast<unsigned>(address.m_nBuddyID);
    m_Session.m_Join.m_strSerial = address.m_strSerial;
    m_Session.m_nServerIndex = address.m_nServerIndex;
    m_Session.m_strWebHost = address.m_strWebHost.toStdString();
    m_Session.m_strWebPort = address.m_strWebPort.toStdString();
    m_Session.m_strWebBase = address.WebBaseUrl().toStdString();
    theApp.m_strWebBaseUrl = QString::fromStdString(m_Session.m_strWebBase);
}

void CMeetingMainDlg::CreatePanels()
{
    m_Panels.m_pTopDlg = std::make_unique<CTopDlg>(m_Core);
    m_Panels.m_pTopDlg->Create(this);
    RegisterTopBarCommandDialogs(*m_Panels.m_pTopDlg, m_Core, m_Door);
    m_Panels.m_pBottomDlg = std::make_unique<CBottomDlg>(m_Core);
    m_Panels.m_pBottomDlg->m_bLocalUserAudit = IsLocalUserAudit();
    m_Panels.m_pBottomDlg->Create(this);
    m_Panels.m_pVideoPanelDlg = std::make_unique<CVideoPanelDlg>(m_Core);
    m_Panels.m_pVideoPanelDlg->Create(this);
    m_Panels.m_pExchangeAreaDlg = std::make_unique<CExchangeAreaDlg>();
    m_Panels.m_pExchangeAreaDlg->SetPictureTable(&theApp.m_mapPictures);
    m_Panels.m_pExchangeAreaDlg->Create(this);
    m_Panels.m_pDataDlg = std::make_unique<CDataDlg>(m_Core);
    m_pShareController = std::make_unique<ShareController>(
        theApp.GetRtmpClient(), m_Door,
        ShareController::Meeting{[this] { return m_Session.LocalUserID(); },
                                 [this] { return m_Session.m_pLocalUser ? m_Session.m_pLocalUser->GetControlStatus() : 0; },
                                 [this] { return m_Session.m_Config.m_strVNCServerIP; },
                                 [this] { return m_Session.m_Config.m_strVNCPort; },
                                 [this] { return m_Session.m_Join.m_strMeetingID; }},
        this);
    m_pShareController->Attach(*m_Panels.m_pDataDlg);
    m_pDataArea = std::make_unique<DataAreaController>(m_Door);
    m_pDataArea->MakePages(*m_Panels.m_pDataDlg, theApp.m_strWebBaseUrl);
    m_pQuestions = std::make_unique<QuestionController>(this, m_Door);
    m_pQuestions->Attach(*m_Panels.m_pDataDlg);
    CreateVoteController();
    m_pVote->Page()->Create(m_Panels.m_pDataDlg.get(), true);
    m_Panels.m_pDataDlg->SetPage(DataPage::Vote, m_pVote->Page());
    m_pFileTransfer = std::make_unique<FileTransferController>(m_Door);
    // Made here, as the vote page is, so a file announced before the tab is
    // first shown finds its lists.
    m_pFileTransfer->Page()->Create(m_Panels.m_pDataDlg.get(), true);
    m_Panels.m_pDataDlg->SetPage(DataPage::FileTransfer, m_pFileTransfer->Page());
    CreateMediaController();
    m_Panels.m_pDataDlg->SetPage(DataPage::Vod, m_pMedia->VodPage(m_Panels.m_pDataDlg.get()));
    m_Panels.m_pDataDlg->Create(this);
    m_Panels.m_pUserListDlg = std::make_unique<CUserListDlg>(m_Core, m_Door);
    m_Panels.m_pUserListDlg->Create(this);
    m_Panels.m_pDocListDlg = std::make_unique<CDocListDlg>();
    m_Panels.m_pDocListDlg->Create(this);
    m_Panels.m_pDocListDlg->m_sigDocumentDeleted.Connect(m_pDataArea.get(), &DataAreaController::DeleteDocument);
    CreateDocumentController();
    ConnectChatSignals();
    CreateCallsController();
    m_pLive = std::make_unique<LiveMeetingController>(*this);
    m_pDisplay = std::make_unique<DisplayController>(*this);
}

void CMeetingMainDlg::CreateLocalUser()
{
    auto local = std::make_unique<CParticipant>();
    local->SetNickName(m_Session.m_strLocalNickName);
    local->SetUserType(IsLocalUserAudit() ? CParticipant::kAudit : CParticipant::kAttendee);
    local->SetLocal();
    local->SetBuddyID(m_Session.m_nLocalAccountID);
    local->SetMeetBuddyID(0);
    m_Session.m_pLocalUser = CParticipantManager::GetInstance()->AddUser(std::move(local), true);
}

void CMeetingMainDlg::EnumerateMonitors()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    int count = 0;
    if (primary)
        theApp.m_rcMonitors[count++] = primary->geometry();
    for (QScreen* screen : screens) {
        if (screen == primary)
            continue;
        if (count >= kMaxMonitors)
            break;
        theApp.m_rcMonitors[count++] = screen->geometry();
    }
    theApp.m_nMonitorCount = count;
}

void CMeetingMainDlg::OnSize(int, int, int)
{
    Layout();
}

void CMeetingMainDlg::Defer(std::function<void()> work)
{
    m_deferred.push_back(std::move(work));
    PostMessage(this, WM_RUN_DEFERRED, 0, 0);
}

void CMeetingMainDlg::EndMeeting(MeetingEnd end)
{
    m_End = end;
    m_bEnded = true;
    // A box, dialog or menu still open (a deferred message, a context menu,
    // the screenshot overlay, which covers the screen and has no parent) runs
    // a loop of its own inside the window's run. It goes with the window:
    // nobody could answer it once the meeting is over, and the window's run,
    // and with it the program, would never end.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<QDialog*>(window);
        if (open && open != this && open->isVisible() && open->isModal())
            open->reject();
    }
    EndDialog(IDCANCEL);
}

// --- leaving ---

void CMeetingMainDlg::Exit()
{
    if (m_bLeaving)
        return;
    const bool chairmanOfLive = theApp.m_nProductType == 1 && m_Session.m_nChairmanID != 0 && m_Session.m_nChairmanID == m_Session.LocalUserID();
    const QString& question = chairmanOfLive ? g_Allert_EndLive : g_MRC_alert_message;
    if (MessageBox(this, question, g_MRC_alert_title, MB_YESNO) != IDYES)
        return;
    LeaveConfirmed();
}

void CMeetingMainDlg::LeaveConfirmed()
{
    if (m_bLeaving)
        return;
    m_bLeaving = true;
    CRtmpClient* client = theApp.GetRtmpClient();
    const bool chairmanOfLive = theApp.m_nProductType == 1 && m_Session.m_nChairmanID != 0 && m_Session.m_nChairmanID == m_Session.LocalUserID();
    // The live meeting and its recording end with the chairman who leaves.
    if (chairmanOfLive && client && m_pLive)
        m_pLive->EndOnLeave();
    if (client)
        client->Close(0);
    else
        EndMeeting(MeetingEnd::Left);
}

void CMeetingMainDlg::UnregisterSink()
{
    if (!m_Session.m_bSinkOpen.exchange(false))
        return;
    // Events still waiting in the hand-over reach nobody.
    m_Session.m_sinkEvents.Close();
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client)
        return;
    // Waits for an event under way; none waits for this thread (the hand-over
    // only queues).
    client->SetEventSink(nullptr);
}

// --- keys and the window menu ---

QSize CMeetingMainDlg::MinimumTrackSize() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (theApp.m_bNoCaption && shown)
        return shown->geometry().size();
    return QSize(kMinTrackWidth, kMinTrackHeight);
}

bool CMeetingMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The copy handed to the focused control stops at the control's parent: no
    // panel's and no window's dialog manager sees it.
    if (m_KeyHandOver.Carries(event))
        return m_KeyHandOver.Stops(watched, event);
    if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FocusedKeyHandOver::IsDialogManagerKey(key->key())) {
            m_KeyHandOver.Give(*key, focusWidget(), *this);
            return true;
        }
        if (OnKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return CDialogBase::eventFilter(watched, event);
}

bool CMeetingMainDlg::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->CallWhiteboard("OnPageUP", AMFVariant());
        return false;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->CallWhiteboard("OnPageDown", AMFVariant());
        return false;
    case Qt::Key_Space:
        if (modifiers & Qt::AltModifier) {
            const QPoint at = mapToGlobal(QPoint(0, 0));
            ShowSystemMenu(this, at.x(), at.y(), nullptr, false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CMeetingMainDlg::OnSysCommand(WPARAM command)
{
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
        return;
    }
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        showMinimized();
        break;
    case SC_MAXIMIZE:
        showMaximized();
        break;
    case SC_RESTORE:
        showNormal();
        break;
    default:
        DefaultSysCommand(command & 0xFFF0);
        break;
    }
}

void CMeetingMainDlg::ApplyWindowMenuLanguage()
{
    if (QMenu* menu = GetSystemMenu(this)) {
        if (auto* about = menu->findChild<QAction*>(QStringLiteral("aboutItem")))
            about->setText(g_strAboutBox);
    }
}

void CMeetingMainDlg::DefaultSysCommand(WPARAM command)
{
    switch (command) {
    case kSysCommandClose:
        // As the close box: the window asks before it leaves the meeting.
        close();
        break;
    case SC_MOVE:
        if (QWindow* window = windowHandle())
            window->startSystemMove();
        break;
    case SC_SIZE:
        if (QWindow* window = windowHandle())
            window->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    default:
        break;
    }
}

// --- window messages ---

bool CMeetingMainDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_SYSCOMMAND:
        OnSysCommand(wParam);
        return true;
    case WM_WEBSERVICE_REPLY: {
        const WebServiceReply reply = AdoptWebServiceReply(wParam, lParam);
        if (reply.request && reply.result)
            m_Join.OnWebServiceReply(*reply.request, *reply.result);
        return true;
    }
    case WM_WEBSERVICE_GETJSON: {
        const WebServiceReply reply = AdoptWebServiceReply(wParam, lParam);
        if (reply.result)
            m_Join.OnIpLookupReply(*reply.result);
        return true;
    }
    case WM_RUN_DEFERRED: {
        // Once the window's run has ended, what was deferred belongs to a
        // meeting that is over: a box then, hidden with the window, could not
        // be answered, and the program would not end. (The server's last
        // records can come in after the closed session that ended it.)
        if (m_bEnded)
            m_deferred.clear();
        if (m_deferred.empty())
            return true;
        std::function<void()> work = std::move(m_deferred.front());
        m_deferred.pop_front();
        work();
        return true;
    }
    default:
        return HandleDocumentMessage(message, wParam, lParam) || m_Sink.OnMessage(message, wParam, lParam);
    }
}

void CMeetingMainDlg::CreateVoteController()
{
    VoteController::Window window;
    window.owner = this;
    window.meetingId = [this] { return m_Session.m_Join.m_strMeetingID; };
    window.meetingClock = [this] { return m_Session.m_nMeetingClock; };
    window.localUserId = [this] { return m_Session.LocalUserID(); };
    window.nickName = [this] { return m_Session.m_strLocalNickName.toStdString(); };
    // In the live product only the audience answers votes.
    window.mayAnswer = [] {
        const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
        return theApp.m_nProductType != 1 || (local && local->GetUserType() == 2);
    };
    window.statusText = [this](const QString& text) {
        if (m_Panels.m_pBottomDlg)
            m_Panels.m_pBottomDlg->SetStatusText(text);
    };
    window.startCountdown = [this](int remaining) {
        m_Session.m_nVoteRemaining = remaining;
        SetTimer(MeetingTimers::TIMER_VOTE_COUNTDOWN, 1000);
    };
    window.requestVoteGrid = [this](int flag) { m_Join.RequestVoteGrid(flag); };
    window.updateCountdown = [this](int seconds, int voteId, bool ended) {
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->UpdateVoteCountdown(seconds, voteId, ended);
    };
    m_pVote = std::make_unique<VoteController>(m_Door, std::move(window));
}

void CMeetingMainDlg::CreateMediaController()
{
    MediaController::Window window;
    window.owner = this;
    window.mediaClient = [] { return theApp.GetRtmpClient(); };
    window.isChairman = [this] { return m_Session.IsLocalChairman(); };
    window.webBaseUrl = [this] { return m_Session.m_strWebBase; };
    window.meetingId = [this] { return m_Session.m_Join.m_strMeetingID; };
    window.showRecording = [this](bool recording) {
        if (m_Panels.m_pTopDlg)
            m_Panels.m_pTopDlg->SetLocalRecordState(recording);
    };
    window.requestRecordList = [this] {
        // The meeting id as a number, as the join's request sends it.
        theApp.CallWebService(0, "Record", "GetMeetingRecord",
                              AMFVariant(std::atoi(m_Session.m_Join.m_strMeetingID.c_str())));
    };
    m_pMedia = std::make_unique<MediaController>(m_Door, std::move(window));
    m_Panels.m_pTopDlg->m_pMediaDlg = m_pMedia->MediaPanel();
}

void CMeetingMainDlg::LocalRecord()
{
    m_pMedia->LocalRecord();
}
