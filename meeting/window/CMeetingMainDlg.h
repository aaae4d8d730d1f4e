#pragma once
// The meeting window (template 102): owner of the child panels and of the
// meeting state, the media client's event sink, the receiver of web replies
// and server invokes. It sends through one door (m_Door, session/door). Its
// methods are spread over files by concern:
//   CMeetingMainDlg.cpp           construction, initialisation, keys, leaving, teardown
//   MeetingMainDlgJoin.cpp        configuration, properties, server choice, connecting
//   MeetingMainDlgSink.cpp        the media client's events, their hand-over, the sink's message rows
//   MeetingMainDlgInvokes.cpp     server invokes: one handler row per name; the roster request
//   MeetingMainDlgBus.cpp         bus items in: single, batches, the replay at join
//   MeetingMainDlgReplies.cpp     web-service replies by method name
//   MeetingMainDlgWiring.cpp      the panels' signals and the transfer signals
//   MeetingMainDlgPresence.cpp    admission, the roster, joins, leaves and properties
//   MeetingMainDlgLayout.cpp      window layout and the chat area
//   MeetingMainDlgTimers.cpp      the window's timers
//   MeetingMainDlgTopBar.cpp      the chairman's commands from the top bar, the bar's feature appliers
//   MeetingMainDlgChair.cpp       chairmanship, meeting modes and the room lock
//   MeetingMainDlgFloor.cpp       floor, control and operate requests
//   MeetingMainDlgRights.cpp      the right updaters
//   MeetingMainDlgChat.cpp        chat lines and questions
//   MeetingMainDlgBroadcast.cpp   broadcasts, feedback, questions traffic, small relayed calls
//   MeetingMainDlgCalls.cpp       call states, prize draw, being sent away, rotation step, music
//   MeetingMainDlgUserList.cpp    what the meeting's features take away from the user list
//   MeetingMainDlgVideo.cpp       watching cameras, the own cameras, still pictures
//   MeetingMainDlgVideoSync.cpp   synchronised video, the live user, the video cycle
//   MeetingMainDlgAVProp.cpp      local devices at admission and the remote device exchange
//
// Threads: everything runs on the UI thread. The sink's operations are called
// on the media client's thread and only hand their event over (see
// MeetingMainDlgSink.cpp).

#include "AMFVariant.h"
#include "BackgroundMusicRule.h"
#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CRequestQueues.h"
#include "IRequestListener.h"
#include "CSignal.h"
#include "HandOverQueue.h"
#include "MainWindowLayout.h"
#include "MeetingEnd.h"
#include "RollCallResult.h"
#include "RtmpClient.h"
#include "ServerDoor.h"
#include "ShareHostStatus.h"
#include "SlidePreloadQueue.h"
#include "StreamStatusNotice.h"
// video watching
#include "AVPropGate.h"
#include "WatchSourcePlan.h"

#include <QColor>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

class CBottomDlg;
class CH323Dlg;
class CMakeCallDlg;
class CPrizeDlg;
struct InvokeSenderRow;
class CDataDlg;
class CDocListDlg;
class DocumentController;
class CExchangeAreaDlg;
class CParticipant;
class QKeyEvent;
class QPainter;
struct BusItemRow;
struct BusRecordSpec;
class CSplitterBar;
class CTopDlg;
class CUserListDlg;
class CVideoPanelDlg;
// video watching
class CSetDlg;
class CVideoSetingDlg;
class MediaWindowBridge;
struct AVSettingsHost;

// video watching: the user-list row the next cycle step starts at.
extern int g_nVideoCyclePos;

class CMeetingMainDlg : public CDialogBase, public IRtmpClientSink, public CSignalReceiver, public IRequestListener
{
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    enum : int {
        IDC_SPLIT_DATA_TEXT = 1011,
        IDC_SPLIT_DATA_VIDEO = 1012,
        IDC_SPLIT_USERDOC_DATA = 1013,
        IDC_SPLIT_DOC_PANEL = 1209,
        IDC_SPLIT_USER_DOC = 1214,
    };
    // The about item of the window menu.
    static constexpr int IDM_ABOUTBOX = 16;
    static constexpr int kMinTrackWidth = 1200;
    static constexpr int kMinTrackHeight = 600;
    static constexpr int TIMER_HEARTBEAT = 1;
    static constexpr int kHeartbeatMs = 15000;
    static constexpr int TIMER_VIDEO_CYCLE = 2;
    static constexpr int TIMER_MEETING_CLOCK = 3;
    static constexpr int TIMER_VOTE_COUNTDOWN = 4;
    static constexpr int TIMER_ROLL_CALL = 5;
    static constexpr int TIMER_PROCESS_SCAN = 6;
    static constexpr int kProcessScanMs = 5000;
    static constexpr int TIMER_PAGE_QUEUE = 7;
    static constexpr int kPageQueueMs = 500;
    // Largest number of monitors kept.
    static constexpr int kMaxMonitors = 100;

