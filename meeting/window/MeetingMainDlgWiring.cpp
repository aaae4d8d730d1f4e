// The panels' signals and the window's handlers: one table, in the order the
// window connects them. Every row is connected; a row left unconnected on
// purpose would be written with Unconnected(), naming the reason and the
// README line that tells users so. At destruction the window disconnects
// itself from the rows of kDisconnectOrder before the panels go.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingMainDlg.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoPanelDlg.h"
#include "CallsController.h"
#include "DisplayController.h"
#include "LiveMeetingController.h"
#include "MeetingMessages.h"
#include "MeetingWiring.h"
#include "ShareController.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstddef>
#include <type_traits>

namespace {

template <auto Panel, auto Signal, auto Handler>
constexpr WiringRow RowToWindow(int number, const char* panel)
{
    return {number, panel,
            [](CMeetingMainDlg& window) {
                if (auto* source = (window.m_Panels.*Panel).get())
                    (source->*Signal).Connect(&window, Handler);
            },
            [](CMeetingMainDlg& window) {
                if (auto* source = (window.m_Panels.*Panel).get())
                    (source->*Signal).Disconnect(&window);
            }};
}

// A row the window leaves unconnected on purpose: why, and the line of
// meeting/window/README.md that tells so.
[[maybe_unused]] constexpr WiringRow Unconnected(int number, const char* panel, const char* reason, const char* readmeLine)
{
    return {number, panel, nullptr, nullptr, reason, readmeLine};
}

// The object that takes a row's signal: one the window owns, by value or
// through a pointer.
template <typename Member>
auto* ReceiverOf(Member& member)
{
    if constexpr (requires { member.get(); })
        return member.get();
    else
        return &member;
}

// Receiver: a member of the window, or a function that finds a part of one.
template <auto Receiver>
auto* ReceiverFor(CMeetingMainDlg& window)
{
    if constexpr (std::is_member_object_pointer_v<decltype(Receiver)>)
        return ReceiverOf(window.*Receiver);
    else
        return Receiver(window);
}

// The parts of the window's video object that take signals.
VideoCycleController* VideoCycle(CMeetingMainDlg& window)
{
    return &window.m_Video.m_Cycle;
}

SyncVideoController* SyncVideo(CMeetingMainDlg& window)
{
    return &window.m_Video.m_Sync;
}

AVDeviceController* AVDevices(CMeetingMainDlg& window)
{
    return &window.m_Video.m_Devices;
}

// A row whose handler belongs to an object the window owns rather than to
// the window itself.
template <auto Panel, auto Signal, auto Receiver, auto Handler>
constexpr WiringRow RowTo(int number, const char* panel)
{
    return {number, panel,
            [](CMeetingMainDlg& window) {
                auto* source = (window.m_Panels.*Panel).get();
                auto* receiver = ReceiverFor<Receiver>(window);
                if (source && receiver)
                    (source->*Signal).Connect(receiver, Handler);
            },
            [](CMeetingMainDlg& window) {
                auto* source = (window.m_Panels.*Panel).get();
                auto* receiver = ReceiverFor<Receiver>(window);
                if (source && receiver)
                    (source->*Signal).Disconnect(receiver);
            }};
}

using T = CTopDlg;
using U = CUserListDlg;
using B = CBottomDlg;
using L = CDocListDlg;
using V = CVideoPanelDlg;

constexpr auto kTop = &MeetingPanels::m_pTopDlg;
constexpr auto kUsers = &MeetingPanels::m_pUserListDlg;
constexpr auto kBottom = &MeetingPanels::m_pBottomDlg;
constexpr auto kDocs = &MeetingPanels::m_pDocListDlg;
constexpr auto kData = &MeetingPanels::m_pDataDlg;
constexpr auto kVideo = &MeetingPanels::m_pVideoPanelDlg;

constexpr std::array<WiringRow, 44> kWiring = {
    RowTo<kTop, &T::m_sigInvite, &CMeetingMainDlg::m_pCalls, &CallsController::Invite>(1, "top bar"),
    RowToWindow<kTop, &T::m_sigLocalRecord, &CMeetingMainDlg::LocalRecord>(2, "top bar"),
    RowTo<kTop, &T::m_sigServerRecord, &CMeetingMainDlg::m_pLive, &LiveMeetingController::ServerRecord>(3, "top bar"),
    RowTo<kTop, &T::m_sigVideoCycle, &VideoCycle, &VideoCycleController::StartVideoCycle>(4, "top bar"),
    RowTo<kTop, &T::m_sigSettings, &AVDevices, &AVDeviceController::ShowSettings>(5, "top bar"),
    RowToWindow<kTop, &T::m_sigLayoutMode, &CMeetingMainDlg::OnLayoutModeCommand>(6, "top bar"),
    RowToWindow<kTop, &T::m_sigChairmanMode, &CMeetingMainDlg::OnChairmanModeCommand>(7, "top bar"),
    RowTo<kTop, &T::m_sigSyncVideoMode, &SyncVideo, &SyncVideoController::OnSyncVideoModeCommand>(8, "top bar"),
    RowToWindow<kTop, &T::m_sigRollCall, &CMeetingMainDlg::StartRollCall>(9, "top bar"),
    RowToWindow<kTop, &T::m_sigExit, &CMeetingMainDlg::Exit>(10, "top bar"),
    RowToWindow<kTop, &T::m_sigRoomLocked, &CMeetingMainDlg::SetRoomLocked>(11, "top bar"),
    RowToWindow<kTop, &T::m_sigAutoSendQuestions, &CMeetingMainDlg::SetAutoSendQuestions>(12, "top bar"),
    RowTo<kTop, &T::m_sigLive, &CMeetingMainDlg::m_pLive, &LiveMeetingController::StartLiveMeeting>(13, "top bar"),
    RowToWindow<kTop, &T::m_sigTopMost, &CMeetingMainDlg::SetTopMost>(14, "top bar"),
    RowToWindow<kTop, &T::m_sigLocalNotice, &CMeetingMainDlg::ShowLocalNotice>(15, "top bar"),
    RowToWindow<kTop, &T::m_sigChatArea, &CMeetingMainDlg::ToggleChatArea>(16, "top bar"),
    RowTo<kTop, &T::m_sigSpeakRequest, &CMeetingMainDlg::m_Floor, &FloorController::SendSpeakRequest>(17, "top bar"),
    RowToWindow<kTop, &T::m_sigEditNickName, &CMeetingMainDlg::ChangeNickName>(18, "top bar"),
    RowTo<kTop, &T::m_sigControlRequest, &CMeetingMainDlg::m_Floor, &FloorController::SendControlRequest>(19, "top bar"),
    RowTo<kTop, &T::m_sigFollow, &CMeetingMainDlg::m_pLive, &LiveMeetingController::OnFollowLayoutCommand>(20, "top bar"),
    RowTo<kTop, &T::m_sigDualScreen, &CMeetingMainDlg::m_pDisplay, &DisplayController::ToggleFullScreen>(21, "top bar"),
    RowTo<kTop, &T::m_sigLanguage, &CMeetingMainDlg::m_pDisplay, &DisplayController::ChangeLanguage>(22, "top bar"),
    RowToWindow<kTop, &T::m_sigBackgroundMusic, &CMeetingMainDlg::ToggleBackgroundMusic>(23, "top bar"),
    RowTo<kTop, &T::m_sigPhoneCall, &CMeetingMainDlg::m_pCalls, &CallsController::ShowMakeCallDlg>(24, "top bar"),
    RowTo<kTop, &T::m_sigH323Call, &CMeetingMainDlg::m_pCalls, &CallsController::ShowH323Dlg>(25, "top bar"),
    RowTo<kUsers, &U::m_sigWatchRequest, &CMeetingMainDlg::m_Video, &VideoWatching::OnUserListWatchRequest>(26, "user list"),
    RowToWindow<kUsers, &U::m_sigPrivateChat, &CMeetingMainDlg::OpenPrivateChat>(27, "user list"),
    RowTo<kUsers, &U::m_sigDropOldestSpeaker, &CMeetingMainDlg::m_Floor, &FloorController::DropOldestSpeaker>(28, "user list"),
    RowTo<kUsers, &U::m_sigRevokeControl, &CMeetingMainDlg::m_Floor, &FloorController::RevokeControl>(29, "user list"),
    RowToWindow<kUsers, &U::m_sigChangeChairman, &CMeetingMainDlg::HandOverChair>(30, "user list"),
    RowTo<kUsers, &U::m_sigShowSettings, &AVDevices, &AVDeviceController::ShowSettings>(31, "user list"),
    RowToWindow<kBottom, &B::m_sigTextChat, &CMeetingMainDlg::ToggleChatArea>(32, "bottom bar"),
    RowToWindow<kBottom, &B::m_sigChatPlacement, &CMeetingMainDlg::SetChatAreaPlacement>(33, "bottom bar"),
    RowToWindow<kDocs, &L::m_sigDocumentSelected, &CMeetingMainDlg::OnDocumentSelected>(34, "document list"),
    RowToWindow<kDocs, &L::m_sigDocumentName, &CMeetingMainDlg::ShowDocumentName>(35, "document list"),
    RowTo<kData, &CDataDlg::m_sigAppShare, &CMeetingMainDlg::m_pShareController, &ShareController::ToggleAppShare>(36, "data area"),
    RowToWindow<kData, &CDataDlg::m_sigWhiteboardDocument, &CMeetingMainDlg::AddWhiteboardDocument>(37, "data area"),
    RowToWindow<kData, &CDataDlg::m_sigUploadDocument, &CMeetingMainDlg::UploadDocument>(38, "data area"),
    RowTo<kData, &CDataDlg::m_sigOperateRequest, &CMeetingMainDlg::m_Floor, &FloorController::SendOperateRequest>(39, "data area"),
    RowToWindow<kVideo, &V::m_sigRestored, &CMeetingMainDlg::Layout>(40, "video panel"),
    RowTo<kVideo, &V::m_sigLiveChange, &SyncVideo, &SyncVideoController::OnVideoPanelLiveChange>(41, "video panel"),
    RowTo<kVideo, &V::m_sigCloseVideo, &CMeetingMainDlg::m_Video, &VideoWatching::OnVideoPanelClose>(42, "video panel"),
    RowTo<kVideo, &V::m_sigVideoSettings, &AVDevices, &AVDeviceController::ShowVideoSettingDlg>(43, "video panel"),
    RowTo<kVideo, &V::m_sigLocalSettings, &AVDevices, &AVDeviceController::ShowSettings>(44, "video panel"),
};

// The rows the window leaves before its panels are deleted, in this order;
// the others fall away with the panels.
constexpr std::array kDisconnectOrder = {1, 2, 4, 5, 6, 7, 16, 18, 11, 12, 13, 14, 19, 20,
                                         32, 26, 27, 30, 34, 35, 41, 42, 43, 44};

// The top bar's tools are switched off between these rows; the presence
// switches them on.
constexpr int kLastTopBarRow = 25;

} // namespace

