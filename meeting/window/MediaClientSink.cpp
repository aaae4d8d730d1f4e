// The media client's events. They arrive on the client's own thread; the
// window's state belongs to the UI thread, so every event is handed over:
// the connection status, the invokes and the closed session copied into one
// queue in their order (the join depends on it), which the UI thread empties
// in one wake-up, so a burst of server messages costs one wake, not a round
// trip each; the others posted. A handler that wants a message box or a dialog
// defers it, and the deferred work runs before the next event of the queue.

#include "MediaClientSink.h"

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

// Lets the sink's debug output be switched on or off by itself through Qt's logging rules.
Q_LOGGING_CATEGORY(lcMeetingSink, "tessaly.meeting.sink")

namespace {

// What a connection status carries to its handler.
struct ConnectStatusEvent
{
    // Both pointers are borrowed from the queued closure and hold only while SendMessage runs. A
    // handler that needs the values later has to copy them.
    const AMFVariant* status;
    const std::string* serverAddress;
};

} // namespace

// The sink keeps only a reference, and queued events capture the sink itself, so window and sink
// must both outlive the events still waiting.
MediaClientSink::MediaClientSink(CMeetingMainDlg& window) : m_window(window) {}

// --- the client's thread ---

// The client's objects are valid only during the call: the queue keeps copies.
void MediaClientSink::OnConnectStatus(AMFVariant* status, const std::string& serverAddress)
{
    // Tested before the copy below, which dereferences status. The handler tests the open flag
    // again, since the sink may close while the event waits.
    if (!m_window.m_Session.m_bSinkOpen || !status)
        return;
    // Once the queue runs this, the closure's own copies are alive for the whole call. SendMessage
    // returns after the handler is done, so handing over the address of a local is enough; a
    // posted message would find it gone.
    m_window.m_Session.m_sinkEvents.Push([this, status = *status, serverAddress] {
        ConnectStatusEvent event{&status, &serverAddress};
        SendMessage(&m_window, WM_CONNECT_STATUS, reinterpret_cast<WPARAM>(&event), 0);
    });
}

void MediaClientSink::OnInvoke(AMFVariant* invoke)
{
    if (!m_window.m_Session.m_bSinkOpen || !invoke)
        return;
    // The closure owns its copy of the invoke and the message carries only a pointer to it, so the
    // handler must not delete it.
    m_window.m_Session.m_sinkEvents.Push([this, invoke = *invoke] {
        SendMessage(&m_window, WM_SERVER_INVOKE, reinterpret_cast<WPARAM>(&invoke), 0);
    });
}

void MediaClientSink::OnSessionClosed()
{
    if (!m_window.m_Session.m_bSinkOpen)
        return;
    // Queued rather than posted, so that the end of the session cannot overtake the invokes that
    // came before it.
    m_window.m_Session.m_sinkEvents.Push([this] { SendMessage(&m_window, WM_SESSION_CLOSED, 0, 0); });
}

void MediaClientSink::OnStartHostStatus(const std::string& status)
{
    // The string is allocated only when the message is posted, and the row for
    // WM_SHARE_HOST_STATUS frees it.
    if (m_window.m_Session.m_bSinkOpen)
        PostMessage(&m_window, WM_SHARE_HOST_STATUS, reinterpret_cast<WPARAM>(new std::string(status)), 0);
}

void MediaClientSink::OnShareHostConnected(bool connected)
{
    if (m_window.m_Session.m_bSinkOpen)
        PostMessage(&m_window, WM_SHARE_HOST_CONNECTED, connected ? 1 : 0, 0);
}

void MediaClientSink::OnAudioLevel(int level)
{
    if (m_window.m_Session.m_bSinkOpen)
        PostMessage(&m_window, WM_AUDIO_LEVEL, 0, level);
}

