// Server invokes, dispatched by function name on the UI thread. The window
// works on its own copy of the invoke: the client's is valid only during the
// hand-over, and handlers may change theirs.

#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "RelayedInvokeRules.h"
#include "ServerInvokeTable.h"

#include <array>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMeetingInvokes, "tessaly.meeting.invokes")

namespace {

using D = CMeetingMainDlg;
using Handler = void (D::*)(AMFVariant& invoke);

// One slot per name of kServerInvokeNames, in its order. A null slot is an
// invoke whose part of the window is not built yet: it is ignored.
constexpr std::array<Handler, kServerInvokeNames.size()> kInvokeHandlers = {
    &D::OnEnablePresence,    // ClientFunc_EnablePresence
    &D::OnUserIn,            // ClientFunc_UserIn
    &D::OnUserInList,        // ClientFunc_UserInList
    &D::OnRemoteMsgList,     // Remote_MsgList
    &D::OnRemotePubMsg,      // Remote_PubMsg
    &D::OnRemoteDelMsg,      // Remote_DelMsg
    &D::OnRemotePubMsgMulti, // Remote_PubMsgMulti
    &D::OnRemoteDelMsgMulti, // Remote_DelMsgMulti
    &D::OnRemoteGetUserList, // Remote_GetUserList
    &D::OnClientProperty,    // ClientFunc_ClientProperty
    nullptr,                 // ClientFunc_SharpsChange
    nullptr,                 // ClientFunc_WBScroll
    nullptr,                 // ClientFunc_AddNewFile
    nullptr,                 // ClientFunc_DelNewFile
    &D::OnReceiveText,       // ClientFunc_ReceiveText
    nullptr,                 // ClientFunc_SharpsChangeAll
    &D::OnUserOut,           // ClientFunc_UserOut
    &D::OnWatchBuddyVideo,   // ClientFunc_WatchBuddyVideo
    &D::OnUnWatchBuddyVideo, // ClientFunc_UnWatchBuddyVideo
    &D::OnGetAVProp,         // ClientFunc_GetAVProp
    &D::OnGetAVPropACK,      // ClientFunc_GetAVPropACK
    &D::OnSetAVProp,         // ClientFunc_SetAVProp
    &D::OnMeetingSyncCycle,  // ClientFunc_MeetingSyncCycle
    &D::OnMoveCamera,        // ClientFunc_MoveCamera
    &D::OnDocsAll,           // ClientFunc_DocsAll
    nullptr,                 // ClientFunc_AddDoc
    nullptr,                 // ClientFunc_PreloadPage
    nullptr,                 // ClientFunc_GetFileList
    // Calls, prize, kick-out, broadcasts, feedback, questions and the
    // small relayed calls.
    &D::OnChairmanKickOut,       // ClientFunc_ChairmanKickOut
    &D::OnLaserPenInfo,          // ClientFunc_OnLaserPenInfo
    &D::OnDeleteVoteInfo,        // ClientFunc_DeleteVoteInfo
    &D::OnRemoteControl,         // ClientFunc_RemoteControl
    &D::OnSetFlashFilePlayState, // ClientFunc_SetFlashFilePlayState
    &D::OnNamedMeetingUserACK,   // ClientFunc_NamedMeetingUserACK
    &D::OnFeedBack,              // ClientFunc_FeedBack
    &D::OnGetQuestInfo,          // ClientFunc_GetQuestInfo
    &D::OnAnswerNewQuestion,     // ClientFunc_AnswerNewQuestion
    &D::OnStartPrize,            // ClientFunc_StartPrize
    &D::OnGetPrize,              // ClientFunc_GetPrize
    &D::OnSystemBroadCast,       // ClientFunc_SystemBroadCast
    &D::OnVoiceResponse,         // ClientFunc_VoiceResponse
    &D::OnAssignUser,            // ClientFunc_AssignUser
    &D::OnPublishProblem,        // ClientFunc_PublishProblem
    &D::OnOtherVote,             // ClientFunc_OtherVote
    &D::OnClearQA,               // ClientFunc_ClearQA
    &D::OnRing,                  // ClientFunc_RING
    &D::OnActive,                // ClientFunc_ACTIVE
    &D::OnHangUp,                // ClientFunc_HANGUP
    &D::OnH323Connected,         // ClientFunc_H323Connected
    &D::OnH323Hangup,            // ClientFunc_H323Hangup
    &D::OnH323Ringing,           // ClientFunc_H323Ringing
};

} // namespace

bool CMeetingMainDlg::HasInvokeHandler(std::string_view name)
{
    const int index = FindServerInvoke(name);
    return index >= 0 && kInvokeHandlers[static_cast<size_t>(index)] != nullptr;
}

void CMeetingMainDlg::HandleServerInvoke(const AMFVariant& invoke)
{
    // The handlers work on the window's copy; the client's stays as it was.
    AMFVariant copy = invoke;
    const int index = FindServerInvoke(copy["invoke"]["functionName"].AsString());
    if (index < 0)
        return;
    const Handler handler = kInvokeHandlers[static_cast<size_t>(index)];
    if (!handler)
        return;
    // Calls that act on this participant only from the senders their row allows.
    if (const InvokeSenderRow* row = FindInvokeSenderRow(kServerInvokeNames[static_cast<size_t>(index)]))
        if (!IsInvokeSenderAllowed(*row, copy))
            return;
    (this->*handler)(copy);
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
    if (CRtmpClient* client = theApp.GetRtmpClient()) {
        AMFVariant parameters;
        parameters[0u] = AMFVariant();
        client->Call("ServerFunc_EnablePresence", parameters);
    }
}
