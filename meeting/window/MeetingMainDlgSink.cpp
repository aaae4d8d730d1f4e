// The media client's events. They arrive on the client's own thread; the
// window's state belongs to the UI thread, so every event is handed over:
// the connection status, the invokes and the closed session copied into one
// queue in their order (the join depends on it), which the UI thread empties
// in one wake-up, so a burst of server messages costs one wake, not a round
// trip each; the others posted. A handler that wants a message box or a dialog
// defers it, and the deferred work runs before the next event of the queue.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "MediaController.h"
#include "ShareController.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "LanguageTexts.h"
#include "MeetingMessages.h"
#include "ShareHostStatus.h"
#include "StreamStatusNotice.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcMeetingSink, "tessaly.meeting.sink")

namespace {

// What a connection status carries to its handler.
struct ConnectStatusEvent
{
    const AMFVariant* status;
    const std::string* serverAddress;
};

// The index of the shared desktop's stream.
constexpr int DESKTOP_STREAM_INDEX = 10000;

} // namespace

// --- the client's thread ---

// The client's objects are valid only during the call: the queue keeps copies.
void CMeetingMainDlg::OnConnectStatus(AMFVariant* status, const std::string& serverAddress)
{
    if (!m_Session.m_bSinkOpen || !status)
        return;
    m_Session.m_sinkEvents.Push([this, status = *status, serverAddress] {
        ConnectStatusEvent event{&status, &serverAddress};
        SendMessage(this, WM_CONNECT_STATUS, reinterpret_cast<WPARAM>(&event), 0);
    });
}

void CMeetingMainDlg::OnInvoke(AMFVariant* invoke)
{
    if (!m_Session.m_bSinkOpen || !invoke)
        return;
    m_Session.m_sinkEvents.Push([this, invoke = *invoke] {
        SendMessage(this, WM_SERVER_INVOKE, reinterpret_cast<WPARAM>(&invoke), 0);
    });
}

void CMeetingMainDlg::OnSessionClosed()
{
    if (!m_Session.m_bSinkOpen)
        return;
    m_Session.m_sinkEvents.Push([this] { SendMessage(this, WM_SESSION_CLOSED, 0, 0); });
}

void CMeetingMainDlg::WakeHandOver()
{
    PostMessage(this, WM_SINK_EVENTS, 0, 0);
}

void CMeetingMainDlg::OnStartHostStatus(const std::string& status)
{
    if (m_Session.m_bSinkOpen)
        PostMessage(this, WM_SHARE_HOST_STATUS, reinterpret_cast<WPARAM>(new std::string(status)), 0);
}

void CMeetingMainDlg::OnShareHostConnected(bool connected)
{
    if (m_Session.m_bSinkOpen)
        PostMessage(this, WM_SHARE_HOST_CONNECTED, connected ? 1 : 0, 0);
}

void CMeetingMainDlg::OnAudioLevel(int level)
{
    if (m_Session.m_bSinkOpen)
        PostMessage(this, WM_AUDIO_LEVEL, 0, level);
}

void CMeetingMainDlg::OnStreamStatus(uint32_t, const std::string& code, int userId, int streamIndex)
{
    // Another participant's desktop stream says nothing to this window.
    if (streamIndex == DESKTOP_STREAM_INDEX && userId != 0)
        return;
    if (m_Session.m_bSinkOpen)
        PostMessage(this, WM_STREAM_STATUS, reinterpret_cast<WPARAM>(new std::string(code)), userId);
}

void CMeetingMainDlg::OnMediaDuration(int64_t length)
{
    if (m_Session.m_bSinkOpen)
        PostMessage(this, WM_MEDIA_DURATION, 0, static_cast<int32_t>(length & 0xFFFFFFFF));
}

void CMeetingMainDlg::OnMediaPosition(int64_t position)
{
    if (m_Session.m_bSinkOpen)
        PostMessage(this, WM_MEDIA_POSITION, 0, static_cast<int32_t>(position & 0xFFFFFFFF));
}

void CMeetingMainDlg::OnServerValue(int value)
{
    m_Session.m_nServerValue = value;
}

void CMeetingMainDlg::OnInitAck()
{
    qCDebug(lcMeetingSink) << "OnInitACK";
    if (m_Session.m_bSinkOpen)
        PostMessage(this, WM_INIT_ACK, 0, 0);
}

