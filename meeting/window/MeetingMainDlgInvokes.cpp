// Server invokes, dispatched by function name on the UI thread. The window
// works on its own copy of the invoke: the client's is valid only during the
// hand-over, and handlers may change theirs.

#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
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
    nullptr,                 // ClientFunc_ReceiveText
    nullptr,                 // ClientFunc_SharpsChangeAll
    &D::OnUserOut,           // ClientFunc_UserOut
    &D::OnWatchBuddyVideo,   // ClientFunc_WatchBuddyVideo
    &D::OnUnWatchBuddyVideo, // ClientFunc_UnWatchBuddyVideo
    &D::OnGetAVProp,         // ClientFunc_GetAVProp
    &D::OnGetAVPropACK,      // ClientFunc_GetAVPropACK
    &D::OnSetAVProp,         // ClientFunc_SetAVProp
    nullptr,                 // ClientFunc_MeetingSyncCycle
    nullptr,                 // ClientFunc_MoveCamera
    &D::OnDocsAll,           // ClientFunc_DocsAll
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
    if (const Handler handler = kInvokeHandlers[static_cast<size_t>(index)])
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