// The stream index does not travel with the message, so the filter has to stand here. A desktop
// stream with user 0 passes, as do the other streams of any user.
void MediaClientSink::OnStreamStatus(uint32_t, const std::string& code, int userId, int streamIndex)
{
    // Another participant's desktop stream says nothing to this window.
    if (streamIndex == kDesktopStreamIndex && userId != 0)
        return;
    if (m_window.m_Session.m_bSinkOpen)
        PostMessage(&m_window, WM_STREAM_STATUS, reinterpret_cast<WPARAM>(new std::string(code)), userId);
}

// The low 32 bits travel as a signed value, and the handler widens them again. Lengths up to
// 2147483647 arrive unchanged, and -1 stays -1: the mask makes it 0xFFFFFFFF, the cast turns it
// back.
void MediaClientSink::OnMediaDuration(int64_t length)
{
    if (m_window.m_Session.m_bSinkOpen)
        PostMessage(&m_window, WM_MEDIA_DURATION, 0, static_cast<int32_t>(length & 0xFFFFFFFF));
}

void MediaClientSink::OnMediaPosition(int64_t position)
{
    if (m_window.m_Session.m_bSinkOpen)
        PostMessage(&m_window, WM_MEDIA_POSITION, 0, static_cast<int32_t>(position & 0xFFFFFFFF));
}

void MediaClientSink::OnServerValue(int value)
{
    m_window.m_Session.m_nServerValue = value;
}

void MediaClientSink::OnInitAck()
{
    qCDebug(lcMeetingSink) << "OnInitACK";
    if (m_window.m_Session.m_bSinkOpen)
        PostMessage(&m_window, WM_INIT_ACK, 0, 0);
}

// The events from here to OnReservedTripleB have empty bodies: they neither post a message nor
// touch the session.
void MediaClientSink::OnReservedValue(uint32_t) {}
void MediaClientSink::OnReservedTriple(uint32_t, uint32_t, uint32_t) {}
void MediaClientSink::OnReservedPair(uint32_t, uint32_t) {}
void MediaClientSink::OnReservedEventA() {}
void MediaClientSink::OnReservedEventB() {}
void MediaClientSink::OnReservedQuad(uint32_t, uint32_t, uint32_t, uint32_t) {}
void MediaClientSink::OnReservedTripleB(uint32_t, uint32_t, uint32_t) {}

// --- the UI thread ---