void CMeetingMainDlg::OnReservedValue(uint32_t) {}
void CMeetingMainDlg::OnReservedTriple(uint32_t, uint32_t, uint32_t) {}
void CMeetingMainDlg::OnReservedPair(uint32_t, uint32_t) {}
void CMeetingMainDlg::OnReservedEventA() {}
void CMeetingMainDlg::OnReservedEventB() {}
void CMeetingMainDlg::OnReservedQuad(uint32_t, uint32_t, uint32_t, uint32_t) {}
void CMeetingMainDlg::OnReservedTripleB(uint32_t, uint32_t, uint32_t) {}

// --- the UI thread ---

bool CMeetingMainDlg::OnSinkMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // One row per message the sink and the transfers post or send; the
    // handler owns the heap object a message carries.
    struct Row
    {
        UINT message;
        void (*handle)(CMeetingMainDlg& dlg, WPARAM wParam, LPARAM lParam);
    };
    static constexpr auto transferProgress = [](CMeetingMainDlg&, WPARAM wParam, LPARAM lParam) {
        if (CTransferInfo* transfer = theApp.FindTransfer(static_cast<int>(wParam)))
            transfer->m_nDone = static_cast<int>(lParam);
    };
    static constexpr Row kRows[] = {
        {WM_SINK_EVENTS,
         [](CMeetingMainDlg& dlg, WPARAM, LPARAM) {
             // Deferred work (a box, the end of the meeting) runs before the next event.
             dlg.m_Session.m_sinkEvents.Run([&dlg] { return !dlg.m_deferred.empty(); });
         }},
        {WM_CONNECT_STATUS,
         [](CMeetingMainDlg& dlg, WPARAM wParam, LPARAM) {
             // A hand-over still in flight while the sink closes is dropped.
             if (!dlg.m_Session.m_bSinkOpen)
                 return;
             const auto* event = reinterpret_cast<const ConnectStatusEvent*>(wParam);
             dlg.m_Join.HandleConnectStatus(*event->status, *event->serverAddress);
         }},
        {WM_SERVER_INVOKE,
         [](CMeetingMainDlg& dlg, WPARAM wParam, LPARAM) {
             if (dlg.m_Session.m_bSinkOpen)
                 dlg.HandleServerInvoke(*reinterpret_cast<const AMFVariant*>(wParam));
         }},
        {WM_SESSION_CLOSED,
         [](CMeetingMainDlg& dlg, WPARAM, LPARAM) {
             if (dlg.m_Session.m_bSinkOpen)
                 dlg.HandleSessionClosed();
         }},
        {WM_STREAM_STATUS,
         [](CMeetingMainDlg& dlg, WPARAM wParam, LPARAM lParam) {
             std::unique_ptr<std::string> code(reinterpret_cast<std::string*>(wParam));
             dlg.OnStreamStatusMsg(*code, static_cast<int>(lParam));
         }},
        {WM_SHARE_HOST_STATUS,
         [](CMeetingMainDlg& dlg, WPARAM wParam, LPARAM) {
             std::unique_ptr<std::string> status(reinterpret_cast<std::string*>(wParam));
             dlg.HandleStartHostStatus(*status);
         }},
        {WM_SHARE_HOST_CONNECTED,
         [](CMeetingMainDlg& dlg, WPARAM wParam, LPARAM) { dlg.HandleShareHostConnected(wParam != 0); }},
        {WM_INIT_ACK, [](CMeetingMainDlg& dlg, WPARAM, LPARAM) { dlg.HandleInitAck(); }},
        {WM_AUDIO_LEVEL,
         [](CMeetingMainDlg& dlg, WPARAM, LPARAM lParam) { dlg.OnAudioLevelMsg(static_cast<int>(lParam)); }},
        {WM_MEDIA_DURATION,
         [](CMeetingMainDlg& dlg, WPARAM, LPARAM lParam) {
             dlg.OnMediaDurationMsg(static_cast<int64_t>(static_cast<int32_t>(lParam)));
         }},
        {WM_UPLOAD_FINISHED,
         [](CMeetingMainDlg&, WPARAM, LPARAM lParam) {
             // What a finished transfer starts comes with the transfers; the text is ours to free.
             std::unique_ptr<std::string>(reinterpret_cast<std::string*>(lParam));
         }},
        {WM_DOWNLOAD_FINISHED,
         [](CMeetingMainDlg& dlg, WPARAM wParam, LPARAM lParam) {
             std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
             dlg.OnDownloadFinished(static_cast<int>(wParam));
         }},
        {WM_VIDEO_WND_REFRESH,
         [](CMeetingMainDlg& dlg, WPARAM wParam, LPARAM lParam) {
             dlg.OnVideoWndRefresh(static_cast<unsigned>(wParam), static_cast<int>(lParam));
         }},
        {WM_UPLOAD_PROGRESS, transferProgress},
        {WM_DOWNLOAD_PROGRESS, transferProgress},
        {WM_MEDIA_POSITION,
         [](CMeetingMainDlg& dlg, WPARAM, LPARAM lParam) {
             dlg.OnMediaPositionMsg(static_cast<int64_t>(static_cast<int32_t>(lParam)));
         }},
    };
    for (const Row& row : kRows) {
        if (row.message == message) {
            row.handle(*this, wParam, lParam);
            return true;
        }
    }
    return false;
}