    explicit CMeetingMainDlg(QWidget* parent = nullptr);
    ~CMeetingMainDlg() override;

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

    // --- join ---
    void OnGetConfigReply(const AMFVariant& result);
    void RequestMeetingProp();
    void OnGetMeetingPropReply(const AMFVariant& result);
    void RequestServerList();
    void OnGetSlaveInfoReply(const AMFVariant& result);
    void ConnectToMediaServer(const AMFVariant& serverList);
    void ShowJoinError(int code);
    void RequestDocumentList();
    void ShowConnectedServer(const std::string& serverAddress);
    void ApplyFeatureString();
    // The network-settings dialog filled with the application's proxy; IDOK or IDCANCEL.
    int AskNetworkSettings();

    // --- replies (the table in MeetingMainDlgReplies.cpp) ---
    void OnGetConfigReplyRow(const AMFVariant& result);
    void OnGetMeetingPropReplyRow(const AMFVariant& result);
    void OnGetMeetingQANewReply(const AMFVariant& result);
    void OnSaveQAReply(const AMFVariant& result);
    void OnGetFileListReply(const AMFVariant& result);
    void OnGetMeetingDocListReply(const AMFVariant& result);
    void OnGetIMUserListReply(const AMFVariant& result);
    void OnAddVoteReply(const AMFVariant& result);
    void OnGetVoteGridObjReply(const AMFVariant& result);
    void OnGetVoteReply(const AMFVariant& result);
    void OnUpdateVoteObjReply(const AMFVariant& result);
    void OnGetAppInfoReply(const AMFVariant& result);
    void OnGetMeetingRecordReply(const AMFVariant& result);
    void OnGetUserRelatedInfoReply(const AMFVariant& result);
    void OnRequestChairmanReply(const AMFVariant& result);
    void OnConfigFailed();
    void OnServerListFailed();
    void OnMeetingPropFailed();
    void OnDocListFailed();
    void OnAddVoteFailed();
    void OnGetVoteGridFailed();
    void OnVoteFailed();
    void OnUpdateVoteFailed();
    void OnRequestChairmanFailed();
    void OnIpLookupReply(const AMFVariant& result);
    void RequestVoteGrid(int flag);

