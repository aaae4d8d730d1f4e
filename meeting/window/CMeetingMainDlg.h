#pragma once
// The meeting window (template 102): owner of the panels (m_Panels) and the
// view of the meeting's session (m_Session, session/meeting), which sends
// through one door (m_Door, session/door). Concerns with state of their own
// are objects the window owns, one member each; README.md lists every file of
// this folder. The window's own methods, by file:
//   CMeetingMainDlg.cpp          construction, initialisation, keys, leaving, teardown
//   MeetingMainDlgInvokes.cpp    the invokes the session leaves to the window (InvokeEffects)
//   MeetingMainDlgBus.cpp        the bus-item effects (BusItemEffects); after the replay
//   MeetingMainDlgWiring.cpp     the panels' signals and the transfer signals, as one table
//   MeetingMainDlgPresence.cpp   admission, the roster's rows, joins, leaves, properties
//   MeetingMainDlgLayout.cpp     the layout's state, the chat area's placement, the background
//   MeetingMainDlgLayoutMode.cpp the top bar's layout menu
//   MeetingMainDlgTimers.cpp     timers 2-7 (ids and periods: MeetingTimers.h)
//   MeetingMainDlgTopBar.cpp     the chairman's top-bar commands, the bar's feature appliers
//   MeetingMainDlgChair.cpp      chairmanship on screen, meeting modes, the room lock
//   MeetingMainDlgChat.cpp       chat lines and questions
//   MeetingMainDlgBroadcast.cpp  broadcasts, feedback, question traffic, small relayed calls
//   MeetingMainDlgCalls.cpp      the prize draw's invokes, being sent away, rotation, music
//   MeetingMainDlgUserList.cpp   what switched-off features take from the user list
//   MeetingMainDlgDocuments.cpp  the documents controller, the own picture, staying on top
//   MeetingMainDlgDocInvokes.cpp document, whiteboard and shared-file invokes, page choices
// Threads: everything runs on the UI thread; the sink's operations are called
// on the media client's thread and only hand their event over.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "FloorController.h"
#include "FocusedKeyHandOver.h"
#include "MediaClientSink.h"
#include "CSignal.h"
#include "MainWindowLayout.h"
#include "MeetingCoreAdapter.h"
#include "MeetingEnd.h"
#include "RollCallResult.h"
#include "MeetingSession.h"
#include "MeetingJoin.h"
#include "MeetingPanels.h"
#include "MeetingTimers.h"
#include "PrizeDraw.h"
#include "RightsUpdater.h"
#include "ServerDoor.h"
#include "VideoWatching.h"

#include <QColor>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

class CallsController; class DataAreaController; class DisplayController;
class DocumentController; class FileTransferController; class LiveMeetingController;
class MediaController; class QuestionController; class ShareController; class VoteController;
class CParticipant;
class QPainter;

