// Server invokes, dispatched by function name on the UI thread. The window
// works on its own copy of the invoke: the client's is valid only during the
// hand-over, and handlers may change theirs.

#include "CDocListDlg.h"
#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CallsController.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "FileTransferController.h"
#include "InvokeEffects.h"
#include "MeetingMessages.h"
#include "ServerInvokeTable.h"

#include <array>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMeetingInvokes, "tessaly.meeting.invokes")

namespace {

using D = CMeetingMainDlg;
using E = InvokeEffects;
using Effect = void (*)(D& window, AMFVariant& invoke);

struct InvokeRow
{
    std::string_view name;
    // Null: the invoke's part of the window is not built yet; it is ignored.
    Effect effect;
};

// An effect the window still holds as a method of its own.
template <void (D::*Method)(AMFVariant&)>
void Own(D& window, AMFVariant& invoke)
{
    (window.*Method)(invoke);
}

// An effect of the video object's devices part.
template <void (AVDeviceController::*Method)(AMFVariant&)>
void Devices(D& window, AMFVariant& invoke)
{
    (window.m_Video.m_Devices.*Method)(invoke);
}

// A gateway's call state for its window; dropped while the window was never opened.
template <auto Window, int State>
void CallState(D& window, AMFVariant&)
{
    if (auto* dialog = window.m_pCalls ? (window.m_pCalls.get()->*Window)() : nullptr)
        dialog->SetCallState(State);
}

// One row per name of kServerInvokeNames that the session leaves to the
// window, found by name: a name added to the list without a row here or in
// the session, a row for a name the list lacks or a name given twice stops
// the build (the static_assert below).
constexpr std::array kInvokeRows = {
    // Presence and the roster.
    InvokeRow{"ClientFunc_EnablePresence", &E::OnEnablePresence},
    InvokeRow{"ClientFunc_UserInList", &E::OnUserInList},
    InvokeRow{"Remote_GetUserList", &E::OnRemoteGetUserList},
    InvokeRow{"ClientFunc_ClientProperty", &E::OnClientProperty},
    // The whiteboard, documents and shared files.
    InvokeRow{"ClientFunc_SharpsChange", &E::OnSharpsChange},
    InvokeRow{"ClientFunc_WBScroll", &E::OnWBScroll},
    InvokeRow{"ClientFunc_AddNewFile", &E::OnAddNewFile},
    InvokeRow{"ClientFunc_DelNewFile", &E::OnDelNewFile},
    InvokeRow{"ClientFunc_ReceiveText", &Own<&D::OnReceiveText>},
    InvokeRow{"ClientFunc_SharpsChangeAll", &E::OnSharpsChangeAll},
    // Video watching and the remote devices.
    InvokeRow{"ClientFunc_WatchBuddyVideo", &E::OnWatchBuddyVideo},
    InvokeRow{"ClientFunc_UnWatchBuddyVideo", &E::OnUnWatchBuddyVideo},
    InvokeRow{"ClientFunc_GetAVProp", &Devices<&AVDeviceController::OnGetAVProp>},
    InvokeRow{"ClientFunc_GetAVPropACK", &Devices<&AVDeviceController::OnGetAVPropACK>},
    InvokeRow{"ClientFunc_SetAVProp", &Devices<&AVDeviceController::OnSetAVProp>},
    InvokeRow{"ClientFunc_MeetingSyncCycle", &E::OnMeetingSyncCycle},
    InvokeRow{"ClientFunc_MoveCamera", &E::OnMoveCamera},
    InvokeRow{"ClientFunc_DocsAll", &E::OnDocsAll},
    InvokeRow{"ClientFunc_AddDoc", &E::OnAddDoc},
    InvokeRow{"ClientFunc_PreloadPage", &E::OnPreloadPage},
    // The list is read by the shared-files page when it opens; this copy shows nothing.
    InvokeRow{"ClientFunc_GetFileList", [](D&, AMFVariant&) {}},
    // Calls, prize, kick-out, broadcasts, feedback, questions and the
    // small relayed calls.
    InvokeRow{"ClientFunc_ChairmanKickOut", &E::OnChairmanKickOut},
    InvokeRow{"ClientFunc_OnLaserPenInfo", &E::OnLaserPenInfo},
    InvokeRow{"ClientFunc_DeleteVoteInfo", &E::OnDeleteVoteInfo},
    InvokeRow{"ClientFunc_RemoteControl", &E::OnRemoteControl},
    InvokeRow{"ClientFunc_SetFlashFilePlayState", &E::OnSetFlashFilePlayState},
    InvokeRow{"ClientFunc_NamedMeetingUserACK", &E::OnNamedMeetingUserACK},
    InvokeRow{"ClientFunc_FeedBack", &E::OnFeedBack},
    InvokeRow{"ClientFunc_GetQuestInfo", &E::OnGetQuestInfo},
    InvokeRow{"ClientFunc_AnswerNewQuestion", &E::OnAnswerNewQuestion},
    InvokeRow{"ClientFunc_StartPrize", &E::OnStartPrize},
    InvokeRow{"ClientFunc_GetPrize", &E::OnGetPrize},
    InvokeRow{"ClientFunc_SystemBroadCast", &E::OnSystemBroadCast},
    InvokeRow{"ClientFunc_VoiceResponse", &E::OnVoiceResponse},
    InvokeRow{"ClientFunc_AssignUser", &E::OnAssignUser},
    InvokeRow{"ClientFunc_PublishProblem", &E::OnPublishProblem},
    InvokeRow{"ClientFunc_OtherVote", &E::OnOtherVote},
    InvokeRow{"ClientFunc_ClearQA", &E::OnClearQA},
    InvokeRow{"ClientFunc_RING", &CallState<&CallsController::MakeCallDlg, CMakeCallDlg::kCalling>},
    InvokeRow{"ClientFunc_ACTIVE", &CallState<&CallsController::MakeCallDlg, CMakeCallDlg::kActive>},
    InvokeRow{"ClientFunc_HANGUP", &CallState<&CallsController::MakeCallDlg, CMakeCallDlg::kHungUp>},
    InvokeRow{"ClientFunc_H323Connected", &CallState<&CallsController::H323Dlg, CH323Dlg::kConnected>},
    InvokeRow{"ClientFunc_H323Hangup", &CallState<&CallsController::H323Dlg, CH323Dlg::kHungUp>},
    InvokeRow{"ClientFunc_H323Ringing", &CallState<&CallsController::H323Dlg, CH323Dlg::kRinging>},
};
// The window's rows and the session's together.
constexpr auto kAllInvokeRows = [] {
    std::array<InvokeRow, kInvokeRows.size() + kSessionInvokeNames.size()> all{};
    size_t i = 0;
    for (const InvokeRow& row : kInvokeRows)
        all[i++] = row;
    for (std::string_view name : kSessionInvokeNames)
        all[i++] = InvokeRow{name, nullptr};
    return all;
}();
static_assert(CoversServerInvokes(kAllInvokeRows));

const InvokeRow* FindInvokeRow(std::string_view name)
{
    for (const InvokeRow& row : kInvokeRows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

} // namespace

bool CMeetingMainDlg::HasInvokeHandler(std::string_view name)
{
    const InvokeRow* row = FindInvokeRow(name);
    return MeetingSession::HandlesInvoke(name) || (row && row->effect);
}

void CMeetingMainDlg::HandleServerInvoke(const AMFVariant& invoke)
{
    m_Session.DispatchInvoke(invoke);
}

bool CMeetingMainDlg::ShowInvoke(std::string_view name, AMFVariant& invoke)
{
    const InvokeRow* row = FindInvokeRow(name);
    if (!row || !row->effect)
        return false;
    row->effect(*this, invoke);
    return true;
}

void CMeetingMainDlg::WakeHandOver()
{
    PostMessage(this, WM_SINK_EVENTS, 0, 0);
}

void InvokeEffects::OnDocsAll(D& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDocListDlg) {
        window.m_Panels.m_pDocListDlg->SetWhiteboardPageCount(invoke["invoke"]["parameters"][1u].AsInt());
        window.m_Panels.m_pDocListDlg->ShowPage(CDocListDlg::kWhiteboardFileID, 1, false);
    }
    qCDebug(lcMeetingInvokes) << "EnableEnablePresence";
    window.m_Door.EnablePresence();
}