std::span<const WiringRow> MeetingWiring::Rows()
{
    return kWiring;
}

std::span<const int> MeetingWiring::DisconnectOrder()
{
    return kDisconnectOrder;
}

void CMeetingMainDlg::ConnectPanelSignals()
{
    // Through the table's accessors, which its tests read: what they check
    // is what connects.
    for (const WiringRow& row : MeetingWiring::Rows()) {
        if (row.connect)
            row.connect(*this);
        if (row.number == kLastTopBarRow && m_Panels.m_pTopDlg)
            m_Panels.m_pTopDlg->EnableTools(false);
    }
    // Remote devices: the video windows' and the user list's requests go
    // through the devices' controller, which notes whom it asked and accepts
    // only his answer.
    if (m_Panels.m_pVideoPanelDlg)
        m_Panels.m_pVideoPanelDlg->m_sigRemoteSettings.Connect(&m_Video.m_Devices, &AVDeviceController::RequestRemoteDevices);
    if (m_Panels.m_pUserListDlg)
        m_Panels.m_pUserListDlg->m_sigRemoteSettings.Connect(&m_Video.m_Devices, &AVDeviceController::RequestRemoteDevices);
}

void CMeetingMainDlg::DisconnectPanelSignals()
{
    const std::span<const WiringRow> rows = MeetingWiring::Rows();
    for (int number : MeetingWiring::DisconnectOrder()) {
        const WiringRow& row = rows[static_cast<size_t>(number - 1)];
        if (row.disconnect)
            row.disconnect(*this);
    }
    // Remote devices.
    if (m_Panels.m_pVideoPanelDlg)
        m_Panels.m_pVideoPanelDlg->m_sigRemoteSettings.Disconnect(&m_Video.m_Devices);
    if (m_Panels.m_pUserListDlg)
        m_Panels.m_pUserListDlg->m_sigRemoteSettings.Disconnect(&m_Video.m_Devices);
    if (m_bTransferSignalsConnected) {
        CHttpTransfer* transfer = CHttpTransfer::GetInstance();
        transfer->m_sigUploadFinished.Disconnect(this);
        transfer->m_sigUploadProgress.Disconnect(this);
        transfer->m_sigDownloadFinished.Disconnect(this);
        transfer->m_sigDownloadProgress.Disconnect(this);
        m_bTransferSignalsConnected = false;
    }
}