    // --- server invokes (the table in MeetingMainDlgInvokes.cpp) ---
    void OnDocsAll(AMFVariant& invoke);
    // Document, whiteboard and file invokes (MeetingMainDlgDocInvokes.cpp).
    void OnSharpsChange(AMFVariant& invoke);
    void OnSharpsChangeAll(AMFVariant& invoke);
    void OnWBScroll(AMFVariant& invoke);
    void OnAddDoc(AMFVariant& invoke);
    void OnPreloadPage(AMFVariant& invoke);
    void OnAddNewFile(AMFVariant& invoke);
    void OnDelNewFile(AMFVariant& invoke);
    void OnGetFileList(AMFVariant& invoke);
    // Rows 34 and 37: a page chosen in the document list or by the whiteboard.
    void OnDocumentSelected(AMFVariant document, bool publish);
    void AddWhiteboardDocument(AMFVariant document);
    void RequestPresence();
    void OnEnablePresence(AMFVariant& invoke);
    void OnUserInList(AMFVariant& invoke);
    void OnUserIn(AMFVariant& invoke);
    void OnClientProperty(AMFVariant& invoke);
    void OnUserOut(AMFVariant& invoke);
    void OnWatchBuddyVideo(AMFVariant& invoke);
    void OnUnWatchBuddyVideo(AMFVariant& invoke);
    void AddParticipant(AMFVariant participant);
    void ApplyClientProperty(const AMFVariant& properties);
    // False when the meeting is over: the window then ends.
    bool ApplyServerTime(uint32_t serverTime);
    void AddUserFromBus(AMFVariant user);
    // --- the message bus (tables in MeetingMainDlgBus.cpp) ---
    void OnRemoteMsgList(AMFVariant& invoke);
    void OnRemotePubMsg(AMFVariant& invoke);
    void OnRemoteDelMsg(AMFVariant& invoke);
    void OnRemotePubMsgMulti(AMFVariant& invoke);
    void OnRemoteDelMsgMulti(AMFVariant& invoke);
    void OnRemoteGetUserList(AMFVariant& invoke);
    void OnRemoteMsg(AMFVariant& item);
    void OnRemoteMsgDeleted(AMFVariant& item);
    void OnNoEffectItem(AMFVariant& item);
    void OnZoomInfoItem(AMFVariant& item);
    void OnLayoutModeItem(AMFVariant& item);
    void OnShowPageItem(AMFVariant& item);
    void OnAutoSendItem(AMFVariant& item);
    void OnShowUserListItem(AMFVariant& item);
    void OnShowUserListDeleted(AMFVariant& item);
    void OnShowPeopleCountItem(AMFVariant& item);
    void OnShowPeopleCountDeleted(AMFVariant& item);
    void OnStartLiveMeetingItem(AMFVariant& item);
    void OnStartLiveMeetingDeleted(AMFVariant& item);
    void OnStartRecordingItem(AMFVariant& item);
    void OnStartRecordingDeleted(AMFVariant& item);
    void OnGotoStepItem(AMFVariant& item);
    void OnPlayBkMusicItem(AMFVariant& item);
    // The whiteboard plays or stops the background music and the top bar
    // shows it; the chairman publishes the new state.
    void PlayBackgroundMusic(bool on);
    // Sees every bus item the window dispatches (published or deleted) and
    // whether it had an effect; for the test host and diagnostics.
    std::function<void(const AMFVariant& item, bool published, bool applied)> m_onBusItem;
    static std::string GetAudioStreamName(int userId);
    static std::string GetVideoStreamName(int userId, int cameraIndex);
    // Whether an invoke of that name reaches a handler of the window.
    static bool HasInvokeHandler(std::string_view name);

    // --- broadcasts, feedback, questions and the relayed calls
    // (MeetingMainDlgBroadcast.cpp); calls, prize, kick-out, sync cycle and
    // music (MeetingMainDlgCalls.cpp) ---
    void OnSystemBroadCast(AMFVariant& invoke);
    void OnSystemBroadCastItem(AMFVariant& item);
    // A public line of the administrator in red.
    void ShowSystemBroadcast(const std::string& text, unsigned senderID);
    void OnFeedBack(AMFVariant& invoke);
    void OnGetQuestInfo(AMFVariant& invoke);
    void OnAnswerNewQuestion(AMFVariant& invoke);
    void OnVoiceResponse(AMFVariant& invoke);
    void OnAssignUser(AMFVariant& invoke);
    void OnPublishProblem(AMFVariant& invoke);
    void OnMoveCamera(AMFVariant& invoke);
    void OnLaserPenInfo(AMFVariant& invoke);
    void OnDeleteVoteInfo(AMFVariant& invoke);
    void OnRemoteControl(AMFVariant& invoke);
    void OnSetFlashFilePlayState(AMFVariant& invoke);
    void OnFlashFilePlayStateItem(AMFVariant& item);
    void OnNamedMeetingUserACK(AMFVariant& invoke);
    void OnOtherVote(AMFVariant& invoke);
    void OnClearQA(AMFVariant& invoke);
    void OnRing(AMFVariant& invoke);
    void OnActive(AMFVariant& invoke);
    void OnHangUp(AMFVariant& invoke);
    void OnH323Connected(AMFVariant& invoke);
    void OnH323Hangup(AMFVariant& invoke);
    void OnH323Ringing(AMFVariant& invoke);
    void OnStartPrize(AMFVariant& invoke);
    void OnGetPrize(AMFVariant& invoke);
    void OnChairmanKickOut(AMFVariant& invoke);
    void OnMeetingSyncCycle(AMFVariant& invoke);
    void ShowMakeCallDlg();
    void ShowH323Dlg();
    void ToggleBackgroundMusic();
    // Whether a relayed invoke of that row may come from its sender.
    bool IsInvokeSenderAllowed(const InvokeSenderRow& row, const AMFVariant& invoke) const;
    std::unique_ptr<CMakeCallDlg> m_pMakeCallDlg;
    std::unique_ptr<CH323Dlg> m_pH323Dlg;
    // The attendee's prize window while a draw is open; every window opened
    // stays on screen (and owned here) until the meeting window goes.
    CPrizeDlg* m_pPrizeDlg = nullptr;
    std::vector<std::unique_ptr<CPrizeDlg>> m_PrizeWindows;
    BackgroundMusicRule m_BkMusicRule;
    // Synchronised rotation steps taken from others.
    int m_nSyncCycleSteps = 0;