bool MediaClientSink::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // One row per message the sink and the transfers post or send; the
    // handler owns the heap object a message carries.
    struct Row
    {
        UINT message;
        // A plain function pointer, so the lambdas in the table cannot capture; sink and window
        // are handed in as arguments. That is also what allows the table to be constexpr.
        void (*handle)(MediaClientSink& sink, CMeetingMainDlg& dlg, WPARAM wParam, LPARAM lParam);
    };
    // Shared by the upload and the download rows: wParam is the transfer's id, lParam the amount
    // done. Progress for a transfer that is no longer found is ignored.
    static constexpr auto transferProgress = [](MediaClientSink&, CMeetingMainDlg&, WPARAM wParam, LPARAM lParam) {
        if (CTransferInfo* transfer = theApp.FindTransfer(static_cast<int>(wParam)))
            transfer->m_nDone = static_cast<int>(lParam);
    };
    // A message must appear once only, because the search below stops at the first match. Rows
    // that receive a heap string take it into a unique_ptr before anything else, so it is freed on
    // every way out.
    static constexpr Row kRows[] = {
        {WM_SINK_EVENTS,
         [](MediaClientSink&, CMeetingMainDlg& dlg, WPARAM, LPARAM) {
             // Deferred work (a box, the end of the meeting) runs before the next event.
             dlg.m_Session.m_sinkEvents.Run([&dlg] { return !dlg.m_deferred.empty(); });
         }},
        {WM_CONNECT_STATUS,
         [](MediaClientSink&, CMeetingMainDlg& dlg, WPARAM wParam, LPARAM) {
             // A hand-over still in flight while the sink closes is dropped.
             if (!dlg.m_Session.m_bSinkOpen)
                 return;
             // Borrowed, not owned: the event lives in the closure that is sending this message,
             // so it is not wrapped in a unique_ptr like the posted strings.
             const auto* event = reinterpret_cast<const ConnectStatusEvent*>(wParam);
             dlg.m_Join.HandleConnectStatus(*event->status, *event->serverAddress);
         }},
        {WM_SERVER_INVOKE,
         [](MediaClientSink&, CMeetingMainDlg& dlg, WPARAM wParam, LPARAM) {
             // The flag is tested before wParam is read, and a dropped invoke needs no freeing
             // because the closure owns it.
             if (dlg.m_Session.m_bSinkOpen)
                 dlg.HandleServerInvoke(*reinterpret_cast<const AMFVariant*>(wParam));
         }},
        {WM_SESSION_CLOSED,
         [](MediaClientSink&, CMeetingMainDlg& dlg, WPARAM, LPARAM) {
             if (dlg.m_Session.m_bSinkOpen)
                 dlg.EndMeeting(dlg.m_End);
         }},
        {WM_STREAM_STATUS,
         [](MediaClientSink& sink, CMeetingMainDlg&, WPARAM wParam, LPARAM lParam) {
             // The sink's open flag is not consulted here, so a status posted before the sink
             // closed is still handled.
             std::unique_ptr<std::string> code(reinterpret_cast<std::string*>(wParam));
             sink.OnStreamStatusMsg(*code, static_cast<int>(lParam));
         }},
        {WM_SHARE_HOST_STATUS,
         [](MediaClientSink& sink, CMeetingMainDlg&, WPARAM wParam, LPARAM) {
             std::unique_ptr<std::string> status(reinterpret_cast<std::string*>(wParam));
             sink.HandleStartHostStatus(*status);
         }},
        {WM_SHARE_HOST_CONNECTED,
         [](MediaClientSink& sink, CMeetingMainDlg&, WPARAM wParam, LPARAM) { sink.HandleShareHostConnected(wParam != 0); }},
        {WM_INIT_ACK, [](MediaClientSink& sink, CMeetingMainDlg&, WPARAM, LPARAM) { sink.HandleInitAck(); }},
        {WM_AUDIO_LEVEL,
         [](MediaClientSink& sink, CMeetingMainDlg&, WPARAM, LPARAM lParam) { sink.OnAudioLevelMsg(static_cast<int>(lParam)); }},
        {WM_MEDIA_DURATION,
         [](MediaClientSink& sink, CMeetingMainDlg&, WPARAM, LPARAM lParam) {
             // Going through int32_t restores the sign that the 32-bit hand-over carried.
             sink.OnMediaDurationMsg(static_cast<int64_t>(static_cast<int32_t>(lParam)));
         }},
        {WM_DOWNLOAD_FINISHED,
         [](MediaClientSink&, CMeetingMainDlg& dlg, WPARAM wParam, LPARAM lParam) {
             // The text is taken over just to be freed; the handler needs only the number in
             // wParam.
             std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
             dlg.m_Video.OnDownloadFinished(static_cast<int>(wParam));
         }},
        {WM_VIDEO_WND_REFRESH,
         [](MediaClientSink&, CMeetingMainDlg& dlg, WPARAM wParam, LPARAM lParam) {
             dlg.m_Video.OnVideoWndRefresh(static_cast<unsigned>(wParam), static_cast<int>(lParam));
         }},
        {WM_UPLOAD_PROGRESS, transferProgress},
        {WM_DOWNLOAD_PROGRESS, transferProgress},
        {WM_MEDIA_POSITION,
         [](MediaClientSink& sink, CMeetingMainDlg&, WPARAM, LPARAM lParam) {
             sink.OnMediaPositionMsg(static_cast<int64_t>(static_cast<int32_t>(lParam)));
         }},
    };
    for (const Row& row : kRows) {
        if (row.message == message) {
            row.handle(*this, m_window, wParam, lParam);
            return true;
        }
    }
    // False tells the caller that the message has no row here and is still unhandled.
    return false;
}