class CMeetingMainDlg : public CDialogBase,
                        public CSignalReceiver,
                        public IMeetingView
{
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    // The about item of the window menu.
    static constexpr int IDM_ABOUTBOX = 16;
    // The window menu's Close (SC_CLOSE).
    static constexpr WPARAM kSysCommandClose = 0xF060;
    static constexpr int kMinTrackWidth = 1200;
    static constexpr int kMinTrackHeight = 600;
    // Largest number of monitors kept.
    static constexpr int kMaxMonitors = 100;

    explicit CMeetingMainDlg(QWidget* parent = nullptr);
    ~CMeetingMainDlg() override;

    // The meeting as the panels reach it, handed to each at its construction;
    // declared before every panel so that it outlives them all.
    MeetingCoreAdapter m_Core{*this, m_Door};

    // Why the window ended; Left until something else ends it.
    MeetingEnd End() const { return m_End; }

    // The leave confirmation (close box, Alt+F4, the top bar's exit). The
    // window ends only when the media client reports the closed session.
    void Exit();
    // What a confirmed leave does, without asking (also the program's answer
    // to SIGINT and SIGTERM).
    void LeaveConfirmed();

    // Stops every media-client event from reaching this window; safe while an
    // event is being handed over. The destructor calls it as well.
    void UnregisterSink();

    // --- server invokes (their table and effects: InvokeEffects.h) ---
    // Rows 34 and 37: a page chosen in the document list or by the whiteboard.
    void OnDocumentSelected(AMFVariant document, bool publish);
    void AddWhiteboardDocument(AMFVariant document);
    // --- the message bus (the effects of their own: MeetingMainDlgBus.cpp) ---
    // The whiteboard plays or stops the background music and the top bar
    // shows it; the chairman publishes the new state.
    void PlayBackgroundMusic(bool on);
    static std::string GetAudioStreamName(int userId);
    static std::string GetVideoStreamName(int userId, int cameraIndex);
    // Whether an invoke of that name reaches a handler of the window.
    static bool HasInvokeHandler(std::string_view name);

    // --- prize, kick-out, sync cycle and music (MeetingMainDlgCalls.cpp) ---
    // Roll call, invitations and the call windows: m_pCalls's.
    std::unique_ptr<CallsController> m_pCalls;
    void ToggleBackgroundMusic();
    PrizeDraw m_Prize{m_Core, *this};

    // --- chairmanship, modes and the room lock (MeetingMainDlgChair.cpp) ---
    void HandOverChair(unsigned userID);
    void OnChairmanModeCommand(bool on);
    // The top bar's layout menu (MeetingMainDlgLayoutMode.cpp).
    void OnLayoutModeCommand(int mode);
    void SetChairmanMode(int mode);
    void SetLockRoom(bool locked);
    // Following of layout and of video off, with the top bar's check marks.
    void StopFollowing();
    // The apply-chairman command's web call: the password's MD5 digest as
    // lower-case hex; the typed text is cleared once hashed.
    void RequestChairman(QString& password);
    void CreateVoteController();
    void CreateCallsController();
    // Local recording: the media controller's.
    void LocalRecord();
    void CreateMediaController();

    // --- the top bar's chairman commands; the bars' feature appliers ---
    void StartRollCall(int seconds);
    // The window menu's own item reads the language's text.
    void ApplyWindowMenuLanguage();
    void ApplyTopBarFeatures();
    void ApplyUserListFeatures();
    void ApplyDataAreaFeatures();

    // --- handlers of the panels' signals ---
    void ShowLocalNotice(QString text);
    void ToggleChatArea();
    void SetChatAreaPlacement(int placement);
    void SetRoomLocked(bool locked);
    void SetAutoSendQuestions(bool on);
    void ShowDocumentName(QString name);
    // Uploads (MeetingMainDlgDocuments.cpp): row 38 and the own picture.
    void UploadDocument();
    // Also the settings' picture signal: a picture chosen or withdrawn.
    void ShowPicture(AMFVariant picture);
    void SetTopMost(bool on);
    // Top bar row 18: the name dialog, then the new name for everybody.
    void ChangeNickName();
    void CreateDocumentController();
    void RunScreenshotTool();
    bool HandleDocumentMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Upload/download worker: these run on the worker's thread and only post.
    void OnUploadFinishedSignal(int id, std::string text);
    void OnUploadProgressSignal(int id, int bytes);
    void OnDownloadFinishedSignal(int id, std::string text);
    void OnDownloadProgressSignal(int id, int bytes);

    // --- chat and questions (MeetingMainDlgChat.cpp) ---
    // A chat pane's line: relayed as "ClientFunc_ReceiveText" (a question
    // goes to the web service instead) and echoed into the own chat area.
    void SendChatMessage(const AMFVariant& chat);
    // "Meeting.SaveQ" with the question (UTF-8); an empty one is not sent.
    void SendQuestion(const std::string& question);
    // The user list's private chat: shows the chat area and that partner's pane.
    void OpenPrivateChat(int userID);
    void OnReceiveText(AMFVariant& invoke);
    void ShowChatArea();

    void Layout();
    // The state the layout's choice reads.
    MainLayoutState LayoutState() const;
    // The dialog's own background is the skin's "dialog.bk".
    QColor OnCtlColor(int colourType, const QColor& defaultColour) const;
    void OnEraseBkgnd(QPainter& painter);

    // The media client's events, handed over to the UI thread (m_Sink);
    // a server invoke arrives here.
    void HandleServerInvoke(const AMFVariant& invoke);

    // --- timers 2-7; each returns false on the path that ends the meeting ---
    bool OnMeetingClockTick();
    void OnVoteCountdownTick();
    void OnRollCallTick();
    // An answer came after the result showed: the result on show takes it in.
    void RefreshRollCallResult();
    std::vector<RollCallRow> CollectRollCallRows() const;
    void OnProcessScanTick();
    void OnPageQueueTick();
    // A converted slide's upload reply (WM_PPT_SLIDE_UPLOADED); the queue owns it.
    void EnqueuePreloadSlide(int slide, std::unique_ptr<std::string> reply);

    // --- video watching, own cameras, synchronised video, cycle, devices ---
    VideoWatching m_Video{*this};
    // The bars' checks after the presence (MeetingMainDlgChair.cpp).
    void RefreshAfterPresence();

    // The heartbeat timer runs (for tests and diagnostics).
    bool IsHeartbeatRunning() const { return IsTimerRunning(MeetingTimers::TIMER_HEARTBEAT); }

    // The child panels, the splitter bars and their layout.
    MeetingPanels m_Panels;
    // File transfers and their page in the data area.
    std::unique_ptr<FileTransferController> m_pFileTransfer;
    // Sharing: the sharing page, the chooser, the region frame, the announcement.
    std::unique_ptr<ShareController> m_pShareController;
    // The questions page's window side (created with the data area).
    std::unique_ptr<QuestionController> m_pQuestions;
    // Votes: the vote page's meeting and the answering wizard.
    std::unique_ptr<VoteController> m_pVote;
    // Media-file sharing, the recorded-meeting page and local recording.
    std::unique_ptr<MediaController> m_pMedia;
    // The whiteboard's and the shared web page's side of the window.
    std::unique_ptr<DataAreaController> m_pDataArea;
    std::unique_ptr<DocumentController> m_pDocuments;
    // The live meeting, the server's recording and the follow modes.
    std::unique_ptr<LiveMeetingController> m_pLive;
    // The full-screen video panel and the language switch.
    std::unique_ptr<DisplayController> m_pDisplay;

    // The one door to the server: the calls and bus items the window sends.
    ServerDoor m_Door;
    // The media client's event sink, bound at initialisation.
    MediaClientSink m_Sink{*this};
    // Floor, control and operate requests, and the sharing announcement;
    // the session tells it every transition of the request machines.
    FloorController m_Floor{*this};
    // The meeting's state and the dispatch of invokes and bus items.
    MeetingSession m_Session{*this, &m_Floor};
    MeetingJoin m_Join{*this};
    RightsUpdater m_Rights{*this};

    // IMeetingView: what the session leaves to the window.
    void WakeHandOver() override;
    bool ShowInvoke(std::string_view name, AMFVariant& invoke) override;
    bool ShowBusItem(std::string_view name, bool deleted, AMFVariant& item) override;
    void OnBusReplayed() override;
    void OnParticipantJoined(CParticipant& participant, AMFVariant& entry) override;
    void OnParticipantLeaving(const CParticipant& participant) override;
    void OnParticipantLeft(uint32_t userId) override;
    void OnOwnCameraUnwatched(int camera) override;
    void AddUserFromBus(const AMFVariant& user) override;
    void OnChairmanChanged(uint32_t oldId, uint32_t newId) override;
    uint32_t ShareHostID() const override;

    bool IsLocalUserAudit() const { return m_Session.m_nAddressRole == 2; }

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Enter never closes the window.
    void OnOK() override {}
    // The cancel operation is the leave confirmation.
    void OnCancel() override { Exit(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend struct MeetingWiring;
    friend class MeetingJoin;
    friend class RightsUpdater;
    friend class FloorController;
    friend class MediaClientSink;
    friend struct BusItemEffects;
    friend struct InvokeEffects;

    // The base cancel path: ends the modal loop with `end` kept as the reason.
    void EndMeeting(MeetingEnd end);
    // Runs `work` on the UI thread once the current hand-over has returned.
    void Defer(std::function<void()> work);
    void CreatePanels();
    void ReadMeetingAddress();
    void CreateLocalUser();
    void EnumerateMonitors();
    void ConnectPanelSignals();
    void DisconnectPanelSignals();
    void ConnectTransferSignals();
    // The chat area's send signal and the data area's question signal.
    void ConnectChatSignals();
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The smallest size the window can take: 1200 x 600, or the screen without a caption.
    QSize MinimumTrackSize() const;
    void OnSysCommand(WPARAM command);
    // What the window system does with a command the window leaves to it
    // (Close asks as the close box does; Move and Size start a drag).
    void DefaultSysCommand(WPARAM command);

    MeetingEnd m_End = MeetingEnd::Left;
    // The connection status, the invokes and the closed session, in order.
    bool m_bTransferSignalsConnected = false;
    bool m_bLeaving = false;
    // The window's run is over (EndMeeting): deferred work no longer runs.
    bool m_bEnded = false;
    bool m_bWindowFilterInstalled = false;
    // Enter and Escape go to the focused control alone, never to a dialog manager.
    FocusedKeyHandOver m_KeyHandOver;
    std::deque<std::function<void()>> m_deferred;
};