    // --- chairmanship, modes and the room lock (MeetingMainDlgChair.cpp) ---
    void OnChairmanChange(unsigned newChairmanID);
    void HandOverChair(unsigned userID);
    void OnChairmanModeCommand(bool on);
    // The top bar's layout menu (MeetingMainDlgLayoutMode.cpp).
    void OnLayoutModeCommand(int mode);
    void SetChairmanMode(int mode);
    void SetLockRoom(bool locked);
    void StopVideoCycle();
    // Synchronised video on or off (MeetingMainDlgVideoSync.cpp).
    void SetSyncVideoMode(bool mode, bool automatic);
    // Following of layout and of video off, with the top bar's check marks.
    void StopFollowing();
    // The apply-chairman command's web call: the password's MD5 digest as
    // lower-case hex; the typed text is cleared once hashed.
    void RequestChairman(QString& password);
    bool IsLocalChairman() const;
    void OnChairmanChangeItem(AMFVariant& item);
    void OnChairmanModeItem(AMFVariant& item);
    void OnChairmanModeDeleted(AMFVariant& item);
    void OnLockRoomItem(AMFVariant& item);
    void OnLockRoomDeleted(AMFVariant& item);
    void OnRightItem(AMFVariant& item);
    void SendBusRecord(const BusRecordSpec& spec, bool deleted);

    // --- floor, control and operate requests (MeetingMainDlgFloor.cpp) ---
    void GrantSpeak(unsigned userID, int status);
    void OnRequestControl(unsigned userID, int status);
    void OnRequestOperate(unsigned userID, int status);
    void ProcessSpeakQueue();
    void ProcessControlQueue();
    void ProcessOperateQueue();
    void SendSpeakRequest();
    void SendControlRequest();
    void SendOperateRequest();
    void DropOldestSpeaker();
    void RevokeControl();
    void OnAppShareAnnounced(const AMFVariant& body);
    void OnAppShareWithdrawn();
    void OnRequestSpeakItem(AMFVariant& item);
    void OnRequestSpeakDeleted(AMFVariant& item);
    void OnRequestControlItem(AMFVariant& item);
    void OnRequestControlDeleted(AMFVariant& item);
    void OnRequestOperateItem(AMFVariant& item);
    void OnRequestOperateDeleted(AMFVariant& item);
    void OnStartAppShareItem(AMFVariant& item);
    void OnStartAppShareDeleted(AMFVariant& item);
    // IRequestListener: the machines' transitions turned into media and panels.
    void OnFloorChanged(uint32_t userId, int oldStatus, int newStatus) override;
    void OnControlChanged(uint32_t userId, int oldStatus, int newStatus) override;
    void OnOperateChanged(uint32_t userId, int oldStatus, int newStatus) override;
    void OnSpeakerCountChanged(int count) override;

    // --- the right updaters (MeetingMainDlgRights.cpp) ---
    void ApplyAllRights();
    void UpdateUpLoadDocRight();
    void UpdatePublicChatRight();
    void UpdatePrivateChatRight();
    void UpdateRecordRight();
    void UpdateRotationRight();
    void UpdateVoteRights();
    void UpdateQuestionRights();
    void UpdateWordCastRight();
    void UpdateBroadCastRight();
    void UpdatePrizeRight();
    void UpdateOpenAudioRight();

    // --- the top bar's chairman commands and appliers (MeetingMainDlgTopBar.cpp) ---
    void StartRollCall(int seconds);
    void OnSyncVideoModeCommand(bool mode, bool automatic);
    void ApplyTopBarFeatures();

    // --- the user list (MeetingMainDlgUserList.cpp) ---
    // Takes the user list's menu items of switched-off features away.
    void ApplyUserListFeatures();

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
    void CreateDocumentController();
    bool HandleDocumentMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnVideoPanelLayoutChanged();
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
    // Feedback and the question invokes are in MeetingMainDlgBroadcast.cpp.
    void ShowChatArea();