// Works out the notice from the code and the participant, who may be unknown. Without the exchange
// area nothing happens at all, so the orientation is not passed on either.
void MediaClientSink::OnStreamStatusMsg(const std::string& code, int userId)
{
    if (!m_window.m_Panels.m_pExchangeAreaDlg)
        return;
    const StreamStatusNotice notice = StreamStatusNotice::For(code, FindStreamParticipant(userId));
    // Independent of the text: a status may turn the video without writing a chat line, and the
    // turn is skipped when there is no client.
    if (notice.setOrientation) {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->SetVideoOrientation(userId, 0, static_cast<int>(notice.orientation));
    }
    // A status without a notice would only add an empty chat line.
    if (!notice.text.isEmpty())
        m_window.m_Panels.m_pExchangeAreaDlg->ShowNotice(notice.name, notice.text);
}

void MediaClientSink::OnAudioLevelMsg(int level)
{
    if (m_window.m_Panels.m_pBottomDlg)
        m_window.m_Panels.m_pBottomDlg->SetMicLevel(level);
}

// The top bar and the media controller are told separately, so either may be missing without
// keeping the length from the other.
void MediaClientSink::OnMediaDurationMsg(int64_t length)
{
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetMediaDuration(length);
    if (m_window.m_pMedia)
        m_window.m_pMedia->SetMediaDuration(length);
}

void MediaClientSink::OnMediaPositionMsg(int64_t position)
{
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetMediaPosition(position);
    if (m_window.m_pMedia)
        m_window.m_pMedia->SetMediaPosition(position);
}

// ShareHostStatus decides and RunShareHostAction carries it out. The connection event below takes
// the same path, so both sources change the share state in one place.
void MediaClientSink::HandleStartHostStatus(const std::string& status)
{
    const ShareHostAction action = ShareHostStatus::ForStartHostStatus(status);
    RunShareHostAction(action);
}

void MediaClientSink::HandleShareHostConnected(bool connected)
{
    // The system version goes into the decision as an argument, so the answer may differ between
    // systems for the same connection result.
    RunShareHostAction(ShareHostStatus::ForShareHostConnected(connected, theApp.GetOSVersion()));
}

// In each case the session is changed before the controller is called, so the controller already
// finds the new share state. The type is 1 for a host share and 0 for a desktop share; stopping
// clears the active flag and leaves the type as it was.
void MediaClientSink::RunShareHostAction(const ShareHostAction& action)
{
    switch (action.step) {
    case ShareHostStep::None:
        return;
    case ShareHostStep::PublishHostShare:
        m_window.m_Session.m_bAppShareActive = true;
        m_window.m_Session.m_nShareType = 1;
        if (m_window.m_pShareController)
            m_window.m_pShareController->OnHostStarted();
        return;
    case ShareHostStep::PublishDesktopShare:
        m_window.m_Session.m_bAppShareActive = true;
        m_window.m_Session.m_nShareType = 0;
        if (m_window.m_pShareController)
            m_window.m_pShareController->OnCaptureConnected();
        return;
    case ShareHostStep::ShareStopped:
        m_window.m_Session.m_bAppShareActive = false;
        if (m_window.m_pShareController)
            m_window.m_pShareController->OnAppShareStopped();
        // The box comes last, so the session and the controller do not wait for the user to close
        // it. A stop without a message ends silently.
        if (action.message)
            MessageBox(&m_window, *action.message, QString(), MB_OK);
        return;
    }
}

// An unknown user gives nullopt rather than an empty participant, which lets StreamStatusNotice
// tell the two apart.
std::optional<StreamParticipant> MediaClientSink::FindStreamParticipant(int userId) const
{
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(static_cast<uint32_t>(userId));
    if (!participant)
        return std::nullopt;
    return StreamParticipant{participant->GetNickName(), static_cast<int>(participant->GetRuntimeType()),
                             static_cast<unsigned>(participant->GetOrientation())};
}

// The volume is synchronised from here because the client has now acknowledged its initialisation;
// without a bottom bar the acknowledgement has no effect.
void MediaClientSink::HandleInitAck()
{
    if (m_window.m_Panels.m_pBottomDlg)
        m_window.m_Panels.m_pBottomDlg->SyncVolume();
}