void CMeetingMainDlg::HandleSessionClosed()
{
    // The base cancel: the modal loop ends, not the leave confirmation.
    EndMeeting(m_End);
}

void CMeetingMainDlg::OnStreamStatusMsg(const std::string& code, int userId)
{
    if (!m_pExchangeAreaDlg)
        return;
    const StreamStatusNotice notice = StreamStatusNotice::For(code, FindStreamParticipant(userId));
    if (notice.setOrientation) {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->SetVideoOrientation(userId, 0, static_cast<int>(notice.orientation));
    }
    // A status without a notice would only add an empty chat line.
    if (!notice.text.isEmpty())
        m_pExchangeAreaDlg->ShowNotice(notice.name, notice.text);
}

void CMeetingMainDlg::OnAudioLevelMsg(int level)
{
    if (m_pBottomDlg)
        m_pBottomDlg->SetMicLevel(level);
}

void CMeetingMainDlg::OnMediaDurationMsg(int64_t length)
{
    if (m_pTopDlg)
        m_pTopDlg->SetMediaDuration(length);
    if (m_pMedia)
        m_pMedia->SetMediaDuration(length);
}

void CMeetingMainDlg::OnMediaPositionMsg(int64_t position)
{
    if (m_pTopDlg)
        m_pTopDlg->SetMediaPosition(position);
    if (m_pMedia)
        m_pMedia->SetMediaPosition(position);
}

void CMeetingMainDlg::HandleStartHostStatus(const std::string& status)
{
    const ShareHostAction action = ShareHostStatus::ForStartHostStatus(status);
    RunShareHostAction(action);
}

void CMeetingMainDlg::HandleShareHostConnected(bool connected)
{
    RunShareHostAction(ShareHostStatus::ForShareHostConnected(connected, theApp.GetOSVersion()));
}

void CMeetingMainDlg::RunShareHostAction(const ShareHostAction& action)
{
    switch (action.step) {
    case ShareHostStep::None:
        return;
    case ShareHostStep::PublishHostShare:
        m_Session.m_bAppShareActive = true;
        m_Session.m_nShareType = 1;
        if (m_pShareController)
            m_pShareController->OnHostStarted();
        return;
    case ShareHostStep::PublishDesktopShare:
        m_Session.m_bAppShareActive = true;
        m_Session.m_nShareType = 0;
        if (m_pShareController)
            m_pShareController->OnCaptureConnected();
        return;
    case ShareHostStep::ShareStopped:
        m_Session.m_bAppShareActive = false;
        if (m_pShareController)
            m_pShareController->OnAppShareStopped();
        if (action.message)
            MessageBox(this, *action.message, QString(), MB_OK);
        return;
    }
}

std::optional<StreamParticipant> CMeetingMainDlg::FindStreamParticipant(int userId) const
{
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(static_cast<uint32_t>(userId));
    if (!participant)
        return std::nullopt;
    return StreamParticipant{participant->GetNickName(), static_cast<int>(participant->GetRuntimeType()),
                             static_cast<unsigned>(participant->GetOrientation())};
}

void CMeetingMainDlg::HandleInitAck()
{
    if (m_pBottomDlg)
        m_pBottomDlg->SyncVolume();
}