    void Layout();
    // The state the layout's choice reads, and the window a text names.
    MainLayoutState LayoutState() const;
    QWidget* LayoutWindow(LayoutPanel panel) const;
    // The text the last layout used (1-11), 0 before the first.
    int LayoutText() const { return m_nLayoutText; }
    // The dialog's own background is the skin's "dialog.bk".
    QColor OnCtlColor(int colourType, const QColor& defaultColour) const;
    void OnEraseBkgnd(QPainter& painter);

    // --- IRtmpClientSink (the media client's thread) ---
    void OnConnectStatus(AMFVariant* status, const std::string& serverAddress) override;
    void OnInvoke(AMFVariant* invoke) override;
    void OnStartHostStatus(const std::string& status) override;
    void OnAudioLevel(int level) override;
    void OnReservedValue(uint32_t value) override;
    void OnStreamStatus(uint32_t reserved, const std::string& code, int userId, int streamIndex) override;
    void OnMediaDuration(int64_t length) override;
    void OnMediaPosition(int64_t position) override;
    void OnShareHostConnected(bool connected) override;
    void OnServerValue(int value) override;
    void OnReservedTriple(uint32_t a, uint32_t b, uint32_t c) override;
    void OnReservedPair(uint32_t a, uint32_t b) override;
    void OnInitAck() override;
    void OnSessionClosed() override;
    void OnReservedEventA() override;
    void OnReservedEventB() override;
    void OnReservedQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    void OnReservedTripleB(uint32_t a, uint32_t b, uint32_t c) override;

    // --- UI-thread handlers of the handed-over events ---
    void HandleConnectStatus(const AMFVariant& status, const std::string& serverAddress);
    void HandleServerInvoke(const AMFVariant& invoke);
    void HandleSessionClosed();
    void OnStreamStatusMsg(const std::string& code, int userId);
    void OnAudioLevelMsg(int level);
    void OnMediaDurationMsg(int64_t length);
    void OnMediaPositionMsg(int64_t position);
    void HandleStartHostStatus(const std::string& status);
    void HandleShareHostConnected(bool connected);
    void HandleInitAck();
    void RunShareHostAction(const ShareHostAction& action);
    std::optional<StreamParticipant> FindStreamParticipant(int userId) const;

    // --- timers 2-7 (MeetingMainDlgTimers.cpp); each returns false on the
    // path that ends the meeting ---
    bool OnMeetingClockTick();
    void VideoCycleStep();
    void OnVoteCountdownTick();
    void OnRollCallTick();
    std::vector<RollCallRow> CollectRollCallRows() const;
    void OnProcessScanTick();
    void OnPageQueueTick();
    // A converted slide's upload reply (WM_PPT_SLIDE_UPLOADED); the queue owns it.
    void EnqueuePreloadSlide(int slide, std::unique_ptr<std::string> reply);

