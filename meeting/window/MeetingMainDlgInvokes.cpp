// Server invokes, dispatched by function name on the UI thread. The window
// works on its own copy of the invoke: the client's is valid only during the
// hand-over, and handlers may change theirs.

#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "MeetingMessages.h"
#include "ServerInvokeTable.h"

#include <array>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMeetingInvokes, "tessaly.meeting.invokes")

namespace {

using D = CMeetingMainDlg;
using Handler = void (D::*)(AMFVariant& invoke);

struct InvokeRow
{
    std::string_view name;
    // Null: the invoke's part of the window is not built yet; it is ignored.
    Handler handler;
};

// One row per name of kServerInvokeNames that the session leaves to the
// window, found by name: a name added to the list without a row here or in
// the session, a row for a name the list lacks or a name given twice stops
// the build (the static_assert below).
constexpr std::array kInvokeRows = {
    InvokeRow{"ClientFunc_EnablePresence", &D::OnEnablePresence},
    InvokeRow{"ClientFunc_UserInList", &D::OnUserInList},
    InvokeRow{"Remote_GetUserList", &D::OnRemoteGetUserList},
    InvokeRow{"ClientFunc_ClientProperty", &D::OnClientProperty},
    InvokeRow{"ClientFunc_SharpsChange", &D::OnSharpsChange},
    InvokeRow{"ClientFunc_WBScroll", &D::OnWBScroll},
    InvokeRow{"ClientFunc_AddNewFile", &D::OnAddNewFile},
    InvokeRow{"ClientFunc_DelNewFile", &D::OnDelNewFile},
    InvokeRow{"ClientFunc_ReceiveText", &D::OnReceiveText},
    InvokeRow{"ClientFunc_SharpsChangeAll", &D::OnSharpsChangeAll},
    InvokeRow{"ClientFunc_WatchBuddyVideo", &D::OnWatchBuddyVideo},
    InvokeRow{"ClientFunc_UnWatchBuddyVideo", &D::OnUnWatchBuddyVideo},
    InvokeRow{"ClientFunc_GetAVProp", &D::OnGetAVProp},
    InvokeRow{"ClientFunc_GetAVPropACK", &D::OnGetAVPropACK},
    InvokeRow{"ClientFunc_SetAVProp", &D::OnSetAVProp},
    InvokeRow{"ClientFunc_MeetingSyncCycle", &D::OnMeetingSyncCycle},
    InvokeRow{"ClientFunc_MoveCamera", &D::OnMoveCamera},
    InvokeRow{"ClientFunc_DocsAll", &D::OnDocsAll},
    InvokeRow{"ClientFunc_AddDoc", &D::OnAddDoc},
    InvokeRow{"ClientFunc_PreloadPage", &D::OnPreloadPage},
    InvokeRow{"ClientFunc_GetFileList", &D::OnGetFileList},
    // Calls, prize, kick-out, broadcasts, feedback, questions and the
    // small relayed calls.
    InvokeRow{"ClientFunc_ChairmanKickOut", &D::OnChairmanKickOut},
    InvokeRow{"ClientFunc_OnLaserPenInfo", &D::OnLaserPenInfo},
    InvokeRow{"ClientFunc_DeleteVoteInfo", &D::OnDeleteVoteInfo},
    InvokeRow{"ClientFunc_RemoteControl", &D::OnRemoteControl},
    InvokeRow{"ClientFunc_SetFlashFilePlayState", &D::OnSetFlashFilePlayState},
    InvokeRow{"ClientFunc_NamedMeetingUserACK", &D::OnNamedMeetingUserACK},
    InvokeRow{"ClientFunc_FeedBack", &D::OnFeedBack},
    InvokeRow{"ClientFunc_GetQuestInfo", &D::OnGetQuestInfo},
    InvokeRow{"ClientFunc_AnswerNewQuestion", &D::OnAnswerNewQuestion},
    InvokeRow{"ClientFunc_StartPrize", &D::OnStartPrize},
    InvokeRow{"ClientFunc_GetPrize", &D::OnGetPrize},
    InvokeRow{"ClientFunc_SystemBroadCast", &D::OnSystemBroadCast},
    InvokeRow{"ClientFunc_VoiceResponse", &D::OnVoiceResponse},
    InvokeRow{"ClientFunc_AssignUser", &D::OnAssignUser},
    InvokeRow{"ClientFunc_PublishProblem", &D::OnPublishProblem},
    InvokeRow{"ClientFunc_OtherVote", &D::OnOtherVote},
    InvokeRow{"ClientFunc_ClearQA", &D::OnClearQA},
    InvokeRow{"ClientFunc_RING", &D::OnRing},
    InvokeRow{"ClientFunc_ACTIVE", &D::OnActive},
    InvokeRow{"ClientFunc_HANGUP", &D::OnHangUp},
    InvokeRow{"ClientFunc_H323Connected", &D::OnH323Connected},
    InvokeRow{"ClientFunc_H323Hangup", &D::OnH323Hangup},
    InvokeRow{"ClientFunc_H323Ringing", &D::OnH323Ringing},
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
    return MeetingSession::HandlesInvoke(name) || (row && row->handler);
}

void CMeetingMainDlg::HandleServerInvoke(const AMFVariant& invoke)
{
    m_Session.DispatchInvoke(invoke);
}

bool CMeetingMainDlg::ShowInvoke(std::string_view name, AMFVariant& invoke)
{
    const InvokeRow* row = FindInvokeRow(name);
    if (!row || !row->handler)
        return false;
    (this->*row->handler)(invoke);
    return true;
}

void CMeetingMainDlg::OnDocsAll(AMFVariant& invoke)
{
    if (m_pDocListDlg) {
        m_pDocListDlg->SetWhiteboardPageCount(invoke["invoke"]["parameters"][1u].AsInt());
        m_pDocListDlg->ShowPage(CDocListDlg::kWhiteboardFileID, 1, false);
    }
    RequestPresence();
}

void CMeetingMainDlg::RequestPresence()
{
    qCDebug(lcMeetingInvokes) << "EnableEnablePresence";
    m_Door.EnablePresence();
}

void CMeetingMainDlg::WakeHandOver()
{
    PostMessage(this, WM_SINK_EVENTS, 0, 0);
}
