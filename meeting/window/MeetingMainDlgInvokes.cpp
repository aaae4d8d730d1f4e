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

using InvokeEffect = void (*)(CMeetingMainDlg& window, AMFVariant& invoke);

struct InvokeRow
{
    std::string_view name;
    // Null: the invoke's part of the window is not built yet; it is ignored.
    InvokeEffect effect;
};

// An effect the window still holds as a method of its own.
template <void (CMeetingMainDlg::*Method)(AMFVariant&)>
void Own(CMeetingMainDlg& window, AMFVariant& invoke)
{
    (window.*Method)(invoke);
}

// An effect of the video object's devices part.
template <void (AVDeviceController::*Method)(AMFVariant&)>
void Devices(CMeetingMainDlg& window, AMFVariant& invoke)
{
    (window.m_Video.m_Devices.*Method)(invoke);
}

// A gateway's call state for its window; dropped while the window was never opened.
template <auto Window, int State>
void CallState(CMeetingMainDlg& window, AMFVariant&)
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
    InvokeRow{"ClientFunc_EnablePresence", &InvokeEffects::OnEnablePresence},
    InvokeRow{"ClientFunc_UserInList", &InvokeEffects::OnUserInList},
    InvokeRow{"Remote_GetUserList", &InvokeEffects::OnRemoteGetUserList},
    InvokeRow{"ClientFunc_ClientProperty", &InvokeEffects::OnClientProperty},
    // The whiteboard, documents and shared files.
    InvokeRow{"ClientFunc_SharpsChange", &InvokeEffects::OnSharpsChange},
    InvokeRow{"ClientFunc_WBScroll", &InvokeEffects::OnWBScroll},
    InvokeRow{"ClientFunc_AddNewFile", &InvokeEffects::OnAddNewFile},
    InvokeRow{"ClientFunc_DelNewFile", &InvokeEffects::OnDelNewFile},
    InvokeRow{"ClientFunc_ReceiveText", &Own<&CMeetingMainDlg::OnReceiveText>},
    InvokeRow{"ClientFunc_SharpsChangeAll", &InvokeEffects::OnSharpsChangeAll},
    // Video watching and the remote devices.
    InvokeRow{"ClientFunc_WatchBuddyVideo", &InvokeEffects::OnWatchBuddyVideo},
    InvokeRow{"ClientFunc_UnWatchBuddyVideo", &InvokeEffects::OnUnWatchBuddyVideo},
    InvokeRow{"ClientFunc_GetAVProp", &Devices<&AVDeviceController::OnGetAVProp>},
    InvokeRow{"ClientFunc_GetAVPropACK", &Devices<&AVDeviceController::OnGetAVPropACK>},
    InvokeRow{"ClientFunc_SetAVProp", &Devices<&AVDeviceController::OnSetAVProp>},
    InvokeRow{"ClientFunc_MeetingSyncCycle", &InvokeEffects::OnMeetingSyncCycle},
    InvokeRow{"ClientFunc_MoveCamera", &InvokeEffects::OnMoveCamera},
    InvokeRow{"ClientFunc_DocsAll", &InvokeEffects::OnDocsAll},
    InvokeRow{"ClientFunc_AddDoc", &InvokeEffects::OnAddDoc},
    InvokeRow{"ClientFunc_PreloadPage", &InvokeEffects::OnPreloadPage},
    // The list is read by the shared-files page when it opens; this copy shows nothing.
    InvokeRow{"ClientFunc_GetFileList", [](CMeetingMainDlg&, AMFVariant&) {}},
    // Calls, prize, kick-out, broadcasts, feedback, questions and the
    // small relayed calls.
    InvokeRow{"ClientFunc_ChairmanKickOut", &InvokeEffects::OnChairmanKickOut},
    InvokeRow{"ClientFunc_OnLaserPenInfo", &InvokeEffects::OnLaserPenInfo},
    InvokeRow{"ClientFunc_DeleteVoteInfo", &InvokeEffects::OnDeleteVoteInfo},
    InvokeRow{"ClientFunc_RemoteControl", &InvokeEffects::OnRemoteControl},
    InvokeRow{"ClientFunc_SetFlashFilePlayState", &InvokeEffects::OnSetFlashFilePlayState},
    InvokeRow{"ClientFunc_NamedMeetingUserACK", &InvokeEffects::OnNamedMeetingUserACK},
    InvokeRow{"ClientFunc_FeedBack", &InvokeEffects::OnFeedBack},
    InvokeRow{"ClientFunc_GetQuestInfo", &InvokeEffects::OnGetQuestInfo},
    InvokeRow{"ClientFunc_AnswerNewQuestion", &InvokeEffects::OnAnswerNewQuestion},
    InvokeRow{"ClientFunc_StartPrize", &InvokeEffects::OnStartPrize},
    InvokeRow{"ClientFunc_GetPrize", &InvokeEffects::OnGetPrize},
    InvokeRow{"ClientFunc_SystemBroadCast", &InvokeEffects::OnSystemBroadCast},
    InvokeRow{"ClientFunc_VoiceResponse", &InvokeEffects::OnVoiceResponse},
    InvokeRow{"ClientFunc_AssignUser", &InvokeEffects::OnAssignUser},
    InvokeRow{"ClientFunc_PublishProblem", &InvokeEffects::OnPublishProblem},
    InvokeRow{"ClientFunc_OtherVote", &InvokeEffects::OnOtherVote},
    InvokeRow{"ClientFunc_ClearQA", &InvokeEffects::OnClearQA},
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

void InvokeEffects::OnDocsAll(CMeetingMainDlg& window, AMFVariant& invoke)
{
    if (window.m_Panels.m_pDocListDlg) {
        window.m_Panels.m_pDocListDlg->SetWhiteboardPageCount(invoke["invoke"]["parameters"][1u].AsInt());
        window.m_Panels.m_pDocListDlg->ShowPage(CDocListDlg::kWhiteboardFileID, 1, false);
    }
    qCDebug(lcMeetingInvokes) << "EnableEnablePresence";
    window.m_Door.EnablePresence();
}