    // --- video watching, own cameras, synchronised video, cycle and remote
    // devices (MeetingMainDlgVideo*.cpp) ---
    void PublishOwnVideo(unsigned userId, int camera);
    void UnpublishOwnVideo(unsigned userId, int camera);
    void CheckCameraZeroWindow(CParticipant* participant);
    void OnVideoWndRefresh(unsigned userId, int camera);
    void OnUserListWatchRequest(uint32_t userId, uint32_t camera, uint32_t action);
    void WatchVideo(unsigned userId, int camera);
    void UnWatchVideo(unsigned userId, int camera);
    // The video panel's close button (its signal carries signed ids).
    void OnVideoPanelClose(int userId, int camera);
    // False when the list held no such entry.
    bool RemoveSyncWatchEntry(const AMFVariant& entry);
    // Records a synchronised watch once, without the watched user's details.
    void KeepSyncWatchEntry(AMFVariant body);
    void OnShowPicture(unsigned userId, const AMFVariant& body, bool show);
    void OnDownloadFinished(int transferId);
    void ApplyUserPicture(unsigned userId, const QString& path);
    void OnShowPictureItem(AMFVariant& item);
    void OnShowPictureDeleted(AMFVariant& item);
    void OnSyncVideoModeItem(AMFVariant& item);
    void OnSyncVideoModeDeleted(AMFVariant& item);
    void OnSyncWatchVideoItem(AMFVariant& item);
    void OnSyncWatchVideoDeleted(AMFVariant& item);
    void OnLiveUserChangeItem(AMFVariant& item);
    void OnLiveUserChangeDeleted(AMFVariant& item);
    void OnSyncWatchVideo(unsigned userId, bool watch, int camera);
    void OnLiveUserChange(unsigned userId, int camera, bool follow);
    // The video panel's live toggle of a window.
    void OnVideoPanelLiveChange(bool on, int userId, int camera);
    // The chairman's live-user command: everybody watches that camera (the
    // live product: the live user changes).
    void ChangeLiveUser(bool on, unsigned userId, int camera);
    // "MainVideoId", published or deleted: the main window toggles.
    void OnMainVideoIdItem(AMFVariant& item);
    void StartVideoCycle(bool stop);
    // Starts the cycle with the dialog's choices (what OK in the dialog does).
    void BeginVideoCycle(int count, int intervalSeconds, bool includeSelf);
    void StopAllVideos(bool unpublishOwn);
    WatchPairFacts WatchFactsFor(const CParticipant& participant, unsigned userId, int camera) const;
    void StopWatchingAll();
    void RefreshAfterPresence();
    void ApplySavedAVSettings();
    void PublishLocalDevices();
    void OnGetAVProp(AMFVariant& invoke);
    void OnGetAVPropACK(AMFVariant& invoke);
    void OnSetAVProp(AMFVariant& invoke);
    // Asks a participant for his devices; his answer is shown for 30 s.
    void RequestRemoteDevices(unsigned userId);
    void ShowSettings();
    void CreateSettingsDialog();
    void ShowVideoSettingDlg();
    // The own cameras' indexes (camera 0 when the local record lists none).
    std::vector<int> OwnCameras() const;
    // The window the media client posts WM_VIDEO_WND_REFRESH to.
    MediaWindowBridge* MediaWindow() const { return m_pMediaWindow; }
    // {"userID", "videoID"} of each synchronised watch the local chairman published.
    std::vector<AMFVariant> m_SyncWatchList;
    bool m_bCycleIncludeSelf = false;
    int m_nCycleCount = 1;
    // Shared pointers: their types stay incomplete here. The host outlives the dialog.
    std::shared_ptr<AVSettingsHost> m_pAVSettingsHost;
    std::shared_ptr<CSetDlg> m_pSetDlg;
    std::shared_ptr<CVideoSetingDlg> m_pVideoSetingDlg;
    AVPropGate m_AVPropGate;
    // Test hook: runs instead of the modal cycle dialog; returns false for Cancel.
    std::function<bool(int& count, int& interval, bool& includeSelf)> m_chooseVideoCycle;

    // The heartbeat timer runs (for tests and diagnostics).
    bool IsHeartbeatRunning() const { return IsTimerRunning(TIMER_HEARTBEAT); }
    int ServerValue() const { return m_nServerValue.load(); }

    // Owned child panels; null until initialisation.
    std::unique_ptr<CTopDlg> m_pTopDlg;
    std::unique_ptr<CBottomDlg> m_pBottomDlg;
    std::unique_ptr<CVideoPanelDlg> m_pVideoPanelDlg;
    std::unique_ptr<CExchangeAreaDlg> m_pExchangeAreaDlg;
    std::unique_ptr<CDataDlg> m_pDataDlg;
    std::unique_ptr<CUserListDlg> m_pUserListDlg;
    std::unique_ptr<CDocListDlg> m_pDocListDlg;
    std::unique_ptr<DocumentController> m_pDocuments;

    CSplitterBar* m_wndSplitDataText = nullptr;
    CSplitterBar* m_wndSplitDataVideo = nullptr;
    CSplitterBar* m_wndSplitUserDocData = nullptr;
    CSplitterBar* m_wndSplitDocPanel = nullptr;
    CSplitterBar* m_wndSplitUserDoc = nullptr;

    CEvaLayout m_Layout;
    CEva m_Eva;