void CMeetingMainDlg::ConnectTransferSignals()
{
    // One join connects them once, also when a second configuration arrives.
    if (m_bTransferSignalsConnected)
        return;
    CHttpTransfer* transfer = CHttpTransfer::GetInstance();
    transfer->m_sigUploadFinished.Connect(this, &CMeetingMainDlg::OnUploadFinishedSignal);
    transfer->m_sigUploadProgress.Connect(this, &CMeetingMainDlg::OnUploadProgressSignal);
    transfer->m_sigDownloadFinished.Connect(this, &CMeetingMainDlg::OnDownloadFinishedSignal);
    transfer->m_sigDownloadProgress.Connect(this, &CMeetingMainDlg::OnDownloadProgressSignal);
    m_bTransferSignalsConnected = true;
}

// The worker's thread: nothing but a post. A finished transfer's text
// travels as a heap string that the UI thread's handler adopts; a message that
// is never taken (the window went first) or never posted frees it.

namespace {

void PostTransferText(HWND window, UINT message, int id, std::string text)
{
    auto posted = std::make_unique<std::string>(std::move(text));
    const MessageRelease release = [](WPARAM, LPARAM l) { delete reinterpret_cast<std::string*>(l); };
    if (PostMessage(window, message, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(posted.get()), release))
        posted.release();
}

} // namespace

void CMeetingMainDlg::OnUploadFinishedSignal(int id, std::string text)
{
    PostTransferText(this, WM_UPLOAD_FINISHED, id, std::move(text));
}

void CMeetingMainDlg::OnUploadProgressSignal(int id, int bytes)
{
    PostMessage(this, WM_UPLOAD_PROGRESS, static_cast<WPARAM>(id), bytes);
}

void CMeetingMainDlg::OnDownloadFinishedSignal(int id, std::string text)
{
    PostTransferText(this, WM_DOWNLOAD_FINISHED, id, std::move(text));
}

void CMeetingMainDlg::OnDownloadProgressSignal(int id, int bytes)
{
    PostMessage(this, WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(id), bytes);
}

// --- simple handlers of the table ---

void CMeetingMainDlg::SetAutoSendQuestions(bool on)
{
    m_Session.m_bAutoSendQuestion = on;
}

void CMeetingMainDlg::ShowDocumentName(QString name)
{
    if (m_Panels.m_pDataDlg)
        m_Panels.m_pDataDlg->SetWhiteboardTabTitle(name);
}