    bool m_bConfigReceived = false;
    bool m_bMeetingPropReceived = false;
    std::string m_strWebHost;
    std::string m_strWebPort;
    std::string m_strWebBase;
    std::string m_strEnterPrise;
    std::string m_strMediaServerIP;
    std::string m_strMediaServerPort;
    std::string m_strMediaServerInstName;
    std::string m_strMeetingID;
    std::string m_strSerial;
    int m_nServerIndex = 0;
    std::string m_strSlaveMediaServerPort;
    std::string m_strVNCServerIP;
    std::string m_strVNCPort;
    bool m_bMasterServer = true;
    int m_nLayoutMode = 1;
    bool m_bRoomLocked = false;
    bool m_bReplayingBus = false;
    bool m_bShowUserList = false;
    bool m_bShowPeopleCount = false;
    bool m_bSyncVideoMode = false;
    bool m_bSyncVideoAuto = false;
    bool m_bAutoSendQuestion = false;
    bool m_bFollowLayout = false;
    bool m_bFollowVideo = false;
    int m_nLiveMeetingState = 0;
    int m_nRecordingState = 0;
    bool m_bBkMusicOn = false;
    unsigned m_nChairmanID = 0;
    unsigned m_nControlHolderID = 0;
    unsigned m_nLiveUserID = 0;
    int m_nMaxOpenVideoNum = 0;
    int m_nMaxSpeakerNum = 0;
    int m_nVideoCodecType = 0;
    int m_nVideoSize = 0;
    int64_t m_nTimeBegin = 0;
    int64_t m_nTimeEnd = 0;
    int64_t m_nMeetingClock = 0;
    int m_nVoteRemaining = 0;
    SlidePreloadQueue m_PreloadQueue;
    // The last roll call's result rows.
    std::vector<RollCallRow> m_RollCallRows;
    std::string m_strMeetingName;
    std::string m_strScheduleInfo;
    std::string m_strSpeakerInfo;
    std::string m_strMeetingInfo;
    int m_nModifySetting = 0;
    std::string m_strUseage;
    int m_nAudioMode = 0;
    std::string m_strMeetingUserType;
    std::vector<QString> m_vecAppNames;
    int m_nSaveChat = 0;
    int m_nAddressRole = 0;
    bool m_bAppShareActive = false;
    int m_nShareType = 0;
    int m_nChatAreaPlacement = 0;
    // Chair and requests: 1 chairman control, 0 free mode.
    int m_nChairmanMode = 0;
    bool m_bVideoCycle = false;
    bool m_bUploadingDoc = false;
    bool m_bSharingWeb = false;
    // Cleared the first time the local participant becomes chairman (process-wide).
    static bool s_bFirstChairmanship;
    // The floor, control and operate lists and their rules.
    CRequestQueues m_RequestQueues{this};
    // The one door to the server: the calls and bus items the window sends.
    ServerDoor m_Door;

    // The local participant, owned by the participant table (null until
    // initialisation); its id is 0 until the presence.
    CParticipant* m_pLocalUser = nullptr;
    QString m_strLocalNickName;
    unsigned m_nLocalAccountID = 0;
    uint32_t LocalUserID() const;
    bool IsLocalUserAudit() const { return m_nAddressRole == 2; }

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
    void OnWebServiceReply(const AMFVariant& request, const AMFVariant& reply);
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Enter and Escape go to the focused control alone, never to a dialog manager.
    static bool IsDialogManagerKey(int key);
    void GiveKeyToFocusedControl(const QKeyEvent& key);
    // The smallest size the window can take: 1200 x 600, or the screen without a caption.
    QSize MinimumTrackSize() const;
    void OnSysCommand(WPARAM command);
    bool OnSinkMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The client's thread: asks the UI thread to run the waiting hand-overs.
    void WakeSinkEvents();
    // Live items only from the senders their row allows.
    bool BusItemAllowed(const BusItemRow& row, const AMFVariant& item) const;

    MeetingEnd m_End = MeetingEnd::Left;
    std::atomic<bool> m_bSinkOpen{false};
    // The connection status, the invokes and the closed session, in order.
    HandOverQueue m_sinkEvents{[this] { WakeSinkEvents(); }};
    std::atomic<int> m_nServerValue{0};
    bool m_bTransferSignalsConnected = false;
    bool m_bLeaving = false;
    bool m_bWindowFilterInstalled = false;
    // While a key is handed to the focused control: the copy and the control.
    QEvent* m_pKeyForControl = nullptr;
    QObject* m_pKeyControl = nullptr;
    std::deque<std::function<void()>> m_deferred;
    int m_nLayoutText = 0;
    bool m_bLayoutFullScreen = false;
    // video watching: the media client's main window (owned through Qt).
    MediaWindowBridge* m_pMediaWindow = nullptr;
};
